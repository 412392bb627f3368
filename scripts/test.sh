#!/usr/bin/env bash
# Sets up, builds and runs every test, in the release and in the sanitizer configuration,
# and builds the fuzz targets.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for config in release sanitize; do
    echo "== $config: build"
    scripts/build.sh "$config"
    echo "== $config: test"
    ctest --test-dir "build/$config" --output-on-failure --parallel "$(nproc)" | tee "$log" \
        || status=1
    # "100% tests passed, 0 tests failed out of 959"
    if summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1); then
        out_of=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        failures=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
        passed=$((passed + out_of - failures))
        failed=$((failed + failures))
    else
        status=1
    fi
done
# The libFuzzer targets are built wherever clang and its libFuzzer runtime are installed, and
# the archive reader and the talk monitor run for a bounded number of inputs; see the README.
has_libfuzzer() {
    command -v clang++ >/dev/null || return 1
    local probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
    echo "$probe" | clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null
}
# bounded_run <what> <target>: the target over a copy of its seeds (libFuzzer adds what it
# finds to its corpus directory) for a bounded number of inputs.
bounded_run() {
    echo "== fuzz: $1, bounded run"
    local corpus rc=0
    corpus=$(mktemp -d)
    cp "tests/fuzz/corpus/$2"/* "$corpus"/
    "build/fuzz/fuzz/$2" -runs=20000 -malloc_limit_mb=64 "$corpus" || rc=1
    rm -rf "$corpus"
    return $rc
}
if has_libfuzzer; then
    echo "== fuzz: build"
    if scripts/build.sh fuzz; then
        bounded_run "archive reader" iso_archive_fuzz || status=1
        bounded_run "talk monitor" talk_monitor_fuzz || status=1
        bounded_run "document packets" document_packet_fuzz || status=1
        bounded_run "TCP receive path" tcp_receive_fuzz || status=1
    else
        status=1
    fi
fi
echo "tests: $passed passed, $failed failed"
exit $status
