#pragma once
// WaylandDisplay: a connection of our own to the Wayland compositor, beside
// whatever Qt's platform uses, read from the Qt event loop. It binds the
// globals the bar needs and keeps the list of outputs.

#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
class WaylandSeat;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

class WaylandDisplay;

// One output as the compositor describes it.
struct WaylandOutput {
    WaylandDisplay* Display = nullptr;  // the connection that keeps it
    uint32_t Global = 0;                // its name in the registry
    wl_output* Output = nullptr;
    zxdg_output_v1* XdgOutput = nullptr;
    QString Name;            // "HEADLESS-1", "DP-2"
    int32_t Scale = 1;       // the integer scale of wl_output
    QSize Mode;              // the current mode, device pixels
    QSize LogicalSize;       // from xdg-output where offered, else empty
    bool Described = false;  // a first "done" came
};

class WaylandDisplay : public QObject {
    Q_OBJECT
public:
    explicit WaylandDisplay(QObject* parent = nullptr);
    ~WaylandDisplay() override;
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // Connects to the compositor named by WAYLAND_DISPLAY, or to name. False,
    // with Error() saying why, when there is none. The globals arrive later
    // (ready()); nothing here waits for the compositor.
    bool Connect(const QString& name = QString());
    QString Error() const { return error_; }
    // The globals are bound and every output present has been described.
    bool Ready() const { return ready_; }
    bool Lost() const { return lost_; }

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    uint32_t CompositorVersion() const { return compositorVersion_; }
    wl_shm* Shm() const { return shm_; }
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
    xdg_wm_base* WmBase() const { return wmBase_; }
    wp_viewporter* Viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* FractionalScale() const { return fractionalScale_; }
    WaylandSeat* Seat() const { return seat_.get(); }

    // Outputs in the order the compositor announced them; the first is the
    // default, Wayland having no primary one.
    const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
    const WaylandOutput* FindOutput(const QString& name) const;
    const WaylandOutput* FindOutput(const wl_output* output) const;

    // Sends what is queued now rather than before the event loop sleeps.
    void Flush();

signals:
    void ready();
    // An output came, went, or changed its scale, name or size.
    void outputsChanged();
    // The compositor went away or ended the connection for a protocol error;
    // nothing is sent after this.
    void lost(const QString& reason);

private:
    friend struct WaylandDisplayEvents;
    void Global(uint32_t name, const char* interface, uint32_t version);
    void GlobalRemove(uint32_t name);
    void SyncDone();
    void AddOutput(uint32_t name, uint32_t version);
    void WatchXdgOutput(WaylandOutput& output);
    void OutputDone(WaylandOutput& output);
    void Readable();
    void BeforeSleep();
    void CheckError();
    void Fail(const QString& reason);
    void Teardown();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_callback* sync_ = nullptr;
    int syncRounds_ = 0;
    wl_compositor* compositor_ = nullptr;
    uint32_t compositorVersion_ = 0;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::unique_ptr<WaylandSeat> seat_;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QString error_;
    bool ready_ = false;
    bool lost_ = false;
};
