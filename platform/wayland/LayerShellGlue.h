#pragma once
// The layer shell's generated header, which names an argument "namespace":
// a keyword in C++, renamed for the length of the include.

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
