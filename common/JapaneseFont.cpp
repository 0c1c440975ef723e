/*
 * Builds Qt fonts for Japanese text, mapping the MS Gothic face names onto IPA Gothic faces
 * through Qt's font substitution table. The UI and code fonts install that mapping on first use,
 * so callers need not install it first.
 */
#include "common/JapaneseFont.h"

#include <QFont>
#include <QStringList>

namespace {
const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");
const QString kFixedFace = QStringLiteral("ＭＳ ゴシック");

QFont Face(const QString& family, qreal pointSize) {
    // An empty substitute list for the UI face means nothing is installed yet. All four mappings
    // are added then, once per process.
    if (QFont::substitutes(kFace).isEmpty()) InstallJapaneseFontSubstitution();
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}
}  // namespace

void InstallJapaneseFontSubstitution() {
    const QString ipa = QStringLiteral("IPAPGothic");
    QFont::insertSubstitution(kFace, ipa);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), ipa);
    const QString ipaFixed = QStringLiteral("IPAGothic");
    QFont::insertSubstitution(kFixedFace, ipaFixed);
    QFont::insertSubstitution(QStringLiteral("MS Gothic"), ipaFixed);
}

QFont JapaneseUiFont(qreal pointSize) { return Face(kFace, pointSize); }

QFont JapaneseCodeFont(qreal pointSize) { return Face(kFixedFace, pointSize); }

// Names the IPA face directly, so it never triggers the substitution install.
QFont JapaneseTitleFont(int pointSize) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}
