#include "kova/core/SurfaceBar.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// As long as the toolkit waits before its own tooltips.
constexpr int kTipDelay = 700;

QImage Rendered(QWidget& widget, qreal scale) {
    QImage image(widget.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image);
    return image;
}

}  // namespace

SurfaceBar::SurfaceBar(std::unique_ptr<Dock> dock, Hooks hooks, QObject* parent)
    : QObject(parent), dock_(std::move(dock)), hooks_(std::move(hooks)) {
    tipTimer_.setSingleShot(true);
    tipTimer_.setInterval(kTipDelay);
    connect(&tipTimer_, &QTimer::timeout, this, &SurfaceBar::ShowTip);
    Dock::Handlers handlers;
    handlers.Placing = [this](const DockGeometry& geometry) {
        // Popups of the old place are of no use at the new one.
        CloseMenu();
        CloseTip();
        if (hooks_.Laying) hooks_.Laying(geometry);
    };
    handlers.Pointer = [this](const DockPointer& event) { Pointer(event); };
    handlers.Lost = [this](const QString& reason) {
        if (hooks_.Lost) hooks_.Lost(reason);
    };
    dock_->SetHandlers(std::move(handlers));
    // The skin lies below every gauge: it is the first picture.
    skin_ = dock_->CreatePictureWindow();
}

SurfaceBar::~SurfaceBar() { Release(); }

void SurfaceBar::Place(const DockPlace& place, bool phantom) {
    phantom_ = phantom;
    // Phantom mode: Ctrl is heard while the pointer is on the bar, which it
    // keeps showing for.
    dock_->SetKeyboardWhileHovered(phantom);
    dock_->Place(place);
}

void SurfaceBar::Release() {
    // Popups go before the surface they belong to.
    CloseMenu();
    CloseTip();
    subPopup_.reset();
    menuPopup_.reset();
    tipPopup_.reset();
    if (dock_->Placed()) dock_->Release();
}

void SurfaceBar::ShowSkin(const QImage& skin) {
    if (!skin_) return;
    skin_->SetGeometry(PixelRect{0, 0, skin.width(), skin.height()});
    skin_->SetVisible(!skin.isNull());
    if (!skin.isNull()) skin_->Show(skin);
}

void SurfaceBar::Pointer(const DockPointer& event) {
    pointer_ = event.Pos.toPoint();
    switch (event.What) {
        case DockPointer::Kind::Enter:
        case DockPointer::Kind::Move: {
            const int32_t gauge = hooks_.GaugeUnder ? hooks_.GaugeUnder(pointer_) : 0;
            // Out of the pointer's way until it leaves. Ctrl is known from
            // the first move: the keyboard comes with the pointer's arrival.
            if (phantom_ && !cleared_ && event.What == DockPointer::Kind::Move &&
                !event.Modifiers.testFlag(Qt::ControlModifier) && gauge == 0) {
                cleared_ = true;
                dock_->SetVisible(false);
            }
            if (gauge != tipGauge_) {
                CloseTip();
                tipGauge_ = gauge;
            }
            if (gauge != 0 && !(tipPopup_ && tipPopup_->IsOpen())) tipTimer_.start();
            break;
        }
        case DockPointer::Kind::Leave:
            CloseTip();
            tipGauge_ = 0;
            if (cleared_) {
                cleared_ = false;
                dock_->SetVisible(true);
            }
            break;
        case DockPointer::Kind::Press:
            CloseTip();
            if (event.Button == Qt::RightButton) OpenMenu(event.Pos);
            break;
        case DockPointer::Kind::Release:
            break;
    }
}

void SurfaceBar::OpenMenu(QPointF at) {
    CloseMenu();
    QMenu* menu = hooks_.ContextMenu ? hooks_.ContextMenu() : nullptr;
    if (!menu) return;
    if (!menuPopup_) menuPopup_ = dock_->CreatePopup(nullptr);
    if (!menuPopup_) return;
    menu_ = menu;
    // The toolkit lays out, draws and works the menu; it never shows it.
    menu->setAttribute(Qt::WA_DontShowOnScreen);
    // Nor its sub-menus, which it opens and closes as it works the menu:
    // they are heard showing and hiding.
    for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu()) {
            sub->setAttribute(Qt::WA_DontShowOnScreen);
            sub->installEventFilter(this);
        }
    menu->ensurePolished();
    menu->adjustSize();
    menu->move(0, 0);
    menu->show();
    DockPopup::Handlers handlers;
    handlers.Placed = [this](QRect) { RenderMenu(); };
    handlers.Dismissed = [this] {
        if (menu_) menu_->hide();
    };
    handlers.Pointer = [this](const DockPointer& event) { MenuPointer(menu_, event); };
    menuPopup_->SetHandlers(std::move(handlers));
    connect(menu, &QMenu::triggered, this, &SurfaceBar::CloseMenu, Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &SurfaceBar::CloseMenu, Qt::UniqueConnection);
    if (!menuPopup_->Open(QRect(at.toPoint(), QSize(1, 1)), menu->size(), true)) menu->hide();
}

bool SurfaceBar::eventFilter(QObject* watched, QEvent* event) {
    auto* sub = qobject_cast<QMenu*>(watched);
    if (sub && menu_ && sub != menu_) {
        if (event->type() == QEvent::Show && sub->menuAction() && menu_->actions().contains(sub->menuAction()))
            OpenSubMenu(sub);
        else if (event->type() == QEvent::Hide && sub == subMenu_) {
            CloseSubMenu();
            // Closed by the toolkit's timer, the item under the pointer changed.
            RenderMenu();
        }
    }
    return QObject::eventFilter(watched, event);
}

void SurfaceBar::OpenSubMenu(QMenu* sub) {
    CloseSubMenu();
    if (!menuPopup_ || !menuPopup_->IsOpen()) return;
    if (!subPopup_) subPopup_ = dock_->CreatePopup(menuPopup_.get());
    if (!subPopup_) return;
    subMenu_ = sub;
    DockPopup::Handlers handlers;
    handlers.Placed = [this](QRect) { RenderMenu(); };
    handlers.Dismissed = [this] {
        if (subMenu_) subMenu_->hide();
    };
    handlers.Pointer = [this](const DockPointer& event) { MenuPointer(subMenu_, event); };
    subPopup_->SetHandlers(std::move(handlers));
    // Beside its item, as the toolkit would have put it.
    if (!subPopup_->Open(menu_->actionGeometry(sub->menuAction()), sub->size(), true)) {
        subMenu_ = nullptr;
        sub->hide();
    }
}

void SurfaceBar::MenuPointer(QMenu* which, const DockPointer& event) {
    const QPointer<QMenu> menu = which;
    if (!menu) return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButtons held = Qt::NoButton;
    switch (event.What) {
        case DockPointer::Kind::Press:
            type = QEvent::MouseButtonPress;
            held = event.Button;
            break;
        case DockPointer::Kind::Release:
            type = QEvent::MouseButtonRelease;
            break;
        case DockPointer::Kind::Leave:
            type = QEvent::Leave;
            break;
        default:
            break;
    }
    const QAction* active = menu->activeAction();
    // Popup coordinates are the menu widget's own; its screen position is
    // wherever the toolkit thinks it put it, which it checks events against.
    if (type == QEvent::Leave) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(menu, &leave);
    } else {
        QMouseEvent mouse(type, event.Pos, menu->mapToGlobal(event.Pos), event.Button, held, event.Modifiers);
        QCoreApplication::sendEvent(menu, &mouse);
    }
    // A chosen item may have closed the menu, or unloaded the bar.
    if (!menu || !menu->isVisible()) return;
    if (type == QEvent::MouseMove) {
        // The toolkit follows its own pointer, which never moves here: the
        // item under this one is made the active one (a sub-menu's opens).
        QAction* at = menu->actionAt(event.Pos.toPoint());
        if (at && (at->isSeparator() || !at->isEnabled())) at = nullptr;
        if (at && at != menu->activeAction()) menu->setActiveAction(at);
    }
    // Drawn again where it looks different: another item under the pointer.
    if (menu->activeAction() != active || type != QEvent::MouseMove) RenderMenu();
}

void SurfaceBar::RenderMenu() {
    if (menu_ && menu_->isVisible() && menuPopup_ && menuPopup_->IsOpen())
        menuPopup_->Show(Rendered(*menu_, dock_->Scale()));
    if (subMenu_ && subMenu_->isVisible() && subPopup_ && subPopup_->IsOpen())
        subPopup_->Show(Rendered(*subMenu_, dock_->Scale()));
}

void SurfaceBar::CloseSubMenu() {
    const QPointer<QMenu> sub = subMenu_;
    subMenu_ = nullptr;
    if (subPopup_ && subPopup_->IsOpen()) subPopup_->Close();
    if (sub && sub->isVisible()) sub->hide();
}

void SurfaceBar::CloseMenu() {
    CloseSubMenu();
    const QPointer<QMenu> menu = menu_;
    menu_ = nullptr;
    if (menuPopup_ && menuPopup_->IsOpen()) menuPopup_->Close();
    if (menu && menu->isVisible()) menu->hide();
}

void SurfaceBar::ShowTip() {
    const QString tip = tipGauge_ && hooks_.TipOf ? hooks_.TipOf(tipGauge_) : QString();
    if (tip.isEmpty() || cleared_) return;
    if (!tipPopup_) tipPopup_ = dock_->CreatePopup(nullptr);
    if (!tipPopup_) return;
    // Drawn as the toolkit draws its own tooltips.
    auto label = std::make_shared<QLabel>(tip);
    label->setAttribute(Qt::WA_DontShowOnScreen);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setPalette(QToolTip::palette());
    label->setFont(QToolTip::font());
    label->setMargin(4);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    label->ensurePolished();
    label->adjustSize();
    DockPopup::Handlers handlers;
    handlers.Placed = [this, label](QRect) {
        if (tipPopup_) tipPopup_->Show(Rendered(*label, dock_->Scale()));
    };
    tipPopup_->SetHandlers(std::move(handlers));
    const QRect anchor = hooks_.GaugeRect ? hooks_.GaugeRect(tipGauge_) : QRect(pointer_, QSize(1, 1));
    tipPopup_->Open(anchor.isEmpty() ? QRect(pointer_, QSize(1, 1)) : anchor, label->size(), false);
}

void SurfaceBar::CloseTip() {
    tipTimer_.stop();
    if (tipPopup_ && tipPopup_->IsOpen()) tipPopup_->Close();
}
