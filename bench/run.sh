#!/usr/bin/env bash
# Runs every benchmark over one generated shop and prints one table of the results:
#     bench/run.sh [small|full] [sqlite|postgresql] [seed]
# Builds what is missing into build/. A SQLite shop is kept under build/bench-shop/,
# named by size and seed, and reused by later runs; a PostgreSQL shop is kept the same
# way, as a cluster under build/bench-shop/, started for the run. PLDR_BENCH_ONLY=regex
# runs only the bench programs whose names match. Each bench_* program in
# build/bench/bin is run with PLDR_BENCH_SHOP (SQLite file) or PLDR_BENCH_SHOP_PG
# (connection string) set, and its RESULT lines are collected. A missed goal, and a
# result that differs from its floor's, are shown in the table; neither makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-small}
engine=${2:-sqlite}
seed=${3:-1}
case "$size" in small|full) ;; *) echo "size: small or full" >&2; exit 2 ;; esac
case "$engine" in sqlite|postgresql) ;; *) echo "engine: sqlite or postgresql" >&2; exit 2 ;; esac

targets=(pldr generate_shop)
for source in bench/bench_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
done
scripts/build.sh "${targets[@]}" >/dev/null

bin=build/bench/bin
export QT_QPA_PLATFORM=offscreen
unset PLDR_BENCH_SHOP PLDR_BENCH_SHOP_PG

if [ "$engine" = sqlite ]; then
    mkdir -p build/bench-shop
    shop=$PWD/build/bench-shop/shop-$size-$seed.db
    if [ -f "$shop" ]; then
        echo "reusing $shop"
    else
        # Generated under another name first: a broken run leaves no shop to reuse.
        rm -f "$shop.part"
        "$bin/generate_shop" "$size" "$shop.part" "$seed"
        mv "$shop.part" "$shop"
    fi
    export PLDR_BENCH_SHOP=$shop
else
    . scripts/pg-cluster.sh
    trap pg_cluster_stop EXIT
    pg_cluster_init "$PWD/build/bench-shop/pg-$size-$seed"
    pg_cluster_run
    export PLDR_BENCH_SHOP_PG="host=127.0.0.1 port=$port user=postgres dbname=pldr_bench"
    if [ -f "$cluster/generated" ]; then
        echo "reusing $cluster"
    else
        # A broken run leaves no mark, so the next run starts the database again.
        psql=("$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -q -v ON_ERROR_STOP=1)
        "${psql[@]}" -c "DROP DATABASE IF EXISTS pldr_bench" >/dev/null
        "${psql[@]}" -c "CREATE DATABASE pldr_bench" >/dev/null
        "$bin/generate_shop" "$size" "$PLDR_BENCH_SHOP_PG" "$seed"
        touch "$cluster/generated"
    fi
fi

results=$(mktemp)
logs=$(mktemp -d)
cleanup_results() { rm -rf "$results" "$logs"; }
if [ "$engine" = postgresql ]; then
    trap 'cleanup_results; pg_cluster_stop' EXIT
else
    trap cleanup_results EXIT
fi

for program in "$bin"/bench_*; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    [[ "$name" =~ ${PLDR_BENCH_ONLY:-.} ]] || continue
    echo "== $name"
    status=0
    "$program" >"$logs/$name.out" 2>"$logs/$name.err" || status=$?
    grep -v '^RESULT|' "$logs/$name.out" | sed 's/^/   /' || true
    grep '^RESULT|' "$logs/$name.out" | sed "s/^RESULT|/$name|/" >>"$results" || true
    if [ "$status" -ne 0 ]; then
        sed 's/^/   /' "$logs/$name.err" | tail -n 5
        echo "$name|(the program failed with status $status)||||" >>"$results"
    fi
done

echo
echo "Benchmarks on a $size shop, $engine, seed $seed; $(date '+%Y-%m-%d %H:%M'), $(nproc) cores"
# The operation comes last: its names mix scripts of different widths.
# The goal column: what the ratio must stay within ("-": no goal, the line shows a cost).
# The result column: whether the program gave what its floor gave ("-": not compared).
# The ratio is of the times as the programs measured them, not as the table rounds them.
awk -F'|' '
    BEGIN { printf "%12s %12s %8s %-6s %-7s %-7s %s\n", "program ms", "bare ms", "ratio", "goal", "", "result", "operation" }
    $3 == "" { printf "%12s %12s %8s %-6s %-7s %-7s %s: %s\n", "-", "-", "-", "-", "", "-", $1, $2; next }
    {
        ratio = $4 > 0 ? $3 / $4 : 0
        limit = $5
        sub(/^<=/, "", limit)
        sub(/x$/, "", limit)
        mark = (limit + 0 > 0 && ratio > limit + 0) ? "missed" : ""
        goal = $5 == "" ? "-" : $5
        checked = $6 == "" ? "-" : $6
        printf "%12.1f %12.1f %8.2f %-6s %-7s %-7s %s\n", $3, $4, ratio, goal, mark, checked, $2
    }' "$results"
