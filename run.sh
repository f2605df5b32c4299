#!/usr/bin/env bash
# Install what is missing, build, and start Tavrine.
cd "$(dirname "$0")"
source scripts/common.sh
ensure_packages
configure_and_build build "${TAVRINE_BUILD_OPTIONS[@]}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No screen here: start it on a virtual one.
  exec xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/tavrine "$@"
fi
exec build/bin/tavrine "$@"
