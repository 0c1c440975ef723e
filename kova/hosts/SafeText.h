#pragma once
// Text that came from another machine, made fit to show in a tooltip or write
// on standard error: a server's words never carry control characters or
// terminal escapes into either, and never run on for pages.

#include <QByteArrayView>
#include <QString>

// bytes read as UTF-8, every control character (C0, DEL, C1) and every
// direction override shown as "?", cut to maxChars with "…".
QString SafeExcerpt(QByteArrayView bytes, int maxChars = 80);
QString SafeExcerpt(const QString& text, int maxChars = 80);
