#!/usr/bin/env bash
# Configures and builds one configuration: build.sh release|sanitize
set -euo pipefail
cd "$(dirname "$0")/.."

config=${1:-release}
case "$config" in
    release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=ON -DTANDREL_BENCHMARKS=OFF) ;;
    *) echo "usage: $0 release|sanitize" >&2; exit 2 ;;
esac

cmake -S . -B "build/$config" -G Ninja -DTANDREL_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "build/$config" --parallel "$(nproc)"
