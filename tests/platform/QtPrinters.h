/*
 * Adds googletest PrintTo overloads so failures show QString quoted, a QStringList in braces and a
 * PixelRect as its four edges.
 */
#pragma once
// Readable Qt strings and platform rectangles in failure messages.

#include <QString>
#include <QStringList>
#include <ostream>

#include "platform/Platform.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}
inline void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
