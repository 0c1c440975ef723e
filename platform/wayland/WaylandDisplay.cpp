/*
 * Keeps a Wayland connection driven by the Qt event loop. Connect installs the registry listener
 * and a sync callback, and the compositor's events then arrive through WaylandDisplayEvents, whose
 * static callbacks cast their data back to the display or to a WaylandOutput. Global binds each
 * known interface once, at the lower of the offered and known version, and makes a WaylandOutput
 * for every wl_output. ready() follows two sync rounds, and outputsChanged() is emitted only after
 * it. Events are read when the socket is readable, requests are flushed after each dispatch and
 * before the loop sleeps, and any failure reaches Fail, which emits lost() once.
 */
#include "platform/wayland/WaylandDisplay.h"

#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/wayland/LayerShellGlue.h"
#include "platform/wayland/WaylandSeat.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The newest version of each interface this code knows; a compositor's older
// one is taken as it is.
constexpr uint32_t kCompositorVersion = 4;  // damage in buffer coordinates
constexpr uint32_t kSeatVersion = 7;
constexpr uint32_t kOutputVersion = 4;  // the output's name
constexpr uint32_t kLayerShellVersion = 4;
constexpr uint32_t kWmBaseVersion = 3;
constexpr uint32_t kXdgOutputVersion = 3;

// Binds at the lower version: a seat offered at 8 with kSeatVersion 7 is bound at 7, one offered
// at 5 at 5. A caller that needs the bound version must record it, as Global does for the
// compositor.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t known) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, known)));
}

// Listener data is the pointer given to add_listener: the display for registry, sync and wm_base
// events, the WaylandOutput for output and xdg-output events, so each callback must use the
// matching helper.
WaylandOutput& OutputOf(void* data) { return *static_cast<WaylandOutput*>(data); }
WaylandDisplay& DisplayOf(void* data) { return *static_cast<WaylandDisplay*>(data); }

}  // namespace

// Static callbacks, a friend of WaylandDisplay so they reach its private handlers; each listener
// table lists them in the order of the protocol's events.
struct WaylandDisplayEvents {
    static void Global(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
        DisplayOf(data).Global(name, interface, version);
    }
    static void GlobalRemove(void* data, wl_registry*, uint32_t name) { DisplayOf(data).GlobalRemove(name); }
    static void SyncDone(void* data, wl_callback*, uint32_t) { DisplayOf(data).SyncDone(); }
    // Every ping is answered at once, so the compositor does not take the client for unresponsive.
    static void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

    static void Geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                         int32_t) {}
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // Only the mode flagged current is kept; the other modes an output lists are ignored.
        if (flags & WL_OUTPUT_MODE_CURRENT) OutputOf(data).Mode = QSize(width, height);
    }
    // Every done, not only the first, reaches OutputDone, so a later change of scale, mode or name
    // also emits outputsChanged once ready.
    static void Done(void* data, wl_output*) { OutputOf(data).Display->OutputDone(OutputOf(data)); }
    // A scale below 1 is taken as 1, so Scale is never zero or negative.
    static void Scale(void* data, wl_output*, int32_t factor) { OutputOf(data).Scale = std::max(1, factor); }
    static void Name(void* data, wl_output*, const char* name) { OutputOf(data).Name = QString::fromUtf8(name); }
    static void Description(void*, wl_output*, const char*) {}

    static void XdgPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
    // Arrives only for outputs watched through the xdg-output manager; otherwise LogicalSize stays
    // empty.
    static void XdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        OutputOf(data).LogicalSize = QSize(width, height);
    }
    static void XdgDone(void*, zxdg_output_v1*) {}
    static void XdgName(void* data, zxdg_output_v1*, const char* name) {
        // wl_output's own name, where it has one, is the same.
        if (OutputOf(data).Name.isEmpty()) OutputOf(data).Name = QString::fromUtf8(name);
    }
    static void XdgDescription(void*, zxdg_output_v1*, const char*) {}

    static constexpr wl_registry_listener registry = {Global, GlobalRemove};
    static constexpr wl_callback_listener sync = {SyncDone};
    static constexpr xdg_wm_base_listener wmBase = {Ping};
    static constexpr wl_output_listener output = {Geometry, Mode, Done, Scale, Name, Description};
    static constexpr zxdg_output_v1_listener xdgOutput = {XdgPosition, XdgSize, XdgDone, XdgName, XdgDescription};
};

WaylandDisplay::WaylandDisplay(QObject* parent) : QObject(parent) {}

// Teardown does nothing when Connect never succeeded.
WaylandDisplay::~WaylandDisplay() { Teardown(); }

bool WaylandDisplay::Connect(const QString& name) {
    // A second call keeps the existing connection and returns true; name is then ignored.
    if (display_) return true;
    const QByteArray socket = name.toLocal8Bit();
    // An empty name passes nullptr, leaving libwayland to take the socket from WAYLAND_DISPLAY.
    display_ = wl_display_connect(name.isEmpty() ? nullptr : socket.constData());
    if (!display_) {
        // The message names the socket asked for, or WAYLAND_DISPLAY, with errno from the failed
        // connect as the cause.
        const QString which = name.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : name;
        error_ = which.isEmpty() ? QStringLiteral("no Wayland display (WAYLAND_DISPLAY is not set)")
                                 : QStringLiteral("cannot connect to the Wayland display %1: %2")
                                       .arg(which, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &WaylandDisplayEvents::registry, this);
    // The first answer follows the globals, the second the first description
    // of each output bound on the way.
    sync_ = wl_display_sync(display_);
    wl_callback_add_listener(sync_, &WaylandDisplayEvents::sync, this);

    // Both notifiers watch the same descriptor; the write one stays off until a flush finds the
    // socket full.
    const int fd = wl_display_get_fd(display_);
    readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &WaylandDisplay::Readable);
    writeNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &WaylandDisplay::Flush);
    // Requests made anywhere in a turn of the event loop go out before it sleeps.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &WaylandDisplay::BeforeSleep);
    // The registry and sync requests leave now; if that flush fails, lost_ is set and Connect
    // returns false.
    Flush();
    return !lost_;
}

void WaylandDisplay::Global(uint32_t name, const char* interface, uint32_t version) {
    // Interfaces are matched by protocol name; each of the others is bound only the first time it
    // is announced, while every wl_output is added.
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface) && !compositor_) {
        compositor_ = Bind<wl_compositor>(registry_, name, &wl_compositor_interface, version, kCompositorVersion);
        // The bound version is kept so callers can tell which later requests the compositor object
        // accepts.
        compositorVersion_ = std::min(version, kCompositorVersion);
    } else if (is(wl_shm_interface) && !shm_) {
        // wl_shm, the viewporter and the fractional-scale manager are bound at version 1 whatever
        // is offered.
        shm_ = Bind<wl_shm>(registry_, name, &wl_shm_interface, version, 1);
    } else if (is(zwlr_layer_shell_v1_interface) && !layerShell_) {
        layerShell_ =
            Bind<zwlr_layer_shell_v1>(registry_, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
    } else if (is(xdg_wm_base_interface) && !wmBase_) {
        wmBase_ = Bind<xdg_wm_base>(registry_, name, &xdg_wm_base_interface, version, kWmBaseVersion);
        xdg_wm_base_add_listener(wmBase_, &WaylandDisplayEvents::wmBase, this);
    } else if (is(wp_viewporter_interface) && !viewporter_) {
        viewporter_ = Bind<wp_viewporter>(registry_, name, &wp_viewporter_interface, version, 1);
    } else if (is(wp_fractional_scale_manager_v1_interface) && !fractionalScale_) {
        fractionalScale_ = Bind<wp_fractional_scale_manager_v1>(registry_, name,
                                                                &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is(zxdg_output_manager_v1_interface) && !xdgOutputs_) {
        xdgOutputs_ = Bind<zxdg_output_manager_v1>(registry_, name, &zxdg_output_manager_v1_interface, version,
                                                   kXdgOutputVersion);
        // Outputs announced before the manager get their xdg_output now; WatchXdgOutput skips any
        // that already have one.
        for (auto& output : outputs_) WatchXdgOutput(*output);
    } else if (is(wl_seat_interface) && !seat_) {
        seat_ =
            std::make_unique<WaylandSeat>(Bind<wl_seat>(registry_, name, &wl_seat_interface, version, kSeatVersion));
    } else if (is(wl_output_interface)) {
        AddOutput(name, version);
    }
}

void WaylandDisplay::AddOutput(uint32_t name, uint32_t version) {
    // The output's own address is the listener data, and the unique_ptr keeps it fixed while the
    // vector grows.
    auto output = std::make_unique<WaylandOutput>();
    output->Display = this;
    output->Global = name;
    output->Output = Bind<wl_output>(registry_, name, &wl_output_interface, version, kOutputVersion);
    wl_output_add_listener(output->Output, &WaylandDisplayEvents::output, output.get());
    // Does nothing until the xdg-output manager is bound; its arrival in Global catches earlier
    // outputs up.
    WatchXdgOutput(*output);
    outputs_.push_back(std::move(output));
}

void WaylandDisplay::WatchXdgOutput(WaylandOutput& output) {
    if (!xdgOutputs_ || output.XdgOutput) return;
    output.XdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.Output);
    zxdg_output_v1_add_listener(output.XdgOutput, &WaylandDisplayEvents::xdgOutput, &output);
}

void WaylandDisplay::OutputDone(WaylandOutput& output) {
    // Before ready_, done only marks the output, the first descriptions being covered by ready()
    // itself.
    output.Described = true;
    if (ready_) emit outputsChanged();
}

void WaylandDisplay::GlobalRemove(uint32_t name) {
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->Global == name; });
    if (it == outputs_.end()) return;  // the bar uses no other global that may go
    // Moved out of the list first, so the output is gone from Outputs() before its proxies are
    // destroyed.
    std::unique_ptr<WaylandOutput> gone = std::move(*it);
    outputs_.erase(it);
    if (gone->XdgOutput) zxdg_output_v1_destroy(gone->XdgOutput);
    // The release request exists only from WL_OUTPUT_RELEASE_SINCE_VERSION; an older proxy is
    // destroyed on the client side alone.
    if (wl_output_get_version(gone->Output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(gone->Output);
    else
        wl_output_destroy(gone->Output);
    if (ready_) emit outputsChanged();
}

// The first answer comes after every global was announced and bound; outputs bound then get their
// first events before the second answer. Example: syncRounds_ goes from 0 to 1 and a new sync is
// sent, then from 1 to 2 and ready() is emitted.
void WaylandDisplay::SyncDone() {
    wl_callback_destroy(sync_);
    sync_ = nullptr;
    if (++syncRounds_ < 2) {
        sync_ = wl_display_sync(display_);
        wl_callback_add_listener(sync_, &WaylandDisplayEvents::sync, this);
        return;
    }
    ready_ = true;
    emit ready();
}

// Returns the first output with that name, or nullptr; an output whose name has not arrived has an
// empty Name and matches an empty query.
const WaylandOutput* WaylandDisplay::FindOutput(const QString& name) const {
    for (const auto& output : outputs_)
        if (output->Name == name) return output.get();
    return nullptr;
}

const WaylandOutput* WaylandDisplay::FindOutput(const wl_output* wlOutput) const {
    for (const auto& output : outputs_)
        if (output->Output == wlOutput) return output.get();
    return nullptr;
}

// prepare_read fails while events are already queued; the read is then skipped and only the queue
// is dispatched.
void WaylandDisplay::Readable() {
    if (lost_) return;
    // Only this thread reads the connection, so a read is prepared and made
    // at once; events already queued are dispatched first.
    if (wl_display_prepare_read(display_) == 0) {
        if (wl_display_read_events(display_) < 0) return CheckError();
    }
    if (wl_display_dispatch_pending(display_) < 0) return CheckError();
    // Handlers may have made requests, such as pongs or a new sync, so they go out at once.
    Flush();
}

// Events queued meanwhile are dispatched and new requests flushed just before the loop blocks, so
// none waits for the next socket activity.
void WaylandDisplay::BeforeSleep() {
    if (lost_ || !display_) return;
    if (wl_display_dispatch_pending(display_) < 0) return CheckError();
    Flush();
}

void WaylandDisplay::Flush() {
    if (lost_ || !display_) return;
    if (wl_display_flush(display_) < 0) {
        if (errno == EAGAIN) {
            // The socket is full: the rest goes when the compositor has read.
            writeNotifier_->setEnabled(true);
            return;
        }
        return CheckError();
    }
    // A complete flush turns the write notifier off again, so it does not keep firing on a
    // writable socket.
    if (writeNotifier_) writeNotifier_->setEnabled(false);
}

void WaylandDisplay::CheckError() {
    // EPROTO means the compositor sent a protocol error, whose code, interface and object id go
    // into the message; any other code, or errno when the display holds none, is reported as the
    // compositor going away.
    const int code = wl_display_get_error(display_);
    if (code == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t error = wl_display_get_protocol_error(display_, &interface, &id);
        return Fail(QStringLiteral("the Wayland compositor ended the connection: protocol error %1 on %2 %3")
                        .arg(error)
                        .arg(QString::fromLatin1(interface ? interface->name : "an unknown object"))
                        .arg(id));
    }
    const int cause = code ? code : errno;
    Fail(QStringLiteral("the Wayland compositor went away (%1)").arg(QString::fromLocal8Bit(std::strerror(cause))));
}

void WaylandDisplay::Fail(const QString& reason) {
    // Acts once: later errors keep the first reason, and both notifiers stop so nothing more is
    // read or flushed from the socket.
    if (lost_) return;
    lost_ = true;
    error_ = reason;
    if (readNotifier_) readNotifier_->setEnabled(false);
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    emit lost(reason);
}

// Objects go before the registry and the display; the seat first, so its pointer and keyboard are
// let go while the seat proxy still exists.
void WaylandDisplay::Teardown() {
    if (!display_) return;
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = writeNotifier_ = nullptr;
    seat_.reset();
    for (auto& output : outputs_) {
        if (output->XdgOutput) zxdg_output_v1_destroy(output->XdgOutput);
        wl_output_destroy(output->Output);
    }
    outputs_.clear();
    if (sync_) wl_callback_destroy(sync_);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (fractionalScale_) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (layerShell_) {
        // The layer shell's destroy request exists only from that version; an older proxy is freed
        // on the client side alone.
        if (zwlr_layer_shell_v1_get_version(layerShell_) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(layerShell_);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell_));
    }
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // The last destroy and release requests are flushed unless the connection is lost, when
    // nothing is sent any more.
    if (!lost_) wl_display_flush(display_);
    wl_display_disconnect(display_);
    display_ = nullptr;
}
