"""Two small clients of sway's own sockets, for the Wayland tests.

Ipc speaks sway's IPC (what swaymsg sends) over one persistent connection, so
a poll costs a round trip, not a process. VirtualInput speaks the Wayland wire
protocol just far enough to be a pointer and a keyboard of the seat
(zwlr_virtual_pointer_v1, zwp_virtual_keyboard_v1): a headless sway has no
input device of its own, and without one no client is given a pointer.
"""

import array
import json
import os
import socket
import struct
import tempfile
import time

# sway IPC message types
RUN_COMMAND = 0
GET_WORKSPACES = 1
GET_OUTPUTS = 3
GET_TREE = 4
GET_TREE = 4
GET_SEATS = 101

_IPC_MAGIC = b"i3-ipc"

# Linux input button codes and key codes
BTN_LEFT = 0x110
BTN_RIGHT = 0x111
KEY_LEFTCTRL = 29

# The keyboard's keymap: the usual evdev keycodes and a US layout, resolved by
# the compositor; Control is its third modifier (mask 4).
KEYMAP = b"""xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""
CONTROL_MASK = 4


class WireError(RuntimeError):
    """The compositor refused a request or went away."""


def _recv_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise WireError("the compositor closed the connection")
        data += chunk
    return data


class Ipc:
    """sway's IPC on its socket: command(text), workspaces(), outputs(), seats()."""

    def __init__(self, path, timeout=30.0):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(path)

    def close(self):
        self.sock.close()

    def request(self, kind, payload=""):
        body = payload.encode()
        self.sock.sendall(_IPC_MAGIC + struct.pack("<II", len(body), kind) + body)
        header = _recv_exactly(self.sock, 14)
        if header[:6] != _IPC_MAGIC:
            raise WireError("not an IPC answer: %r" % header)
        length, _ = struct.unpack("<II", header[6:])
        return json.loads(_recv_exactly(self.sock, length))

    def command(self, text):
        """Runs sway commands; raises WireError naming the first that failed."""
        for result in self.request(RUN_COMMAND, text):
            if not result.get("success"):
                raise WireError("sway refused %r: %s" % (text, result.get("error")))

    def workspaces(self):
        return self.request(GET_WORKSPACES)

    def outputs(self):
        return self.request(GET_OUTPUTS)

    def tree(self):
        return self.request(GET_TREE)

    def seats(self):
        return self.request(GET_SEATS)


def _pad(data):
    return data + b"\0" * (-len(data) % 4)


def _string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + _pad(raw)


class VirtualInput:
    """A pointer and a keyboard of the seat, made by a client of the compositor.

    The pointer moves to absolute positions in the layout of all outputs
    (logical pixels); move, press, release and click wait until the compositor
    has handled the request (a wl_display.sync round trip)."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(30.0)
        self.sock.connect(path)
        self.next_id = 2
        self.globals = {}
        self.buffer = b""
        self.registry = self._new_id()
        self._send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.sync()
        for interface in ("wl_seat", "zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"):
            if interface not in self.globals:
                raise WireError("the compositor offers no %s" % interface)
        self.seat = self._bind("wl_seat", 1)
        self.pointer_manager = self._bind("zwlr_virtual_pointer_manager_v1", 1)
        self.keyboard_manager = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        self.pointer = self._new_id()
        self._send(self.pointer_manager, 0, struct.pack("<II", self.seat, self.pointer))
        self.keyboard = self._new_id()
        self._send(self.keyboard_manager, 0, struct.pack("<II", self.seat, self.keyboard))
        self._upload_keymap()
        self.sync()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    # -- the pointer --

    def move(self, x, y, layout):
        """Pointer to (x, y) of layout = (width, height) of the whole output layout."""
        self._send(self.pointer, 1, struct.pack("<IIIII", self._time(), int(x), int(y), int(layout[0]),
                                                int(layout[1])))
        self._send(self.pointer, 4, b"")  # frame
        self.sync()

    def press(self, button=BTN_LEFT):
        self._button(button, 1)

    def release(self, button=BTN_LEFT):
        self._button(button, 0)

    def click(self, button=BTN_LEFT):
        self.press(button)
        self.release(button)

    def _button(self, button, state):
        self._send(self.pointer, 2, struct.pack("<III", self._time(), button, state))
        self._send(self.pointer, 4, b"")
        self.sync()

    # -- the keyboard --

    def hold_ctrl(self, held=True):
        """Ctrl down (or up) as key and modifier state, as a real keyboard tells it."""
        self._send(self.keyboard, 1, struct.pack("<III", self._time(), KEY_LEFTCTRL, 1 if held else 0))
        self._send(self.keyboard, 2, struct.pack("<IIII", CONTROL_MASK if held else 0, 0, 0, 0))
        self.sync()

    def _upload_keymap(self):
        with tempfile.TemporaryFile() as f:
            f.write(KEYMAP + b"\0")
            f.flush()
            # zwp_virtual_keyboard_v1.keymap(format xkb_v1, fd, size)
            self._send(self.keyboard, 0, struct.pack("<II", 1, len(KEYMAP) + 1), fds=[f.fileno()])

    # -- the wire --

    def _time(self):
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def _new_id(self):
        new = self.next_id
        self.next_id += 1
        return new

    def _bind(self, interface, version):
        name, offered = self.globals[interface]
        new = self._new_id()
        self._send(self.registry, 0, struct.pack("<I", name) + _string(interface)
                   + struct.pack("<II", min(version, offered), new))
        return new

    def _send(self, obj, opcode, payload, fds=()):
        message = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fds:
            self.sock.sendmsg([message], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        else:
            self.sock.sendall(message)

    def sync(self):
        """Waits until the compositor has handled everything sent so far."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while True:
            obj, opcode, body = self._read()
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code = struct.unpack("<II", body[:8])
                length = struct.unpack("<I", body[8:12])[0]
                raise WireError("protocol error %d: %s" % (code, body[12:12 + length - 1].decode()))
            if obj == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack("<II", body[:8])
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack("<I", body[8 + len(_pad(body[8:8 + length])):][:4])[0]
                self.globals.setdefault(interface, (name, version))
            if obj == callback and opcode == 0:
                return

    def _read(self):
        while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack("<I", self.buffer[4:8])[0] >> 16):
            # Descriptors the compositor sends (a keymap) are received and closed.
            data, ancillary, _, _ = self.sock.recvmsg(4096, socket.CMSG_SPACE(16 * 4))
            for level, kind, fds in ancillary:
                if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                    for fd in array.array("i", fds[:len(fds) - len(fds) % 4]):
                        os.close(fd)
            if not data:
                raise WireError("the compositor closed the connection")
            self.buffer += data
        obj, size_opcode = struct.unpack("<II", self.buffer[:8])
        size = size_opcode >> 16
        body = self.buffer[8:size]
        self.buffer = self.buffer[size:]
        return obj, size_opcode & 0xFFFF, body
