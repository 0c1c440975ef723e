#include "kova/dialogs/Dialogs.h"

#include <array>

#include "kova/dialogs/fBattery.h"
#include "kova/dialogs/fCpu.h"
#include "kova/dialogs/fDisk.h"
#include "kova/dialogs/fDrive.h"
#include "kova/dialogs/fHosts.h"
#include "kova/dialogs/fMemory.h"
#include "kova/dialogs/fNetwork.h"
#include "kova/dialogs/fOption.h"
#include "kova/dialogs/fResource.h"
#include "kova/dialogs/fSensor.h"

namespace {
template <typename Form>
void ShowForm(std::function<void()> done) {
    // The form deletes itself when it closes (OK or Cancel).
    auto* form = new Form;
    QObject::connect(form, &SettingsForm::settingsDone, form, std::move(done));
    form->Load();
    form->show();
    form->raise();
    form->activateWindow();
}

// Each kind's dialog, in the order of the kinds' table. The table of kinds
// lies below the dialogs, so the dialogs say here which form belongs to
// which kind; a kind whose class is built has one.
struct MeterDialog {
    MeterKind Kind;
    void (*Show)(std::function<void()> done);
};
constexpr std::array<MeterDialog, kMeterKindCount> kMeterDialogs = {{
    {MeterKind::Resource, &ShowForm<fResource>},
    {MeterKind::Memory, &ShowForm<fMemory>},
    {MeterKind::Cpu, &ShowForm<fCpu>},
    {MeterKind::Drive, &ShowForm<fDrive>},
    {MeterKind::Network, &ShowForm<fNetwork>},
    {MeterKind::Sensor, &ShowForm<fSensor>},
    {MeterKind::Battery, &ShowForm<fBattery>},
    {MeterKind::Disk, &ShowForm<fDisk>},
}};

constexpr bool InKindOrder() {
    for (size_t i = 0; i < kMeterDialogs.size(); ++i)
        if (static_cast<size_t>(kMeterDialogs[i].Kind) != i) return false;
    return true;
}
static_assert(InKindOrder(), "the dialogs follow MeterKind");
}  // namespace

SettingsDialog DialogFor(MeterKind kind) { return SettingsDialog{kind}; }

bool HasSettingsDialog(MeterKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kMeterDialogs.size() && kMeterDialogs[i].Show;
}

void ShowSettingsDialog(SettingsDialog which, std::function<void()> done) {
    if (which.Hosts) {
        ShowForm<fHosts>(std::move(done));
        return;
    }
    if (!which.Meter) {
        ShowForm<fOption>(std::move(done));
        return;
    }
    if (!HasSettingsDialog(*which.Meter)) {
        if (done) done();
        return;
    }
    kMeterDialogs[static_cast<size_t>(*which.Meter)].Show(std::move(done));
}
