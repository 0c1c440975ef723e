#include "common/JapaneseFont.h"

#include <QFont>

void InstallJapaneseFontSubstitution() {
    const QString ipa = QStringLiteral("IPAPGothic");
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), ipa);
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), ipa);
}
