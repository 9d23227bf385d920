#!/usr/bin/env bash
# Installs what is needed, builds the program and conn, and starts pldr on the embedded
# SQLite database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh pldr conn
exec build/bin/pldr "$@"
