#!/usr/bin/env bash
# Decoding speed of the video probe against ffmpeg: both decode the same clips to 24-bit BGR in one
# run. Prints frames per second of each and the ratio (probe fps / ffmpeg fps; above 1 the probe is
# faster). ffmpeg is timed twice over: its wall time as a program, start-up included, and the real
# time it reports itself with -benchmark for its decoding run alone.
# Then the cost of a backward seek followed by decoding up to the time, as the converter seeks,
# against ffmpeg extracting the frame at the same times: with -ss before the input (its own seek,
# which in MPEG transport and program streams can land after the time) and after it (decoding from
# the start, always exact).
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
# For the seeks: 30 s, 640x360, 25 frames per second.
make_seek_clip() {
  local file="$data/$1" codec_args="$2"
  [ -s "$file" ] && return
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25:duration=30 $codec_args "$file.part.${file##*.}"
  mv "$file.part.${file##*.}" "$file"
}
make_seek_clip seek-h264-gop12.mp4 "-c:v libx264 -g 12 -pix_fmt yuv420p"
make_seek_clip seek-h264-gop12.ts "-c:v libx264 -g 12 -pix_fmt yuv420p"
make_seek_clip seek-h264-gop250.ts "-c:v libx264 -g 250 -sc_threshold 0 -pix_fmt yuv420p"
make_seek_clip seek-h264-onekey.ts "-c:v libx264 -g 100000 -sc_threshold 0 -pix_fmt yuv420p"
make_seek_clip seek-mpeg2-gop12.mpg "-c:v mpeg2video -g 12 -bf 2 -b:v 2M -f vob"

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

seeks=10
echo
printf '%-22s %6s %10s %8s %12s %12s\n' clip seeks "probe ms" missed "ffmpeg -ss -i" "ffmpeg -i -ss"
for clip in seek-h264-gop12.mp4 seek-h264-gop12.ts seek-h264-gop250.ts seek-h264-onekey.ts seek-mpeg2-gop12.mpg; do
  file="$data/$clip"
  best_probe=1e9 missed=0
  for ((i = 0; i < runs; i++)); do
    out=$("$driver" --seek "$seeks" "$file")
    best_probe=$(awk -v a="$(awk '{print $8}' <<<"$out")" -v b="$best_probe" 'BEGIN{print (a < b) ? a : b}')
    missed=$(awk '{print $6}' <<<"$out")
  done
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  times=$(awk -v d="$duration" -v n="$seeks" 'BEGIN{for (i = n; i >= 1; i--) printf "%.6f ", d * (2 * i - 1) / (2 * n)}')
  # ffmpeg takes the time from the file's start; the probe from the video stream's, the same here.
  start=$(now)
  for t in $times; do ffmpeg -nostdin -v quiet -ss "$t" -i "$file" -frames:v 1 -pix_fmt bgr24 -f rawvideo -y /dev/null; done
  input_seek=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print e - s}')
  start=$(now)
  for t in $times; do ffmpeg -nostdin -v quiet -i "$file" -ss "$t" -frames:v 1 -pix_fmt bgr24 -f rawvideo -y /dev/null; done
  output_seek=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print e - s}')
  awk -v c="$clip" -v n="$seeks" -v p="$best_probe" -v m="$missed" -v a="$input_seek" -v b="$output_seek" \
    'BEGIN{printf "%-22s %6d %10.1f %8d %12.1f %12.1f\n", c, n, p * 1000 / n, m, a * 1000 / n, b * 1000 / n}'
done
echo "(ms per seek; the probe best of $runs runs, its file opened once; ffmpeg one run per time, start-up included;"
echo " missed: seeks whose first picture came after the time or that reached no picture)"
