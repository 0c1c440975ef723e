#pragma once
#include <QColor>
#include <cstdint>

// A stored colour: 0x00BBGGRR, or 0x80000000 + n for Windows system colour n,
// resolved against the application palette when painted.
QColor ToQColor(int32_t colour);
// A QColor as 0x00BBGGRR.
int32_t FromQColor(const QColor& colour);

constexpr int32_t SystemColourButtonFace = static_cast<int32_t>(0x8000000F);
