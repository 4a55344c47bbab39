#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each in turn.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default 600); TARGET among filter, dateentry,
# connectionstring, xlstext (default all). New inputs are kept in
# build-fuzz/corpus/<target>, started from fuzz/seeds/<target>. Exits non-zero
# when a target crashed, leaked, hung, ran out of memory or a sanitizer
# reported; the reproducer's path is printed. Replay one with
#   build-fuzz/fuzz_<target> <file>
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(filter dateentry connectionstring xlstext)
build="$root/build-fuzz"
nice_level="${FUZZ_NICE:-15}"

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS] [TARGET...]" >&2
    exit 2
fi

bash "$root/scripts/deps.sh" --fuzz || exit 1

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
nice -n 10 ninja -C "$build" -j2 "${targets[@]/#/fuzz_}" || exit 1

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

failed=0
summary=()
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    artifacts="$build/artifacts/$t/"
    log="$build/logs/$t.log"
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    echo "== $t: ${seconds}s (log: $log)"
    start=$(date +%s)
    nice -n "$nice_level" "$build/fuzz_$t" "$corpus" "$root/fuzz/seeds/$t" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 >"$log" 2>&1
    rc=$?
    elapsed=$(( $(date +%s) - start ))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    if [ "$rc" -eq 0 ]; then
        result="ok"
    else
        failed=1
        kind=$(grep -oE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer): [a-z -]+|runtime error: .*|fuzz expectation broken: .*' "$log" | head -n 1)
        saved=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
        result="FAILED (exit $rc) ${kind:-see log}; reproducer: ${saved:-none written, see $log}"
        grep -E 'runtime error|ERROR:|fuzz expectation|^    #[0-9] ' "$log" | head -n 20
    fi
    line="$t: runs=${runs:-?} seconds=$elapsed result=$result"
    echo "$line"
    summary+=("$line")
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
