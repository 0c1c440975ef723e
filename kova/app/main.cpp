#include "kova/core/mKova.h"

int main() { return Main(); }
