#!/usr/bin/env bash
# Puts the bundled report font (Vazirmatn, SIL Open Font License) into
# third_party/fonts/, where the build compiles it into the program: the
# "Farsi digits" faces (Vazirmatn FD), which reports print in, the plain
# faces, and the screen faces with Farsi digits (Vazirmatn UI FD), which the
# program's windows use. Safe to run again: does nothing when all files are there. Without
# npm it warns and leaves the folder as it is; reports then use what is
# there, else Noto Sans Arabic.
set -euo pipefail
cd "$(dirname "$0")/.."

version="33.0.3"
target="third_party/fonts"
# File name, then its place in the npm package.
files=(
    "Vazirmatn-FD-Regular.ttf package/misc/Farsi-Digits/fonts/ttf/Vazirmatn-FD-Regular.ttf"
    "Vazirmatn-FD-Bold.ttf package/misc/Farsi-Digits/fonts/ttf/Vazirmatn-FD-Bold.ttf"
    "Vazirmatn-Regular.ttf package/fonts/ttf/Vazirmatn-Regular.ttf"
    "Vazirmatn-Bold.ttf package/fonts/ttf/Vazirmatn-Bold.ttf"
    "Vazirmatn-UI-FD-Regular.ttf package/misc/UI-Farsi-Digits/fonts/ttf/Vazirmatn-UI-FD-Regular.ttf"
    "Vazirmatn-UI-FD-Bold.ttf package/misc/UI-Farsi-Digits/fonts/ttf/Vazirmatn-UI-FD-Bold.ttf"
)

missing=0
for entry in "${files[@]}"; do
    [ -s "$target/${entry%% *}" ] || missing=1
done
[ "$missing" -eq 0 ] && exit 0

if ! command -v npm >/dev/null 2>&1; then
    echo "fonts.sh: warning: npm not found; reports fall back to Noto Sans Arabic" >&2
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && npm pack "vazirmatn@$version" --silent >/dev/null 2>&1); then
    echo "fonts.sh: warning: npm pack vazirmatn@$version failed; reports fall back to Noto Sans Arabic" >&2
    exit 0
fi
archive="$(ls "$work"/vazirmatn-*.tgz)"
members=()
for entry in "${files[@]}"; do
    members+=("${entry#* }")
done
tar -xzf "$archive" -C "$work" "${members[@]}"
mkdir -p "$target"
for entry in "${files[@]}"; do
    cp "$work/${entry#* }" "$target/${entry%% *}"
done
echo "fonts.sh: Vazirmatn $version (with its Farsi-digit faces) placed in $target"
