#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12). Safe to run again.
#   bash scripts/deps.sh [--run|--test|--fuzz|--package]   installs what that mode needs
#   bash scripts/deps.sh --list run|test|fuzz|package    prints that mode's packages, one a line
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
    libqt6opengl6-dev
    libsodium-dev unixodbc-dev libpq-dev
    fonts-noto-core qt6-pdf-dev qt6-charts-dev libsqlite3-dev
    qt6-translations-l10n
    libcups2-dev qt6-l10n-tools
)
mode=${1:-}
list=0
if [ "$mode" = "--list" ]; then
    list=1
    mode=--${2:-}
fi
case "$mode" in
    --test) packages+=(postgresql odbc-postgresql tdsodbc python3-xlrd python3-xlwt xvfb xauth
                       xdotool imagemagick
                       # A print system of the tests' own, with the PDF filter a driver runs.
                       cups-daemon cups-client cups-filters) ;;
    # pg_dump and pg_restore, which deposit-admin backup and restore run for a PostgreSQL database;
    # FreeTDS, the ODBC driver through which the program reaches SQL Server.
    --run) packages+=(xvfb xauth postgresql-client tdsodbc) ;;
    --fuzz) packages+=(clang libclang-rt-dev) ;;
    # The Debian package and its trial install in a clean Debian root
    # (scripts/package.sh); rsvg-convert redraws the icon's PNG sizes.
    --package) packages+=(dpkg-dev file mmdebstrap xvfb xauth x11-utils librsvg2-bin) ;;
    --|"") ;;
    *) echo "usage: $0 [--run|--test|--fuzz|--package] | --list run|test|fuzz|package" >&2; exit 2 ;;
esac

if [ "$list" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
