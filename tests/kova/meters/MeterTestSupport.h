#pragma once
// A fresh program folder, the fake platform, a recording message seam and the
// process-wide records a meter reads, restored after each test.

#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>

#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "platform/fake/FakePlatform.h"
#include "tests/support/RecordingUi.h"
#include "tests/support/ScopedRestore.h"
#include "tests/support/TempFolder.h"

// Readable failure output for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << l.join(QStringLiteral(" | ")).toStdString(); }

class MeterTest : public ::testing::Test {
protected:
    MeterTest() {
        PlatformId = PlatformFamily::NT;
        SkinSettings = SkinSettingsRecord{};
        SkinSettings.TitleForeColor = 0x00C0FFEE;
    }

    // The lines of a file in the program folder, without line ends.
    QStringList Lines(const QString& name) const {
        QString text = QString::fromUtf8(folder.Read(name));
        text.remove(QLatin1Char('\r'));
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    void Write(const QString& name, const QString& text) const { folder.Write(name, text.toUtf8()); }

    ScopedRestore<PlatformFamily> platformId_{PlatformId};
    ScopedRestore<SkinSettingsRecord> skin_{SkinSettings};
    TempFolder folder;
    ScopedFakePlatform fake;
    RecordingUi ui;
};
