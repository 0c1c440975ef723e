#pragma once
#include <QtGlobal>

class QFont;

// The dialogs and gauges name the Windows face "ＭＳ Ｐゴシック" (MS PGothic),
// which IPAPGothic stands in for. Call once, after the application object exists.
void InstallJapaneseFontSubstitution();

// "ＭＳ Ｐゴシック" at pointSize, drawn with IPAPGothic where the Windows face is absent.
QFont JapaneseUiFont(qreal pointSize);

// The bold face of the bar's title band, the same in every locale: IPAPGothic
// by name, not whatever face the locale's default font would pick.
QFont JapaneseTitleFont(int pointSize);

// The face for colour codes: "ＭＳ ゴシック" (MS Gothic), drawn with IPAGothic.
// Its digits and letters are half-width; IPAPGothic's are a fifth wider, so
// eight of them would not fit the boxes laid out for a colour code.
QFont JapaneseCodeFont(qreal pointSize);
