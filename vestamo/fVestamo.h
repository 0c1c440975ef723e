#pragma once
// Vestamo's only window: lists the skins of the skin folder, edits one, saves
// it under its own or a new name, and starts KOVA with it.

#include <QWidget>
#include <array>
#include <cstdint>

#include "common/ColourBox.h"
#include "common/mSkinFile.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class NumUpDown;

class fVestamo : public QWidget {
    Q_OBJECT
public:
    explicit fVestamo(QWidget* parent = nullptr);

    QString IniPath() const { return iniPath_; }
    QString SkinFolder() const { return skinFolder_; }
    QString SkinName() const { return skinName_; }
    QString SkinPath() const { return skinPath_; }
    const SkinSettingsRecord& LoadedSkin() const { return loadedSkin_; }

    // The values a save writes, taken from the controls.
    SkinSettingsRecord ValuesFromControls() const;
    // Whether the controls hold values that no save has written since the skin
    // was loaded (or since the window opened, when no skin could be loaded).
    bool HasUnsavedChanges() const;

    QComboBox* cmbSkinList() const { return cmbSkinList_; }
    QComboBox* cmbSize() const { return cmbSize_; }
    QComboBox* cmbMode() const { return cmbMode_; }
    QGroupBox* fraWinXP() const { return fraWinXP_; }
    QCheckBox* chkFade() const { return chkFade_; }
    QCheckBox* chkClear() const { return chkClear_; }
    NumUpDown* numClear() const { return numClear_; }
    QCheckBox* chkTitleBar() const { return chkTitleBar_; }
    QCheckBox* chkOuterFrame() const { return chkOuterFrame_; }
    ColourBox* picColor(int i) const { return picColor_[i]; }
    QLineEdit* txtHexColor(int i) const { return txtHexColor_[i]; }
    QLabel* lblTitle(int i) const { return lblTitle_[i]; }
    QToolButton* cmdMakeSkin() const { return cmdMakeSkin_; }
    QToolButton* cmdSave() const { return cmdSave_; }
    QToolButton* cmdVersion() const { return cmdVersion_; }
    QPushButton* cmdKova() const { return cmdKova_; }
    QPushButton* cmdQuit() const { return cmdQuit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void StartUp();
    void LoadSkinIntoControls();
    void InsertSkinName(const QString& name);

    void cmbSkinList_Click(int index);
    void chkTitleBar_Changed(bool checked);
    void chkOuterFrame_Changed(bool checked);
    void chkClear_Changed(bool checked);
    void cmdSave_Click();
    void cmdMakeSkin_Click();
    void cmdVersion_Click();
    void cmdKova_Click();

    QString iniPath_;
    QString skinFolder_;
    QString skinName_;
    QString skinPath_;
    SkinSettingsRecord loadedSkin_;
    // What the controls held after the last load or save.
    SkinSettingsRecord kept_;

    QComboBox* cmbSkinList_ = nullptr;
    QComboBox* cmbSize_ = nullptr;
    QComboBox* cmbMode_ = nullptr;
    QGroupBox* fraWinXP_ = nullptr;
    QCheckBox* chkFade_ = nullptr;
    QCheckBox* chkClear_ = nullptr;
    NumUpDown* numClear_ = nullptr;
    QCheckBox* chkTitleBar_ = nullptr;
    QCheckBox* chkOuterFrame_ = nullptr;
    std::array<ColourBox*, 4> picColor_{};
    std::array<QLineEdit*, 4> txtHexColor_{};
    std::array<QLabel*, 7> lblTitle_{};
    QToolButton* cmdMakeSkin_ = nullptr;
    QToolButton* cmdSave_ = nullptr;
    QToolButton* cmdVersion_ = nullptr;
    QPushButton* cmdKova_ = nullptr;
    QPushButton* cmdQuit_ = nullptr;
};
