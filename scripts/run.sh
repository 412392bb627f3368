#!/usr/bin/env bash
# Sets up and builds Tandrel, then starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release
exec build/release/shell/tandrel "$@"
