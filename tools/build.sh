#!/usr/bin/env bash
# Configures and builds both trees: build/i686 (32-bit deliverables) and build/x86_64
# (64-bit deliverables and every test), then build/native: the portable byte-level libraries
# and their tests built with the host compiler under AddressSanitizer and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$top/build}
jobs=$(nproc)

configure() {
    local arch=$1 tests=$2
    local dir=$build/$arch
    cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DVELMORA_TESTS="$tests" >/dev/null
}

configure i686 OFF
configure x86_64 ON
cmake --build "$build/i686" -j "$jobs"
cmake --build "$build/x86_64" -j "$jobs"

cmake -S "$top/tools/native" -B "$build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build/native" -j "$jobs"
