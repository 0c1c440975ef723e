#include "kova/hosts/SafeText.h"

namespace {
bool Unsafe(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    // Marks that reorder what follows them on screen.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}
}  // namespace

QString SafeExcerpt(const QString& text, int maxChars) {
    QString out;
    const QList<uint> codes = text.toUcs4();
    const qsizetype kept = std::min<qsizetype>(codes.size(), std::max(maxChars, 1));
    out.reserve(kept + 1);
    for (qsizetype i = 0; i < kept; ++i) {
        const char32_t c = codes[i];
        if (Unsafe(c))
            out += QLatin1Char('?');
        else
            out += QString::fromUcs4(&c, 1);
    }
    if (kept < codes.size()) out += QChar(0x2026);
    return out;
}

QString SafeExcerpt(QByteArrayView bytes, int maxChars) {
    // More bytes than any cut could show are not decoded at all.
    const qsizetype most = qsizetype(std::max(maxChars, 1)) * 4 + 4;
    return SafeExcerpt(QString::fromUtf8(bytes.first(std::min(bytes.size(), most))), maxChars);
}
