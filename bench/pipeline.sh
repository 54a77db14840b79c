#!/usr/bin/env bash
# The whole road from a video to an animated GIF against ffmpeg, in one run: 50 frames of a
# generated 640x360 H.264 clip (5 s of testsrc2 at 25 frames per second) to a 320-wide animation at
# 10 frames per second. Ours is the pipeline driver (the probe, imaging and codec libraries called
# directly, stage by stage); theirs is `ffmpeg -i clip -vf fps=10,scale=320:-1 out.gif`, timed as a
# program. Prints one line per stage of ours, the totals and the ratio ours / ffmpeg (below 1 ours
# is faster). Each side is the best of a few runs.
# Usage: bench/pipeline.sh [build folder]   (default: build, the normal preset's folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs=3

cmake --build "$build" --target tarnivo_pipeline_driver >/dev/null
driver="$build/bench/tarnivo_pipeline_driver"
data="$build/bench-data/pipeline"
mkdir -p "$data"

clip="$data/h264-640x360-5s.mp4"
if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=5 \
    -c:v libx264 -pix_fmt yuv420p "$clip.part.mp4"
  mv "$clip.part.mp4" "$clip"
fi

now() { date +%s.%N; }
stages=(load open seek decode resize reduce cleanup merge write)

best_total=1e9 best_line=""
for ((i = 0; i < runs; i++)); do
  line=$("$driver" "$clip" "$data/ours.gif" 50 10 320)
  total=$(awk '{t = 0; for (i = 1; i <= NF; i++) {split($i, kv, "="); if (kv[1] ~ /_ms$/) t += kv[2]} print t}' <<<"$line")
  if awk -v a="$total" -v b="$best_total" 'BEGIN{exit !(a < b)}'; then best_total=$total best_line=$line; fi
done
best_ffmpeg=1e9
for ((i = 0; i < runs; i++)); do
  start=$(now)
  ffmpeg -nostdin -v error -y -i "$clip" -vf fps=10,scale=320:-1 "$data/ffmpeg.gif"
  ms=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print (e - s) * 1000}')
  best_ffmpeg=$(awk -v a="$ms" -v b="$best_ffmpeg" 'BEGIN{print (a < b) ? a : b}')
done
ours_frames=$(identify "$data/ours.gif" | wc -l)
ffmpeg_frames=$(identify "$data/ffmpeg.gif" | wc -l)

printf '%-12s %10s %8s\n' stage "ours ms" share
for stage in "${stages[@]}"; do
  awk -v s="$stage" -v t="$best_total" '{for (i = 1; i <= NF; i++) {split($i, kv, "="); if (kv[1] == s "_ms")
    printf "%-12s %10.1f %7.1f%%\n", s, kv[2], 100 * kv[2] / t}}' <<<"$best_line"
done
awk -v o="$best_total" -v f="$best_ffmpeg" -v of="$ours_frames" -v ff="$ffmpeg_frames" 'BEGIN{
  printf "%-12s %10.1f          (%d frames)\n", "total ours", o, of
  printf "%-12s %10.1f          (%d frames, the whole program)\n", "ffmpeg", f, ff
  printf "ratio ours / ffmpeg: %.2f\n", o / f}'
echo "(best of $runs runs each; ours: 320x180 Lanczos 3, octree to 256 colours per frame, clean-up with every option, colour-table merge)"
