#!/usr/bin/env bash
# Builds the Debian package (build-package/deposit_<version>_amd64.deb) and
# tries it the way an office installs it: into a clean Debian 12 root made by
# mmdebstrap from this computer's apt sources, where packaging/check-installed.sh
# runs deposit --version, deposit-admin init and demo, and the program from
# another folder under Xvfb up to its log-in screen.
#   bash scripts/package.sh               build and try (about 5 minutes or more;
#                                         needs root for the Debian root)
#   bash scripts/package.sh --build-only  the package only
#   bash scripts/package.sh --try FILE    tries a package already built
set -euo pipefail
[ "${1:-}" != --try ] || given=$(realpath "$2")
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/deps.sh --package
bash scripts/deps.sh --run >/dev/null

started=$(date +%s)
if [ "${1:-}" = --try ]; then
    deb=$given
else
# The program's builds are serialised with the other builds of this checkout.
flock /tmp/deposit-build.lock env BUILD_DIR=build-package \
    bash scripts/build.sh -DDEPOSIT_BUILD_TESTS=OFF -DDEPOSIT_LIGHT_OPTIMISATION=OFF
(cd build-package && cpack -G DEB >/dev/null)
version=$(sed -n 's/^project(Deposit VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$ROOT/build-package/deposit_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "package.sh: $deb was not made" >&2; exit 1; }
echo "package: $deb"
dpkg-deb -f "$deb" Version Depends
[ "${1:-}" = --build-only ] && exit 0
fi

[ "$(id -u)" -eq 0 ] || { echo "package.sh: the trial install needs root (mmdebstrap's root mode)" >&2; exit 1; }
# This computer's apt sources, as they are.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && sources+=("$f")
done
trial=$(mktemp -d /tmp/deposit-trial.XXXXXX)
trap 'rm -rf "$trial"' EXIT
mmdebstrap --mode=root --variant=apt \
    --include=xvfb,xauth,x11-utils,xdotool \
    --customize-hook="copy-in $deb /tmp" \
    --customize-hook="chroot \"\$1\" apt-get install -y -q /tmp/$(basename "$deb")" \
    --customize-hook='copy-in packaging/check-installed.sh /tmp' \
    --customize-hook='chroot "$1" bash /tmp/check-installed.sh' \
    bookworm "$trial/root" "${sources[@]}"
echo "package.sh: built and tried in $(( $(date +%s) - started )) s"
