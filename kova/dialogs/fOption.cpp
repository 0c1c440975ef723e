/*
 * Builds the main settings dialog with three overlapping pages, one shown at a time by
 * optTab_Click, and moves values between its controls and AppSettings. Load reads the position,
 * always-on-top, skin list, meter order and menu groups; cmdOK_Click writes them back and calls
 * SaveMainSettings, while Cancel writes nothing. The order page is a checkable list built by
 * FillOrderList; selectedOrderIndex_ follows the chosen row, set by clicks and by MoveOrderLine,
 * and fillingOrder_ keeps row changes made by code from reaching lstMeterOrder_Click.
 */
#include "kova/dialogs/fOption.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "kova/meters/MeterKinds.h"
#include "kova/settings/AppSettings.h"

using namespace MeterDialogs;

namespace {
constexpr int kWidthTw = 5190;
constexpr int kHeightTw = 3420;
}  // namespace

fOption::fOption() : SettingsForm(tr("KOVA　設定"), kWidthTw, kHeightTw, tr("O  K")) {
    setFont(JapaneseUiFont(9));

    // The button id is the page index, passed on by idClicked.
    tabGroup_ = new QButtonGroup(this);
    const QString tabCaptions[] = {tr("表示"), tr("メーター"), tr("メニュー")};
    for (int k = 0; k < 3; ++k) {
        optTab[k] = MakeToggleButton(tabCaptions[k], this);
        // Tabs step 1080 twips: lefts 98, 1178 and 2258.
        PlaceTw(optTab[k], 98 + k * 1080, 90, 1035, 345);
        tabGroup_->addButton(optTab[k], k);
    }
    connect(tabGroup_, &QButtonGroup::idClicked, this, [this](int k) { optTab_Click(k); });

    // Page 0: position, skin, always on top.
    fraMain = new QGroupBox(this);
    // The three page frames share this same rectangle; optTab_Click shows only one.
    PlaceTw(fraMain, 98, 435, 4995, 2475);
    picPosition = new QFrame(fraMain);
    PlaceTw(picPosition, 120, 240, 4755, 375);
    lblTitle[0] = new QLabel(tr("ポジション"), picPosition);
    PlaceTw(lblTitle[0], 0, 60, 1095, 255);
    posGroup_ = new QButtonGroup(this);
    const QString posCaptions[] = {tr("上"), tr("下"), tr("左"), tr("右")};
    // The buttons keep their places unless a caption needs more room than
    // its place gives (in another language): then the buttons after it move on.
    const int tpp = ScreenTwipsPerPixel();
    // free is the first twip after the previous button plus a three-pixel gap.
    int free = 0;
    for (int k = 0; k < 4; ++k) {
        optPos[k] = new QRadioButton(posCaptions[k], picPosition);
        // Example at 15 twips per pixel: a 60-pixel hint makes button 0 900 twips wide, so free
        // becomes 1200 + 900 + 45 = 2145 and button 1 moves from 2040 to 2145.
        const int left = std::max(1200 + k * 840, free);
        const int width = std::max(780, optPos[k]->sizeHint().width() * tpp);
        PlaceTw(optPos[k], left, 30, width, 300);
        free = left + width + 3 * tpp;
        // The id k is the DockEdge value that Load indexes with and cmdOK_Click casts back.
        posGroup_->addButton(optPos[k], k);
    }
    lblTitle[1] = new QLabel(tr("スキン名："), fraMain);
    PlaceTw(lblTitle[1], 120, 840, 1095, 255);
    cmbSkinList = new QComboBox(fraMain);
    PlaceTw(cmbSkinList, 1320, 780, 3135, 315);
    chkTopMost = new QCheckBox(tr("常に最前面に表示"), fraMain);
    PlaceTw(chkTopMost, 120, 1380, 3135, 300);

    // Page 1: meter order.
    fraMeter = new QGroupBox(this);
    PlaceTw(fraMeter, 98, 435, 4995, 2475);
    lblMeter = new QLabel(tr("順序 ："), fraMeter);
    PlaceTw(lblMeter, 120, 240, 1095, 255);
    lstMeterOrder = new QListWidget(fraMeter);
    lstMeterOrder->setFont(JapaneseUiFont(11.25));
    // Seven whole lines: every kind but one in view, none cut at the bottom,
    // also when the list is scrolled.
    PlaceTw(lstMeterOrder, 120, 540, 2895, 1815);
    cmdUp = new QPushButton(tr("上へ"), fraMeter);
    PlaceTw(cmdUp, 3240, 540, 1455, 375);
    cmdDown = new QPushButton(tr("下へ"), fraMeter);
    PlaceTw(cmdDown, 3240, 1005, 1455, 375);
    cmdDefault = new QPushButton(tr("デフォルト"), fraMeter);
    PlaceTw(cmdDefault, 3240, 1920, 1455, 375);
    // Kept from becoming the default button when focused, so Enter does not press them.
    for (QPushButton* b : {cmdUp, cmdDown, cmdDefault}) b->setAutoDefault(false);
    connect(lstMeterOrder, &QListWidget::currentRowChanged, this, [this] {
        if (!fillingOrder_) lstMeterOrder_Click();
    });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });

    // Page 2: menu groups.
    fraMenu = new QGroupBox(this);
    PlaceTw(fraMenu, 98, 435, 4995, 2475);
    Label1 = new QLabel(tr("以下の項目を右クリックメニューに表示する"), fraMenu);
    PlaceTw(Label1, 120, 150, 4755, 255);
    chkDesktop = new QCheckBox(tr("デスクトップ上のウィンドウを操作する"), fraMenu);
    PlaceTw(chkDesktop, 120, 435, 4755, 285);
    fraDesktop = new QGroupBox(fraMenu);
    PlaceTw(fraDesktop, 120, 720, 4755, 1035);
    const QString windowCaptions[] = {tr("重ねて表示"), tr("上下に並べて表示"), tr("左右に並べて表示"),
                                      tr("全ウィンドウを最小化"), tr("元に戻す")};
    for (int i = 0; i < 5; ++i) {
        chkWindow[i] = MakeToggleButton(windowCaptions[i], fraDesktop);
        // Two columns by i % 2 and rows by i / 2: item 4 sits alone in the left column of row 2.
        PlaceTw(chkWindow[i], 90 + (i % 2) * 2310, 60 + (i / 2) * 315, 2265, 300);
    }
    chkCommand = new QCheckBox(tr("Windowsの終了コマンドを使用する"), fraMenu);
    PlaceTw(chkCommand, 120, 1785, 4755, 270);
    fraClose = new QGroupBox(fraMenu);
    PlaceTw(fraClose, 120, 2070, 4755, 375);
    const QString closeCaptions[] = {tr("ログオフ"), tr("再起動"), tr("電源を切る")};
    for (int i = 0; i < 3; ++i) {
        chkClose[i] = MakeToggleButton(closeCaptions[i], fraClose);
        PlaceTw(chkClose[i], 90 + i * 1545, 37, 1500, 300);
    }
    connect(chkDesktop, &QCheckBox::clicked, this, [this] { chkDesktop_Click(); });
    connect(chkCommand, &QCheckBox::clicked, this, [this] { chkCommand_Click(); });

    PlaceButtons(2520, 3855, 2985, 1215, 375);
}

void fOption::Load() {
    CentreForm();
    // Each Load starts on page 0, with the pages shown to match.
    optTab[0]->setChecked(true);
    optTab_Click(0);

    // A Position outside the dock edges leaves no button checked; cmdOK_Click then keeps Position
    // as it was.
    if (IsDockEdge(AppSettings.Position)) optPos[static_cast<size_t>(AppSettings.Position)]->setChecked(true);
    chkTopMost->setChecked(AppSettings.TopMost);

    // The list keeps itself sorted, without regard to letter case.
    const QString skinFolder = ResolveSkinFolder(AppSettings.SkinFolder, ProgramFolder());
    QStringList skins = ListSkinNames(skinFolder);
    // Names equal but for case keep the order ListSkinNames gave them.
    std::stable_sort(skins.begin(), skins.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cmbSkinList->addItems(skins);
    // Nothing is selected unless the current skin's file exists.
    cmbSkinList->setCurrentIndex(-1);
    if (FileExists(PathJoin(skinFolder, AppSettings.SkinName + QStringLiteral(".kvs")))) {
        // An exact, case-sensitive match first, then a case-insensitive one; if neither is found,
        // nothing is selected.
        int found = cmbSkinList->findText(AppSettings.SkinName, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found < 0) found = cmbSkinList->findText(AppSettings.SkinName, Qt::MatchFixedString);
        cmbSkinList->setCurrentIndex(found);
    } else {
        Ui().MessageBox(tr("ｽｷﾝﾌｧｲﾙ %1.kvs が見つかりません。").arg(AppSettings.SkinName), MsgButtons::Ok,
                        MsgIcon::None, QString());
    }

    // An empty order gives an empty list rather than splitting into one empty name.
    FillOrderList(AppSettings.MeterOrder.isEmpty() ? QStringList() : AppSettings.MeterOrder.split(QLatin1Char(' ')));
    // No row selected after filling, so both move buttons start disabled.
    selectedOrderIndex_ = -1;
    UpdateOrderButtons();

    chkDesktop->setChecked(AppSettings.ShowDesktopMenu);
    // setChecked does not emit clicked, so the enabling of the group is applied by hand here and
    // at chkCommand_Click.
    chkDesktop_Click();
    for (int i = 0; i < 5; ++i) chkWindow[i]->setChecked(AppSettings.DesktopMenuItems[i]);
    chkCommand->setChecked(AppSettings.ShowCloseMenu);
    chkCommand_Click();
    for (int i = 0; i < 3; ++i) chkClose[i]->setChecked(AppSettings.CloseMenuItems[i]);
}

void fOption::FillOrderList(const QStringList& names) {
    // The flag keeps clear and the additions from running lstMeterOrder_Click.
    fillingOrder_ = true;
    lstMeterOrder->clear();
    // The order's names as they are, checked; then every other kind this
    // platform runs, unchecked, to be taken into the order with a click.
    const auto add = [this](const QString& name, bool inOrder) {
        // A stored name matching no kind is kept, shown with its raw text.
        const MeterKindInfo* kind = FindMeterKind(name);
        auto* item = new QListWidgetItem(kind ? QCoreApplication::translate("MeterKinds", kind->Name) : name);
        // The line shows the kind's name in the interface's language and keeps
        // the name KOVA.ini stores.
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(inOrder ? Qt::Checked : Qt::Unchecked);
        lstMeterOrder->addItem(item);
    };
    // Stored names come first in their stored order, duplicates included.
    for (const QString& name : names) add(name, true);
    for (const MeterKindInfo& kind : MeterKinds()) {
        const QString name = QString::fromUtf8(kind.Name);
        // Compared with exact case, so a kind already in the order is not listed twice.
        if (MeterKindRunsOn(kind, PlatformId) && !names.contains(name)) add(name, false);
    }
    fillingOrder_ = false;
}

QStringList fOption::MeterOrderNames() const {
    QStringList order;
    for (int i = 0; i < lstMeterOrder->count(); ++i) {
        const QListWidgetItem* item = lstMeterOrder->item(i);
        // Unchecked rows are left out; the checked ones keep the list's order.
        if (item->checkState() == Qt::Checked) order << item->data(Qt::UserRole).toString();
    }
    return order;
}

void fOption::MoveOrderLine(int from, int to) {
    fillingOrder_ = true;
    // The row is taken out and put back at the neighbouring index; setCurrentRow runs under the
    // flag, so selectedOrderIndex_ is set by hand after it.
    lstMeterOrder->insertItem(to, lstMeterOrder->takeItem(from));
    lstMeterOrder->setCurrentRow(to);
    fillingOrder_ = false;
    selectedOrderIndex_ = to;
    UpdateOrderButtons();
}

void fOption::optTab_Click(int index) {
    fraMain->setVisible(index == 0);
    fraMeter->setVisible(index == 1);
    fraMenu->setVisible(index == 2);
}

void fOption::lstMeterOrder_Click() {
    selectedOrderIndex_ = lstMeterOrder->currentRow();
    UpdateOrderButtons();
}

void fOption::UpdateOrderButtons() {
    // For an empty list last is -1.
    const int last = lstMeterOrder->count() - 1;
    if (selectedOrderIndex_ < 0) {
        cmdUp->setEnabled(false);
        cmdDown->setEnabled(false);
    } else {
        cmdUp->setEnabled(selectedOrderIndex_ != 0);
        cmdDown->setEnabled(selectedOrderIndex_ != last);
    }
}

void fOption::cmdUp_Click() {
    // After Default the list may be shorter than the remembered selection:
    // only a line that exists and has a line above it moves.
    const int k = selectedOrderIndex_;
    if (k < 1 || k >= lstMeterOrder->count()) return;
    MoveOrderLine(k, k - 1);
}

void fOption::cmdDown_Click() {
    const int k = selectedOrderIndex_;
    // The last row has nothing below it to swap with.
    if (k < 0 || k + 1 >= lstMeterOrder->count()) return;
    MoveOrderLine(k, k + 1);
}

void fOption::cmdDefault_Click() {
    // On other platforms the button leaves the list as it is.
    if (PlatformId == PlatformFamily::Windows9x || PlatformId == PlatformFamily::NT)
        FillOrderList(DefaultMeterOrderNames(PlatformId));
}

void fOption::chkDesktop_Click() {
    // The items only follow the check box's enabled state; their own checks are kept.
    for (QPushButton* b : chkWindow) b->setEnabled(chkDesktop->isChecked());
}

void fOption::chkCommand_Click() {
    for (QPushButton* b : chkClose) b->setEnabled(chkCommand->isChecked());
}

void fOption::cmdOK_Click() {
    // The first checked position is taken; with none checked Position stays.
    for (int k = 0; k < 4; ++k) {
        if (optPos[k]->isChecked()) {
            AppSettings.Position = static_cast<DockEdge>(k);
            break;
        }
    }
    AppSettings.TopMost = chkTopMost->isChecked();
    // With no skin chosen (the current one was missing) the name stays, so the
    // next start looks for the same file rather than for a nameless one.
    if (cmbSkinList->currentIndex() >= 0) AppSettings.SkinName = cmbSkinList->currentText();
    // Joined with spaces, the form Load splits.
    AppSettings.MeterOrder = MeterOrderNames().join(QLatin1Char(' '));
    AppSettings.ShowDesktopMenu = chkDesktop->isChecked();
    for (int i = 0; i < 5; ++i) AppSettings.DesktopMenuItems[i] = chkWindow[i]->isChecked();
    AppSettings.ShowCloseMenu = chkCommand->isChecked();
    for (int i = 0; i < 3; ++i) AppSettings.CloseMenuItems[i] = chkClose[i]->isChecked();
    // Written now, as the meter dialogs write theirs: a session that ends
    // badly before the bar next unloads must not lose the change.
    SaveMainSettings();
    Finish();
}

// Nothing in AppSettings is touched.
void fOption::cmdCancel_Click() { Finish(); }
