#include "kova/core/MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "common/CommandLine.h"
#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "kova/core/mKova.h"
#include "platform/Platform.h"

namespace {

constexpr int kDesktopItems = 5;
constexpr int kCloseItems = 3;
constexpr int kMaxPrograms = 5;

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 60;
constexpr int kVersionRevision = 10;

const DesktopCommand kDesktopCommands[kDesktopItems] = {DesktopCommand::Cascade, DesktopCommand::TileHorizontally,
                                                        DesktopCommand::TileVertically, DesktopCommand::MinimizeAll,
                                                        DesktopCommand::UndoMinimizeAll};

const SessionExit kSessionExits[kCloseItems] = {SessionExit::LogOff, SessionExit::Reboot, SessionExit::PowerOff};

}  // namespace

struct MainMenu::Items {
    QPointer<QWidget> bar;
    QPointer<QMenu> main;
    QAction* mnuOption = nullptr;
    QAction* mnuBar7 = nullptr;
    QAction* mnuVestamo = nullptr;
    QAction* mnuBar1 = nullptr;
    QMenu* mnuMeter = nullptr;
    std::array<QAction*, kMeterKindCount> meterItems{};  // by MeterKind; nullptr for a kind not built
    std::array<bool, kMeterKindCount> meterOnBar{};      // by MeterKind: the bar made a meter of it
    QAction* mnuHosts = nullptr;
    QAction* mnuBar2 = nullptr;
    QAction* mnuManual = nullptr;
    QAction* mnuHistory = nullptr;
    QAction* mnuVersion = nullptr;
    QAction* mnuBar3 = nullptr;
    std::array<QAction*, kDesktopItems> mnuDesktop{};
    QAction* mnuBar5 = nullptr;
    std::array<QAction*, kCloseItems> mnuClose{};
    QAction* mnuBar4 = nullptr;
    std::array<QAction*, kMaxPrograms> mnuCommand{};
    QAction* mnuBar8 = nullptr;
    QAction* mnuQuit = nullptr;
    std::vector<ProgramEntry> programEntries;
};

QString ProgramIniPath() { return PathJoin(ProgramFolder(), QStringLiteral("Program.ini")); }

QString LauncherCommandLine(const ProgramEntry& entry) {
    return QuotePath(entry.File) + QLatin1Char(' ') + entry.Option;
}

QStringList LauncherArguments(const ProgramEntry& entry) { return SplitCommandLine(entry.Option); }

QString VersionText() {
    return QStringLiteral("KOVA  Version %1.%2.%3\r\n\r\n%4")
        .arg(kVersionMajor)
        .arg(kVersionMinor)
        .arg(kVersionRevision)
        .arg(QLatin1String(kRightsNotice));
}

MainMenu::MainMenu(QWidget* bar) : QObject(bar), d_(new Items) {
    d_->bar = bar;
    auto* menu = new QMenu(bar);
    menu->setObjectName(QStringLiteral("mnuMain"));
    d_->main = menu;

    // Every command runs from the event loop once the menu has closed: several
    // of them unload the bar, and with it this menu.
    auto item = [this](QMenu* into, const QString& name, const QString& caption, auto handler) {
        QAction* a = into->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler, Qt::QueuedConnection);
        return a;
    };
    auto separator = [menu](const QString& name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(name);
        return a;
    };

    d_->mnuOption = item(menu, QStringLiteral("mnuOption"), tr("設定(&O)"), [this] { mnuOption_Click(); });
    d_->mnuBar7 = separator(QStringLiteral("mnuBar7"));
    d_->mnuVestamo = item(menu, QStringLiteral("mnuVestamo"), tr("ベスタモ(&S)"), [this] { mnuVestamo_Click(); });
    d_->mnuBar1 = separator(QStringLiteral("mnuBar1"));

    // The meter items carry no handler here: each meter object that the bar
    // creates connects to the item of its kind.
    d_->mnuMeter = menu->addMenu(tr("メーター設定"));
    d_->mnuMeter->setObjectName(QStringLiteral("mnuMeter"));
    d_->mnuMeter->menuAction()->setObjectName(QStringLiteral("mnuMeter"));
    for (const MeterKindInfo& kind : MeterKinds()) {
        if (!kind.Create) continue;
        QAction* a = d_->mnuMeter->addAction(QCoreApplication::translate("MeterKinds", kind.MenuCaption));
        a->setObjectName(QString::fromLatin1(kind.MenuName));
        d_->meterItems[static_cast<size_t>(kind.Kind)] = a;
    }
    d_->mnuHosts = item(d_->mnuMeter, QStringLiteral("mnuHosts"), tr("ホスト(&H)"), [this] { mnuHosts_Click(); });
    EnableMeterItems();
    d_->mnuBar2 = separator(QStringLiteral("mnuBar2"));

    d_->mnuManual = item(menu, QStringLiteral("mnuManual"), tr("説明書(&M)"), [this] { mnuManual_Click(); });
    d_->mnuHistory = item(menu, QStringLiteral("mnuHistory"), tr("開発履歴(&H)"), [this] { mnuHistory_Click(); });
    d_->mnuVersion = item(menu, QStringLiteral("mnuVersion"), tr("バージョン情報(&V)"), [this] { mnuVersion_Click(); });
    d_->mnuBar3 = separator(QStringLiteral("mnuBar3"));

    const QString desktopCaptions[kDesktopItems] = {tr("重ねて表示(&C)"), tr("上下に並べて表示(&T)"),
                                                    tr("左右に並べて表示(&S)"), tr("全ウィンドウを最小化(&N)"),
                                                    tr("元に戻す(&U)")};
    for (int i = 0; i < kDesktopItems; ++i)
        d_->mnuDesktop[i] =
            item(menu, QStringLiteral("mnuDesktop%1").arg(i), desktopCaptions[i], [this, i] { mnuDesktop_Click(i); });
    d_->mnuBar5 = separator(QStringLiteral("mnuBar5"));

    const QString closeCaptions[kCloseItems] = {tr("ログオフ(&L)"), tr("再起動(&R)"), tr("電源を切る(&U)")};
    for (int i = 0; i < kCloseItems; ++i)
        d_->mnuClose[i] =
            item(menu, QStringLiteral("mnuClose%1").arg(i), closeCaptions[i], [this, i] { mnuClose_Click(i); });
    d_->mnuBar4 = separator(QStringLiteral("mnuBar4"));

    // Launcher entries stay hidden until Program.ini names them.
    for (int i = 0; i < kMaxPrograms; ++i) {
        d_->mnuCommand[i] =
            item(menu, QStringLiteral("mnuCommand%1").arg(i), QString(), [this, i] { mnuCommand_Click(i); });
        d_->mnuCommand[i]->setVisible(false);
    }
    d_->mnuBar8 = separator(QStringLiteral("mnuBar8"));
    d_->mnuBar8->setVisible(false);

    d_->mnuQuit = item(menu, QStringLiteral("mnuQuit"), tr("終了(&X)"), [this] { mnuQuit_Click(); });
}

MainMenu::~MainMenu() {
    if (d_->main) delete d_->main.data();
    delete d_;
}

QMenu* MainMenu::mnuMain() const { return d_->main; }

QAction* MainMenu::mnuHosts() const { return d_->mnuHosts; }

QAction* MainMenu::MeterItem(MeterKind kind) const {
    const auto i = static_cast<size_t>(kind);
    return i < d_->meterItems.size() ? d_->meterItems[i] : nullptr;
}

void MainMenu::SetMeterOnBar(MeterKind kind) {
    d_->meterOnBar[static_cast<size_t>(kind)] = true;
    EnableMeterItems();
}

void MainMenu::EnableMeterItems() {
    // The item of a later kind is answered by its meter alone, and a kind the
    // order leaves out has none: greyed then, with the way to it in the tooltip,
    // rather than an item that does nothing. The older kinds' items stay as
    // they always were.
    const QString notOnBar = tr("このメーターはバーにありません。「設定」の順序で選ぶと設定できます。");
    for (const MeterKindInfo& kind : MeterKinds()) {
        QAction* a = MeterItem(kind.Kind);
        if (!a) continue;
        const bool runs = MeterKindRunsOn(kind, PlatformId);
        const bool answered = kind.Kind <= MeterKind::Drive || d_->meterOnBar[static_cast<size_t>(kind.Kind)];
        a->setEnabled(runs && answered);
        a->setToolTip(runs && !answered ? notOnBar : QString());
    }
    if (d_->mnuMeter) d_->mnuMeter->setToolTipsVisible(true);
}

void MainMenu::ApplyMenuGroups() {
    const bool desktop = AppSettings.ShowDesktopMenu;
    d_->mnuBar5->setVisible(desktop);
    for (int i = 0; i < kDesktopItems; ++i) d_->mnuDesktop[i]->setVisible(desktop && AppSettings.DesktopMenuItems[i]);

    const bool close = AppSettings.ShowCloseMenu;
    d_->mnuBar4->setVisible(close);
    for (int i = 0; i < kCloseItems; ++i) d_->mnuClose[i]->setVisible(close && AppSettings.CloseMenuItems[i]);

    // The version is known by now (the bar detects it before the menu groups).
    EnableMeterItems();
}

void MainMenu::SetArrangesWindows(bool arranges) {
    // Greyed, not hidden: the settings still name them, and the tooltip says why.
    const QString why =
        arranges ? QString() : tr("このデスクトップには、ほかのプログラムのウィンドウを並べる共通の方法がありません。");
    for (QAction* a : d_->mnuDesktop) {
        a->setEnabled(arranges);
        a->setToolTip(why);
    }
    if (d_->main) d_->main->setToolTipsVisible(!arranges);
}

void MainMenu::LoadLaunchers() {
    d_->programEntries.clear();
    for (QAction* a : d_->mnuCommand) a->setVisible(false);
    d_->mnuBar8->setVisible(false);

    const QString file = ProgramIniPath();
    if (!FileExists(file)) return;
    // Text that is no number counts as 0, so such a file lists nothing.
    const int32_t count = ReadIniLong(QStringLiteral("Main"), QStringLiteral("Count"), 0, file);
    if (count < 1 || count > kMaxPrograms) return;

    d_->programEntries.resize(static_cast<size_t>(count));
    d_->mnuBar8->setVisible(true);
    for (int n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("Program") + QString::number(n);
        ProgramEntry& entry = d_->programEntries[static_cast<size_t>(n - 1)];
        entry.Name = ReadIniString(section, QStringLiteral("Name"), QString(), file);
        entry.File = ReadIniString(section, QStringLiteral("File"), QString(), file);
        entry.Option = ReadIniString(section, QStringLiteral("Option"), QString(), file);
        QAction* a = d_->mnuCommand[static_cast<size_t>(n - 1)];
        // An entry without a name would be an empty line nobody can identify.
        a->setText(entry.Name.isEmpty() ? entry.File : entry.Name);
        a->setVisible(true);
    }
}

const std::vector<ProgramEntry>& MainMenu::ProgramEntries() const { return d_->programEntries; }

void MainMenu::Popup(const QPoint& globalPos) {
    if (d_->main) d_->main->popup(globalPos);
}

void MainMenu::mnuOption_Click() { emit optionsRequested(); }

void MainMenu::mnuHosts_Click() { emit hostsRequested(); }

void MainMenu::mnuVestamo_Click() {
    if (Ui().MessageBox(tr("ベスタモを起動する前にKOVAを終了します。よろしいですか？"), MsgButtons::OkCancel,
                        MsgIcon::Question, QString()) == MsgAnswer::Cancel)
        return;
    const QString vestamo = PathJoin(ExecutableFolder(), QStringLiteral("vestamo"));
    // A skin editor that will not start must not take the bar with it.
    if (!FileExists(vestamo) || !CurrentPlatform().StartProgram(vestamo, {})) {
        ShowMessage(tr("ベスタモがないので起動できません。"));
        return;
    }
    emit quitRequested();
}

namespace {
// Opens a shipped document, or says which one could not be opened: when no
// opener starts, or when it starts and then finds nothing to show the file with.
void OpenDocument(const QString& path) {
    if (!FileExists(path)) {
        ShowMessage(QCoreApplication::translate("MainMenu", "%1 が見つかりません。").arg(path));
        return;
    }
    const auto failed = [path] {
        ShowMessage(QCoreApplication::translate("MainMenu", "%1 を開けませんでした。").arg(path));
    };
    if (ShellOpen(path, failed) <= 32) failed();
}
}  // namespace

void MainMenu::mnuManual_Click() { OpenDocument(ManualPath); }

void MainMenu::mnuHistory_Click() { OpenDocument(HistoryPath); }

void MainMenu::mnuVersion_Click() {
    Ui().MessageBox(VersionText(), MsgButtons::Ok, MsgIcon::Information, tr("バージョン情報"));
}

void MainMenu::mnuDesktop_Click(int index) {
    if (index < 0 || index >= kDesktopItems) return;
    const NativeWindow bar = d_->bar ? static_cast<NativeWindow>(d_->bar->winId()) : 0;
    CurrentPlatform().RunDesktopCommand(kDesktopCommands[index], bar);
}

void MainMenu::mnuClose_Click(int index) {
    if (index < 0 || index >= kCloseItems) return;
    if (PlatformId == PlatformFamily::NT) EnableShutdownPrivilege();
    const SessionResult result = CurrentPlatform().ExitSession(kSessionExits[index]);
    if (!result.Ok) {
        const QString failures[kCloseItems] = {tr("ログオフに失敗しました。"), tr("再起動に失敗しました。"),
                                               tr("シャットダウンに失敗しました。")};
        ShowMessage(failures[index]);
        return;
    }
    // The session is ending and takes the display with it, perhaps before a
    // message box could be answered: the saves report failures on standard
    // error only, so that every file gets written.
    SetIniWriteFailureReporting(false);
    SaveMainSettings();
    emit quitRequested();
}

void MainMenu::mnuCommand_Click(int index) {
    if (index < 0 || static_cast<size_t>(index) >= d_->programEntries.size()) return;
    const ProgramEntry entry = d_->programEntries[static_cast<size_t>(index)];
    if (!FileExists(entry.File)) {
        ShowMessage(tr("%1が存在しないので実行できませんでした。").arg(entry.File));
        return;
    }
    // The option text becomes plain arguments; no shell ever sees it.
    if (!CurrentPlatform().StartProgram(entry.File, LauncherArguments(entry)))
        ShowMessage(tr("%1を実行できませんでした。").arg(entry.File));
}

void MainMenu::mnuQuit_Click() { emit quitRequested(); }
