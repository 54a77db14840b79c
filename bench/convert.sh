#!/usr/bin/env bash
# The whole road from a video to an animated GIF: our conversion at General, Good and Best against
# ffmpeg's palettegen/paletteuse two-pass and gifski, on the same clips (640x360, 10 images a second,
# 320 wide). The clips are 6 s long and every tool converts their first 5 s (50 frames).
#
# Per output: wall and CPU time (user + system) of the run, bytes, and against one reference the
# PSNR, the PSNR after a 3x3 box blur of both, and the mean difference per channel (ours minus the
# reference, in levels). The reference frames are the source converted to 24-bit colour first and
# scaled with Lanczos after, as the converter itself converts to blue-green-red at the frame's size
# and then resamples; ffmpeg's two-pass scales in its 4:2:0 planes and takes what it gets.
#
# "work s" is the conversion as the driver times it, from the seek to the selection start to the
# written file (the program's start-up and the clip's opening left out), without the 60 ms per frame
# that "Best" waits in its finishing as it is specified to; CPU time is the whole program's and
# includes whatever those waits cost. t/ff is our work time over ffmpeg's two-pass wall time, B/ff
# the bytes over ffmpeg's. Our run starts, as the main window's
# seek does, with the frame after the one at the selection start, so our GIF is compared with
# source frames 1 to 50 and the peers' with frames 0 to 49.
#
# gifski is taken from the PATH, or installed with npm into the work folder when missing; when
# neither works its lines say so. RUNS=n (default 1) times every conversion n times and shows the
# median.
# Usage: bench/convert.sh [build folder]   (default: build, the normal preset's folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs="${RUNS:-1}"
export QT_QPA_PLATFORM=offscreen

cmake --build "$build" --target tarnivo_convert_driver tarnivo_frame_diff >/dev/null
driver="${TARNIVO_CONVERT_DRIVER:-$build/bench/tarnivo_convert_driver}"
diff_tool="$build/bench/tarnivo_frame_diff"
data="$build/bench-data/convert"
mkdir -p "$data"
width=320

make_clip() {
  local file="$data/$1-6s.mp4" source="$2"
  [ -s "$file" ] && return
  ffmpeg -nostdin -v error -y -f lavfi -i "$source" -t 6 -r 10 -c:v libx264 -crf 12 -pix_fmt yuv420p "$file.part.mp4"
  mv "$file.part.mp4" "$file"
}
make_clip testsrc2 "testsrc2=size=640x360:rate=10"
make_clip mandelbrot "mandelbrot=size=640x360:rate=10"
make_clip gradients "gradients=size=640x360:rate=10:speed=0.05"
make_clip life "life=size=640x360:rate=10:mold=10:ratio=0.1:death_color=#C83232:life_color=#00ff00"
make_clip smptehdbars-rotating "smptehdbars=size=640x360:rate=10,rotate=a=0.6*t:c=black"
clips=(testsrc2 mandelbrot gradients life smptehdbars-rotating)

gifski_bin=""
if command -v gifski >/dev/null; then
  gifski_bin=$(command -v gifski)
else
  folder="$data/gifski"
  gifski_bin="$folder/node_modules/gifski/bin/debian/gifski"
  if [ ! -x "$gifski_bin" ]; then
    mkdir -p "$folder"
    npm install --prefix "$folder" --no-save --no-audit --no-fund gifski >"$folder/npm.log" 2>&1 || true
  fi
  [ -x "$gifski_bin" ] && "$gifski_bin" --version >/dev/null 2>&1 || gifski_bin=""
fi

# Runs a command, keeping its wall seconds and CPU seconds (user + system) in two files.
timed() {
  local wall="$1" cpu="$2"
  shift 2
  /usr/bin/time -f "%e %U %S" -o "$wall.t" "$@"
  awk '{print $1}' "$wall.t" >"$wall"
  awk '{print $2 + $3}' "$wall.t" >"$cpu"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
sum() { awk '{s += $1} END {print s}' "$@"; }

# The reference frames of a clip: frames <first> to <first>+49, 24-bit colour first, then Lanczos.
reference() {
  local clip="$1" first="$2" out="$3"
  [ -s "$out" ] && return
  ffmpeg -nostdin -v error -y -i "$clip" -vf "trim=start_frame=${first}:end_frame=$((first + 50)),setpts=PTS-STARTPTS,scale=flags=lanczos+accurate_rnd+full_chroma_int,format=rgb24,scale=${width}:-1:flags=lanczos+accurate_rnd" \
    -f rawvideo -pix_fmt rgb24 "$out.part" && mv "$out.part" "$out"
}
# PSNR of a GIF against raw reference frames, after a filter (",boxblur=1:1") when one is given.
psnr() {
  local gif="$1" ref="$2" height="$3" blur="${4:-}" out
  out=$(ffmpeg -nostdin -hide_banner -v info -i "$gif" -f rawvideo -pix_fmt rgb24 -s "${width}x${height}" -r 10 -i "$ref" \
    -lavfi "[0:v]format=rgb24${blur}[a];[1:v]format=rgb24${blur}[b];[a][b]psnr" -f null - 2>&1 |
    grep -o 'average:[0-9.inf]*' | tail -1 | cut -d: -f2)
  awk -v p="${out:-0}" 'BEGIN{printf "%.2f", p}'
}
# "<psnr> <blurred psnr> <red> <green> <blue>" of a GIF against the reference frames.
quality() {
  local gif="$1" ref="$2" height="$3" tmp="$4"
  ffmpeg -nostdin -v error -y -i "$gif" -frames:v 50 -f rawvideo -pix_fmt rgb24 "$tmp/frames.rgb"
  echo "$(psnr "$gif" "$ref" "$height") $(psnr "$gif" "$ref" "$height" ",boxblur=1:1") $("$diff_tool" "$tmp/frames.rgb" "$ref" "$width" "$height")"
}
peak_mb() { awk '/Maximum resident set size/ {printf "%.0f", $NF / 1024}' "$1"; }

row() { printf '%-21s %-14s %7s %7s %7s %9s %6s %6s %6s %6s %6s %5s %6s %5s %6s\n' "$@"; }
row clip output "wall s" "work s" "CPU s" bytes psnr psnr3 dR dG dB MB t/ff B/ff p3-ff
for clip in "${clips[@]}"; do
  file="$data/$clip-6s.mp4"
  tmp="$data/out-$clip"
  rm -rf "$tmp" && mkdir -p "$tmp"
  height=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$file" |
    awk -F, -v w="$width" '{printf "%d", $2 * w / $1}')
  reference "$file" 0 "$data/$clip-ref0.rgb"
  reference "$file" 1 "$data/$clip-ref1.rgb"

  # ffmpeg two-pass: its time is both passes.
  for ((i = 0; i < runs; i++)); do
    timed "$tmp/p1.wall" "$tmp/p1.cpu" ffmpeg -nostdin -v error -y -t 5 -i "$file" \
      -vf "fps=10,scale=${width}:-2:flags=lanczos,palettegen" "$tmp/palette.png"
    timed "$tmp/p2.wall" "$tmp/p2.cpu" ffmpeg -nostdin -v error -y -t 5 -i "$file" -i "$tmp/palette.png" \
      -lavfi "fps=10,scale=${width}:-2:flags=lanczos[x];[x][1:v]paletteuse" "$tmp/ffmpeg.gif"
    sum "$tmp/p1.wall" "$tmp/p2.wall" >>"$tmp/ff.walls"
    sum "$tmp/p1.cpu" "$tmp/p2.cpu" >>"$tmp/ff.cpus"
  done
  ff_time=$(median <"$tmp/ff.walls")
  ff_cpu=$(median <"$tmp/ff.cpus")
  ff_bytes=$(stat -c %s "$tmp/ffmpeg.gif")
  read -r ff_psnr ff_psnr3 ff_dr ff_dg ff_db <<<"$(quality "$tmp/ffmpeg.gif" "$data/$clip-ref0.rgb" "$height" "$tmp")"
  /usr/bin/time -v -o "$tmp/ff.mem" ffmpeg -nostdin -v error -y -t 5 -i "$file" -i "$tmp/palette.png" \
    -lavfi "fps=10,scale=${width}:-2:flags=lanczos[x];[x][1:v]paletteuse" "$tmp/ffmpeg2.gif"
  row "$clip" "ffmpeg 2-pass" "$ff_time" - "$ff_cpu" "$ff_bytes" "$ff_psnr" "$ff_psnr3" "$ff_dr" "$ff_dg" "$ff_db" \
    "$(peak_mb "$tmp/ff.mem")" - - -

  if [ -n "$gifski_bin" ]; then
    ffmpeg -nostdin -v error -y -t 5 -i "$file" -vf "scale=${width}:-2:flags=lanczos" "$tmp/frame%04d.png"
    for ((i = 0; i < runs; i++)); do
      timed "$tmp/gs.wall" "$tmp/gs.cpu" "$gifski_bin" -q --fps 10 -o "$tmp/gifski.gif" "$tmp"/frame*.png
      cat "$tmp/gs.wall" >>"$tmp/gs.walls"
      cat "$tmp/gs.cpu" >>"$tmp/gs.cpus"
    done
    /usr/bin/time -v -o "$tmp/gs.mem" "$gifski_bin" -q --fps 10 -o "$tmp/gifski2.gif" "$tmp"/frame*.png
    read -r p p3 dr dg db <<<"$(quality "$tmp/gifski.gif" "$data/$clip-ref0.rgb" "$height" "$tmp")"
    gs_time=$(median <"$tmp/gs.walls")
    gs_bytes=$(stat -c %s "$tmp/gifski.gif")
    row "$clip" gifski "$gs_time" - "$(median <"$tmp/gs.cpus")" "$gs_bytes" "$p" "$p3" "$dr" "$dg" "$db" \
      "$(peak_mb "$tmp/gs.mem")" "$(awk -v a="$gs_time" -v b="$ff_time" 'BEGIN{printf "%.2f", a / b}')" \
      "$(awk -v a="$gs_bytes" -v b="$ff_bytes" 'BEGIN{printf "%.2f", a / b}')" \
      "$(awk -v a="$p3" -v b="$ff_psnr3" 'BEGIN{printf "%+.2f", a - b}')"
  else
    printf '%-21s %-14s (no gifski on the PATH, and npm could not install it: skipped)\n' "$clip" gifski
  fi

  for q in General Good Best; do
    rm -f "$tmp/$q".*
    for ((i = 0; i < runs; i++)); do
      rm -f "$tmp/$clip-6s.gif"
      /usr/bin/time -v -o "$tmp/ours.mem" -- /usr/bin/time -f "%e %U %S" -o "$tmp/ours.t" \
        "$driver" "$file" "$tmp" "$q" 10 5 >"$tmp/ours.report" 2>"$tmp/driver.log"
      read -r total waits <"$tmp/ours.report"
      read -r wall user system <"$tmp/ours.t"
      echo "$wall" >>"$tmp/$q.walls"
      awk -v t="$total" -v w="$waits" 'BEGIN{print t - w}' >>"$tmp/$q.works"
      awk -v u="$user" -v s="$system" 'BEGIN{print u + s}' >>"$tmp/$q.cpus"
    done
    wall=$(median <"$tmp/$q.walls")
    work=$(median <"$tmp/$q.works")
    bytes=$(stat -c %s "$tmp/$clip-6s.gif")
    read -r p p3 dr dg db <<<"$(quality "$tmp/$clip-6s.gif" "$data/$clip-ref1.rgb" "$height" "$tmp")"
    row "$clip" "ours $q" "$wall" "$work" "$(median <"$tmp/$q.cpus")" "$bytes" "$p" "$p3" "$dr" "$dg" "$db" \
      "$(peak_mb "$tmp/ours.mem")" "$(awk -v a="$work" -v b="$ff_time" 'BEGIN{printf "%.2f", a / b}')" \
      "$(awk -v a="$bytes" -v b="$ff_bytes" 'BEGIN{printf "%.2f", a / b}')" \
      "$(awk -v a="$p3" -v b="$ff_psnr3" 'BEGIN{printf "%+.2f", a - b}')"
  done

  # The run's 24-bit frames before any colour reduction, as a PNG series: how close the picture
  # conversion and the resampling come to the reference on their own.
  rm -f "$tmp/$clip-6s"[0-9]*.png
  /usr/bin/time -f "%e %U %S" -o "$tmp/frames.t" "$driver" "$file" "$tmp" Frames 10 5 >"$tmp/frames.report" 2>"$tmp/driver.log"
  read -r total waits <"$tmp/frames.report"
  read -r wall user system <"$tmp/frames.t"
  ffmpeg -nostdin -v error -y -framerate 10 -i "$tmp/$clip-6s%02d.png" -f rawvideo -pix_fmt rgb24 "$tmp/stills.rgb"
  ffmpeg -nostdin -v error -y -framerate 10 -i "$tmp/$clip-6s%02d.png" -c:v ffv1 "$tmp/stills.mkv"
  row "$clip" "ours frames" "$wall" "$total" "$(awk -v u="$user" -v s="$system" 'BEGIN{print u + s}')" - \
    "$(psnr "$tmp/stills.mkv" "$data/$clip-ref1.rgb" "$height")" "$(psnr "$tmp/stills.mkv" "$data/$clip-ref1.rgb" "$height" ",boxblur=1:1")" \
    $("$diff_tool" "$tmp/stills.rgb" "$data/$clip-ref1.rgb" "$width" "$height") - - - -
done
cat <<'NOTE'
(wall s and CPU s: the whole program, start-up included; work s: our conversion from the seek to the
written file, without Best's specified waits of 60 ms per frame; dR dG dB: mean difference per channel against the reference, in levels; t/ff and
B/ff: ours / ffmpeg two-pass for time (our work time) and bytes; p3-ff: blurred PSNR minus ffmpeg's,
in dB; MB: peak resident memory; "ours frames": the run's 24-bit frames as PNG stills, before any
colour reduction. Raw 24-bit frames of one run: 50 x 320 x 180 x 3 = 8.6 MB.)
NOTE
