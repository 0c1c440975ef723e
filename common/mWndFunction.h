/*
 * Window helpers that keep a widget on top and set its opacity.
 */
#pragma once
#include <cstdint>

class QWidget;

void SetTopMost(QWidget* window);
void SetWindowAlpha(int32_t alpha, QWidget* window);
