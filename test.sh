#!/usr/bin/env bash
# Install what is missing, build, and run every test: once as built for use,
# and once more for the Qt-free code under AddressSanitizer and UndefinedBehaviorSanitizer.
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
jobs=$(nproc)

configure_and_build build "${TAVRINE_BUILD_OPTIONS[@]}"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

configure_and_build build-asan "${TAVRINE_BUILD_OPTIONS[@]}" -DTAVRINE_BUILD_APP=OFF \
  -DTAVRINE_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
