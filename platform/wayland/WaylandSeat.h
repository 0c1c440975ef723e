#pragma once
// WaylandSeat: the pointer and keyboard of the compositor's seat, handed to
// the surfaces of ours they are on.

#include <QPointF>
#include <Qt>
#include <cstdint>
#include <map>

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// What a surface hears of the pointer, in its own logical pixels.
class WaylandPointerSink {
public:
    virtual void PointerEnter(QPointF pos) = 0;
    virtual void PointerMotion(QPointF pos) = 0;
    virtual void PointerLeave() = 0;
    // serial names the press to the compositor (a popup's grab needs it).
    virtual void PointerButton(Qt::MouseButton button, bool pressed, uint32_t serial) = 0;

protected:
    ~WaylandPointerSink() = default;
};

class WaylandSeat {
public:
    explicit WaylandSeat(wl_seat* seat);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    wl_seat* Seat() const { return seat_; }
    bool HasPointer() const { return pointer_ != nullptr; }
    bool HasKeyboard() const { return keyboard_ != nullptr; }

    // Pointer events on surface go to sink; nullptr stops them.
    void SetSink(wl_surface* surface, WaylandPointerSink* sink);

    // The modifiers as the keyboard last told them. A compositor tells only
    // the client with the keyboard focus, so this says nothing of a key held
    // while another client has it.
    Qt::KeyboardModifiers Modifiers() const { return modifiers_; }
    // Whether a keyboard has ever told this client its modifiers.
    bool ModifiersKnown() const { return modifiersKnown_; }

private:
    friend struct WaylandSeatEvents;
    void Capabilities(uint32_t capabilities);
    void Keymap(uint32_t format, int fd, uint32_t size);
    void ModifierState(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
    WaylandPointerSink* Focus() const;

    wl_seat* seat_;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* focus_ = nullptr;
    std::map<wl_surface*, WaylandPointerSink*> sinks_;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    Qt::KeyboardModifiers modifiers_;
    bool modifiersKnown_ = false;
};
