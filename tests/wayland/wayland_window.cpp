// wayland_window: an ordinary window of another program, on Qt's own Wayland
// platform. It says "active" and "inactive" on standard output as it gains
// and loses the keyboard focus.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            std::puts(event->type() == QEvent::WindowActivate ? "active" : "inactive");
            std::fflush(stdout);
        }
        return QWidget::event(event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("other"));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
