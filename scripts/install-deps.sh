#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libpq-dev libgl-dev qt6-translations-l10n
    libsodium-dev libxlsxwriter-dev libfreexl-dev libzip-dev libsqlite3-dev
    fonts-wqy-microhei poppler-utils
    postgresql postgresql-contrib postgresql-client
)

# The stamp says that every package was installed when dpkg's database last changed:
# a start with nothing changed asks dpkg nothing.
stamp=build/.installed-packages
wanted=$(printf '%s\n' "${packages[@]}")
if [ -f "$stamp" ] && [ "$stamp" -nt /var/lib/dpkg/status ] && [ "$(<"$stamp")" = "$wanted" ]; then
    exit 0
fi

# One question to dpkg for all of them.
declare -A installed=()
while read -r status name; do
    [ "$status" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    mkdir -p build
    printf '%s\n' "$wanted" >"$stamp"
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
