#pragma once
// Phantom mode: the bar gets out of the pointer's way. A mouse move over the
// bar's own surface (without Ctrl) hides it; a polling timer shows it again
// once the pointer has left the rectangle the bar occupies.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <cstdint>

class QTimer;
class QWidget;

class cPhantom : public QObject {
    Q_OBJECT
public:
    explicit cPhantom(QObject* parent = nullptr);
    ~cPhantom() override;

    // The polling timer (not owned); its ticks reach mctlTimer_Timer.
    void SetTimer(QTimer* timer);
    // The window to hide and show (not owned); its mouse moves reach mobjForm_MouseMove.
    void SetForm(QWidget* form);

    bool CtrlKey() const { return ctrlKey_; }
    void SetCtrlKey(bool value) { ctrlKey_ = value; }
    // Whether a mouse move may hide the window; does not start or stop the timer.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    // Milliseconds. A negative value stores 0 and leaves the timer alone.
    int32_t Interval() const { return interval_; }
    void SetInterval(int32_t value);

    // The handlers, public so the bar's tests can drive them directly.
    void mobjForm_MouseMove();
    void mctlTimer_Timer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mobjForm;
    QPointer<QTimer> mctlTimer;
    QMetaObject::Connection timerConnection_;
    bool ctrlKey_ = false;
    bool enabled_ = false;
    int32_t interval_ = 0;
};
