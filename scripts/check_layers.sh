#!/usr/bin/env bash
# Fails when a source file includes a layer above its own, or a peer of its own layer.
# Bottom-up: gdi -> gif -> imaging -> platform/video, platform/os, platform/ui ->
# converter, setup, uninstall. A layer may include itself and any layer below it; peers of one
# rank (video, os, ui; the three programs) do not include each other. The conversion engine
# (converter/engine) knows no window and no Qt: it includes its own files (as "engine/..."), gdi, gif
# and imaging only.
# Usage: scripts/check_layers.sh [source root]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# folder of a source file -> module name
module_of_path() {
  case "$1" in
    gdi/*) echo gdi ;;
    gif/*) echo gif ;;
    imaging/*) echo imaging ;;
    platform/video/*) echo video ;;
    platform/os/*) echo os ;;
    platform/ui/*) echo ui ;;
    converter/*) echo converter ;;
    setup/*) echo setup ;;
    uninstall/*) echo uninstall ;;
    *) echo "" ;;
  esac
}

# the first component of an include path -> module name ("" when it names no layer)
module_of_include() {
  case "$1" in
    gdi/*) echo gdi ;;
    gif/*) echo gif ;;
    imaging/*) echo imaging ;;
    video/*) echo video ;;
    os/*) echo os ;;
    ui/*) echo ui ;;
    controls/*|converter/*|engine/*) echo converter ;;
    setup/*) echo setup ;;
    uninstall/*) echo uninstall ;;
    *) echo "" ;;
  esac
}

rank() {
  case "$1" in
    gdi) echo 0 ;; gif) echo 1 ;; imaging) echo 2 ;;
    video|os|ui) echo 3 ;;
    converter|setup|uninstall) echo 4 ;;
  esac
}

# the folder a module's sources live in, for includes that name a file of the includer's own tree
folder_of() {
  case "$1" in
    video) echo platform/video ;; os) echo platform/os ;;
    ui) echo platform/ui ;; *) echo "$1" ;;
  esac
}

source_files() {
  git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c' 2>/dev/null ||
    find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##'
}

status=0
checked=0
while IFS= read -r file; do
  own=$(module_of_path "$file")
  [ -n "$own" ] || continue
  checked=$((checked + 1))
  while IFS= read -r inc; do
    target=$(module_of_include "$inc")
    if [ -z "$target" ]; then
      # A plain name must be a file of the includer's own module (or a generated header).
      if [[ "$inc" == */* ]]; then continue; fi
      if [ -z "$(find "$(folder_of "$own")" -name "$(basename "$inc")" -print -quit)" ] &&
         [ -z "$(find "$(folder_of "$own")" -name "$(basename "$inc").in" -print -quit)" ]; then
        echo "$file: includes \"$inc\", which is no file of its own layer ($own)"
        status=1
      fi
      continue
    fi
    [ "$target" = "$own" ] && continue
    if [ "$(rank "$target")" -ge "$(rank "$own")" ]; then
      echo "$file: layer $own includes \"$inc\" of layer $target, which is not below it"
      status=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(source_files)

# The engine below the windows: an include of its own names its folder ("engine/...") and a file
# in it; any other names gdi, gif or imaging. No Qt header at all.
engine=converter/engine
while IFS= read -r file; do
  case "$file" in "$engine"/*) ;; *) continue ;; esac
  while IFS= read -r inc; do
    case "$inc" in
      gdi/*|gif/*|imaging/*) continue ;;
      engine/*) if [ -f "converter/$inc" ]; then continue; fi ;;
    esac
    echo "$file: the engine includes \"$inc\", which is neither an engine file named by its folder nor of gdi, gif or imaging"
    status=1
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
  while IFS= read -r inc; do
    echo "$file: the engine includes <$inc>, a Qt header"
    status=1
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<((Q|qt)[^>]*|q[a-z0-9_]*\.h)>.*/\1/p' "$file")
done < <(source_files)

# The rest of the converter names the engine's headers by their folder too, so a bare name always
# means a file next to the includer.
while IFS= read -r file; do
  case "$file" in "$engine"/*) continue ;; converter/*) ;; *) continue ;; esac
  while IFS= read -r inc; do
    [[ "$inc" == */* ]] && continue
    if [ -n "$(find "$engine" -name "$inc" -print -quit)" ] &&
       [ -z "$(find converter -path "$engine" -prune -o -name "$inc" -print -quit)" ]; then
      echo "$file: includes the engine's \"$inc\" without its folder (\"engine/$inc\")"
      status=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(source_files)

echo "check_layers: $checked files checked"
exit $status
