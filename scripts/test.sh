#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
# The test build uses clang (its libFuzzer runs the profile parser's fuzz test)
# without optimisation, and fails on any compiler warning in our code.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DKOVA_TESTS=ON -DKOVA_BENCH=ON -DKOVA_SANITIZE=ON -DKOVA_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
