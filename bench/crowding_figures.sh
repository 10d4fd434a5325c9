#!/usr/bin/env bash
# What crowded pages cost, before and after a change, in one run: the chord-heavy songs (the 2,000-bar song
# of tovrin_make_bench_song --chords and that of make_crowded_song.py) and every song of the render corpus
# are printed to PDF by two tovz-render programs, a base and the new one. For each song and program it
# prints the pages, the PDF bytes a page, the knockouts a page and the empty marked-content spans a page (as
# bench/pdf_page_figures.py counts them in the file) and the bars the program names as crowded on standard
# error (a program that names none says 0). Nothing is timed. MuseScore 3 engraves the generated lead sheet
# only (bench/render_compare.sh), not these songs.
#
#   bench/crowding_figures.sh
#
# Environment: TOVZ_RENDER (default build/release/tools/tovz-render), BASE_RENDER (the base tovz-render,
# for instance the Release build of a worktree of the revision before a change; required),
# BASE_RESOURCES and TOVRIN_RESOURCES (the resources folder of each, default that of their checkout:
# three folders up from the program), MAKE_BENCH_SONG (default the Release tree's
# bench/tovrin_make_bench_song), BARS (default 2000), KEEP (a folder to keep the songs and PDFs in;
# default a temporary one, removed).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
name=crowding_figures
source "$root/bench/bench_common.sh"
tovz_render=${TOVZ_RENDER:-$root/build/release/tools/tovz-render}
base_render=${BASE_RENDER:-}
bars=${BARS:-2000}
maker=${MAKE_BENCH_SONG:-$root/build/release/bench/tovrin_make_bench_song}
for program in "$tovz_render" "$base_render" "$maker"; do
    [[ -n $program && -x $program ]] || { echo "$name: no program at '${program}'" >&2; exit 2; }
done
resources_of() { echo "$(cd "$(dirname "$1")/../../.." && pwd)/resources"; }
new_resources=${TOVRIN_RESOURCES:-$(resources_of "$tovz_render")}
base_resources=${BASE_RESOURCES:-$(resources_of "$base_render")}

make_work_folder
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/songs"
"$maker" --chords "$bars" "$work/songs"
python3 "$root/bench/make_crowded_song.py" "$bars" "$work/songs"
while read -r song; do
    [[ -z $song || $song == \#* ]] || cp "$root/tests/fixtures/$song" "$work/songs/corpus-$(basename "$song")"
done < "$root/tests/fixtures/render/corpus.txt"

for label in base new; do
    program=$tovz_render resources=$new_resources
    [[ $label == new ]] || { program=$base_render resources=$base_resources; }
    mkdir -p "$work/$label"
    for song in "$work"/songs/*.tovz; do
        out="$work/$label/$(basename "$song" .tovz)"
        TOVRIN_RESOURCES=$resources timeout 600 "$program" "$song" "$out.pdf" 2> "$out.err" ||
            { echo "$name: $label failed on $(basename "$song"):" >&2; cat "$out.err" >&2; exit 1; }
    done
done

python3 - "$work" "$root/bench" <<'EOF'
import os, re, subprocess, sys
work, bench = sys.argv[1], sys.argv[2]
songs = sorted(os.path.splitext(f)[0] for f in os.listdir(f"{work}/songs"))

def figures(label, song):
    out = subprocess.run([sys.executable, f"{bench}/pdf_page_figures.py", f"{work}/{label}/{song}.pdf"],
                         capture_output=True, text=True, check=True).stdout.splitlines()[1].split()
    pages, per_page, knockouts, empty = int(out[-4]), float(out[-3]), float(out[-2]), float(out[-1])
    named = sum(1 for line in open(f"{work}/{label}/{song}.err") if re.match(r"page \d+, bar \d+: ", line))
    return pages, per_page, knockouts, empty, named

print(f"{'song':<44} {'program':>7} | {'pages':>5} {'bytes/page':>10} {'knockouts/page':>14} "
      f"{'empty spans/page':>16} {'bars named':>10}")
print("-" * 118)
totals = {}
for song in songs:
    for label in ("base", "new"):
        pages, per_page, knockouts, empty, named = figures(label, song)
        print(f"{song:<44} {label:>7} | {pages:>5} {per_page:>10.0f} {knockouts:>14.2f} {empty:>16.1f} {named:>10}")
        if song.startswith("corpus-"):
            t = totals.setdefault(label, [0, 0.0, 0.0, 0])
            t[0] += pages
            t[1] += per_page * pages
            t[2] += knockouts * pages
            t[3] += named
    print()
for label, (pages, size, knockouts, named) in totals.items():
    print(f"{'the corpus, all pages':<44} {label:>7} | {pages:>5} {size / pages:>10.0f} {knockouts / pages:>14.2f} "
          f"{'':>16} {named:>10}")
EOF
