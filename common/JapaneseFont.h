#pragma once
#include <QtGlobal>

class QFont;

// The dialogs and gauges name the Windows face "ＭＳ Ｐゴシック" (MS PGothic);
// IPAPGothic has the same metrics. Call once, after the application object exists.
void InstallJapaneseFontSubstitution();

// "ＭＳ Ｐゴシック" at pointSize, drawn with IPAPGothic where the Windows face is absent.
QFont JapaneseUiFont(qreal pointSize);
