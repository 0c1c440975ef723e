/*
 * Turns a wl_seat's pointer and keyboard events into calls on per-surface pointer sinks and a set
 * of Qt modifiers. Capabilities creates or lets go of the pointer and keyboard as the seat gains
 * or loses them. Pointer events go to the sink registered with SetSink for the surface the pointer
 * last entered. The keyboard serves only for its keymap and modifier state, which xkbcommon turns
 * into Qt::KeyboardModifiers; key events are ignored.
 */
#include "platform/wayland/WaylandSeat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

WaylandSeat& SeatOf(void* data) { return *static_cast<WaylandSeat*>(data); }

QPointF PointOf(wl_fixed_t x, wl_fixed_t y) { return QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)); }

// Only left, right and middle map; Button drops every other code, such as side buttons, before any
// sink sees it.
Qt::MouseButton ButtonOf(uint32_t button) {
    switch (button) {
        case BTN_LEFT:
            return Qt::LeftButton;
        case BTN_RIGHT:
            return Qt::RightButton;
        case BTN_MIDDLE:
            return Qt::MiddleButton;
        default:
            return Qt::NoButton;
    }
}

}  // namespace

struct WaylandSeatEvents {
    static void Capabilities(void* data, wl_seat*, uint32_t caps) { SeatOf(data).Capabilities(caps); }
    static void Name(void*, wl_seat*, const char*) {}

    // focus_ is set whatever the surface, so a sink registered for it afterwards gets motion
    // without having had an enter.
    static void Enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        WaylandSeat& seat = SeatOf(data);
        seat.focus_ = surface;
        if (WaylandPointerSink* sink = seat.Focus()) sink->PointerEnter(PointOf(x, y));
    }
    // The sink is looked up before focus_ is cleared, since Focus() goes through focus_.
    static void Leave(void* data, wl_pointer*, uint32_t, wl_surface*) {
        WaylandSeat& seat = SeatOf(data);
        WaylandPointerSink* sink = seat.Focus();
        seat.focus_ = nullptr;
        if (sink) sink->PointerLeave();
    }
    static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        if (WaylandPointerSink* sink = SeatOf(data).Focus()) sink->PointerMotion(PointOf(x, y));
    }
    // The press serial is passed on for requests that need it, such as a popup's grab.
    static void Button(void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
        const Qt::MouseButton which = ButtonOf(button);
        if (which == Qt::NoButton) return;
        if (WaylandPointerSink* sink = SeatOf(data).Focus())
            sink->PointerButton(which, state == WL_POINTER_BUTTON_STATE_PRESSED, serial);
    }
    static void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
    static void Frame(void*, wl_pointer*) {}
    static void AxisSource(void*, wl_pointer*, uint32_t) {}
    static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
    static void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        SeatOf(data).Keymap(format, fd, size);
    }
    static void KeyEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void KeyLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                          uint32_t group) {
        SeatOf(data).ModifierState(depressed, latched, locked, group);
    }
    static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

    static constexpr wl_seat_listener seat = {Capabilities, Name};
    static constexpr wl_pointer_listener pointer = {Enter, Leave,      Motion,   Button,       Axis,
                                                    Frame, AxisSource, AxisStop, AxisDiscrete, AxisValue120};
    static constexpr wl_keyboard_listener keyboard = {Keymap, KeyEnter, KeyLeave, Key, Modifiers, RepeatInfo};
};

// The capabilities arrive later as an event, which then creates the pointer and keyboard.
WaylandSeat::WaylandSeat(wl_seat* seat) : seat_(seat) { wl_seat_add_listener(seat_, &WaylandSeatEvents::seat, this); }

WaylandSeat::~WaylandSeat() {
    // Capabilities(0) lets go of the pointer and keyboard, first telling a focused sink that the
    // pointer left.
    Capabilities(0);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat_);
    else
        wl_seat_destroy(seat_);
}

// One sink per surface, a later one replacing it; a null sink unregisters. The map keeps the raw
// pointer, so a sink must be removed before it is destroyed.
void WaylandSeat::SetSink(wl_surface* surface, WaylandPointerSink* sink) {
    if (sink)
        sinks_[surface] = sink;
    else
        sinks_.erase(surface);
}

// Null when no surface has the pointer or that surface has no sink.
WaylandPointerSink* WaylandSeat::Focus() const {
    const auto it = sinks_.find(focus_);
    return it == sinks_.end() ? nullptr : it->second;
}

void WaylandSeat::Capabilities(uint32_t capabilities) {
    // Pointer and keyboard are released only where the seat's version has the request; otherwise
    // the proxy is destroyed locally.
    const bool releases = wl_seat_get_version(seat_) >= WL_POINTER_RELEASE_SINCE_VERSION;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &WaylandSeatEvents::pointer, this);
    } else if (!pointer && pointer_) {
        // A focused sink hears a leave here, as no leave event comes once the pointer is gone.
        if (WaylandPointerSink* sink = Focus()) sink->PointerLeave();
        focus_ = nullptr;
        releases ? wl_pointer_release(pointer_) : wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
    }
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &WaylandSeatEvents::keyboard, this);
    } else if (!keyboard && keyboard_) {
        releases ? wl_keyboard_release(keyboard_) : wl_keyboard_destroy(keyboard_);
        keyboard_ = nullptr;
        // Without a keyboard no modifier counts as held.
        modifiers_ = Qt::NoModifier;
    }
}

void WaylandSeat::Keymap(uint32_t format, int fd, uint32_t size) {
    // The modifiers' bits are the keymap's to number, so it is read whole.
    xkb_keymap* keymap = nullptr;
    // Only XKB text keymaps are read; any other format, a size of zero or a failed mapping leaves
    // keymap_ and state_ null, and ModifierState then ignores updates.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
            if (xkb_)
                keymap = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), size - 1,
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
        }
    }
    // The descriptor is closed in every case, whether the keymap was read or not.
    close(fd);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = keymap ? xkb_state_new(keymap) : nullptr;
}

void WaylandSeat::ModifierState(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
    if (!state_) return;
    // The compositor's masks are applied as given; the two zeros are the depressed and latched
    // layouts, only the locked group being sent.
    xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
    // Modifiers are looked up by name because their bits are the keymap's; Ctrl and Shift held
    // together give ControlModifier | ShiftModifier.
    const auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    Qt::KeyboardModifiers modifiers;
    if (active(XKB_MOD_NAME_CTRL)) modifiers |= Qt::ControlModifier;
    if (active(XKB_MOD_NAME_SHIFT)) modifiers |= Qt::ShiftModifier;
    if (active(XKB_MOD_NAME_ALT)) modifiers |= Qt::AltModifier;
    if (active(XKB_MOD_NAME_LOGO)) modifiers |= Qt::MetaModifier;
    modifiers_ = modifiers;
    // Becomes true only once a keymap was read and a modifiers event followed it.
    modifiersKnown_ = true;
}
