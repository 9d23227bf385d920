#!/usr/bin/env bash
# Installs what is needed, builds the program alone, and starts pldr on the embedded
# SQLite database.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh pldr
exec build/bin/pldr "$@"
