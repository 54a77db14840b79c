#!/usr/bin/env bash
# Optimised animation size: our CleanUpFrames(0x1F) + MergeColorTables against gifsicle -O3 on the
# same un-optimised file, in one run. The animations are 40 frames of 320x240 from ffmpeg's testsrc2
# and life sources, reduced by octree to 256 colours per frame as the converter does. Prints sizes,
# times and the ratios (ours / gifsicle: below 1 our file is smaller or our run faster).
# Usage: bench/optimise.sh [build folder]   (default: build, the normal preset's folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs=3

command -v gifsicle >/dev/null || { echo "gifsicle is missing (scripts/deps installs it)" >&2; exit 1; }
cmake --build "$build" --target tarnivo_optimise_driver >/dev/null
driver="$build/bench/tarnivo_optimise_driver"
data="$build/bench-data/optimise"
mkdir -p "$data"

declare -A sources=(
  [testsrc2]="testsrc2=size=320x240:rate=10"
  [life]="life=size=320x240:rate=10:seed=7:mold=10:ratio=0.1:death_color=#C83232:life_color=#00ff00"
)

now() { date +%s.%N; }

printf '%-9s %6s %11s %10s %10s %7s %10s %10s %7s\n' source frames unoptimised ours gifsicle ratio \
  "ours ms" "gifsicle ms" ratio
for name in testsrc2 life; do
  frames="$data/$name"
  if [ ! -s "$frames/frame_040.bmp" ]; then
    rm -rf "$frames" && mkdir -p "$frames"
    ffmpeg -nostdin -v error -f lavfi -i "${sources[$name]}" -frames:v 40 -pix_fmt bgr24 "$frames/frame_%03d.bmp"
  fi
  plain="$data/$name-plain.gif" ours="$data/$name-ours.gif" theirs="$data/$name-gifsicle.gif"
  best_ours=1e9 best_theirs=1e9
  for ((i = 0; i < runs; i++)); do
    out=$("$driver" "$frames" "$plain" "$ours")
    ms=$(awk '{for (i = 1; i <= NF; i++) {split($i, kv, "="); v[kv[1]] = kv[2]} print v["cleanup_ms"] + v["merge_ms"] + v["save_ms"]}' <<<"$out")
    best_ours=$(awk -v a="$ms" -v b="$best_ours" 'BEGIN{print (a < b) ? a : b}')

    start=$(now)
    gifsicle --no-warnings -O3 "$plain" -o "$theirs"
    ms=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print (e - s) * 1000}')
    best_theirs=$(awk -v a="$ms" -v b="$best_theirs" 'BEGIN{print (a < b) ? a : b}')
  done
  count=$(grep -o 'frames=[0-9]*' <<<"$out" | head -1 | cut -d= -f2)
  plain_bytes=$(stat -c %s "$plain") ours_bytes=$(stat -c %s "$ours") theirs_bytes=$(stat -c %s "$theirs")
  awk -v n="$name" -v f="$count" -v p="$plain_bytes" -v o="$ours_bytes" -v t="$theirs_bytes" \
      -v om="$best_ours" -v tm="$best_theirs" \
    'BEGIN{printf "%-9s %6d %11d %10d %10d %7.3f %10.1f %10.1f %7.3f\n", n, f, p, o, t, o / t, om, tm, om / tm}'
  echo "          ours: $out"
done
echo "(sizes in bytes; times best of $runs runs: ours = clean-up + merge + write, gifsicle = its whole -O3 run on our"
echo " un-optimised file. gifsicle keeps every colour; our merge to one table of 256 may not: cleaned_bytes is our"
echo " size after the lossless clean-up alone)"
