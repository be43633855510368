#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan (in build-fuzz/) and runs each
# for SECONDS (default 60), one after the other, on a copy of its seed corpus in fuzz/corpus/.
# The copy, grown by the run, and any crashing input are left in build-fuzz/runs/<target>/;
# the committed corpus is never changed. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/setup.sh fuzz

targets=(split_fuzz profile_reader_fuzz profile_writer_fuzz watch_phrases_fuzz int_conversion_fuzz)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORV_FUZZ=ON \
  -DQUORV_TESTS=OFF -DQUORV_WERROR=ON
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

# The file-reading targets rewrite a scratch file for every input: in memory where possible.
scratch_root=/dev/shm
[ -d "$scratch_root" ] && [ -w "$scratch_root" ] || scratch_root="$PWD/build-fuzz"
scratch=$(mktemp -d "$scratch_root/quorv-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
summary=()
for target in "${targets[@]}"; do
  run="build-fuzz/runs/$target"
  rm -rf "$run"
  mkdir -p "$run/corpus"
  cp fuzz/corpus/"$target"/* "$run/corpus/"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$run/")
  [ "$target" = int_conversion_fuzz ] || [ "$target" = split_fuzz ] || options+=(-dict=fuzz/ini.dict)
  echo "== $target: $seconds s"
  if TMPDIR="$scratch" "build-fuzz/fuzz/$target" "${options[@]}" "$run/corpus" >"$run/log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed+=("$target")
    tail -n 40 "$run/log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
  summary+=("$(printf '%-22s %-7s %12s executions %6s corpus inputs' "$target" "$status" "${runs:-?}" \
    "$(ls "$run/corpus" | wc -l)")")
done
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]} (inputs in build-fuzz/runs/)" >&2
  exit 1
fi
