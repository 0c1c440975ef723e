#include "common/JapaneseFont.h"

#include <QFont>
#include <QStringList>

namespace {
const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");
}

void InstallJapaneseFontSubstitution() {
    const QString ipa = QStringLiteral("IPAPGothic");
    QFont::insertSubstitution(kFace, ipa);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), ipa);
}

QFont JapaneseUiFont(qreal pointSize) {
    if (QFont::substitutes(kFace).isEmpty()) InstallJapaneseFontSubstitution();
    QFont font(kFace);
    font.setPointSizeF(pointSize);
    return font;
}
