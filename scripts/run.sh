#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working folder run/ on first
# use (settings, site files, an embedded database with demo data) and starts
# the program there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/deps.sh --run
bash scripts/build.sh -DDEPOSIT_BUILD_TESTS=OFF -DDEPOSIT_LIGHT_OPTIMISATION=OFF

RUN=$ROOT/run
mkdir -p "$RUN/data"
# The program reads deposit.ini from its own folder and the site files from its working folder.
install -m 755 build/app/desktop/deposit "$RUN/deposit"
[ -f "$RUN/deposit.ini" ] || bash scripts/settings.sh "$RUN/deposit.ini"
# A demo folder made before the province and the refund sheet's officials had samples gets them now.
bash scripts/settings.sh --fill "$RUN/deposit.ini"
[ -f "$RUN/id.txt" ] || printf '%s' local > "$RUN/id.txt"
[ -f "$RUN/data/database.txt" ] || printf '%s' data/deposit.db > "$RUN/data/database.txt"
# The background pictures' folder, which the site's picture-folder file names.
mkdir -p "$RUN/pictures"
[ -f "$RUN/data/image.txt" ] || printf '%s' pictures/ > "$RUN/data/image.txt"
if [ ! -f "$RUN/data/deposit.db" ]; then
    DB="Provider=SQLite;Data Source=$RUN/data/deposit.db"
    build/app/deposit-admin init --connection "$DB"
    build/app/deposit-admin demo --connection "$DB" --password 1234
fi

cd "$RUN"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting under a virtual X display (xvfb-run)."
    exec xvfb-run -a ./deposit
fi
exec ./deposit
