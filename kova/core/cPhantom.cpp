#include "kova/core/cPhantom.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

cPhantom::cPhantom(QObject* parent) : QObject(parent) {}

cPhantom::~cPhantom() {
    SetTimer(nullptr);
    SetForm(nullptr);
}

void cPhantom::SetTimer(QTimer* timer) {
    QObject::disconnect(timerConnection_);
    mctlTimer = timer;
    if (timer) timerConnection_ = connect(timer, &QTimer::timeout, this, &cPhantom::mctlTimer_Timer);
}

void cPhantom::SetForm(QWidget* form) {
    if (mobjForm) mobjForm->removeEventFilter(this);
    mobjForm = form;
    if (form) {
        // Moves without a button only reach a window that tracks the mouse.
        form->setMouseTracking(true);
        form->installEventFilter(this);
    }
}

void cPhantom::SetInterval(int32_t value) {
    if (value < 0) {
        interval_ = 0;
        return;
    }
    interval_ = value;
    if (mctlTimer) mctlTimer->setInterval(value);
}

void cPhantom::mobjForm_MouseMove() {
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
        ctrlKey_ = true;
        return;
    }
    ctrlKey_ = false;
    if (!enabled_ || !mobjForm) return;
    // Without a ticking timer nothing would ever bring the window back, and a
    // zero-interval timer would spin a core: stay visible instead.
    if (!mctlTimer || mctlTimer->interval() <= 0) return;
    mobjForm->hide();
    mctlTimer->start();
}

void cPhantom::mctlTimer_Timer() {
    if (!mobjForm) return;
    const QPoint p = QCursor::pos();
    // The window rectangle as the system measures it: right and bottom lie one
    // past the last pixel, and the pointer on any edge line still counts as inside.
    const QRect frame = mobjForm->frameGeometry();
    const int left = frame.x();
    const int top = frame.y();
    const int right = frame.x() + frame.width();
    const int bottom = frame.y() + frame.height();
    if (p.x() < left || p.y() < top || p.x() > right || p.y() > bottom) {
        mobjForm->show();
        if (mctlTimer) mctlTimer->stop();
    }
}

bool cPhantom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mobjForm && event->type() == QEvent::MouseMove) {
        // Only the window's own surface counts: a move that a gauge box passed
        // on to its parent leaves the bar alone.
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!mobjForm->childAt(move->position().toPoint())) mobjForm_MouseMove();
    }
    return QObject::eventFilter(watched, event);
}
