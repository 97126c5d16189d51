#!/usr/bin/env bash
# Installs Kelvaro for the current user, or removes it again.
#   bash scripts/install-user.sh                       builds a release (if needed) and installs it
#   bash scripts/install-user.sh --uninstall           removes it; the settings file with the achievements stays
#   bash scripts/install-user.sh --uninstall --purge   removes it with the settings file
# The program folder goes to $XDG_DATA_HOME/kelvaro (~/.local/share/kelvaro): the program writes its settings
# file beside itself, so it needs a folder the user owns. The desktop entry, icons and metadata go to the
# user's applications, icons/hicolor and metainfo folders. KELVARO_BUILD_DIR installs from an existing build.
# The same script in an unpacked archive (or an installed folder) installs that folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
id=org.kelvaro.Kelvaro
data=${XDG_DATA_HOME:-}
# A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules say.
[[ $data == /* ]] || data=$HOME/.local/share
dest=$data/kelvaro
manifest=$dest/.installed-files

uninstall=false
purge=false
for arg in "$@"; do
  case $arg in
    --uninstall) uninstall=true ;;
    --purge) purge=true ;;
    *) echo "usage: $0 [--uninstall [--purge]]" >&2; exit 2 ;;
  esac
done

refresh_menus() {
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data/applications" 2>/dev/null || true
  fi
  # Icon themes notice new icons by the folder's time.
  [ -d "$data/icons/hicolor" ] && touch "$data/icons/hicolor"
  return 0
}

if $uninstall; then
  rm -f "$data/applications/$id.desktop" "$data/metainfo/$id.metainfo.xml" \
        "$data"/icons/hicolor/*/apps/"$id".png "$data"/icons/hicolor/*/apps/"$id".svg
  if $purge; then
    rm -rf "$dest"
  elif [ -f "$manifest" ]; then
    while IFS= read -r file; do
      rm -f "$dest/$file"
    done < "$manifest"
    rm -f "$manifest"
    find "$dest" -mindepth 1 -depth -type d -empty -delete
    rmdir "$dest" 2>/dev/null || true
  fi
  refresh_menus
  if [ -d "$dest" ]; then
    echo "Kelvaro is removed. Kept in $dest (remove with --purge):"
    (cd "$dest" && ls -A)
  else
    echo "Kelvaro is removed."
  fi
  exit 0
fi

# Where the portable folder comes from: the folder of this script, or a build of the source tree.
stage=""
trap '[ -n "$stage" ] && rm -rf "$stage"' EXIT
if [ -x "$here/kelvaro" ] && [ -f "$here/share/applications/$id.desktop" ]; then
  source=$here
else
  root=$(dirname "$here")
  build=${KELVARO_BUILD_DIR:-$root/build-release}
  if [ ! -x "$build/kelvaro" ]; then
    if [ -n "${KELVARO_BUILD_DIR:-}" ]; then
      echo "No program in $build: build it first." >&2
      exit 1
    fi
    bash "$root/scripts/install-deps.sh"
    bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF -DKELVARO_BENCH=OFF
  fi
  stage=$(mktemp -d)
  cmake --install "$build" --prefix "$stage" >/dev/null
  source=$stage
fi

program=$dest/kelvaro
# The desktop entry quotes the path; these characters would need escaping that launchers read differently.
if [[ $program == *[\"\`\$\\]* || $program == *$'\n'* ]]; then
  echo "Cannot install into $dest: the path holds a quote, a backslash, a dollar sign or a line break." >&2
  exit 1
fi

if [ "$source" != "$dest" ]; then
  mkdir -p "$dest"
  (cd "$source" && find . -type f -printf '%P\n' | sort) > "$manifest.new"
  while IFS= read -r file; do
    mkdir -p "$(dirname "$dest/$file")"
    # Removed first: a running copy keeps its old file, and the new one is never written into it.
    rm -f "$dest/$file"
    cp -p "$source/$file" "$dest/$file"
  done < "$manifest.new"
  mv "$manifest.new" "$manifest"
fi

mkdir -p "$data/applications" "$data/metainfo" "$data/icons/hicolor"
awk -v program="$program" '/^Exec=/ { print "Exec=\"" program "\""; print "TryExec=" program; next } { print }' \
    "$dest/share/applications/$id.desktop" > "$data/applications/$id.desktop"
cp -p "$dest/share/metainfo/$id.metainfo.xml" "$data/metainfo/"
cp -pR "$dest/share/icons/hicolor/." "$data/icons/hicolor/"
refresh_menus
echo "Kelvaro is installed in $dest and appears in the application menu."
