#!/usr/bin/env bash
# Run inside a clean Debian root where the deposit package was installed
# (scripts/package.sh copies it in): what an office's IT person does first.
# Settings from the installed example, the site folder /var/lib/deposit with
# files written by echo (each ends in a line break), an embedded database
# with demo data, then the program started from another folder under Xvfb
# until its log-in screen shows.
set -euo pipefail
echo "== versions"
deposit --version
deposit-admin --version

echo "== settings and site folder"
bash /usr/share/deposit/scripts/settings.sh /etc/deposit/deposit.ini
stat -c '%A %U:%G %n' /etc/deposit/deposit.ini
SITE=/var/lib/deposit
mkdir -p "$SITE/data" "$SITE/pictures"
echo local > "$SITE/id.txt"
# The embedded database by its full path: a relative one is taken from the working folder.
echo "$SITE/data/deposit.db" > "$SITE/data/database.txt"
echo pictures/ > "$SITE/data/image.txt"

echo "== deposit-admin init and demo"
DB="Provider=SQLite;Data Source=$SITE/data/deposit.db"
deposit-admin init --connection "$DB"
# The demo accounts' password; a demo database only.
deposit-admin demo --connection "$DB" --password 1234

echo "== the program, started from /tmp under Xvfb"
cd /tmp
export XDG_RUNTIME_DIR=/tmp/runtime-root
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :57 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:57
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.2; done
deposit >/tmp/deposit.log 2>&1 &
program=$!
title="ولمور - سپرده"
# Sizes of the shown windows with the program's title. The start-up window
# (451x240) stays shown when start-up fails; once it hands over, only the
# log-in screen is shown.
shown() {
    for w in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
        xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p'
    done
}
found=0
for _ in $(seq 150); do
    sizes=$(shown)
    if [ -n "$sizes" ] && ! grep -qx 451x240 <<<"$sizes"; then
        found=1
        break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
done
echo "shown windows: $(shown | tr '\n' ' ')"
kill "$program" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
wait 2>/dev/null || true
if [ "$found" -ne 1 ]; then
    echo "the program did not reach its log-in screen:" >&2
    cat /tmp/deposit.log >&2
    exit 1
fi
echo "== reached the log-in screen"
