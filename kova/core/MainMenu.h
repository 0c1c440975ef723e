#pragma once
// The bar's right-click menu mnuMain and its commands. The bar creates one at
// every load and pops it up on a right click.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "kova/meters/MeterKinds.h"

class QAction;
class QMenu;
class QWidget;

struct ProgramEntry {
    QString Name;
    QString File;
    QString Option;
};

// The launcher list: program folder + "Program.ini", read only.
QString ProgramIniPath();
// The entry as one command line: the quoted path, a blank, the option text.
QString LauncherCommandLine(const ProgramEntry& entry);
// What the entry's program is started with: the option text split like a
// command line into plain arguments (quotes group, nothing is interpreted).
QStringList LauncherArguments(const ProgramEntry& entry);
// The version box's text: "KOVA  Version 0.60.10", two line breaks, the rights line.
QString VersionText();

class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* bar);
    ~MainMenu() override;

    QMenu* mnuMain() const;
    // The meter settings items, one for each kind built, in the order of the
    // kinds: the bar hands each to its meter object. An item is enabled where
    // its kind runs (MeterKindRunsOn).
    QAction* MeterItem(MeterKind kind) const;
    QAction* mnuResource() const { return MeterItem(MeterKind::Resource); }
    QAction* mnuMemory() const { return MeterItem(MeterKind::Memory); }
    QAction* mnuCpu() const { return MeterItem(MeterKind::Cpu); }
    QAction* mnuDrive() const { return MeterItem(MeterKind::Drive); }
    // The other hosts' settings, after the kinds' items.
    QAction* mnuHosts() const;

    // Shows the desktop and exit groups as AppSettings says.
    void ApplyMenuGroups();
    // Whether the desktop commands (cascade, tile, minimise all, undo) can
    // work here; where they cannot they are greyed with a tooltip saying why.
    void SetArrangesWindows(bool arranges);
    // The bar made a meter of kind: its item has someone to answer it.
    void SetMeterOnBar(MeterKind kind);
    // Reads Program.ini into the launcher entries.
    void LoadLaunchers();
    const std::vector<ProgramEntry>& ProgramEntries() const;

    void Popup(const QPoint& globalPos);

    // The command handlers, public so tests can drive them without a popup.
    void mnuOption_Click();
    void mnuHosts_Click();
    void mnuVestamo_Click();
    void mnuManual_Click();
    void mnuHistory_Click();
    void mnuVersion_Click();
    void mnuDesktop_Click(int index);
    void mnuClose_Click(int index);
    void mnuCommand_Click(int index);
    void mnuQuit_Click();

signals:
    // The options dialog was chosen.
    void optionsRequested();
    // The hosts' dialog was chosen.
    void hostsRequested();
    // KOVA is to end: quit, the skin editor started, or the session is ending.
    void quitRequested();

private:
    void EnableMeterItems();

    struct Items;
    Items* d_;
};
