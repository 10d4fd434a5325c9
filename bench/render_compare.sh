#!/usr/bin/env bash
# Times tovz-render against MuseScore 3 on the same generated lead sheet: open the song, lay it out, write
# a PDF. Two tovz-render programs are timed side by side, a base (before a change) and the new one, so
# that before and after come from one run on one machine. Songs of 32, 200, 512 and 2,000 bars are made as
# "tovz" by tovrin_make_bench_song and as MusicXML by the shared bench generator (the same music; the
# MusicXML converted once to MuseScore's own format); then each size is run several times, the three
# programs alternating, all under /usr/bin/time -v, offscreen. Prints the medians of wall time, processor
# time (user and system) and peak memory, the PDF's bytes per page, the ratios to MuseScore, and the cost
# of each bar added from 512 to 2,000 bars in wall and in processor time.
#
#   bench/render_compare.sh [REPETITIONS]        (default 5)
#
# Environment: TOVZ_RENDER (default build/release/tools/tovz-render: configure that tree with
# -DCMAKE_BUILD_TYPE=Release and no sanitizers), BASE_RENDER (the base tovz-render, for instance
# the Release build of a worktree of the revision before a change; unset or "none" leaves the base out), MSCORE
# (default mscore3), SIZES (default "32 200 512 2000"), MAKE_BENCH_SONG (default the Release tree's
# bench/tovrin_make_bench_song), BENCH_SONGS (the folder of gen_leadsheet.py; default ../shared/bench
# seen from the main checkout), KEEP (a folder to keep the songs and outputs in; default a temporary one,
# removed).
set -euo pipefail

repetitions=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
tovz_render=${TOVZ_RENDER:-$root/build/release/tools/tovz-render}
base_render=${BASE_RENDER:-none}
if [[ $base_render == none || ! -x $base_render ]]; then
    [[ $base_render == none ]] || echo "render_compare: no base tovz-render at $base_render; timing the new one only" >&2
    base_render=
fi
mscore=${MSCORE:-mscore3}
sizes=${SIZES:-"32 200 512 2000"}

name=render_compare
source "$root/bench/bench_common.sh"
find_song_generators gen_leadsheet.py
if [[ ! -x $tovz_render ]]; then
    echo "render_compare: no tovz-render at $tovz_render; build the Release tree or set TOVZ_RENDER" >&2
    exit 2
fi
command -v "$mscore" > /dev/null || { echo "render_compare: $mscore is not installed" >&2; exit 2; }
command -v pdfinfo > /dev/null || { echo "render_compare: pdfinfo (poppler-utils) is not installed" >&2; exit 2; }

make_work_folder
export QT_QPA_PLATFORM=offscreen

echo "songs: $sizes bars; $repetitions runs each, alternating; tovz-render: $tovz_render; base: ${base_render:-none}" >&2
for n in $sizes; do
    make_bench_song "$n" "$work/songs"
    (cd "$songs_tool" && python3 gen_leadsheet.py "$n" "$work/songs" > /dev/null)
    "$mscore" -o "$work/songs/lead$n.mscz" "$work/songs/lead$n.musicxml" > /dev/null 2>&1
    [[ -s $work/songs/lead$n.tovz && -s $work/songs/lead$n.mscz ]] ||
        { echo "render_compare: the $n-bar song was not made" >&2; exit 1; }
done

for rep in $(seq 1 "$repetitions"); do
    for n in $sizes; do
        if [[ -n $base_render ]]; then
            timed "base-$n-$rep" "$base_render" "$work/songs/lead$n.tovz" "$work/out-base-$n.pdf"
        fi
        timed "tovrin-$n-$rep" "$tovz_render" "$work/songs/lead$n.tovz" "$work/out-tovrin-$n.pdf"
        timed "mscore-$n-$rep" "$mscore" -o "$work/out-mscore-$n.pdf" "$work/songs/lead$n.mscz"
    done
done
labels="tovrin mscore"
[[ -z $base_render ]] || labels="base $labels"
for label in $labels; do
    for n in $sizes; do
        pages=$(pdfinfo "$work/out-$label-$n.pdf" 2> /dev/null | sed -n 's/^Pages: *//p')
        echo "${pages:-0} $(stat -c %s "$work/out-$label-$n.pdf")" > "$work/pdf-$label-$n.txt"
    done
done

BENCH_DIR="$root/bench" python3 - "$work" "$repetitions" "$labels" $sizes <<'EOF'
import os, re, statistics, sys
sys.path.insert(0, os.environ["BENCH_DIR"])
from time_report import processor_seconds, wall_and_peak
work, reps, labels, sizes = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), [int(s) for s in sys.argv[4:]]
names = {"base": "base", "tovrin": "new", "mscore": "mscore3"}

def figures(label, n):
    walls, cpus, rss = [], [], []
    for rep in range(1, reps + 1):
        report = f"{work}/time-{label}-{n}-{rep}.txt"
        wall, peak = wall_and_peak(report)
        walls.append(wall)
        cpus.append(processor_seconds(report))
        rss.append(peak)
    pages, size = (int(v) for v in open(f"{work}/pdf-{label}-{n}.txt").read().split())
    return (statistics.median(walls), statistics.median(rss), size / max(pages, 1) / 1000, pages, size,
            statistics.median(cpus))

rows = {(label, n): figures(label, n) for label in labels for n in sizes}
print(f"{'bars':>6} {'program':>8} | {'wall s':>7} {'cpu s':>7} {'MiB':>6} {'pages':>5} {'PDF KB':>8} {'KB/page':>8} | "
      f"{'time':>5} {'memory':>6} {'PDF':>5}  (ratios to mscore3)")
print("-" * 100)
for n in sizes:
    mw, mm, _, _, ms, _ = rows[("mscore", n)]
    for label in labels:
        w, m, per_page, pages, size, cpu = rows[(label, n)]
        print(f"{n:>6} {names[label]:>8} | {w:>7.3f} {cpu:>7.3f} {m:>6.1f} {pages:>5} {size / 1000:>8.1f} {per_page:>8.1f} | "
              f"{w / mw:>5.2f} {m / mm:>6.2f} {size / ms:>5.2f}")
    print()
if 512 in sizes and 2000 in sizes:
    for title, column in (("wall", 0), ("processor", 5)):
        per_bar = {label: (rows[(label, 2000)][column] - rows[(label, 512)][column]) / 1488 * 1000
                   for label in labels}
        print(f"per added bar, 512 to 2,000 bars, {title} time: " +
              ", ".join(f"{names[label]} {per_bar[label]:.3f} ms" for label in labels) +
              "".join(f"; {names[label]}/mscore3 {per_bar[label] / per_bar['mscore']:.2f}"
                      for label in labels if label != "mscore" and per_bar["mscore"] > 0))
print(f"(medians of {reps} runs each, alternating; wall time to the nanosecond, processor time "
      f"of /usr/bin/time, which resolves 10 ms; PDF size in 1,000 bytes)")
EOF
