#include "kova/dialogs/Dialogs.h"

#include "kova/dialogs/fCpu.h"
#include "kova/dialogs/fDrive.h"
#include "kova/dialogs/fMemory.h"
#include "kova/dialogs/fOption.h"
#include "kova/dialogs/fResource.h"

namespace {
template <typename Form>
void ShowForm() {
    // The form deletes itself when it closes (OK or Cancel).
    auto* form = new Form;
    form->Load();
    form->show();
    form->raise();
    form->activateWindow();
}
}  // namespace

void ShowSettingsDialog(SettingsDialog which) {
    switch (which) {
        case SettingsDialog::Option:
            ShowForm<fOption>();
            break;
        case SettingsDialog::Resource:
            ShowForm<fResource>();
            break;
        case SettingsDialog::Memory:
            ShowForm<fMemory>();
            break;
        case SettingsDialog::Cpu:
            ShowForm<fCpu>();
            break;
        case SettingsDialog::Drive:
            ShowForm<fDrive>();
            break;
    }
}
