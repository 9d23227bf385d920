#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: on SQLite, and on a throwaway
# PostgreSQL cluster in a temporary folder on a loopback port, removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

. scripts/pg-cluster.sh
trap pg_cluster_stop EXIT
pg_cluster_init
# One login must give its password, for the tests of conn's connection test.
"${as_postgres[@]}" sed -i '1i host all pldr_conn 127.0.0.1/32 scram-sha-256' "$cluster/data/pg_hba.conf"
pg_cluster_run
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE DATABASE pldr_test" >/dev/null
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -d pldr_test -q -v ON_ERROR_STOP=1 \
    -c "CREATE EXTENSION IF NOT EXISTS citext" >/dev/null
# The program's login as the README sets up a server: no superuser, owner of its
# database, where the superuser created citext.
"$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE pldr_owner LOGIN" >/dev/null

export PLDR_TEST_PG="host=127.0.0.1 port=$port user=postgres dbname=pldr_test"
export PLDR_TEST_PG_OWNER=pldr_owner
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
