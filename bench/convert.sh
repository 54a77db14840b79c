#!/usr/bin/env bash
# The whole road from a video to an animated GIF: our conversion at General, Good and Best against
# ffmpeg's palettegen/paletteuse two-pass and gifski (when on the PATH), on the same clips (640x360,
# 5 s at 10 images a second, 320 wide). Per output: time, bytes, PSNR and PSNR after a 3x3 box blur
# against the source frames scaled the same way, peak memory, and ours / peer ratios. "Best" sleeps
# 60 ms per frame in its finishing; that fixed wait is reported in its own column and taken out of
# "work s". The clips are 6 s long and every tool converts their first 5 s. Our run starts, as the
# main window's seek does, with the frame after the one at the selection start, so our GIF is
# compared with source frames 1 to 50 and the peers' with frames 0 to 49.
# Usage: bench/convert.sh [build folder]   (default: build, the normal preset's folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
export QT_QPA_PLATFORM=offscreen

cmake --build "$build" --target tarnivo_convert_driver >/dev/null
driver="$build/bench/tarnivo_convert_driver"
data="$build/bench-data/convert"
mkdir -p "$data"

make_clip() {
  local file="$data/$1-6s.mp4" source="$2"
  [ -s "$file" ] && return
  ffmpeg -nostdin -v error -y -f lavfi -i "$source" -t 6 -r 10 -c:v libx264 -crf 12 -pix_fmt yuv420p "$file.part.mp4"
  mv "$file.part.mp4" "$file"
}
make_clip testsrc2 "testsrc2=size=640x360:rate=10"
make_clip mandelbrot "mandelbrot=size=640x360:rate=10"
make_clip gradients "gradients=size=640x360:rate=10:speed=0.05"

now() { date +%s.%N; }
# Peak resident memory in MB of the command, from /usr/bin/time -v.
peak_mb() { awk '/Maximum resident set size/ {printf "%.0f", $NF / 1024}' "$1"; }
# PSNR of a GIF against the clip's frames <first> to <first>+49 scaled to 320 wide the same way,
# after a filter (",boxblur=1:1" for the blurred figure) when one is given.
quality() {
  local gif="$1" clip="$2" first="$3" blur="${4:-}" out
  out=$(ffmpeg -nostdin -hide_banner -v info -i "$gif" -i "$clip" -lavfi \
    "[0:v]format=rgb24${blur}[a];[1:v]trim=start_frame=${first}:end_frame=$((first + 50)),setpts=PTS-STARTPTS,scale=320:-2:flags=lanczos,format=rgb24${blur}[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | tail -1 | cut -d: -f2)
  echo "${out:-0}"
}

printf '%-11s %-14s %8s %8s %9s %7s %7s %7s %8s %8s %8s\n' clip output "work s" "wait s" bytes psnr "psnr3" "MB" "t/ff" "B/ff" "p3-ff"
for clip in testsrc2 mandelbrot gradients; do
  file="$data/$clip-6s.mp4"
  results=()
  # The peers first, so that our lines can show the ratios.
  tmp="$data/out-$clip"
  rm -rf "$tmp" && mkdir -p "$tmp"
  start=$(now)
  /usr/bin/time -v -o "$tmp/ff1.time" ffmpeg -nostdin -v error -y -t 5 -i "$file" \
    -vf "fps=10,scale=320:-2:flags=lanczos,palettegen" "$tmp/palette.png"
  /usr/bin/time -v -o "$tmp/ff2.time" ffmpeg -nostdin -v error -y -t 5 -i "$file" -i "$tmp/palette.png" \
    -lavfi "fps=10,scale=320:-2:flags=lanczos[x];[x][1:v]paletteuse" "$tmp/ffmpeg.gif"
  ff_time=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print e - s}')
  ff_bytes=$(stat -c %s "$tmp/ffmpeg.gif")
  ff_mb=$(( $(peak_mb "$tmp/ff1.time") > $(peak_mb "$tmp/ff2.time") ? $(peak_mb "$tmp/ff1.time") : $(peak_mb "$tmp/ff2.time") ))
  ff_psnr=$(quality "$tmp/ffmpeg.gif" "$file" 0)
  ff_psnr3=$(quality "$tmp/ffmpeg.gif" "$file" 0 ",boxblur=1:1")
  printf '%-11s %-14s %8.2f %8s %9d %7.2f %7.2f %7d %8s %8s %8s\n' "$clip" "ffmpeg 2-pass" "$ff_time" - "$ff_bytes" \
    "$ff_psnr" "$ff_psnr3" "$ff_mb" - - -
  if command -v gifski >/dev/null; then
    ffmpeg -nostdin -v error -y -t 5 -i "$file" -vf "scale=320:-2:flags=lanczos" "$tmp/frame%04d.png"
    start=$(now)
    /usr/bin/time -v -o "$tmp/gifski.time" gifski -q --fps 10 -o "$tmp/gifski.gif" "$tmp"/frame*.png
    gs_time=$(awk -v s="$start" -v e="$(now)" 'BEGIN{print e - s}')
    printf '%-11s %-14s %8.2f %8s %9d %7.2f %7.2f %7d %8s %8s %8s\n' "$clip" gifski "$gs_time" - \
      "$(stat -c %s "$tmp/gifski.gif")" "$(quality "$tmp/gifski.gif" "$file" 0)" \
      "$(quality "$tmp/gifski.gif" "$file" 0 ",boxblur=1:1")" "$(peak_mb "$tmp/gifski.time")" - - -
  else
    printf '%-11s %-14s (gifski is not on the PATH: skipped)\n' "$clip" gifski
  fi
  for q in General Good Best; do
    rm -f "$tmp/$clip-6s.gif"
    report=$(/usr/bin/time -v -o "$tmp/ours.time" "$driver" "$file" "$tmp" "$q" 10 5 2>"$tmp/driver.log")
    total=$(awk '{print $1}' <<<"$report")
    waits=$(awk '{print $2}' <<<"$report")
    work=$(awk -v t="$total" -v w="$waits" 'BEGIN{print t - w}')
    bytes=$(stat -c %s "$tmp/$clip-6s.gif")
    psnr=$(quality "$tmp/$clip-6s.gif" "$file" 1)
    psnr3=$(quality "$tmp/$clip-6s.gif" "$file" 1 ",boxblur=1:1")
    awk -v c="$clip" -v q="ours $q" -v w="$work" -v s="$waits" -v b="$bytes" -v p="$psnr" -v p3="$psnr3" \
      -v m="$(peak_mb "$tmp/ours.time")" -v ft="$ff_time" -v fb="$ff_bytes" -v fp3="$ff_psnr3" \
      'BEGIN{printf "%-11s %-14s %8.2f %8.2f %9d %7.2f %7.2f %7d %8.2f %8.2f %+8.2f\n", c, q, w, s, b, p, p3, m, w / ft, b / fb, p3 - fp3}'
  done
done
cat <<'NOTE'
(work s: wall time without Best's fixed waits; t/ff and B/ff: ours / ffmpeg two-pass for time and
bytes; p3-ff: our blurred PSNR minus ffmpeg's, in dB. Raw 24-bit frames of one run: 50 x 320 x 180
x 3 = 8.6 MB, so the memory target for Best is 2 x 8.6 + 150 = 167 MB.)
NOTE
