#!/usr/bin/env bash
# Benchmarks: builds optimised with -DQUORV_BENCH=ON, makes synthetic logs under
# ${QUORV_BENCH_DIR:-/tmp/quorv-bench} and prints each measurement beside a standard tool run
# in the same script, as a ratio. Absolute times on shared machines are noise; ratios are not.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORV_BENCH=ON -DQUORV_TESTS=OFF > /dev/null
cmake --build build-bench -j "$(nproc)"

data=${QUORV_BENCH_DIR:-/tmp/quorv-bench}
mkdir -p "$data"
[ -f "$data/log1g" ] || python3 bench/make_log.py "$data/log1g" 1G
[ -f "$data/log1m" ] || python3 bench/make_log.py "$data/log1m" 1M
[ -f "$data/log100m" ] || python3 bench/make_log.py "$data/log100m" 100M
[ -f "$data/phrases1000" ] || python3 bench/make_phrases.py "$data/phrases1000" 1000
# The watch rules' log, patterns and long line; the line is written last.
[ -f "$data/rules-line50m" ] || python3 bench/make_rules.py "$data"
bench=build-bench/bench/follower_bench

seconds() {  # seconds a command takes, its output discarded
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo "scale=6; ($end - $start) / 1000000000" | bc -l
}
value() { "$@" | awk -v k="$KEY" '$1 == k { print $2 }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
ratio() { echo "scale=3; $1 / $2" | bc -l; }

echo "== full load of 1 GiB against cp to /dev/shm (alternating, median of 3)"
cat "$data/log1g" > /dev/null
loads=() copies=()
for _ in 1 2 3; do
  copies+=("$(seconds cp "$data/log1g" /dev/shm/quorv-bench-copy)")
  rm -f /dev/shm/quorv-bench-copy
  loads+=("$(KEY=load_seconds value "$bench" load "$data/log1g")")
done
load=$(median "${loads[@]}") copy=$(median "${copies[@]}")
echo "load ${load}s  cp ${copy}s  ratio $(ratio "$load" "$copy")  (target <= 1.5)"

window=build-bench/bench/window_bench
export QT_QPA_PLATFORM=offscreen
: > "$data/empty"

# The two figures nearest their targets take five rounds: a shared machine's page cache and
# disk are the noisiest part of any run.
echo "== File > Open of 1 GiB until its last line is painted, against wc -l (warm, alternating, median of 5)"
opens=() wcs=() gaps=()
for _ in 1 2 3 4 5; do
  wcs+=("$(seconds wc -l "$data/log1g")")
  out=$("$window" open "$data/log1g" 2>/dev/null)
  opens+=("$(awk '$1 == "open_seconds" { print $2 }' <<< "$out")")
  gaps+=("$(awk '$1 == "max_gap_ms" { print $2 }' <<< "$out")")
done
open=$(median "${opens[@]}") wct=$(median "${wcs[@]}")
echo "open ${open}s  wc -l ${wct}s  ratio $(ratio "$open" "$wct")  (target <= 1.2)"
echo "largest gap of a 10 ms timer on the window's thread during the load: $(median "${gaps[@]}") ms (median of 5; target <= 50)"

echo "== the same with the file dropped from the page cache first, against cat > /dev/null (alternating, median of 5)"
colds=() cats=()
for _ in 1 2 3 4 5; do
  "$window" evict "$data/log1g"
  cats+=("$(seconds cat "$data/log1g")")
  "$window" evict "$data/log1g"
  colds+=("$(KEY=open_seconds value "$window" open "$data/log1g" 2>/dev/null)")
done
cold=$(median "${colds[@]}") catt=$(median "${cats[@]}")
echo "open ${cold}s  cat ${catt}s  ratio $(ratio "$cold" "$catt")  (target <= 1.2)"

echo "== a poll that finds 100 MB appended: the window's largest stall (median of 3)"
pollgaps=()
for _ in 1 2 3; do
  pollgaps+=("$(KEY=max_gap_ms value "$window" poll "$data/log1m" "$data/log100m" 2>/dev/null)")
done
echo "largest gap of a 10 ms timer: $(median "${pollgaps[@]}") ms  (target <= 50)"

echo "== peak resident memory after opening 1 GiB, less the same program with an empty file"
rss=$(KEY=peak_rss_bytes value "$window" open "$data/log1g" 2>/dev/null)
base=$(KEY=peak_rss_bytes value "$window" open "$data/empty" 2>/dev/null)
echo "1 GiB ${rss} bytes  empty ${base} bytes  added $(( (rss - base) >> 20 )) MiB  (target <= 64)"

echo "== one poll finding 1 KiB appended: followed file of 1 GiB against 1 MiB"
big=$(KEY=poll_seconds value "$bench" poll "$data/log1g")
small=$(KEY=poll_seconds value "$bench" poll "$data/log1m")
echo "1 GiB ${big}s  1 MiB ${small}s  ratio $(ratio "$big" "$small")  (target <= 1.2)"

echo "== 100 MB of new lines against 1000 phrases, against rg -F -c -f (alternating, median of 3)"

matches=() polls=() rgs=()
for _ in 1 2 3; do
  rgs+=("$(seconds rg -F -c -f "$data/phrases1000" "$data/log100m")")
  out=$("$bench" match "$data/log100m" "$data/phrases1000")
  matches+=("$(awk '$1 == "match_seconds" { print $2 }' <<< "$out")")
  polls+=("$(awk '$1 == "poll_seconds" { print $2 }' <<< "$out")")
done
match=$(median "${matches[@]}") poll=$(median "${polls[@]}") rgt=$(median "${rgs[@]}")
echo "matching ${match}s  rg ${rgt}s  ratio $(ratio "$match" "$rgt")  (target <= 1.5)"
echo "whole poll (read, split, match) ${poll}s  ratio to rg $(ratio "$poll" "$rgt")"

# A whole poll with the rules (read, split, match) against rg with the same patterns, and the
# lines each found; the poll without a watch list shows what reading and splitting cost.
rg_lines() { rg -c "$@" || [ $? -eq 1 ]; }  # status 1: nothing found
rules_figure() {  # LABEL TARGET FILE PATTERNS regex|phrases [RG_OPTION]
  local label=$1 target=$2 file=$3 patterns=$4 kind=$5 option=("${@:6}")
  local polls=() bares=() rgs=() out
  for _ in 1 2 3; do
    rgs+=("$(seconds rg_lines "${option[@]}" -f "$patterns" "$file")")
    out=$("$bench" rules "$file" "$patterns" "$kind")
    polls+=("$(awk '$1 == "poll_seconds" { print $2 }' <<< "$out")")
    bares+=("$(awk '$1 == "bare_poll_seconds" { print $2 }' <<< "$out")")
  done
  local poll bare rgt found counted
  poll=$(median "${polls[@]}") bare=$(median "${bares[@]}") rgt=$(median "${rgs[@]}")
  found=$(awk '$1 == "alerted_lines" { print $2 }' <<< "$out")
  counted=$(rg_lines "${option[@]}" -f "$patterns" "$file")
  echo "$label: poll ${poll}s (without a watch list ${bare}s)  rg ${rgt}s  ratio $(ratio "$poll" "$rgt")${target:+  (target <= $target)}"
  echo "  lines alerted ${found}, rg ${counted:-0}  (target: equal)"
}
echo "== watch rules: 100 MB of new lines, about 1% matching, against rg -c -f with the same patterns (alternating, median of 3)"
rules_figure "10 regex rules" "" "$data/rules-log100m" "$data/rules-regex10" regex
rules_figure "100 regex rules" 1.5 "$data/rules-log100m" "$data/rules-regex100" regex
rules_figure "1000 regex rules" "" "$data/rules-log100m" "$data/rules-regex1000" regex
rules_figure "1000 plain phrases, against rg -F" 1.0 "$data/rules-log100m" "$data/rules-phrases1000" phrases -F
echo "== watch rules: a line of 50 MB against 100 regex rules, against rg -c -f (alternating, median of 3)"
rules_figure "100 regex rules" "" "$data/rules-line50m" "$data/rules-regex100" regex

# The list of matching lines filled over a whole log (QUORV_BENCH_MATCHING_SIZE bytes, 1G unless
# told; suffixes K, M, G) that the watch rules' log is made like: "user=alice" stands in about 1%
# of its lines, and about 1% match one of the rules.
matching_size=${QUORV_BENCH_MATCHING_SIZE:-1G}
matching_log="$data/rules-log-$matching_size"
[ -f "$matching_log" ] || python3 bench/make_rules.py --log "$matching_log" "$matching_size"
echo "== matching lines: the list filled over $matching_size of log for a find text and for 100 regex rules, against rg -n with its output to /dev/null (alternating, median of 3)"
matching=$(build-bench/bench/matching_bench "$matching_log" user=alice "$data/rules-regex100")
get() { awk -v k="$1" '$1 == k { print $2 }' <<< "$matching"; }
echo "find text: fill $(get find_fill_seconds)s  rg -n -F $(get find_rg_seconds)s  ratio $(get find_ratio)  (target <= 1.0)"
echo "  lines listed $(get find_listed_lines), rg $(get find_rg_lines) (target: equal); $(get find_bytes_per_listed_line) bytes per listed line (target <= 16)"
echo "100 regex rules: fill $(get rules_fill_seconds)s  rg -n -f $(get rules_rg_seconds)s  ratio $(get rules_ratio)  (target <= 1.5)"
echo "  lines listed $(get rules_listed_lines), rg $(get rules_rg_lines) (target: equal); $(get rules_bytes_per_listed_line) bytes per listed line (target <= 16)"

# The pane is filled after the file is loaded, beside the window: its time against rg listing
# the same lines with their numbers, and the window's largest stall meanwhile.
printf '%s\n' 'ジョブ' > "$data/find-jobu"
pane_figure() {  # LABEL TARGET FILE PATTERNS KIND RG_ARGS...
  local label=$1 target=$2 file=$3 patterns=$4 kind=$5 rgargs=("${@:6}")
  local fills=() gaps=() rgs=() out
  for _ in 1 2 3; do
    rgs+=("$(seconds rg_listing -n "${rgargs[@]}" "$file")")
    out=$("$window" pane "$file" "$patterns" "$kind" 2>/dev/null)
    fills+=("$(awk '$1 == "pane_seconds" { print $2 }' <<< "$out")")
    gaps+=("$(awk '$1 == "max_gap_ms" { print $2 }' <<< "$out")")
  done
  local fill rgt listed counted
  fill=$(median "${fills[@]}") rgt=$(median "${rgs[@]}")
  listed=$(awk '$1 == "listed_lines" { print $2 }' <<< "$out")
  counted=$(rg -c "${rgargs[@]}" "$file" || true)
  echo "$label: pane filled in ${fill}s  rg -n ${rgt}s  ratio $(ratio "$fill" "$rgt")  (target <= $target)"
  echo "  largest gap of a 10 ms timer meanwhile $(median "${gaps[@]}") ms (target <= 50); lines listed ${listed}, rg ${counted:-0} (target: equal)"
}
rg_listing() { rg "$@" || [ $? -eq 1 ]; }  # status 1: nothing found
echo "== the matching-lines pane, in the window (alternating, median of 3)"
pane_figure "1 GiB, the find text ジョブ (1% of the lines), against rg -n -F" 1.0 \
  "$data/log1g" "$data/find-jobu" find -F 'ジョブ'
pane_figure "$matching_size, 100 regex rules, against rg -n -f" 1.5 \
  "$matching_log" "$data/rules-regex100" regex -f "$data/rules-regex100"
panegaps=()
for _ in 1 2 3; do
  panegaps+=("$(KEY=max_gap_ms value "$window" panepoll "$data/log1m" "$data/log100m" "$data/find-jobu" find 2>/dev/null)")
done
echo "a poll that finds 100 MB appended, the pane open: largest gap of a 10 ms timer $(median "${panegaps[@]}") ms  (target <= 50)"

# rg maps a single file into memory; find reads it in pieces that stay in the processor's cache,
# so most of its time is the kernel's copy of the pieces, and which is faster depends on how
# dear the machine makes page faults.
echo "== find: 1 GiB searched for a phrase it does not hold, against rg -F -c (alternating, median of 3)"
absent=OutOfMemoryError
rg_count() { rg -F -c "$@" || [ $? -eq 1 ]; }  # status 1: nothing found
finds=() rgfinds=() findsi=() rgfindsi=()
for _ in 1 2 3; do
  rgfinds+=("$(seconds rg_count "$absent" "$data/log1g")")
  finds+=("$(KEY=find_seconds value build-bench/bench/find_bench "$data/log1g" "$absent")")
  rgfindsi+=("$(seconds rg_count -i "$absent" "$data/log1g")")
  findsi+=("$(KEY=find_seconds value build-bench/bench/find_bench "$data/log1g" "$absent" -i)")
done
find=$(median "${finds[@]}") rgfind=$(median "${rgfinds[@]}")
findi=$(median "${findsi[@]}") rgfindi=$(median "${rgfindsi[@]}")
echo "find ${find}s  rg ${rgfind}s  ratio $(ratio "$find" "$rgfind")  (target <= 1.0)"
echo "ignoring case: find ${findi}s  rg -i ${rgfindi}s  ratio $(ratio "$findi" "$rgfindi")  (target <= 1.0)"

echo "== from write() to the alert over 200 appends: woken by the file system, against the once-a-second look alone"
latency=$("$bench" latency "$data")
get() { echo "$latency" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "woken: median $(get woken_median_ms) ms, p99 $(get woken_p99_ms) ms  (targets <= 30, <= 100)"
echo "looked: median $(get looked_median_ms) ms, p99 $(get looked_p99_ms) ms  ratio of medians $(ratio "$(get looked_median_ms)" "$(get woken_median_ms)")"

echo "== CPU of the follower while another process appends 30,000 lines a second for 30 s, a line a write(): woken by the file system, against the looks alone"
steady=$("$bench" steady "$data" 30)
get() { echo "$steady" | awk -v k="$1" '$1 == k { print $2; exit }'; }
echo "woken $(get woken_cpu_seconds) s CPU, looked $(get looked_cpu_seconds) s CPU  ratio $(ratio "$(get woken_cpu_seconds)" "$(get looked_cpu_seconds)")  (target <= 1.3)"
echo "lines written $(get lines_written): woken $(get woken_lines), looked $(get looked_lines); matching written $(get matching_written): alerts woken $(get woken_alerts), looked $(get looked_alerts)  (target: all equal)"
threads() { echo "$steady" | awk -v k="$1_thread_cpu_seconds" '$1 == k { $1 = ""; print substr($0, 2) }'; }
echo "CPU s by thread (follower, worker, change watch): woken $(threads woken); looked $(threads looked)"

echo "== reload of a 100 MB log with 10,000 matching lines rewritten as sed -i does, against a new log of the same bytes (in turn, median of 3)"
rewrite=$("$bench" rewrite "$data" 3)
get() { echo "$rewrite" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "rewrite $(get rewrite_cpu_seconds) s CPU ($(get rewrite_wall_seconds) s), $(get rewrite_alerts_max) alerts (target 0); new $(get new_cpu_seconds) s CPU ($(get new_wall_seconds) s), $(get new_alerts_max) alerts  ratio $(ratio "$(get rewrite_cpu_seconds)" "$(get new_cpu_seconds)")  (target <= 1.2)"

echo "== log view (offscreen): 1 GiB against 1 MiB; a line of 50 MiB against 1 KiB and 100 bytes"
build-bench/bench/view_bench "$data/log1m" "$data/log1g"

# A log larger than this machine's memory, only on request: QUORV_BENCH_HUGE=1 (30 GiB of disk).
if [ "${QUORV_BENCH_HUGE:-0}" = 1 ]; then
  echo "== a 30 GiB log: opens, goes to lines all over it, follows an append"
  [ -f "$data/log30g" ] || python3 bench/make_log.py "$data/log30g" 30G
  "$window" huge "$data/log30g" 2>/dev/null
  echo "(target: peak resident memory <= 1 GiB)"
fi
