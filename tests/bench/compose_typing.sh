#!/usr/bin/env bash
# The cost of a typed character in the compose form's slide text editor, as a
# person's script meets it: `tessaly compose --slide-text` of N characters on a
# fresh device, less the time of a 10-character text, per character (the best
# of ROUNDS runs). Usage: tests/bench/compose_typing.sh [BUILD] [N...]
set -euo pipefail
build=${1:-build-release}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 4000 8000 12000 16000)
rounds=${ROUNDS:-3}
tessaly="$(cd "$(dirname "$0")/../.." && pwd)/$build/bin/tessaly"
work=$(mktemp -d /tmp/tessaly-typing-XXXXXX)
trap 'rm -rf "$work"' EXIT

prose() {
    python3 -c "import sys; w='a slide of text written on the phone '; n=int(sys.argv[1]); print((w*(n//len(w)+1))[:n], end='')" "$1"
}

# Seconds one compose of the text takes; empty when it failed.
once() {
    local device="$work/device" status=0 start end
    rm -rf "$device" && mkdir -p "$device"
    start=$(date +%s.%N)
    "$tessaly" --device "$device" compose --slide-text "$1" --discard >"$work/out" 2>"$work/err" </dev/null || status=$?
    end=$(date +%s.%N)
    # The compose started the device's messaging program and transport.
    "$tessaly" --device "$device" messaging stop >/dev/null 2>&1 </dev/null || true
    "$tessaly" --device "$device" transport stop >/dev/null 2>&1 </dev/null || true
    if [ "$status" != 0 ]; then
        echo "N=${#1}: exit $status: $(cat "$work/err")" >&2
        return
    fi
    echo "$end - $start" | bc -l
}

best() {
    local text best="" t
    text=$(prose "$1")
    for _ in $(seq "$rounds"); do
        t=$(once "$text")
        [ -n "$t" ] || { echo ""; return; }
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

base=$(best 10)
printf 'N=10: %.3f s\n' "$base"
for n in "${sizes[@]}"; do
    t=$(best "$n")
    if [ -z "$t" ]; then
        echo "N=$n: failed"
        continue
    fi
    printf 'N=%d: %.3f s, %.4f ms a character\n' "$n" "$t" "$(echo "($t - $base) * 1000 / $n" | bc -l)"
done
