#!/usr/bin/env bash
# Sets up and builds Tandrel, then starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release
program=build/release/shell/tandrel
if [[ ! -x "$program" ]]; then
    echo "Tandrel: the program's window is not built yet."
    exit 0
fi
exec "$program" "$@"
