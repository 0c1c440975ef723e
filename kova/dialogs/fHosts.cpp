/*
 * Edits a working copy of the host list, read from HostList::DefaultPath(), one host at a time: a
 * row in the list selects a host, ShowHost copies its fields into the controls, and TakeEdits
 * copies each edit back into hosts_[current_]. The showing_ flag is raised whenever code fills
 * controls, so the signals that filling fires are not taken as edits or clicks. A test builds a
 * HostPoller for the current host on a network access manager created once and kept, polls once,
 * and polls again a second later if the host is up; showing another host drops the test. OK checks
 * every host with HostList::Problem and saves only when none has one.
 */
#include "kova/dialogs/fHosts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPushButton>

#include "common/UiSeam.h"
#include "kova/hosts/HostPoller.h"
#include "kova/hosts/SafeText.h"

using namespace MeterDialogs;

namespace {
// The host list is as wide as "prometheus.example.org:9090".
constexpr int kWidthTw = 9225;
constexpr int kListWidthTw = 3000;
// Left edge of the right-hand frames: the list's margin, its width and a gap, 120 + 3000 + 120 =
// 3240 twips.
constexpr int kRightTw = 120 + kListWidthTw + 120;
constexpr int kHeightTw = 6150;
// The host's fields: captions at 120, the fields from 1215 to the frame's edge.
constexpr int kFieldLeftTw = 1215;
// 1215 + 4530 = 5745, which leaves a 120-twip margin inside the 5865-wide host frame.
constexpr int kFieldWidthTw = 4530;
// The interval a newly added host starts with; cmbTimer shows it only if FillIntervalList put this
// value in the list.
constexpr int kDefaultInterval = 5000;

// Indexed by gauge number; QT_TRANSLATE_NOOP only marks the captions for the "fHosts" context, and
// GaugeCaption translates them at run time. "CPU" is not marked.
const char* const kGaugeCaptions[kHostGaugeCount] = {QT_TRANSLATE_NOOP("fHosts", "物理メモリ"),
                                                     QT_TRANSLATE_NOOP("fHosts", "ﾍﾟｰｼﾞﾌｧｲﾙ"),
                                                     "CPU",
                                                     QT_TRANSLATE_NOOP("fHosts", "ﾙｰﾄ(/)"),
                                                     QT_TRANSLATE_NOOP("fHosts", "ﾈｯﾄﾜｰｸ"),
                                                     QT_TRANSLATE_NOOP("fHosts", "温度")};

QString GaugeCaption(int g) { return QCoreApplication::translate("fHosts", kGaugeCaptions[g]); }

// The caption sits 45 twips below its field's top so the texts line up, and stops 150 twips short
// of the fields.
QLabel* Caption(const QString& text, QWidget* parent, int top) {
    auto* label = new QLabel(text, parent);
    PlaceTw(label, 120, top + 45, kFieldLeftTw - 150, 255);
    return label;
}

// The default width reaches the frame's inner margin; the user name field is given 1800 so the
// interval caption and combo fit on the same row.
QLineEdit* Field(QWidget* parent, int top, int width = kFieldWidthTw) {
    auto* field = new QLineEdit(parent);
    PlaceTw(field, kFieldLeftTw, top, width, 315);
    return field;
}
}  // namespace

fHosts::fHosts() : SettingsForm(tr("KOVA - ホストメーター設定"), kWidthTw, kHeightTw, tr("O   K")) {
    setFont(JapaneseUiFont(9.75));

    lstHost = new QListWidget(this);
    PlaceTw(lstHost, 120, 120, kListWidthTw, 4935);
    // The row also changes when FillList clears and refills the list and when ShowHost selects a
    // row; showing_ keeps those from being read as clicks.
    connect(lstHost, &QListWidget::currentRowChanged, this, [this] {
        if (!showing_) lstHost_Click();
    });
    cmdAdd = new QPushButton(tr("追加"), this);
    PlaceTw(cmdAdd, 120, 5160, 1440, 375);
    cmdRemove = new QPushButton(tr("削除"), this);
    PlaceTw(cmdRemove, 120 + kListWidthTw - 1440, 5160, 1440, 375);
    for (QPushButton* b : {cmdAdd, cmdRemove}) b->setAutoDefault(false);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });

    fraHost = new QGroupBox(tr("ホスト"), this);
    PlaceTw(fraHost, kRightTw, 60, 5865, 2250);
    lblName = Caption(tr("名前"), fraHost, 300);
    txtName = Field(fraHost, 300);
    lblURL = Caption(QStringLiteral("URL"), fraHost, 660);
    txtURL = Field(fraHost, 660);
    txtURL->setPlaceholderText(tr("http://ホスト:9100/metrics"));
    lblMatch = Caption(tr("ﾗﾍﾞﾙ条件"), fraHost, 1020);
    txtMatch = Field(fraHost, 1020);
    txtMatch->setPlaceholderText(tr("Prometheus のとき： job=\"node\""));
    lblUser = Caption(tr("ﾕｰｻﾞｰ名"), fraHost, 1380);
    txtUser = Field(fraHost, 1380, 1800);
    lblTitle0 = new QLabel(tr("更新間隔"), fraHost);
    PlaceTw(lblTitle0, 3180, 1425, 900, 255);
    cmbTimer = new QComboBox(fraHost);
    PlaceTw(cmbTimer, 4110, 1380, 1635, 315);
    lblTokenFile = Caption(tr("認証ﾌｧｲﾙ"), fraHost, 1740);
    txtTokenFile = Field(fraHost, 1740);
    txtTokenFile->setPlaceholderText(tr("トークンかパスワードのファイル (chmod 600)"));
    // textEdited fires only on typing, but the combo and check box signals also fire when ShowHost
    // sets them, which is why TakeEdits returns while showing_ is set.
    for (QLineEdit* e : {txtName, txtURL, txtMatch, txtUser, txtTokenFile})
        connect(e, &QLineEdit::textEdited, this, [this] { TakeEdits(); });
    connect(cmbTimer, &QComboBox::currentIndexChanged, this, [this] { TakeEdits(); });

    fraGauge = new QGroupBox(tr("表示するﾒｰﾀｰ"), this);
    PlaceTw(fraGauge, kRightTw, 2370, 5865, 1005);
    for (int g = 0; g < kHostGaugeCount; ++g) {
        chkGauge[size_t(g)] = new QCheckBox(GaugeCaption(g), fraGauge);
        // Three gauges to a row: column g % 3 at 1920-twip steps, row g / 3 at 330-twip steps, so
        // gauge 4 lands at left 2040, top 600.
        PlaceTw(chkGauge[size_t(g)], 120 + (g % 3) * 1920, 270 + (g / 3) * 330, 1800, 300);
        connect(chkGauge[size_t(g)], &QCheckBox::toggled, this, [this] { TakeEdits(); });
    }

    fraTest = new QGroupBox(tr("ﾃｽﾄ"), this);
    PlaceTw(fraTest, kRightTw, 3435, 5865, 2070);
    cmdTest = new QPushButton(tr("ﾃｽﾄ"), fraTest);
    cmdTest->setAutoDefault(false);
    PlaceTw(cmdTest, 120, 270, 1215, 375);
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    cmbInstance = new QComboBox(fraTest);
    PlaceTw(cmbInstance, 1455, 300, 4290, 315);
    connect(cmbInstance, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_) cmbInstance_Click();
    });
    lblTestState = new QLabel(fraTest);
    lblTestState->setWordWrap(true);
    lblTestState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceTw(lblTestState, 120, 735, 5625, 720);
    for (int g = 0; g < kHostGaugeCount; ++g) {
        // The same three-column grid as the check boxes, so each figure sits under its gauge's
        // check box position; rows are 300 twips apart.
        const int left = 120 + (g % 3) * 1920, top = 1515 + (g / 3) * 300;
        // The caption as wide as "Temperature", the figure as "100%", flush right.
        lblGauge[size_t(g)] = new QLabel(GaugeCaption(g), fraTest);
        PlaceTw(lblGauge[size_t(g)], left, top, 1215, 255);
        lblFigure[size_t(g)] = new QLabel(fraTest);
        lblFigure[size_t(g)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PlaceTw(lblFigure[size_t(g)], left + 1230, top, 570, 255);
    }
    // Single-shot: it is armed once, after the first reading, for the second reading.
    tmrTest.setSingleShot(true);
    connect(&tmrTest, &QTimer::timeout, this, [this] {
        if (test_) test_->PollOnce();
    });

    PlaceButtons(kRightTw + 3285, kRightTw + 4650, 5610, 1215, 375);
}

fHosts::~fHosts() {
    // Stopping the timer first keeps a pending timeout from polling during teardown.
    tmrTest.stop();
    // The test's requests go before the network access they use.
    test_.reset();
}

void fHosts::Load() {
    CentreForm();
    FillIntervalList(cmbTimer);
    file_ = HostList::DefaultPath();
    hosts_ = HostList::Load(file_);
    FillList();
    // With an empty list the host, gauge and test frames and Remove are disabled and nothing is
    // selected.
    if (hosts_.isEmpty()) {
        ShowNoHost();
        return;
    }
    ShowHost(0);
}

// Rebuilds the rows from the working copy without selecting one; callers follow with ShowHost or
// ShowNoHost.
void fHosts::FillList() {
    showing_ = true;
    lstHost->clear();
    for (const HostEntry& h : hosts_) lstHost->addItem(h.DisplayName());
    showing_ = false;
}

void fHosts::ShowNoHost() {
    // current_ goes to -1 before the controls are emptied, so no later edit can land in a host.
    current_ = -1;
    showing_ = true;
    for (QLineEdit* e : {txtName, txtURL, txtMatch, txtUser, txtTokenFile}) e->clear();
    // Index -1 leaves the interval combo blank.
    cmbTimer->setCurrentIndex(-1);
    for (QCheckBox* c : chkGauge) c->setChecked(false);
    showing_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{fraHost, fraGauge, fraTest, cmdRemove}) w->setEnabled(false);
    ClearTest();
}

void fHosts::ShowHost(int k) {
    // An out-of-range k, such as -1, leaves everything as it was.
    if (!HasHost(k)) return;
    current_ = k;
    const HostEntry& h = hosts_[k];
    showing_ = true;
    // Selecting the row inside showing_ stops lstHost_Click from calling ShowHost again.
    lstHost->setCurrentRow(k);
    txtName->setText(h.Name);
    txtURL->setText(h.URL);
    txtMatch->setText(h.Match);
    txtUser->setText(h.User);
    txtTokenFile->setText(h.TokenFile);
    SelectByValue(cmbTimer, h.Interval);
    for (int g = 0; g < kHostGaugeCount; ++g) chkGauge[size_t(g)]->setChecked(h.Gauges[size_t(g)]);
    showing_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{fraHost, fraGauge, fraTest, cmdRemove}) w->setEnabled(true);
    // A test belongs to the host it was started for, so it is dropped whenever a host is shown.
    ClearTest();
}

void fHosts::TakeEdits() {
    // Edits are ignored while controls are being filled or when no host is shown.
    if (showing_ || !HasHost(current_)) return;
    HostEntry& h = hosts_[current_];
    h.Name = txtName->text();
    // URL, label condition and token file are trimmed; name and user are kept as typed.
    h.URL = txtURL->text().trimmed();
    h.Match = txtMatch->text().trimmed();
    h.User = txtUser->text();
    h.TokenFile = txtTokenFile->text().trimmed();
    // With nothing selected in cmbTimer the host keeps its interval.
    h.Interval = SelectedValueOr(cmbTimer, h.Interval);
    for (int g = 0; g < kHostGaugeCount; ++g) h.Gauges[size_t(g)] = chkGauge[size_t(g)]->isChecked();
    // Keeps the list row's caption in step with the name as it is typed.
    if (QListWidgetItem* item = lstHost->item(current_)) item->setText(h.DisplayName());
}

void fHosts::lstHost_Click() {
    const int k = lstHost->currentRow();
    // Choosing the row already shown does nothing, so its test is not cleared.
    if (k != current_) ShowHost(k);
}

void fHosts::cmdAdd_Click() {
    // Add does nothing once the list holds HostList::kMaxHosts hosts.
    if (hosts_.size() >= HostList::kMaxHosts) return;
    HostEntry h;
    // Numbered by the count after adding: with two hosts the new one is "ホスト3". After a removal a
    // number can repeat.
    h.Name = tr("ホスト%1").arg(hosts_.size() + 1);
    h.Interval = kDefaultInterval;
    hosts_ << h;
    FillList();
    ShowHost(int(hosts_.size()) - 1);
    txtURL->setFocus();
}

void fHosts::cmdRemove_Click() {
    if (!HasHost(current_)) return;
    const int k = current_;
    hosts_.removeAt(k);
    // current_ is dropped before the list is rebuilt, so no stale index refers to the removed
    // host.
    current_ = -1;
    FillList();
    if (hosts_.isEmpty())
        ShowNoHost();
    else
        ShowHost(std::min(k, int(hosts_.size()) - 1));
}

void fHosts::ClearTest() {
    // The timer is stopped before the poller goes, so a pending second reading cannot reach a
    // destroyed poller.
    tmrTest.stop();
    test_.reset();
    testRounds_ = 0;
    showing_ = true;
    cmbInstance->clear();
    cmbInstance->setEnabled(false);
    showing_ = false;
    lblTestState->clear();
    for (QLabel* l : lblFigure) l->clear();
}

void fHosts::cmdTest_Click() {
    // The test uses the working copy, which TakeEdits has kept in step with the controls.
    if (!HasHost(current_)) return;
    ClearTest();
    const HostEntry& h = hosts_[current_];
    // A host HostList::Problem finds fault with is never polled; the reason is shown instead.
    if (const QString why = HostList::Problem(h); !why.isEmpty()) {
        lblTestState->setText(tr("使えません：%1").arg(why));
        return;
    }
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    // The poller gets the current host's entry, the shared network access manager and the folder
    // that holds the host file.
    test_ = std::make_unique<HostPoller>(h, network_.get(), QFileInfo(file_).absolutePath());
    test_->SetReportChanges(false);
    connect(test_.get(), &HostPoller::updated, this, [this] {
        ++testRounds_;
        ShowTest();
        // The processor and the network need a second reading.
        if (testRounds_ == 1 && test_->State().Up()) tmrTest.start(1000);
    });
    lblTestState->setText(tr("読んでいます…"));
    test_->PollOnce();
}

void fHosts::cmbInstance_Click() { ShowTest(); }

void fHosts::ShowTest() {
    if (!test_) return;
    const HostState& state = test_->State();
    const std::vector<HostInstance>& instances = test_->Instances();
    // The instances to choose from, the chosen one kept.
    const QString chosen = cmbInstance->currentText();
    showing_ = true;
    cmbInstance->clear();
    for (const HostInstance& i : instances) cmbInstance->addItem(i.Name);
    const int at = cmbInstance->findText(chosen);
    cmbInstance->setCurrentIndex(at >= 0 ? at : (instances.empty() ? -1 : 0));
    // Choosing only makes sense with two or more instances.
    cmbInstance->setEnabled(instances.size() > 1);
    showing_ = false;

    const int k = cmbInstance->currentIndex();
    // No instance when the list is empty or nothing is selected.
    const HostInstance* instance = k >= 0 && size_t(k) < instances.size() ? &instances[size_t(k)] : nullptr;
    // Messages in order of precedence: the host unreadable, then the chosen instance unreadable,
    // then a Prometheus instance count, else plain success, with a note about the one-second wait
    // until the second round has arrived.
    if (!state.Up()) {
        // SafeExcerpt limits the shown reason to 70.
        lblTestState->setText(tr("読めません：%1").arg(SafeExcerpt(state.Reason, 70)));
    } else if (instance && !instance->State.Up()) {
        lblTestState->setText(tr("読めません：%1").arg(SafeExcerpt(instance->State.Reason, 70)));
    } else if (test_->Entry().IsPrometheus()) {
        lblTestState->setText(tr("読めました（インスタンス %1）").arg(instances.size()));
    } else {
        lblTestState->setText(testRounds_ < 2 ? tr("読めました（CPU とﾈｯﾄﾜｰｸは 1 秒後に）") : tr("読めました"));
    }
    for (int g = 0; g < kHostGaugeCount; ++g) {
        // A figure needs the host up, an instance and a value for that gauge; any of these missing
        // shows a dash.
        const std::optional<int32_t> used =
            state.Up() && instance ? instance->Reading.Figures().Used[size_t(g)] : std::nullopt;
        lblFigure[size_t(g)]->setText(used ? QStringLiteral("%1%").arg(*used) : QStringLiteral("—"));
    }
}

void fHosts::cmdOK_Click() {
    // Takes the controls' current contents once more before the hosts are checked.
    TakeEdits();
    for (int k = 0; k < hosts_.size(); ++k) {
        // The first host with a problem is shown and reported, and the dialog stays open without
        // saving.
        if (const QString why = HostList::Problem(hosts_[k]); !why.isEmpty()) {
            ShowHost(k);
            Ui().MessageBox(tr("%1：%2").arg(hosts_[k].DisplayName(), why), MsgButtons::Ok, MsgIcon::Exclamation,
                            QString());
            return;
        }
    }
    // The test is stopped before saving and closing.
    ClearTest();
    HostList::Save(hosts_, file_);
    Finish();
}

void fHosts::cmdCancel_Click() {
    // The working copy is discarded; the host file is left as it was.
    ClearTest();
    Finish();
}
