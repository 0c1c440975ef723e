/*
 * Reports free system, user and GDI resources as the percentages a resource library in the system
 * folder answers, one gauge per row of kSubMeters. The constructor warns if the library file is
 * missing but builds the gauges anyway. Each tick, SampledUsed asks the platform for gauge i's
 * share and keeps the optional answer in free_, which Figures and AlertMeasure then read. Used
 * asks afresh and stores nothing.
 */
#include "kova/meters/cResource.h"

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "platform/Platform.h"

namespace {

struct SubMeter {
    int32_t Type;         // as the library numbers them: 0 system, 1 GDI, 2 user
    const char* Caption;  // as the settings dialog names the gauge
};

// Rows follow gauge order, not the library's numbering, so gauge 1 asks type 2 and gauge 2 asks
// type 1.
constexpr SubMeter kSubMeters[] = {
    {0, QT_TRANSLATE_NOOP("cResource", "ｼｽﾃﾑﾘｿｰｽ")},
    {2, QT_TRANSLATE_NOOP("cResource", "ﾕｰｻﾞｰﾘｿｰｽ")},
    {1, QT_TRANSLATE_NOOP("cResource", "GDI ﾘｿｰｽ")},
};
constexpr int32_t kCount = 3;

}  // namespace

cResource::cResource(QObject* parent)
    : MeterBase(MeterKind::Resource, parent), library_(PathJoin(GetSystemDir(), QStringLiteral("RSRC32.DLL"))) {
    if (!FileExists(library_))
        ShowMessage(
            tr("Windowsのﾘｿｰｽﾒｰﾀｰがｲﾝｽﾄｰﾙされていません。\r\n"
               "ｱﾌﾟﾘｹｰｼｮﾝの追加と削除のWindowsﾌｧｲﾙからｲﾝｽﾄｰﾙしてください。"));
    SetSections(RowSections());
    // Sized before any tick so that Figures and AlertMeasure can index it; every entry starts
    // empty and reads as not obtained.
    free_.resize(kCount);
    LoadSettings();
}

cResource::~cResource() { SaveSettings(); }

int32_t cResource::Used(int32_t i) {
    if (i < 0 || i >= kCount) return 0;
    return CurrentPlatform().FreeSystemResources(library_, kSubMeters[i].Type).value_or(0);
}

int32_t cResource::SampledUsed(int32_t i) {
    if (i < 0 || i >= kCount) return 0;
    // A failed answer is kept as empty and shown as 0 on the gauge.
    free_[i] = CurrentPlatform().FreeSystemResources(library_, kSubMeters[i].Type);
    return free_[i].value_or(0);
}

QString cResource::Figures(int32_t i) const {
    if (i < 0 || i >= kCount) return QString();
    const QString caption = tr(kSubMeters[i].Caption) + QLatin1Char('\n');
    if (!free_[i]) return caption + tr("取得できませんでした");
    return caption + tr("空き：%1%").arg(*free_[i]);
}

// The gauge shows the free share, and the levels are free shares too.
std::optional<double> cResource::AlertMeasure(int32_t i) const {
    if (i < 0 || i >= kCount || !free_[i]) return std::nullopt;
    return *free_[i];
}
