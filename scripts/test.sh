#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: on SQLite, and on a throwaway
# PostgreSQL cluster in a temporary folder on a loopback port, removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server programs not found" >&2; exit 1; }

cluster=$(mktemp -d /tmp/pldr-pg.XXXXXX)
as_postgres=()
if [ "$(id -u)" -eq 0 ]; then
    # The server refuses to run as root.
    chown postgres: "$cluster"
    as_postgres=(runuser -u postgres --)
fi

port=""
for candidate in $(seq 55432 55531); do
    if ! (echo >"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || { echo "no free loopback port for PostgreSQL" >&2; exit 1; }

cleanup() {
    "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$cluster"
}
trap cleanup EXIT

"${as_postgres[@]}" "$pgbin/initdb" -D "$cluster/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
# One login must give its password, for the tests of conn's connection test.
"${as_postgres[@]}" sed -i '1i host all pldr_conn 127.0.0.1/32 scram-sha-256' "$cluster/data/pg_hba.conf"
"${as_postgres[@]}" "$pgbin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w \
    -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE DATABASE pldr_test" >/dev/null
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -d pldr_test -q -v ON_ERROR_STOP=1 \
    -c "CREATE EXTENSION IF NOT EXISTS citext" >/dev/null

export PLDR_TEST_PG="host=127.0.0.1 port=$port user=postgres dbname=pldr_test"
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
