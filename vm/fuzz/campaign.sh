#!/bin/sh
# Fuzzing campaigns on dosvm's loader and stubit's input check: builds both
# libFuzzer targets with clang (address and undefined-behaviour sanitizers)
# and runs them side by side on their seed corpora.
#   vm/fuzz/campaign.sh [SECONDS] [LOADER_WORKERS] [STUBIT_WORKERS]
#   defaults: 600 s, 2 and 1 workers; FUZZ_MAX_LEN (16384) bounds an input,
#   FUZZ_FLAGS adds libFuzzer flags (for example -use_value_profile=1)
# New inputs go to build-fuzz-vm/corpus-TARGET/ (the seeds in corpus/ stay as
# they are), findings to build-fuzz-vm/findings-TARGET/, the log of each
# campaign to build-fuzz-vm/TARGET.log; each finding becomes a test case.
set -e
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$ROOT/build-fuzz-vm
SECONDS_TOTAL=${1:-600}
LOADER_WORKERS=${2:-2}
STUBIT_WORKERS=${3:-1}
command -v clang++ >/dev/null || apt-get install -y -qq clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$HERE" -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$((LOADER_WORKERS + STUBIT_WORKERS))" --target fuzz_loader fuzz_stubit
cd "$BUILD"
run() {  # TARGET WORKERS
  mkdir -p "corpus-$1" "findings-$1"
  "./fuzz_$1" -fork="$2" -max_total_time="$SECONDS_TOTAL" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=1 -rss_limit_mb=2048 -max_len="${FUZZ_MAX_LEN:-16384}" ${FUZZ_FLAGS:-} \
    -artifact_prefix="$BUILD/findings-$1/" "corpus-$1" "$HERE/corpus/$1" > "$1.log" 2>&1
}
run loader "$LOADER_WORKERS" & loader=$!
run stubit "$STUBIT_WORKERS" & stubit=$!
status=0
wait $loader || status=1
wait $stubit || status=1
for t in loader stubit; do
  echo "== $t: $(ls "findings-$t" | wc -l) findings in findings-$t/"
  grep -E "^#[0-9]+" "$t.log" | tail -1
done
exit $status
