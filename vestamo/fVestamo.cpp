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
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "common/Colours.h"
#include "common/JapaneseFont.h"
#include "common/ProgramFolder.h"
#include "common/UiSeam.h"
#include "common/cCommonDlg.h"
#include "common/mFileOperation.h"
#include "common/mFunction.h"
#include "common/mIniFile.h"
#include "platform/Platform.h"
#include "vestamo/NumUpDown.h"

namespace {

// Client area of the window in twips.
constexpr int FormWidth = 6585;
constexpr int FormHeight = 3900;

int Px(int twips) { return twips / fVestamo::TwipsPerPixel(); }

void PlaceTw(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

QFont JapaneseFont(qreal pointSize) {
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    if (QFont::substitutes(face).isEmpty()) InstallJapaneseFontSubstitution();
    QFont font(face);
    font.setPointSizeF(pointSize);
    return font;
}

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

// The translucency controls follow the skin only where translucency is offered.
bool TranslucencyLoads() { return PlatformId == 2 && TranslucencyAvailable(); }

}  // namespace

// --- colour box -------------------------------------------------------------------------

ColourBox::ColourBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    SetColour(colour_);
}

void ColourBox::SetColour(int32_t colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    setPalette(p);
}

void ColourBox::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// --- the window -------------------------------------------------------------------------

int fVestamo::TwipsPerPixel() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return dpi > 0 && dpi <= 1440 ? 1440 / dpi : 15;
}

fVestamo::fVestamo(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Vestamo for KOVA"));
    setFont(JapaneseFont(9));
    setFixedSize(Px(FormWidth), Px(FormHeight));
    BuildControls();
    StartUp();
}

void fVestamo::BuildControls() {
    auto label = [this](int index, QWidget* parent, const QString& text, int left, int top) {
        auto* l = new QLabel(text, parent);
        l->move(Px(left), Px(top));
        l->adjustSize();
        lblTitle_[index] = l;
    };
    auto colourRow = [this, &label](int labelIndex, int colourIndex, QWidget* frame, const QString& text, int top) {
        label(labelIndex, frame, text, 390, top + 60);
        auto* box = new ColourBox(frame);
        PlaceTw(box, 1290, top, 735, 285);
        connect(box, &ColourBox::clicked, this, [this, colourIndex] { picColor_Click(colourIndex); });
        picColor_[colourIndex] = box;
        auto* hex = new QLineEdit(QStringLiteral("FFFFFF"), frame);
        PlaceTw(hex, 2160, top, 735, 285);
        hex->setReadOnly(true);
        hex->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        hex->setFont(JapaneseFont(9.75));
        // No length limit here: Qt would cut an eight-digit system colour such as "8000000F".
        txtHexColor_[colourIndex] = hex;
    };
    auto iconButton = [this](QStyle::StandardPixmap icon, const QString& tip, int left) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        PlaceTw(b, left, 180, 315, 315);
        return b;
    };

    label(0, this, QStringLiteral("スキン名　："), 180, 240);
    cmbSkinList_ = new QComboBox(this);
    PlaceTw(cmbSkinList_, 1440, 180, 3345, 300);
    connect(cmbSkinList_, &QComboBox::activated, this, &fVestamo::cmbSkinList_Click);
    cmdMakeSkin_ = iconButton(QStyle::SP_FileDialogNewFolder, QStringLiteral("名前を付けて保存"), 5010);
    cmdSave_ = iconButton(QStyle::SP_DialogSaveButton, QStringLiteral("上書き保存"), 5490);
    cmdVersion_ = iconButton(QStyle::SP_MessageBoxInformation, QStringLiteral("バージョン情報"), 5970);
    connect(cmdMakeSkin_, &QToolButton::clicked, this, &fVestamo::cmdMakeSkin_Click);
    connect(cmdSave_, &QToolButton::clicked, this, &fVestamo::cmdSave_Click);
    connect(cmdVersion_, &QToolButton::clicked, this, &fVestamo::cmdVersion_Click);

    label(4, this, QStringLiteral("表示サイズ　："), 180, 720);
    cmbSize_ = new QComboBox(this);
    PlaceTw(cmbSize_, 1440, 660, 1605, 300);
    cmbSize_->addItems({QStringLiteral("大きめ"), QStringLiteral("小さめ")});
    cmbSize_->setCurrentIndex(-1);
    label(3, this, QStringLiteral("表示モード　："), 180, 1170);
    cmbMode_ = new QComboBox(this);
    PlaceTw(cmbMode_, 1440, 1110, 1605, 300);
    cmbMode_->addItems({QStringLiteral("標準"), QStringLiteral("ファントム")});
    cmbMode_->setCurrentIndex(-1);

    fraWinXP_ = new QGroupBox(QStringLiteral("Windows2000 or WindowsXP用"), this);
    PlaceTw(fraWinXP_, 180, 1560, 3165, 1185);
    chkFade_ = new QCheckBox(QStringLiteral("フェードイン・フェードアウト(未実装)"), fraWinXP_);
    PlaceTw(chkFade_, 90, 300, 3045, 315);
    chkFade_->setEnabled(false);
    chkClear_ = new QCheckBox(QStringLiteral("半透明化 （64-255）："), fraWinXP_);
    PlaceTw(chkClear_, 90, 720, 1965, 315);
    connect(chkClear_, &QCheckBox::toggled, this, &fVestamo::chkClear_Changed);
    numClear_ = new NumUpDown(fraWinXP_);
    PlaceTw(numClear_, 2100, 720, 915, 345);
    numClear_->SetMax(255);
    numClear_->SetMin(64);
    numClear_->SetValue(64);
    numClear_->SetFont(JapaneseFont(9));
    numClear_->LoadFromDefinition();

    auto* fraBackground = new QGroupBox(QStringLiteral("背景"), this);
    PlaceTw(fraBackground, 3450, 600, 3015, 645);
    colourRow(5, 2, fraBackground, QStringLiteral("色 ："), 240);

    // The check boxes sit on the top edge of their frames, so they are the
    // window's children placed over the frame line.
    auto* fraOuterFrame = new QGroupBox(this);
    PlaceTw(fraOuterFrame, 3450, 1320, 3015, 645);
    colourRow(6, 3, fraOuterFrame, QStringLiteral("枠の色 ："), 240);
    chkOuterFrame_ = new QCheckBox(QStringLiteral("外枠表示"), this);
    PlaceTw(chkOuterFrame_, 3450 + 90, 1320 - 30, 1065, 315);
    chkOuterFrame_->setAutoFillBackground(true);
    connect(chkOuterFrame_, &QCheckBox::toggled, this, &fVestamo::chkOuterFrame_Changed);

    auto* fraTitileBar = new QGroupBox(this);
    PlaceTw(fraTitileBar, 3450, 2070, 3015, 1185);
    colourRow(1, 0, fraTitileBar, QStringLiteral("背景色 ："), 330);
    colourRow(2, 1, fraTitileBar, QStringLiteral("文字色 ："), 780);
    chkTitleBar_ = new QCheckBox(QStringLiteral("タイトルバー表示"), this);
    PlaceTw(chkTitleBar_, 3450 + 90, 2070 - 30, 1635, 315);
    chkTitleBar_->setAutoFillBackground(true);
    connect(chkTitleBar_, &QCheckBox::toggled, this, &fVestamo::chkTitleBar_Changed);

    // Etched separator: a shadow line over a highlight line.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, Px(3330), width(), 2);

    cmdKova_ = new QPushButton(QStringLiteral("KOVA 起動"), this);
    PlaceTw(cmdKova_, 180, 3450, 1065, 375);
    connect(cmdKova_, &QPushButton::clicked, this, &fVestamo::cmdKova_Click);
    cmdQuit_ = new QPushButton(QStringLiteral("終了"), this);
    PlaceTw(cmdQuit_, 5460, 3450, 975, 375);
    cmdQuit_->setDefault(true);
    connect(cmdQuit_, &QPushButton::clicked, this, &QWidget::close);
}

void fVestamo::StartUp() {
    iniPath_ = PathJoin(ProgramFolder(), QStringLiteral("KOVA.ini"));
    RemoveStaleIniTemporaries(ProgramFolder());

    const int tpp = TwipsPerPixel();
    const PixelRect screen = CurrentPlatform().GetScreenRect();
    const int32_t screenWidth = (screen.Right - screen.Left) * tpp;
    const int32_t screenHeight = (screen.Bottom - screen.Top) * tpp;
    const int32_t top =
        ReadIniLong(QStringLiteral("Vestamo"), QStringLiteral("Top"), screenHeight / 2 - FormHeight / 2, iniPath_);
    const int32_t left =
        ReadIniLong(QStringLiteral("Vestamo"), QStringLiteral("Left"), screenWidth / 2 - FormWidth / 2, iniPath_);
    move(left / tpp, top / tpp);

    DetectWindowsVersion();
    if (PlatformId == 2) {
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

    skinFolder_ = ReadIniString(QStringLiteral("Skin"), QStringLiteral("Folder"),
                                PathJoin(ProgramFolder(), QStringLiteral("Skin")), iniPath_);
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
        Ui().MessageBox(QStringLiteral("ｽｷﾝﾌｧｲﾙ ") + skinPath_ + QStringLiteral(" が見つかりません。"), MsgButtons::Ok,
                        MsgIcon::None, QString());
    }
}

void fVestamo::LoadSkinIntoControls() {
    loadedSkin_ = LoadSkinFile(skinPath_);
    // A size or mode that names no entry shows no selection.
    SelectIndexIfListed(cmbSize_, loadedSkin_.Size);
    SelectIndexIfListed(cmbMode_, loadedSkin_.Mode);
    if (TranslucencyLoads()) {
        numClear_->SetValue(loadedSkin_.Transparency);
        chkClear_->setChecked(loadedSkin_.Clear);
        chkFade_->setChecked(loadedSkin_.Fader);
    }
    // Setting a box to a new state runs its handling, as a click does.
    SetColourBox(0, loadedSkin_.TitleBackColor);
    SetColourBox(1, loadedSkin_.TitleForeColor);
    chkTitleBar_->setChecked(loadedSkin_.TitleBar);
    SetColourBox(3, loadedSkin_.FrameColor);
    chkOuterFrame_->setChecked(loadedSkin_.OuterFrame);
    SetColourBox(2, loadedSkin_.BackColor);
}

void fVestamo::SetColourBox(int index, int32_t colour) {
    picColor_[index]->SetColour(colour);
    txtHexColor_[index]->setText(ToHexColorText(colour));
}

SkinSettingsRecord fVestamo::ValuesFromControls() const {
    SkinSettingsRecord s;
    s.Size = cmbSize_->currentIndex();
    s.Mode = cmbMode_->currentIndex();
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
    picColor_[0]->SetColour(checked ? loadedSkin_.TitleBackColor : SystemColourButtonFace);
    picColor_[1]->SetColour(checked ? loadedSkin_.TitleForeColor : SystemColourButtonFace);
}

void fVestamo::chkOuterFrame_Changed(bool checked) {
    lblTitle_[6]->setEnabled(checked);
    picColor_[3]->setEnabled(checked);
    txtHexColor_[3]->setEnabled(checked);
    picColor_[3]->SetColour(checked ? loadedSkin_.FrameColor : SystemColourButtonFace);
}

void fVestamo::chkClear_Changed(bool checked) { numClear_->SetEnabled(checked); }

void fVestamo::picColor_Click(int index) {
    if (!picColor_[index]->isEnabled()) return;
    cCommonDlg dialog;
    dialog.SetForm(this);
    dialog.SetColor(picColor_[index]->Colour());
    dialog.ShowColor();
    if (dialog.CancelButton()) return;
    SetColourBox(index, dialog.Color());
}

void fVestamo::cmdSave_Click() { SaveSkinFile(skinPath_, ValuesFromControls(), SkinVersionText()); }

void fVestamo::InsertSkinName(const QString& name) {
    int at = 0;
    while (at < cmbSkinList_->count() && !SkinNameLess(name, cmbSkinList_->itemText(at))) ++at;
    const bool noneSelected = cmbSkinList_->currentIndex() < 0;
    cmbSkinList_->insertItem(at, name);
    // The first entry of an empty list would otherwise become selected.
    if (noneSelected) cmbSkinList_->setCurrentIndex(-1);
}

void fVestamo::cmdMakeSkin_Click() {
    const std::optional<QString> answer =
        Ui().InputBox(QStringLiteral("スキン名を入力してください。"), QString(), skinName_);
    if (!answer || answer->trimmed().isEmpty()) return;
    if (!IsSafeSkinName(*answer)) {
        Ui().MessageBox(QStringLiteral("スキン名に「/」や「..」は使えません。"), MsgButtons::Ok, MsgIcon::Exclamation,
                        QString());
        return;
    }
    const QString path = SkinFilePath(skinFolder_, *answer);
    const bool existed = FileExists(path);
    if (existed && Ui().MessageBox(path + QStringLiteral("　が存在します。") + QStringLiteral("\r\n") +
                                       QStringLiteral("上書きしますか？"),
                                   MsgButtons::YesNo, MsgIcon::None, QString()) != MsgAnswer::Yes)
        return;
    SaveSkinFile(path, ValuesFromControls(), SkinVersionText());
    // Only a file that now exists gets an entry: a failed write adds nothing.
    if (!existed && FileExists(path)) InsertSkinName(*answer);
}

void fVestamo::cmdVersion_Click() {
    Ui().MessageBox(QStringLiteral("Vestamo for KOVA  Version ") + SkinVersionText() + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("Copyright (C) KOVA Project. All rights reserved."),
                    MsgButtons::Ok, MsgIcon::Information, QStringLiteral("バージョン情報"));
}

void fVestamo::cmdKova_Click() {
    WriteIniString(QStringLiteral("Skin"), QStringLiteral("FileName"), skinName_, iniPath_);
    // Started directly, never through a shell; whether it started is not looked at.
    CurrentPlatform().StartProgram(PathJoin(ExecutableFolder(), QStringLiteral("kova")), {});
}

void fVestamo::closeEvent(QCloseEvent* event) {
    const int tpp = TwipsPerPixel();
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

int VestamoMain(int argc, char** argv) {
    QApplication app(argc, argv);
    SetAppTitle(QStringLiteral("Vestamo"));
    InstallJapaneseFontSubstitution();
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    SetCurrentPlatform(platform.get());
    // Vestamo's profile writes report nothing when they fail.
    SetIniWriteFailureReporting(false);
    int result = 0;
    {
        fVestamo form;
        form.show();
        result = app.exec();
    }
    SetCurrentPlatform(nullptr);
    return result;
}
