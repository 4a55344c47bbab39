#!/usr/bin/env bash
# Fails when a password, pass phrase or code is written into the source or
# the built programs, or when a new settings file could be read by others.
# Usage: secretcheck.sh [BUILD_DIR]
set -uo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
BUILD=${1:-build}
status=0
fail() { echo "secret check: $*" >&2; status=1; }

# Program sources and configuration: tests and fuzzing seeds hold made-up
# values on purpose and are left out.
mapfile -t files < <(find app bench config deposits foundation reference reports session sql templates users scripts \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.json' -o -name '*.sql' -o -name '*.sh' -o -name '*.example' -o -name '*.ini' \) \
    ! -name secretcheck.sh | sort)

# A password written into a connection string (placeholders and examples are fine).
if grep -nE 'Password=[^;{"*[:space:]W\\.<]' "${files[@]}"; then
    fail "a connection string carries a password"
fi
# Secret keys of the example settings must stay empty.
if grep -nE '^(password|overridePassword|settingsPassword|administrationCode|blockingPassPhrase)=.+' config/*.example; then
    fail "the example settings hold a secret value"
fi
# The shapes of the installation's secrets: a Persian letter and six digits
# (override password), a 17-character phrase of Latin letters with "." and
# "_" and one digit (blocking pass phrase), as string literals.
if grep -nP '"[\x{0600}-\x{06FF}][0-9]{6}"' "${files[@]}"; then
    fail "a literal looks like the override password"
fi
if grep -nP '"(?=[A-Za-z0-9._]{17}")(?=[^"]*\.)(?=[^"]*_)[A-Za-z._]*[0-9][A-Za-z._]*"' "${files[@]}"; then
    fail "a literal looks like the blocking pass phrase"
fi

# The built programs.
for exe in "$BUILD/app/desktop/deposit" "$BUILD/app/deposit-admin"; do
    [ -f "$exe" ] || continue
    if strings -e l "$exe" | grep -E 'Password=[^;{"*[:space:]W\\.<]' ; then
        fail "$exe carries a password (UTF-16 text)"
    fi
    if strings "$exe" | grep -E 'Password=[^;{"*[:space:]W\\.<]'; then
        fail "$exe carries a password"
    fi
done

# A new settings file is written by its owner and read by the office's
# group at most: never by others, never written by the group.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if bash scripts/settings.sh "$tmp/deposit.ini"; then
    mode=$(stat -c %a "$tmp/deposit.ini")
    [[ "$mode" =~ ^6[04]0$ ]] || fail "a new settings file has mode $mode, not 600 or 640"
else
    fail "scripts/settings.sh could not write a settings file"
fi

[ $status -eq 0 ] && echo "secret check: nothing found"
exit $status
