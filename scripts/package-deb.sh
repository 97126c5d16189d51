#!/usr/bin/env bash
# Builds the Debian package and checks it with lintian (no error, no warning):
#   bash scripts/package-deb.sh   ->   build-deb/kelvaro_<version>_<arch>.deb
# The same as `dpkg-buildpackage -us -uc -b` at the root, which puts the package in the parent folder; here
# a copy of the tree is built inside build-deb/, so the package and its build files stay in the checkout.
# Installs dpkg-dev, debhelper, lintian and the package's build dependencies when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build-deb

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! command -v dpkg-buildpackage >/dev/null || ! command -v lintian >/dev/null || ! command -v dh >/dev/null; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends dpkg-dev debhelper lintian >/dev/null
fi
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq ./ >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
tree=$out/kelvaro-${version%-*}
rm -rf "$tree"
mkdir -p "$tree"
# The files git knows (committed or not, never ignored ones such as build folders).
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [ -e "$file" ] && printf '%s\0' "$file"
done | tar -cf - --null -T - | tar -xf - -C "$tree"

# Repeated package builds share a compiler cache; debhelper gives the build a home of its own.
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  export CCACHE_BASEDIR=$tree
fi
(cd "$tree" && dpkg-buildpackage -us -uc -b)

deb=$out/kelvaro_${version}_${arch}.deb
lintian --fail-on error,warning --display-info "$deb"
echo "Built $deb: lintian reports no error and no warning."
