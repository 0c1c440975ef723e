#include "vestamo/fVestamo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "common/Colours.h"
#include "common/JapaneseFont.h"
#include "common/ProgramFolder.h"
#include "common/StartOptions.h"
#include "common/Twips.h"
#include "common/UiSeam.h"
#include "common/UserInterface.h"
#include "common/WindowPlace.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "platform/DevicePixels.h"
#include "platform/Platform.h"
#include "vestamo/NumUpDown.h"

namespace {

// Client area of the window in twips.
constexpr int FormWidth = 6585;
constexpr int FormHeight = 3900;

// The list orders names as the sorted list box always has: letter case ignored.
bool SkinNameLess(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// A name typed for a new skin must name a file inside the skin folder.
bool IsSafeSkinName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

void SelectIndexIfListed(QComboBox* list, int32_t index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace

// --- the window -------------------------------------------------------------------------

fVestamo::fVestamo(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Vestamo for KOVA"));
    setWindowIcon(AppIcon());
    setFont(JapaneseUiFont(9));
    setFixedSize(TwipsToPixels(FormWidth), TwipsToPixels(FormHeight));
    BuildControls();
    StartUp();
}

void fVestamo::BuildControls() {
    auto label = [this](int index, QWidget* parent, const QString& text, int left, int top) {
        auto* l = new QLabel(text, parent);
        l->move(TwipsToPixels(left), TwipsToPixels(top));
        l->adjustSize();
        lblTitle_[index] = l;
    };
    auto colourRow = [this, &label](int labelIndex, int colourIndex, QWidget* frame, const QString& text, int top) {
        label(labelIndex, frame, text, 390, top + 60);
        // Eight digits of a system colour ("8000000F") need 885 twips with the
        // box's frame and margins: 90 more on the left and 60 on the right of
        // the 735 laid out for six, still clear of the colour box and the frame.
        auto* hex = MakeHexBox(frame);
        PlaceTw(hex, 2070, top, 885, 285);
        txtHexColor_[colourIndex] = hex;
        auto* box = new ColourBox(frame, hex);
        PlaceTw(box, 1290, top, 735, 285);
        picColor_[colourIndex] = box;
    };
    auto iconButton = [this](QStyle::StandardPixmap icon, const QString& tip, int left) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        PlaceTw(b, left, 180, 315, 315);
        return b;
    };

    label(0, this, tr("スキン名　："), 180, 240);
    cmbSkinList_ = new QComboBox(this);
    PlaceTw(cmbSkinList_, 1440, 180, 3345, 300);
    connect(cmbSkinList_, &QComboBox::activated, this, &fVestamo::cmbSkinList_Click);
    cmdMakeSkin_ = iconButton(QStyle::SP_FileDialogNewFolder, tr("名前を付けて保存"), 5010);
    cmdSave_ = iconButton(QStyle::SP_DialogSaveButton, tr("上書き保存"), 5490);
    cmdVersion_ = iconButton(QStyle::SP_MessageBoxInformation, tr("バージョン情報"), 5970);
    connect(cmdMakeSkin_, &QToolButton::clicked, this, &fVestamo::cmdMakeSkin_Click);
    connect(cmdSave_, &QToolButton::clicked, this, &fVestamo::cmdSave_Click);
    connect(cmdVersion_, &QToolButton::clicked, this, &fVestamo::cmdVersion_Click);

    label(4, this, tr("表示サイズ　："), 180, 720);
    cmbSize_ = new QComboBox(this);
    PlaceTw(cmbSize_, 1440, 660, 1605, 300);
    cmbSize_->addItems({tr("大きめ"), tr("小さめ")});
    cmbSize_->setCurrentIndex(-1);
    label(3, this, tr("表示モード　："), 180, 1170);
    cmbMode_ = new QComboBox(this);
    PlaceTw(cmbMode_, 1440, 1110, 1605, 300);
    cmbMode_->addItems({tr("標準"), tr("ファントム")});
    cmbMode_->setCurrentIndex(-1);

    fraWinXP_ = new QGroupBox(tr("Windows2000 or WindowsXP用"), this);
    PlaceTw(fraWinXP_, 180, 1560, 3165, 1185);
    chkFade_ = new QCheckBox(tr("フェードイン・フェードアウト(未実装)"), fraWinXP_);
    PlaceTw(chkFade_, 90, 300, 3045, 315);
    chkFade_->setEnabled(false);
    chkClear_ = new QCheckBox(tr("半透明化 （64-255）："), fraWinXP_);
    // 45 twips wider than laid out, so that the caption's last character shows.
    PlaceTw(chkClear_, 90, 720, 2010, 315);
    connect(chkClear_, &QCheckBox::toggled, this, &fVestamo::chkClear_Changed);
    numClear_ = new NumUpDown(fraWinXP_);
    PlaceTw(numClear_, 2100, 720, 915, 345);
    numClear_->SetMax(255);
    numClear_->SetMin(64);
    numClear_->SetValue(64);
    numClear_->SetFont(JapaneseUiFont(9));
    numClear_->LoadFromDefinition();

    auto* fraBackground = new QGroupBox(tr("背景"), this);
    PlaceTw(fraBackground, 3450, 600, 3015, 645);
    colourRow(5, 2, fraBackground, tr("色 ："), 240);

    // The check boxes sit on the top edge of their frames, so they are the
    // window's children placed over the frame line.
    auto* fraOuterFrame = new QGroupBox(this);
    PlaceTw(fraOuterFrame, 3450, 1320, 3015, 645);
    colourRow(6, 3, fraOuterFrame, tr("枠の色 ："), 240);
    chkOuterFrame_ = new QCheckBox(tr("外枠表示"), this);
    PlaceTw(chkOuterFrame_, 3450 + 90, 1320 - 30, 1065, 315);
    chkOuterFrame_->setAutoFillBackground(true);
    connect(chkOuterFrame_, &QCheckBox::toggled, this, &fVestamo::chkOuterFrame_Changed);

    auto* fraTitileBar = new QGroupBox(this);
    PlaceTw(fraTitileBar, 3450, 2070, 3015, 1185);
    colourRow(1, 0, fraTitileBar, tr("背景色 ："), 330);
    colourRow(2, 1, fraTitileBar, tr("文字色 ："), 780);
    chkTitleBar_ = new QCheckBox(tr("タイトルバー表示"), this);
    PlaceTw(chkTitleBar_, 3450 + 90, 2070 - 30, 1635, 315);
    chkTitleBar_->setAutoFillBackground(true);
    connect(chkTitleBar_, &QCheckBox::toggled, this, &fVestamo::chkTitleBar_Changed);

    // Etched separator: a shadow line over a highlight line.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, TwipsToPixels(3330), width(), 2);

    cmdKova_ = new QPushButton(tr("KOVA 起動"), this);
    PlaceTw(cmdKova_, 180, 3450, 1065, 375);
    connect(cmdKova_, &QPushButton::clicked, this, &fVestamo::cmdKova_Click);
    cmdQuit_ = new QPushButton(tr("終了"), this);
    PlaceTw(cmdQuit_, 5460, 3450, 975, 375);
    cmdQuit_->setDefault(true);
    connect(cmdQuit_, &QPushButton::clicked, this, &QWidget::close);
}

void fVestamo::StartUp() {
    iniPath_ = PathJoin(ProgramFolder(), QStringLiteral("KOVA.ini"));
    RemoveStaleIniTemporaries(ProgramFolder());

    const int tpp = ScreenTwipsPerPixel();
    // The platform counts device pixels; the window is placed in logical ones.
    const QRect screen = LogicalInside(CurrentPlatform().GetScreenRect(), ScaleOf(QGuiApplication::primaryScreen()));
    const int32_t screenWidth = screen.width() * tpp;
    const int32_t screenHeight = screen.height() * tpp;
    const int32_t centredTop = screen.top() * tpp + screenHeight / 2 - FormHeight / 2;
    const int32_t centredLeft = screen.left() * tpp + screenWidth / 2 - FormWidth / 2;
    int32_t top = ReadIniLong(QStringLiteral("Vestamo"), QStringLiteral("Top"), centredTop, iniPath_);
    int32_t left = ReadIniLong(QStringLiteral("Vestamo"), QStringLiteral("Left"), centredLeft, iniPath_);
    // A place kept from a monitor that is gone (or never was) would hide the
    // title bar, and closing would keep it: such a place counts as none.
    if (!TitleBarOnScreen(QRect(left / tpp, top / tpp, width(), height()), MonitorAreas())) {
        top = centredTop;
        left = centredLeft;
    }
    move(left / tpp, top / tpp);

    DetectWindowsVersion();
    if (PlatformId == PlatformFamily::NT) {
        if (TranslucencyAvailable()) {
            chkClear_->setEnabled(true);
            numClear_->SetEnabled(true);
        }
    } else {
        fraWinXP_->setEnabled(false);
        chkFade_->setEnabled(false);
        chkClear_->setEnabled(false);
        numClear_->SetEnabled(false);
    }

    // A folder that is not there gives way to the program folder's own, which
    // closing then writes.
    skinFolder_ = ResolveSkinFolder(ReadIniString(QStringLiteral("Skin"), QStringLiteral("Folder"),
                                                  PathJoin(ProgramFolder(), QStringLiteral("Skin")), iniPath_),
                                    ProgramFolder());
    skinName_ = ReadIniString(QStringLiteral("Skin"), QStringLiteral("FileName"), QStringLiteral("Default"), iniPath_);

    QStringList names = ListSkinNames(skinFolder_);
    std::stable_sort(names.begin(), names.end(), SkinNameLess);
    cmbSkinList_->addItems(names);
    cmbSkinList_->setCurrentIndex(-1);

    skinPath_ = SkinFilePath(skinFolder_, skinName_);
    if (FileExists(skinPath_)) {
        for (int i = 0; i < cmbSkinList_->count(); ++i) {
            if (QString::compare(cmbSkinList_->itemText(i), skinName_, Qt::CaseInsensitive) == 0) {
                cmbSkinList_->setCurrentIndex(i);
                break;
            }
        }
        LoadSkinIntoControls();
    } else {
        Ui().MessageBox(tr("ｽｷﾝﾌｧｲﾙ %1 が見つかりません。").arg(skinPath_), MsgButtons::Ok, MsgIcon::None, QString());
    }
    kept_ = ValuesFromControls();
}

void fVestamo::LoadSkinIntoControls() {
    loadedSkin_ = LoadSkinFile(skinPath_);
    // A size or mode that names no entry shows no selection.
    SelectIndexIfListed(cmbSize_, static_cast<int32_t>(loadedSkin_.Size));
    SelectIndexIfListed(cmbMode_, static_cast<int32_t>(loadedSkin_.Mode));
    // The translucency controls follow the skin wherever they can be used:
    // showing their initial values instead, a save would change the skin.
    // Where they are switched off (the 95/98/Me family) they keep those values.
    if (fraWinXP_->isEnabled()) {
        numClear_->SetValue(loadedSkin_.Transparency);
        chkClear_->setChecked(loadedSkin_.Clear);
        chkFade_->setChecked(loadedSkin_.Fader);
    }
    // Setting a box to a new state runs its handling, as a click does.
    picColor_[0]->SetColour(loadedSkin_.TitleBackColor);
    picColor_[1]->SetColour(loadedSkin_.TitleForeColor);
    chkTitleBar_->setChecked(loadedSkin_.TitleBar);
    picColor_[3]->SetColour(loadedSkin_.FrameColor);
    chkOuterFrame_->setChecked(loadedSkin_.OuterFrame);
    picColor_[2]->SetColour(loadedSkin_.BackColor);
    kept_ = ValuesFromControls();
}

SkinSettingsRecord fVestamo::ValuesFromControls() const {
    SkinSettingsRecord s;
    s.Size = static_cast<SkinSize>(cmbSize_->currentIndex());
    s.Mode = static_cast<SkinMode>(cmbMode_->currentIndex());
    s.Fader = chkFade_->isChecked();
    s.Transparency = numClear_->Value();
    s.Clear = chkClear_->isChecked();
    s.TitleBar = chkTitleBar_->isChecked();
    s.TitleBackColor = picColor_[0]->Colour();
    s.TitleForeColor = picColor_[1]->Colour();
    s.BackColor = picColor_[2]->Colour();
    s.OuterFrame = chkOuterFrame_->isChecked();
    s.FrameColor = picColor_[3]->Colour();
    return s;
}

bool fVestamo::HasUnsavedChanges() const { return ValuesFromControls() != kept_; }

void fVestamo::cmbSkinList_Click(int index) {
    if (index < 0) return;
    skinName_ = cmbSkinList_->itemText(index);
    skinPath_ = SkinFilePath(skinFolder_, skinName_);
    if (FileExists(skinPath_)) LoadSkinIntoControls();
}

void fVestamo::chkTitleBar_Changed(bool checked) {
    for (QWidget* w : {static_cast<QWidget*>(lblTitle_[1]), static_cast<QWidget*>(lblTitle_[2]),
                       static_cast<QWidget*>(picColor_[0]), static_cast<QWidget*>(picColor_[1]),
                       static_cast<QWidget*>(txtHexColor_[0]), static_cast<QWidget*>(txtHexColor_[1])})
        w->setEnabled(checked);
    picColor_[0]->SetBoxColour(checked ? loadedSkin_.TitleBackColor : SystemColourButtonFace);
    picColor_[1]->SetBoxColour(checked ? loadedSkin_.TitleForeColor : SystemColourButtonFace);
}

void fVestamo::chkOuterFrame_Changed(bool checked) {
    lblTitle_[6]->setEnabled(checked);
    picColor_[3]->setEnabled(checked);
    txtHexColor_[3]->setEnabled(checked);
    picColor_[3]->SetBoxColour(checked ? loadedSkin_.FrameColor : SystemColourButtonFace);
}

void fVestamo::chkClear_Changed(bool checked) { numClear_->SetEnabled(checked); }

void fVestamo::cmdSave_Click() {
    kept_ = ValuesFromControls();
    SaveSkinFile(skinPath_, kept_, SkinVersionText());
}

void fVestamo::InsertSkinName(const QString& name) {
    int at = 0;
    while (at < cmbSkinList_->count() && !SkinNameLess(name, cmbSkinList_->itemText(at))) ++at;
    const bool noneSelected = cmbSkinList_->currentIndex() < 0;
    cmbSkinList_->insertItem(at, name);
    // The first entry of an empty list would otherwise become selected.
    if (noneSelected) cmbSkinList_->setCurrentIndex(-1);
}

void fVestamo::cmdMakeSkin_Click() {
    const std::optional<QString> answer = Ui().InputBox(tr("スキン名を入力してください。"), QString(), skinName_);
    if (!answer || answer->trimmed().isEmpty()) return;
    if (!IsSafeSkinName(*answer)) {
        Ui().MessageBox(tr("スキン名に「/」や「..」は使えません。"), MsgButtons::Ok, MsgIcon::Exclamation, QString());
        return;
    }
    const QString path = SkinFilePath(skinFolder_, *answer);
    const bool existed = FileExists(path);
    if (existed && Ui().MessageBox(tr("%1　が存在します。\r\n上書きしますか？").arg(path), MsgButtons::YesNo,
                                   MsgIcon::None, QString()) != MsgAnswer::Yes)
        return;
    // The edits are kept in the new file: closing has nothing left to ask.
    kept_ = ValuesFromControls();
    SaveSkinFile(path, kept_, SkinVersionText());
    // Only a file that now exists gets an entry: a failed write adds nothing.
    if (!existed && FileExists(path)) InsertSkinName(*answer);
}

void fVestamo::cmdVersion_Click() {
    Ui().MessageBox(QStringLiteral("Vestamo for KOVA  Version ") + SkinVersionText() + QStringLiteral("\r\n\r\n") +
                        QLatin1String(kRightsNotice),
                    MsgButtons::Ok, MsgIcon::Information, tr("バージョン情報"));
}

void fVestamo::cmdKova_Click() {
    WriteIniString(QStringLiteral("Skin"), QStringLiteral("FileName"), skinName_, iniPath_);
    // Started directly, never through a shell; whether it started is not looked at.
    CurrentPlatform().StartProgram(PathJoin(ExecutableFolder(), QStringLiteral("kova")), {});
}

void fVestamo::showEvent(QShowEvent* event) {
    // Window menu and close box, no minimise or maximise button: hinted as
    // decorations too, for the window managers that go by those.
    if (!event->spontaneous()) CurrentPlatform().SetWindowDecorations(winId(), true, false, false);
    QWidget::showEvent(event);
}

void fVestamo::closeEvent(QCloseEvent* event) {
    // Edits not yet saved are not dropped unasked; closing goes on whatever the answer.
    if (HasUnsavedChanges() && Ui().MessageBox(tr("スキン %1 の変更を保存しますか？").arg(skinName_), MsgButtons::YesNo,
                                               MsgIcon::Question, QString()) == MsgAnswer::Yes)
        cmdSave_Click();
    const int tpp = ScreenTwipsPerPixel();
    IniBatch ini(iniPath_);
    ini.WriteLong(QStringLiteral("Vestamo"), QStringLiteral("Top"), y() * tpp);
    ini.WriteLong(QStringLiteral("Vestamo"), QStringLiteral("Left"), x() * tpp);
    ini.WriteString(QStringLiteral("Skin"), QStringLiteral("Folder"), skinFolder_);
    ini.WriteString(QStringLiteral("Skin"), QStringLiteral("FileName"), skinName_);
    ini.Commit();
    event->accept();
}

void fVestamo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button that has the focus, or else the default button.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget());
            button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            button->click();
        else
            cmdQuit_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
