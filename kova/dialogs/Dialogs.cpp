#include "kova/dialogs/Dialogs.h"

#include "kova/dialogs/fCpu.h"
#include "kova/dialogs/fDrive.h"
#include "kova/dialogs/fHosts.h"
#include "kova/dialogs/fMemory.h"
#include "kova/dialogs/fOption.h"
#include "kova/dialogs/fResource.h"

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
}  // namespace

SettingsDialog DialogFor(MeterKind kind) {
    switch (kind) {
        case MeterKind::Resource:
            return SettingsDialog::Resource;
        case MeterKind::Memory:
            return SettingsDialog::Memory;
        case MeterKind::Cpu:
            return SettingsDialog::Cpu;
        case MeterKind::Drive:
            return SettingsDialog::Drive;
    }
    return SettingsDialog::Option;
}

void ShowSettingsDialog(SettingsDialog which, std::function<void()> done) {
    switch (which) {
        case SettingsDialog::Option:
            ShowForm<fOption>(std::move(done));
            break;
        case SettingsDialog::Resource:
            ShowForm<fResource>(std::move(done));
            break;
        case SettingsDialog::Memory:
            ShowForm<fMemory>(std::move(done));
            break;
        case SettingsDialog::Cpu:
            ShowForm<fCpu>(std::move(done));
            break;
        case SettingsDialog::Drive:
            ShowForm<fDrive>(std::move(done));
            break;
        case SettingsDialog::Hosts:
            ShowForm<fHosts>(std::move(done));
            break;
    }
}
