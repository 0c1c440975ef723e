#include "kova/core/fMain.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include "common/Colours.h"
#include "common/Twips.h"
#include "common/mFunction.h"
#include "common/mSkinFile.h"
#include "common/mWndFunction.h"
#include "kova/core/HostGauges.h"
#include "kova/core/MainMenu.h"
#include "kova/core/SurfaceBar.h"
#include "kova/core/TitleBand.h"
#include "kova/core/cPhantom.h"
#include "kova/core/mKova.h"
#include "kova/hosts/HostList.h"
#include "kova/meters/Meter.h"
#include "kova/meters/mMeter.h"
#include "platform/DevicePixels.h"
#include "platform/Dock.h"

namespace {

constexpr int32_t kPhantomInterval = 100;

// The large size stands in for a class the skin names wrongly: the bar must
// stay on the screen with its menu in reach.
bool IsSmall(SkinSize size) { return size == SkinSize::Small; }

// The skin's size class sets the metrics.
void SetLayoutMetrics(SkinSize size) {
    if (IsSmall(size)) {
        LayoutMetrics.BarHeight = 615;
        LayoutMetrics.BarWidth = 615;
        LayoutMetrics.GaugeWidth = 500;
        LayoutMetrics.GaugeHeight = 500;
        LayoutMetrics.GaugeFontSize = 7;
        LayoutMetrics.GaugeOffset = SkinSettings.TitleBar ? 300 : 50;
    } else {
        LayoutMetrics.BarHeight = 850;
        LayoutMetrics.BarWidth = 850;
        LayoutMetrics.GaugeWidth = 735;
        LayoutMetrics.GaugeHeight = 735;
        LayoutMetrics.GaugeFontSize = 9;
        LayoutMetrics.GaugeOffset = SkinSettings.TitleBar ? 400 : 50;
    }
}

ScreenEdge EdgeOf(DockEdge position) {
    switch (position) {
        case DockEdge::Top:
            return ScreenEdge::Top;
        case DockEdge::Bottom:
            return ScreenEdge::Bottom;
        case DockEdge::Left:
            return ScreenEdge::Left;
        default:
            return ScreenEdge::Right;
    }
}
}  // namespace

fMain::fMain() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("KOVA"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A dock never becomes the active window, and the gauges' tooltips are
    // wanted all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The meter timers exist from the start with an interval of 0, which never
    // ticks; a meter's Interval makes its timer tick.
    for (const MeterKindInfo& kind : MeterKinds()) {
        const auto i = static_cast<size_t>(kind.Kind);
        meterTimers_[i].setInterval(0);
        meterTimers_[i].setObjectName(QString::fromLatin1(kind.TimerName));
        tickTimer_[i] = &meterTimers_[i];
    }
    tmrPhantom_.setInterval(kPhantomInterval);
    tmrPhantom_.setObjectName(QStringLiteral("tmrPhantom"));
}

fMain::~fMain() {
    if (loaded_) Form_Unload();
}

Meter* fMain::Meters(int32_t j) const { return j >= 0 && j < MeterSlots() ? meters_[static_cast<size_t>(j)] : nullptr; }

GaugeBox* fMain::picMeter(int32_t n) const {
    return n >= 1 && n <= GaugeCount() ? gauges_[static_cast<size_t>(n - 1)] : nullptr;
}

QRect fMain::GaugeTwips(int32_t n) const {
    return n >= 1 && n <= GaugeCount() ? gaugeTwips_[static_cast<size_t>(n - 1)] : QRect();
}

NativeWindow fMain::Handle() { return static_cast<NativeWindow>(winId()); }

void fMain::Form_Load(const std::function<bool()>& stopRequested) {
    if (loaded_) return;
    loaded_ = true;
    const auto stop = [&] { return stopRequested && stopRequested(); };
    // Kept above other windows by the window system too, so the state survives
    // the hide and show of phantom mode.
    setWindowFlag(Qt::WindowStaysOnTopHint, AppSettings.TopMost);

    SetLayoutMetrics(SkinSettings.Size);
    gaugeStart_ = LayoutMetrics.GaugeOffset;
    DockBar();
    if (stop()) return;
    PaintBar();
    if (stop()) return;

    DetectWindowsVersion();
    menu_ = new MainMenu(this);
    menu_->SetArrangesWindows(TheDock()->ArrangesWindows());
    connect(menu_, &MainMenu::optionsRequested, this, [this] { emit settingsRequested(OptionsDialog); });
    connect(menu_, &MainMenu::hostsRequested, this, [this] { emit settingsRequested(HostsDialog); });
    connect(menu_, &MainMenu::quitRequested, this, &fMain::quitRequested);
    meters_.assign(static_cast<size_t>(MeterSlotCount(PlatformId, AppSettings.MeterOrder.split(QLatin1Char(' ')))),
                   nullptr);
    if (!CreateMeters(stop)) return;
    hosts_ = HostGauges::Create(HostList::DefaultPath(), this, [this] { return NewGaugeBox(); });
    LayoutGauges();
    if (hosts_) hosts_->Start();
    menu_->ApplyMenuGroups();
    menu_->LoadLaunchers();
    if (stop()) return;

    // Shown once it lies in its place: now, or when the window manager has answered.
    built_ = true;
    if (!IsDockEdge(AppSettings.Position) || TheDock()->Placed()) ShowBar();
}

Dock* fMain::TheDock() const { return surface_ ? &surface_->GetDock() : dock_.get(); }

void fMain::DockBar() {
    if (!dock_ && !surface_) {
        if (std::unique_ptr<Dock> surfaceDock = MakeSurfaceDock()) {
            SurfaceBar::Hooks hooks;
            hooks.Laying = [this](const DockGeometry& g) { LayAlong(g); };
            hooks.GaugeUnder = [this](QPoint pos) { return GaugeAt(pos); };
            hooks.GaugeRect = [this](int32_t n) { return picMeter(n) ? picMeter(n)->geometry() : QRect(); };
            hooks.TipOf = [this](int32_t n) { return GaugeTip(n); };
            hooks.ContextMenu = [this]() -> QMenu* { return menu_ ? menu_->mnuMain() : nullptr; };
            surface_ = new SurfaceBar(std::move(surfaceDock), std::move(hooks), this);
        }
    }
    if (!dock_ && !surface_) {
        dock_ = CurrentPlatform().CreateDock();
        dock_->SetHandlers({.Placing = [this](const DockGeometry& g) { LayAlong(g); },
                            .Placed = [this] { ShowBar(); },
                            .DesktopChanged =
                                [this] {
                                    // A new compositor knows nothing of the last one's opacity.
                                    if (TranslucencyAvailable() && SkinSettings.Clear)
                                        SetWindowAlpha(SkinSettings.Transparency, this);
                                },
                            .Pointer = {},
                            .Lost = {}});
    }
    tpp_ = ScreenTwipsPerPixel();
    const DockEdge position = AppSettings.Position;
    if (!IsDockEdge(position)) {
        TheDock()->Release();
        barTwips_ = QRect();
        barDevice_ = PixelRect{};
        return;  // no edge: no move, nothing reserved
    }
    DockPlace place;
    place.Edge = EdgeOf(position);
    // As thick as its twips are in whole logical pixels: 850 at 15 are 56.
    place.Thickness = (IsVertical(position) ? LayoutMetrics.BarWidth : LayoutMetrics.BarHeight) / tpp_;
    place.Reserve = SkinSettings.Mode == SkinMode::Standard;
    place.TopMost = AppSettings.TopMost;
    place.Output = AppSettings.Output;
    if (surface_) {
        // No window of the toolkit's: the surface is the bar.
        surface_->Place(place, SkinSettings.Mode == SkinMode::Phantom);
        return;
    }
    place.Window = Handle();
    place.GiveBack = SavedWorkArea();
    dock_->Place(place);
}

void fMain::LayAlong(const DockGeometry& g) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == g.Output && s != screen()) setScreen(s);
    // The move in twips is worked out on the work area in logical pixels.
    const QRect& area = g.Area;
    const int32_t t = tpp_;
    switch (AppSettings.Position) {
        case DockEdge::Top:
            barTwips_ = QRect(area.left() * t, area.top() * t, area.width() * t, LayoutMetrics.BarHeight);
            break;
        case DockEdge::Bottom:
            barTwips_ = QRect(area.left() * t, (area.top() + area.height()) * t - LayoutMetrics.BarHeight,
                              area.width() * t, LayoutMetrics.BarHeight);
            break;
        case DockEdge::Left:
            barTwips_ = QRect(area.left() * t, area.top() * t, LayoutMetrics.BarWidth, area.height() * t);
            break;
        default:
            barTwips_ = QRect((area.left() + area.width()) * t - LayoutMetrics.BarWidth, area.top() * t,
                              LayoutMetrics.BarWidth, area.height() * t);
            break;
    }
    barDevice_ = g.Device;
    setGeometry(g.Logical);
    // The window is made before the bar knows its place, and the toolkit puts
    // a hidden window's place off until it shows, when it would undo the
    // dock's move in device pixels: it is told at once.
    if (QWindow* window = windowHandle(); window && !isVisible()) window->setGeometry(g.Logical);
    // A new place once the bar is built: its gauges and skin follow.
    if (!built_) return;
    LayoutGauges();
    PaintSkin();
}

void fMain::ShowBar() {
    if (!built_ || std::exchange(shown_, true)) return;
    // On a surface the dock shows what the window holds.
    if (surface_) return;
    show();
    // A dock is never given the focus on X11, so the focus handler's top-most
    // request is made once the window is up, as the first focus would.
    Form_GotFocus();
}

void fMain::PaintBar() {
    // On a surface the dock clears the bar under the pointer itself.
    if (SkinSettings.Mode == SkinMode::Phantom && !surface_) {
        phantom_ = new cPhantom(this);
        phantom_->SetForm(this);
        phantom_->SetTimer(&tmrPhantom_);
        phantom_->SetInterval(kPhantomInterval);
        phantom_->SetEnabled(true);
    }
    if (!surface_ && TranslucencyAvailable() && SkinSettings.Clear) SetWindowAlpha(SkinSettings.Transparency, this);
    PaintSkin();
}

void fMain::PaintSkin() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(SkinSettings.BackColor));
    setPalette(pal);
    setAutoFillBackground(true);

    background_ = QImage();
    if (width() <= 0 || height() <= 0) return;  // no work area to lie in: nothing to paint
    const qreal dpr = surface_ ? surface_->GetDock().Scale() : devicePixelRatioF();
    background_ = QImage(size() * dpr, QImage::Format_RGB32);
    background_.setDevicePixelRatio(dpr);
    MatchTwipsResolution(background_, tpp_);
    background_.fill(ToQColor(SkinSettings.BackColor));

    QPainter painter(&background_);
    const qreal w = width();
    const qreal h = height();
    if (SkinSettings.OuterFrame) {
        // Centred on the client edges, so about half of each line shows.
        painter.setPen(QPen(ToQColor(SkinSettings.FrameColor), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(0, 0), QPointF(w, 0));
        painter.drawLine(QPointF(0, h), QPointF(w, h));
        painter.drawLine(QPointF(0, 0), QPointF(0, h));
        painter.drawLine(QPointF(w, 0), QPointF(w, h));
    }
    const DockEdge position = AppSettings.Position;
    if (SkinSettings.TitleBar && IsDockEdge(position)) {
        const bool vertical = IsVertical(position);
        painter.setPen(QPen(ToQColor(SkinSettings.TitleBackColor), 40, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (vertical)
            painter.drawLine(QPointF(0, 0), QPointF(w, 0));
        else
            painter.drawLine(QPointF(0, 0), QPointF(0, h));
        if (const std::optional<TitleWord> laid =
                LayTitleWord(vertical, SkinSettings.Size, vertical ? w : h, tpp_, background_)) {
            painter.setFont(laid->Font);
            painter.setPen(ToQColor(SkinSettings.TitleForeColor));
            const QString word = QStringLiteral("KOVA");
            for (size_t i = 0; i < laid->Origins.size(); ++i) painter.drawText(laid->Origins[i], word.at(qsizetype(i)));
        }
    }
    painter.end();
    if (surface_)
        surface_->ShowSkin(background_);
    else
        update();
}

bool fMain::CreateMeters(const std::function<bool()>& stopRequested) {
    const QStringList names = AppSettings.MeterOrder.split(QLatin1Char(' '));
    for (qsizetype j = 0; j < names.size(); ++j) {
        // A file written on the 95/98/Me family may name more kinds than this
        // platform has slots for; the rest are left out.
        if (j >= MeterSlots()) break;
        const MeterKindInfo* kind = FindMeterKind(names[j]);
        if (!kind || !kind->Create) continue;  // an unknown kind leaves its slot empty
        Meter* meter = kind->Create(nullptr);
        meters_[static_cast<size_t>(j)] = meter;
        const int32_t interval = meter->Interval();
        // Meters due at the same moment share one timer: one wake-up per tick
        // of the bar, and a timer calls its receivers in the order they were
        // connected, which is the meter order.
        QTimer* timer = &meterTimers_[static_cast<size_t>(kind->Kind)];
        for (qsizetype k = 0; k < j && interval > 0; ++k) {
            const Meter* earlier = meters_[static_cast<size_t>(k)];
            if (earlier && earlier->Interval() == interval) {
                timer = MeterTimer(earlier->Kind());
                break;
            }
        }
        tickTimer_[static_cast<size_t>(kind->Kind)] = timer;
        meter->SetMenuItem(menu_->MeterItem(kind->Kind));
        menu_->SetMeterOnBar(kind->Kind);
        meter->SetTimer(timer);
        meter->SetGaugeLookup([this](int32_t n) { return picMeter(n); });
        const SettingsDialog dialog = DialogFor(kind->Kind);
        connect(meter, &Meter::settingsRequested, this, [this, dialog] { emit settingsRequested(dialog); });
        connect(meter, &Meter::gaugesChanged, this, [this] { LayoutGauges(); });
        // The timers are enabled from the start, so the interval alone decides
        // whether one ticks; 0 or below never does (it would spin a core).
        timer->setInterval(interval > 0 ? interval : 0);
        if (interval > 0)
            timer->start();
        else
            timer->stop();
        // A meter may take long to read its file.
        if (stopRequested()) return false;
    }
    return true;
}

void fMain::LayoutGauges() {
    const DockEdge position = AppSettings.Position;
    const bool horizontal = position == DockEdge::Top || position == DockEdge::Bottom;
    const bool vertical = IsVertical(position);
    const int32_t step = horizontal ? LayoutMetrics.GaugeWidth : LayoutMetrics.GaugeHeight;
    // A gauge gets a box while its start lies on the bar. Boxes past the end
    // would cost memory and drawing for nothing, and past 65 535 pixels the
    // window system's 16-bit coordinates wrap them back over the bar's start.
    // A gauge left out keeps its settings; a longer bar (a new monitor) gives
    // it its box.
    const int32_t room = horizontal ? width() : vertical ? height() : 0;
    int32_t n = 0;
    for (Meter* meter : meters_) {
        if (!meter) continue;
        for (int32_t i = 0; i < meter->Num(); ++i) {
            if (!meter->Enabled(i)) continue;
            const int32_t along = gaugeStart_ + n * step;
            if (along / tpp_ >= room) {
                meter->SetIndex(i, 0);
                continue;
            }
            ++n;
            if (n <= GaugeCount()) {
                // Its box is there; a gauge that came before it moves it on.
                meter->SetIndex(i, n);
                continue;
            }
            SetupGaugeBox(n);
            meter->SetIndex(i, n);
            const QRect place = horizontal ? QRect(along, 50, LayoutMetrics.GaugeWidth, LayoutMetrics.GaugeHeight)
                                           : QRect(50, along, LayoutMetrics.GaugeWidth, LayoutMetrics.GaugeHeight);
            gauges_.back()->MoveTwips(place.x(), place.y(), place.width(), place.height());
            gaugeTwips_.push_back(place);
        }
    }
    // A shorter bar than before: the boxes past its end go.
    while (GaugeCount() > n) {
        delete gauges_.back();
        gauges_.pop_back();
        gaugeTwips_.pop_back();
    }
    LayoutMetrics.GaugeOffset = gaugeStart_ + n * step;
    LayoutHosts();
}

void fMain::LayoutHosts() {
    if (!hosts_) return;
    const DockEdge position = AppSettings.Position;
    const bool horizontal = position == DockEdge::Top || position == DockEdge::Bottom;
    const int32_t room = horizontal ? width() : IsVertical(position) ? height() : 0;
    hosts_->Layout(HostGauges::Span{horizontal, LayoutMetrics.GaugeOffset, room, tpp_});
}

void fMain::SetupGaugeBox(int32_t n) {
    GaugeBox* box = NewGaugeBox();
    box->setObjectName(QStringLiteral("picMeter%1").arg(n));
    gauges_.push_back(box);
}

GaugeBox* fMain::NewGaugeBox() {
    auto* box = new GaugeBox(this);
    if (surface_) box->SetPictureSource([surface = surface_] { return surface->CreatePicture(); });
    box->SetBackColor(SkinSettings.BackColor);
    // A gauge box is a surface of its own: its moves do not reach the bar
    // (phantom mode), and its right click pops up the menu itself.
    box->setAttribute(Qt::WA_NoMousePropagation);
    connect(box, &GaugeBox::rightClicked, this, &fMain::PopupMenu);
    box->show();
    box->lower();
    return box;
}

void fMain::Form_Unload() {
    if (!loaded_) return;
    loaded_ = false;
    built_ = false;
    shown_ = false;
    SaveMainSettings();

    // Each meter writes its profile file as it goes.
    for (Meter*& meter : meters_) {
        delete meter;
        meter = nullptr;
    }
    meters_.clear();
    // The hosts' requests end with their boxes.
    hosts_.reset();
    for (size_t i = 0; i < meterTimers_.size(); ++i) {
        meterTimers_[i].stop();
        meterTimers_[i].setInterval(0);
        tickTimer_[i] = &meterTimers_[i];
    }

    for (GaugeBox* box : gauges_) delete box;
    gauges_.clear();
    gaugeTwips_.clear();

    if (SkinSettings.Mode != SkinMode::Standard) {
        if (phantom_) {
            phantom_->SetEnabled(false);
            delete phantom_;
            phantom_ = nullptr;
        }
        tmrPhantom_.stop();
    }
    if (dock_) {
        dock_->Release();
        dock_.reset();
    }
    if (surface_) {
        // The strip goes back at once; a handler of the surface's may be
        // the caller, so the rest goes from the event loop.
        surface_->Release();
        surface_->deleteLater();
        surface_ = nullptr;
    }

    if (menu_) {
        // A command of the menu may be what unloads the bar: the menu goes
        // once that handler has returned.
        menu_->deleteLater();
        menu_ = nullptr;
    }
}

void fMain::Form_GotFocus() {
    if (dock_) dock_->KeepAbove();
}

bool fMain::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (loaded_) Form_GotFocus();
            break;
        case QEvent::ToolTip: {
            // A gauge box passes the request on with the place in the bar.
            const auto* help = static_cast<QHelpEvent*>(event);
            const int32_t n = GaugeAt(help->pos());
            QString tip = GaugeTip(n);
            QRect area = n ? picMeter(n)->geometry() : QRect();
            if (!n && hosts_ && !phantom_) tip = hosts_->TipAt(help->pos(), &area);
            if (tip.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                // Another gauge under the pointer asks afresh.
                QToolTip::showText(help->globalPos(), tip, this, area);
                event->accept();
            }
            return true;
        }
        default:
            break;
    }
    return QWidget::event(event);
}

void fMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    else
        painter.drawImage(0, 0, background_);
}

void fMain::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) PopupMenu(event->globalPosition().toPoint());
    event->accept();
}

int32_t fMain::GaugeAt(const QPoint& pos) const {
    for (int32_t n = 1; n <= GaugeCount(); ++n)
        if (picMeter(n)->geometry().contains(pos)) return n;
    return 0;
}

QString fMain::GaugeTip(int32_t n) const {
    if (!loaded_ || phantom_ || n < 1) return QString();
    for (const Meter* meter : meters_) {
        if (!meter) continue;
        for (int32_t i = 0; i < meter->Num(); ++i)
            if (meter->Enabled(i) && meter->Index(i) == n) return meter->Tip(i);
    }
    return QString();
}

void fMain::PopupMenu(const QPoint& globalPos) {
    if (menu_) menu_->Popup(globalPos);
}
