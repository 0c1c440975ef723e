#include "kova/meters/cResource.h"

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "platform/Platform.h"

namespace {

struct SubMeter {
    const char* Section;
    int32_t Type;  // as the library numbers them: 0 system, 1 GDI, 2 user
    int32_t GraphColor;
};

constexpr SubMeter kSubMeters[] = {
    {"System", 0, 4227327},
    {"User", 2, 4227327},
    {"GDI", 1, 8421631},
};
constexpr int32_t kCount = 3;

}  // namespace

cResource::cResource(QObject* parent)
    : MeterBase(MeterKind::Resource, QStringLiteral("Resource.ini"), true, false, parent),
      library_(PathJoin(GetSystemDir(), QStringLiteral("RSRC32.DLL"))) {
    if (!FileExists(library_))
        ShowMessage(
            tr("Windowsのﾘｿｰｽﾒｰﾀｰがｲﾝｽﾄｰﾙされていません。\r\n"
               "ｱﾌﾟﾘｹｰｼｮﾝの追加と削除のWindowsﾌｧｲﾙからｲﾝｽﾄｰﾙしてください。"));
    QStringList sections;
    for (const SubMeter& s : kSubMeters) sections << QString::fromLatin1(s.Section);
    SetSections(sections);
    LoadSettings();
}

cResource::~cResource() { SaveSettings(); }

QString cResource::DefaultTitle(int32_t i) const {
    return i >= 0 && i < kCount ? QString::fromLatin1(kSubMeters[i].Section) : QString();
}

int32_t cResource::DefaultGraphColor(int32_t i) const { return i >= 0 && i < kCount ? kSubMeters[i].GraphColor : 0; }

int32_t cResource::Alert(int32_t i) const { return AlertOf(i); }
void cResource::SetAlert(int32_t i, int32_t value) { SetAlertOf(i, value); }

int32_t cResource::Used(int32_t i) {
    if (i < 0 || i >= kCount) return 0;
    return CurrentPlatform().FreeSystemResources(library_, kSubMeters[i].Type).value_or(0);
}
