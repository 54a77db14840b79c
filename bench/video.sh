#!/usr/bin/env bash
# Decoding speed of the video probe against ffmpeg: both decode the same clips to 24-bit BGR in one
# run. Prints frames per second of each and the ratio (probe fps / ffmpeg fps; above 1 the probe is
# faster). ffmpeg is timed twice over: its wall time as a program, start-up included, and the real
# time it reports itself with -benchmark for its decoding run alone.
# Usage: bench/video.sh [build folder]   (default: build, the normal preset's folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs=3

cmake --build "$build" --target tarnivo_video_decode >/dev/null
driver="$build/bench/tarnivo_video_decode"
data="$build/bench-data/video"
mkdir -p "$data"

# 640x360, 10 s, 25 frames per second: made once, kept for later runs.
make_clip() {
  local file="$data/$1" codec_args="$2"
  [ -s "$file" ] && return
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=10 $codec_args "$file.part.${file##*.}"
  mv "$file.part.${file##*.}" "$file"
}
make_clip h264-640x360.mp4 "-c:v libx264 -pix_fmt yuv420p"
make_clip vp9-640x360.webm "-c:v libvpx-vp9 -b:v 1M -deadline realtime -cpu-used 8 -row-mt 1"

now() { date +%s.%N; }

printf '%-18s %6s %10s %12s %10s %12s %10s\n' clip frames "probe fps" "ffmpeg fps" ratio "ffmpeg run" ratio
for clip in h264-640x360.mp4 vp9-640x360.webm; do
  file="$data/$clip"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
  best_probe=1e9 best_wall=1e9 best_run=1e9
  for ((i = 0; i < runs; i++)); do
    out=$("$driver" "$file")
    got=$(awk '{print $2}' <<<"$out")
    [ "$got" = "$frames" ] || { echo "probe decoded $got frames of $frames in $clip" >&2; exit 1; }
    best_probe=$(awk -v a="$(awk '{print $4}' <<<"$out")" -v b="$best_probe" 'BEGIN{print (a < b) ? a : b}')

    start=$(now)
    report=$(ffmpeg -nostdin -hide_banner -nostats -benchmark -i "$file" -f rawvideo -pix_fmt bgr24 -y /dev/null 2>&1)
    wall=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print e - s}')
    best_wall=$(awk -v a="$wall" -v b="$best_wall" 'BEGIN{print (a < b) ? a : b}')
    run=$(grep -o 'rtime=[0-9.]*' <<<"$report" | cut -d= -f2)
    best_run=$(awk -v a="$run" -v b="$best_run" 'BEGIN{print (a < b) ? a : b}')
  done
  awk -v c="$clip" -v n="$frames" -v p="$best_probe" -v w="$best_wall" -v r="$best_run" \
    'BEGIN{printf "%-18s %6d %10.1f %12.1f %10.2f %12.1f %10.2f\n", c, n, n / p, n / w, w / p, n / r, r / p}'
done
echo "(best of $runs runs each; \"ffmpeg fps\": wall time of the program; \"ffmpeg run\": its -benchmark rtime)"
