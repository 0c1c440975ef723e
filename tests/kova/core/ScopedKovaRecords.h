#pragma once
// Every process-wide record that KOVA's start-up, its bar and its menu write,
// put back as it was when the test that holds this ends.

#include <QString>

#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "common/mSkinFile.h"
#include "kova/core/mKova.h"
#include "kova/meters/mMeter.h"
#include "kova/settings/AppSettings.h"
#include "tests/support/ScopedRestore.h"

struct ScopedKovaRecords {
    ScopedRestore<AppSettingsRecord> Settings{AppSettings};
    ScopedRestore<SkinSettingsRecord> Skin{SkinSettings};
    ScopedRestore<LayoutMetricsRecord> Metrics{LayoutMetrics};
    ScopedRestore<QString> Ini{IniPath};
    ScopedRestore<QString> Manual{ManualPath};
    ScopedRestore<QString> History{HistoryPath};
    ScopedRestore<PlatformFamily> Platform{PlatformId};
    ScopedRestore<QString> VersionName{WindowsVersionName};
    // Whether a failed write shows its message box: an unasked quit turns it off.
    struct IniReporting {
        bool Was = IniWriteFailureReporting();
        IniReporting() = default;
        IniReporting(const IniReporting&) = delete;
        IniReporting& operator=(const IniReporting&) = delete;
        ~IniReporting() { SetIniWriteFailureReporting(Was); }
    } Reporting;
};
