#!/usr/bin/env bash
# Configures (once) and builds into build/; the program lands in build/bin.
# Arguments name the targets to build; none builds everything, tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f build/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' build/CMakeCache.txt; then
    # A tree made by another generator is configured afresh; the generated shops of
    # the benchmarks are kept, the compiler cache makes the rebuild quick.
    echo "build/ was made for another generator: configuring it again for Ninja" >&2
    find build -mindepth 1 -maxdepth 1 ! -name bench-shop -exec rm -rf {} +
fi
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build build -j "$(nproc)" "${targets[@]}"
