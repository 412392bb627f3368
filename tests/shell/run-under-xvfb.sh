#!/usr/bin/env bash
# Runs a test binary on an X11 desktop of its own: Xvfb through xvfb-run, Qt's xcb platform.
# Without xvfb-run the binary runs on the offscreen platform, where the X11 tests skip.
set -euo pipefail
# libxkbcommon-x11 hands strndup a length past the end of a string it knows is shorter: the
# sanitizer's strict string checks take that system library's call for an overflow.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/xvfb-lsan.supp"
if command -v xvfb-run >/dev/null && command -v xauth >/dev/null; then
    # A display number of its own to start from: runs at the same time pick different ones.
    exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
fi
echo "xvfb-run is not installed: the X11 tests skip" >&2
exec env QT_QPA_PLATFORM=offscreen "$@"
