#!/usr/bin/env bash
# Puts the bundled report font (Vazirmatn, SIL Open Font License) into
# third_party/fonts/, where the build compiles it into the program. Safe to
# run again: does nothing when both files are there. Without npm it warns
# and leaves the folder as it is; reports then use Noto Sans Arabic.
set -euo pipefail
cd "$(dirname "$0")/.."

version="33.0.3"
target="third_party/fonts"
files=(Vazirmatn-Regular.ttf Vazirmatn-Bold.ttf)

missing=0
for f in "${files[@]}"; do
    [ -s "$target/$f" ] || missing=1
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
for f in "${files[@]}"; do
    members+=("package/fonts/ttf/$f")
done
tar -xzf "$archive" -C "$work" "${members[@]}"
mkdir -p "$target"
for f in "${files[@]}"; do
    cp "$work/package/fonts/ttf/$f" "$target/$f"
done
echo "fonts.sh: Vazirmatn $version placed in $target"
