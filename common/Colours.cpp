/*
 * Converts stored colour numbers to QColor and back. A value with the top bit set names a system
 * colour by its low byte and is looked up in the application palette at each call; any other value
 * holds red, green and blue in its low three bytes.
 */
#include "common/Colours.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// The Windows system colours that stored values name, mapped onto the palette.
QColor SystemColour(uint32_t index) {
    const QPalette p = QGuiApplication::palette();
    switch (index) {
        case 5:
            return p.color(QPalette::Base);  // window background
        case 8:
            return p.color(QPalette::Text);  // window text
        case 15:
            return p.color(QPalette::Button);  // button face
        case 16:
            return p.color(QPalette::Dark);  // button shadow
        case 18:
            return p.color(QPalette::ButtonText);  // button text
        case 20:
            return p.color(QPalette::Light);  // button highlight
        case 13:
            return p.color(QPalette::Highlight);
        case 14:
            return p.color(QPalette::HighlightedText);
        default:
            // Any index not listed falls back to the palette's Window colour.
            return p.color(QPalette::Window);
    }
}

}  // namespace

QColor ToQColor(int32_t colour) {
    const auto v = static_cast<uint32_t>(colour);
    // Only the low byte picks the system colour: 0x8000000F gives 15, the button face.
    if (v & 0x80000000u) return SystemColour(v & 0xFFu);
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

int32_t FromQColor(const QColor& colour) {
    // Alpha is dropped and the top bit is never set, so a system colour read back from a QColor
    // becomes a plain one.
    return static_cast<int32_t>(static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
                                (static_cast<uint32_t>(colour.blue()) << 16));
}
