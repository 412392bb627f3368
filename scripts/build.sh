#!/usr/bin/env bash
# Configures and builds one configuration: build.sh release|sanitize|fuzz
# (fuzz: the libFuzzer targets only, with clang)
set -euo pipefail
cd "$(dirname "$0")/.."

config=${1:-release}
target=()
case "$config" in
    release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=ON -DTANDREL_BENCHMARKS=OFF) ;;
    fuzz)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_FUZZ=ON -DTANDREL_TESTS=OFF
                     -DTANDREL_BENCHMARKS=OFF -DCMAKE_C_COMPILER=clang
                     -DCMAKE_CXX_COMPILER=clang++)
              target=(--target tandrel_fuzzers) ;;
    *) echo "usage: $0 release|sanitize|fuzz" >&2; exit 2 ;;
esac

cmake -S . -B "build/$config" -G Ninja -DTANDREL_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "build/$config" --parallel "$(nproc)" "${target[@]}"
