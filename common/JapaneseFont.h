#pragma once

// The dialogs and gauges name the Windows face "ＭＳ Ｐゴシック" (MS PGothic);
// IPAPGothic has the same metrics. Call once, after the application object exists.
void InstallJapaneseFontSubstitution();
