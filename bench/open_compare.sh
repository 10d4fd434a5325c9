#!/usr/bin/env bash
# Times opening songs (the document's open without views: read the file, load it, complete the opened song)
# in a base tree and in this tree, beside the floor for the same file (gzip -dc | xmllint --noout, which
# unpacks and parses the XML and builds nothing of ours), in one run: for each size the three commands run
# alternating, several times, and the medians of wall time and peak memory are printed side by side with
# their ratios. The opener is bench/open_song.cpp of this tree, built against each tree's sources by
# bench/open/CMakeLists.txt (Release) in build/open-compare/; it also prints the time of the open itself,
# without the start of the process, which is printed too, and the heap in use once the song is open, per
# bar (malloc's count of bytes in use, steady from run to run: the memory of the loaded song).
#
#   bench/open_compare.sh [REPETITIONS]        (default 7)
#
# Environment: BASE (the root of the tree to compare with, default ../base beside this tree), BARS (default
# "32 512 2000 10000"), KEEP (a folder to keep the songs in). The songs are the benchmark song, made by
# this tree's writer (build/release/bench/tovrin_make_bench_song, or MAKE_BENCH_SONG), so every one of them
# is a song the program itself writes.
set -euo pipefail

repetitions=${1:-7}
root=$(cd "$(dirname "$0")/.." && pwd)
base=${BASE:-$root/../base}
bars_list=${BARS:-32 512 2000 10000}

name=open_compare
source "$root/bench/bench_common.sh"
for tool in gzip xmllint /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "$name: $tool is missing" >&2; exit 2; }
done
[[ -f $base/src/CMakeLists.txt ]] || { echo "$name: no tree at $base; set BASE" >&2; exit 2; }
base=$(cd "$base" && pwd)

# The opener, built against each tree.
build_opener() {
    local tree=$1 build=$2
    local launcher=()
    if command -v ccache > /dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$root/bench/open" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIN_TREE="$tree" \
        "${launcher[@]}" > /dev/null
    cmake --build "$build" --parallel "${JOBS:-3}" --target tovrin_open_song > /dev/null
}
echo "$name: building the opener against $base and $root" >&2
build_opener "$base" "$root/build/open-compare/base"
build_opener "$root" "$root/build/open-compare/work"

make_work_folder
for bars in $bars_list; do
    [[ -s $work/songs/lead$bars.tovz ]] || make_bench_song "$bars" "$work/songs"
done

BASE_TREE=$base THIS_TREE=$root python3 - "$work/songs" "$repetitions" "$root/build/open-compare/base/tovrin_open_song" \
    "$root/build/open-compare/work/tovrin_open_song" $bars_list <<'PY'
import os, re, statistics, subprocess, sys, time

songs, reps, base_opener, work_opener = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
bars_list = [int(b) for b in sys.argv[5:]]

def run(commands):
    """Runs a pipeline; answers its wall time, its CPU time (user and system, of all its processes), the
    largest peak memory of its processes (MiB) and the standard output of its last command."""
    # Each command runs under /usr/bin/time, whose small process starts it: a process started by this one
    # would count this one's memory as its own peak.
    rss_files = [os.path.join(songs, f"rss-{i}.txt") for i in range(len(commands))]
    start = time.perf_counter()
    processes, previous = [], None
    for i, command in enumerate(commands):
        command = ["/usr/bin/time", "-f", "%M", "-o", rss_files[i], *command]
        p = subprocess.Popen(command, stdin=previous.stdout if previous else subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if previous:
            previous.stdout.close()
        processes.append(p)
        previous = p
    out = processes[-1].stdout.read()
    peak, cpu = 0, 0.0
    for p in processes:
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        cpu += usage.ru_utime + usage.ru_stime
    wall = time.perf_counter() - start
    for rss_file in rss_files:
        with open(rss_file) as f:
            peak = max(peak, int(f.read().split()[-1]) / 1024)
    for p, command in zip(processes, commands):
        if p.returncode != 0:
            sys.exit(f"open_compare: {' '.join(command)} failed: {p.stderr.read().decode().strip()}")
    return wall, cpu, peak, out.decode()

def opened(out):
    found = re.search(r"open_s (\S+)", out)
    return float(found.group(1)) if found else float("nan")

def heap(out):
    found = re.search(r"heap_bytes (\d+)", out)
    return int(found.group(1)) if found else float("nan")

rows = []
for bars in bars_list:
    song = os.path.join(songs, f"lead{bars}.tovz")
    figures = {k: [] for k in ("floor", "base", "work")}
    inner = {k: [] for k in ("base", "work")}
    heaps = {k: [] for k in ("base", "work")}
    for rep in range(reps + 1):  # run 0 warms the caches and is left out
        for label in ("base", "work", "floor"):
            if label == "floor":
                wall, cpu, peak, out = run([["gzip", "-dc", song], ["xmllint", "--noout", "-"]])
            else:
                wall, cpu, peak, out = run([[base_opener if label == "base" else work_opener, song]])
            if rep > 0:
                figures[label].append((wall, cpu, peak))
                if label != "floor":
                    inner[label].append(opened(out))
                    heaps[label].append(heap(out))
    med = {k: tuple(statistics.median(f[i] for f in v) for i in range(3)) for k, v in figures.items()}
    rows.append((bars, med, {k: statistics.median(v) for k, v in inner.items()},
                 {k: statistics.median(v) for k, v in heaps.items()}))
    print(f"  {bars} bars measured", file=sys.stderr)

def table(title, index, unit):
    print(title)
    print(f"{'bars':>6} | {'floor ' + unit:>9} | {'base ' + unit:>9} | {'this ' + unit:>9} | {'base/floor':>10} | "
          f"{'this/floor':>10} | {'this/base':>9}")
    print("-" * 78)
    for bars, med, _, _ in rows:
        f, b, w = med["floor"][index], med["base"][index], med["work"][index]
        print(f"{bars:>6} | {f:9.3f} | {b:9.3f} | {w:9.3f} | {b / f:10.2f} | {w / f:10.2f} | {w / b:9.2f}")
    print()

print(f"Opening a song (load and completion, no views): base {os.environ['BASE_TREE']}")
print(f"against {os.environ['THIS_TREE']}, {reps} runs each after one warm-up, alternating with the floor; medians")
print()
table("Wall time of the process (s)", 0, "s")
table("CPU time of the process, user and system (s): steadier than wall time on a busy machine", 1, "s")
table("Peak resident memory (MiB; the floor's larger process)", 2, "MiB")
print("The open inside the process, without its start (s, wall)")
print(f"{'bars':>6} | {'base':>9} | {'this':>9} | {'this/base':>9}")
print("-" * 44)
for bars, _, inner, _ in rows:
    print(f"{bars:>6} | {inner['base']:9.3f} | {inner['work']:9.3f} | {inner['work'] / inner['base']:9.2f}")
print()
print("Heap in use once the song is open, per bar (KiB; malloc's count, so the process's start is in it)")
print(f"{'bars':>6} | {'base':>9} | {'this':>9} | {'this/base':>9}")
print("-" * 44)
for bars, _, _, heaps in rows:
    b, w = heaps["base"] / bars / 1024, heaps["work"] / bars / 1024
    print(f"{bars:>6} | {b:9.2f} | {w:9.2f} | {w / b:9.2f}")
print()
print("floor: gzip -dc SONG | xmllint --noout -; base and this: tovrin_open_song SONG")
PY
