# Shared by scripts/fuzz-run and scripts/fuzz-long (sourced, from the repository's root): the clang
# build of the fuzz targets and the folders of one target in it.
#   build-fuzz/fuzz/<target>          the libFuzzer program (with <target>.dict, <target>.options)
#   build-fuzz/fuzz-seeds/<name>      the seeds, written afresh on every run
#   build-fuzz/fuzz-corpus/<name>     the corpus, kept between runs
#   build-fuzz/fuzz-artifacts/<name>  inputs that failed (crash-*, leak-*, timeout-*, oom-*)
#   build-fuzz/fuzz-totals/<name>     one line per run: date, kind, seconds, inputs, result
# where <name> is the target without its "fuzz_" prefix.

FUZZ_BUILD=${FUZZ_BUILD:-build-fuzz}

# Limits every target runs under: a hang, one allocation beyond 256 MB or a process beyond 2.5 GB
# (sanitizer shadow included) is a finding. A target's own options (<target>.options) come after
# these and may change them.
FUZZ_COMMON_LIMITS=(-rss_limit_mb=2560 -malloc_limit_mb=256 -timeout=10)

export ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${FUZZ_UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz_build <target>: configures build-fuzz when it is new, builds the target and its seed writer.
# One build at a time: a long run in the background and a bounded run may start together.
fuzz_build() {
  local target=$1
  mkdir -p "$FUZZ_BUILD"
  (
    flock 9
    if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
      CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTARNIVO_FUZZ=ON -DTARNIVO_SANITIZE=ON -DTARNIVO_BENCH=OFF \
        -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
    fi
    cmake --build "$FUZZ_BUILD" --target "$target" "${target}_seeds" -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
  ) 9>"$FUZZ_BUILD/.build.lock"
}

# fuzz_prepare <target>: writes the seeds and sets FUZZ_BIN, FUZZ_NAME, FUZZ_SEEDS, FUZZ_CORPUS,
# FUZZ_ARTIFACTS and FUZZ_ARGS (limits, the target's options and dictionary, the artifact folder).
fuzz_prepare() {
  local target=$1
  FUZZ_NAME=${target#fuzz_}
  FUZZ_BIN="$PWD/$FUZZ_BUILD/fuzz/$target"
  FUZZ_SEEDS="$PWD/$FUZZ_BUILD/fuzz-seeds/$FUZZ_NAME"
  FUZZ_CORPUS="$PWD/$FUZZ_BUILD/fuzz-corpus/$FUZZ_NAME"
  FUZZ_ARTIFACTS="$PWD/$FUZZ_BUILD/fuzz-artifacts/$FUZZ_NAME/"
  rm -rf "$FUZZ_SEEDS"
  mkdir -p "$FUZZ_SEEDS" "$FUZZ_CORPUS" "$FUZZ_ARTIFACTS" "$PWD/$FUZZ_BUILD/fuzz-totals"
  "$PWD/$FUZZ_BUILD/fuzz/${target}_seeds" "$FUZZ_SEEDS"
  FUZZ_ARGS=("${FUZZ_COMMON_LIMITS[@]}")
  local options="$PWD/$FUZZ_BUILD/fuzz/$target.options" line
  if [ -f "$options" ]; then
    while IFS= read -r line; do
      [ -n "$line" ] && FUZZ_ARGS+=("$line")
    done <"$options"
  fi
  [ -f "$PWD/$FUZZ_BUILD/fuzz/$target.dict" ] && FUZZ_ARGS+=("-dict=$PWD/$FUZZ_BUILD/fuzz/$target.dict")
  FUZZ_ARGS+=("-artifact_prefix=$FUZZ_ARTIFACTS")
}

# fuzz_private_tmp: a temporary folder of this run's own as TMPDIR (a target may make a fixture
# there, once per process), taken away when the script ends.
fuzz_private_tmp() {
  FUZZ_TMP=$(mktemp -d)
  trap 'rm -rf "$FUZZ_TMP"' EXIT
  export TMPDIR=$FUZZ_TMP
}

# fuzz_findings: how many failed inputs the artifact folder holds.
fuzz_findings() {
  find "$FUZZ_ARTIFACTS" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l
}

# fuzz_sum_stat <name> <file>...: the sum of libFuzzer's final "stat::<name>" over its logs.
fuzz_sum_stat() {
  local stat=$1
  shift
  cat "$@" 2>/dev/null | awk -v k="stat::$stat:" '$1 == k { s += $2 } END { print s + 0 }'
}

# fuzz_record <kind> <seconds> <inputs> <result>: one line in the target's totals; prints them.
fuzz_record() {
  local totals="$PWD/$FUZZ_BUILD/fuzz-totals/$FUZZ_NAME"
  echo "$(date -u +%Y-%m-%dT%H:%M:%SZ) $1 $2 $3 $4" >>"$totals"
  awk -v n="$FUZZ_NAME" '$5 == "clean" { s += $4; r++ } END { printf "%s: %d inputs run clean in %d runs so far\n", n, s, r }' "$totals"
}

# fuzz_coverage <log>: coverage and corpus size from the last status line of a libFuzzer log.
fuzz_coverage() {
  grep -E '(INITED|DONE|pulse|NEW|REDUCE|RELOAD).* cov: ' "$1" | tail -1 |
    sed -E 's/.* (cov: [0-9]+ ft: [0-9]+ corp: [0-9]+\/[0-9a-zA-Z]+).*/\1/'
}

# fuzz_merge <log>: shrinks the kept corpus to the inputs that add coverage (a long run leaves many
# that no longer do, and each one is run again at the start of every later run); the merge pass
# prints the coverage of what is kept into the log.
fuzz_merge() {
  local merged="$FUZZ_CORPUS.merging"
  rm -rf "$merged"
  mkdir -p "$merged"
  "$FUZZ_BIN" "${FUZZ_ARGS[@]}" -merge=1 "$merged" "$FUZZ_CORPUS" "$FUZZ_SEEDS" >"$1" 2>&1
  rm -rf "$FUZZ_CORPUS"
  mv "$merged" "$FUZZ_CORPUS"
}
