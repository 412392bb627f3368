#!/usr/bin/env bash
# Configures and builds one configuration: build.sh release|sanitize|fuzz
# fuzz is a clang build of the libFuzzer targets only; fuzzing runs are by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

config=${1:-release}
case "$config" in
    release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=ON -DTANDREL_BENCHMARKS=OFF) ;;
    fuzz)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTANDREL_FUZZ=ON
                     -DTANDREL_TESTS=OFF -DTANDREL_BENCHMARKS=OFF) ;;
    *) echo "usage: $0 release|sanitize|fuzz" >&2; exit 2 ;;
esac

cmake -S . -B "build/$config" -G Ninja -DTANDREL_WERROR=ON "${flags[@]}" >/dev/null
if [[ "$config" == fuzz ]]; then
    cmake --build "build/$config" --parallel "$(nproc)" --target stroke_decoder_fuzz
else
    cmake --build "build/$config" --parallel "$(nproc)"
fi
