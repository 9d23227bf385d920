#!/usr/bin/env bash
# Installs what is needed, builds the program, and starts pldr on the embedded SQLite
# database. With nothing changed it starts at once: no package is looked up and the
# build only checks that the program is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh pldr
exec build/bin/pldr "$@"
