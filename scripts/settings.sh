#!/usr/bin/env bash
# Writes a new settings file (deposit.ini) for an installation at the given
# path, from config/deposit.ini.example: it will hold the installation's
# passwords and codes, so it is written by its owner, read by the office's
# group (the one given, else "deposit" where that group exists, else the
# owner's own) and by no one else: mode 640. The captions,
# the province and the refund sheet's officials get sample values (marked
# "نمونه") that match the demo data; an office puts its own in their place.
#
#   settings.sh [--group GROUP] FILE   a new file
#   settings.sh --fill FILE   gives those sample values to the ones still empty
#                             in an existing file (the demo's run/deposit.ini)
set -euo pipefail
group=
if [ "${1:-}" = --group ]; then
    group=$2
    shift 2
fi
# The file's path as given, before the script moves to the project's folder.
DEST=$(realpath -m -- "${@: -1}")
cd "$(dirname "$0")/.."
SAMPLES=(
    -e 's/^siteCaption1=$/siteCaption1=اداره کل امور مالی استان (نمونه)/'
    -e 's/^siteCaption2=$/siteCaption2=اداره کل امور مالیاتی (نمونه)/'
    -e 's/^provinceName=$/provinceName=خراسان جنوبي/'
    -e 's/^refundSheetOfficial1=$/refundSheetOfficial1=علي نمونه/'
    -e 's/^refundSheetOfficial2=$/refundSheetOfficial2=مريم نمونه/'
    -e 's/^refundSheetOfficial3=$/refundSheetOfficial3=حسين نمونه/'
    -e 's/^refundSheetOfficial4=$/refundSheetOfficial4=فاطمه نمونه/'
)
if [ "${1:-}" = --fill ]; then
    [ -f "$DEST" ] || { echo "settings.sh: $DEST does not exist" >&2; exit 1; }
    # A key the file lacks altogether is added under [general] as the example has it.
    for key in provinceName refundSheetOfficial1 refundSheetOfficial2 refundSheetOfficial3 refundSheetOfficial4; do
        grep -q "^$key=" "$DEST" || sed -i "/^\[general\]/a $key=" "$DEST"
    done
    sed -i "${SAMPLES[@]}" "$DEST"
    exit 0
fi
[ ! -e "$DEST" ] || { echo "settings.sh: $DEST exists; not overwritten" >&2; exit 1; }
[ -n "$group" ] || ! getent group deposit >/dev/null || group=deposit
(
    umask 077
    sed "${SAMPLES[@]}" config/deposit.ini.example > "$DEST"
)
[ -z "$group" ] || chgrp "$group" "$DEST"
chmod 640 "$DEST"
