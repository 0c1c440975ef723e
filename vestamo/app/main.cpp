#include "vestamo/fVestamo.h"

int main(int argc, char** argv) { return VestamoMain(argc, argv); }
