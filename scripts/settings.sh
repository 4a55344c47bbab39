#!/usr/bin/env bash
# Writes a new settings file (deposit.ini) for an installation at the given
# path, from config/deposit.ini.example, readable and writable by its owner
# only: it will hold the installation's passwords and codes.
set -euo pipefail
cd "$(dirname "$0")/.."
DEST=$1
[ ! -e "$DEST" ] || { echo "settings.sh: $DEST exists; not overwritten" >&2; exit 1; }
(
    umask 077
    sed -e 's/^siteCaption1=$/siteCaption1=اداره کل امور مالی استان (نمونه)/' \
        -e 's/^siteCaption2=$/siteCaption2=اداره کل امور مالیاتی (نمونه)/' \
        config/deposit.ini.example > "$DEST"
)
chmod 600 "$DEST"
