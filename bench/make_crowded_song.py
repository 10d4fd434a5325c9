#!/usr/bin/env python3
"""Writes a chord-heavy song as a "tovz" file, for measuring what crowded chord rows cost a printed page.

usage: bench/make_crowded_song.py BARS OUTDIR

writes OUTDIR/crowdedBARS.tovz: 4/4 in C, six bars to a line (87 of 520 points each), ten lines to a page
(nine on the first, under the title). Every bar holds two chords on beats 1 and 3, every third bar four, one
on each beat; the chords cycle through forty everyday chords, a third of them with a tension and some over a
bass. Under them a quarter-note melody climbing to ledger lines above the staff, which pushes the chord
rows up against the line above. The chords are written without sizes: the
program measures them when the song opens. Then, for example:

    tovz-render OUTDIR/crowded2000.tovz out.pdf 2> crowded.txt   # the bars named as crowded
"""
import gzip
import math
import os
import sys
from xml.sax.saxutils import quoteattr

BARS_PER_LINE = 6
LINES_PER_PAGE = 10
STAFF_SPACE = 5.9
BAR_WIDTH = 520.0 / BARS_PER_LINE
QUARTER = 240

# (root, quality, tension, bass) in the file's words; "none" where there is none.
CHORDS = [
    ("C", "maj7", "none", "none"), ("A", "m7", "none", "none"), ("D", "m7", "9", "none"),
    ("G", "7", "13", "none"), ("E", "m7", "none", "none"), ("A", "7", "-9", "none"),
    ("D", "m7", "none", "none"), ("G", "7", "none", "B"), ("F", "maj7", "none", "none"),
    ("B", "m7-5", "none", "none"), ("E", "7", "+9", "none"), ("A", "m", "none", "G"),
    ("F", "6", "none", "none"), ("G", "none", "sus4", "none"), ("C", "none", "none", "E"),
    ("D", "7", "9", "F#"), ("G", "m7", "none", "none"), ("C", "7", "9(13)", "none"),
    ("F", "maj7", "+11", "none"), ("Bb", "7", "none", "none"), ("Eb", "maj7", "none", "none"),
    ("Ab", "7", "9", "none"), ("Db", "maj7", "none", "none"), ("G", "7", "-9(-13)", "none"),
    ("C", "m7", "none", "none"), ("F", "7", "none", "none"), ("Bb", "maj7", "6/9", "none"),
    ("E", "m7-5", "none", "none"), ("A", "7", "+5(-9)", "none"), ("D", "m", "none", "C"),
    ("G", "7", "none", "F"), ("C", "6", "none", "none"), ("A", "dim7", "none", "none"),
    ("D", "m7", "11", "none"), ("G", "7", "sus4(9)", "none"), ("E", "7", "none", "G#"),
    ("A", "m7", "9", "none"), ("D", "7", "none", "none"), ("G", "maj7", "none", "none"),
    ("C", "none", "add9", "none"),
]
# Heights of the melody's heads, in steps of the staff, a figure that climbs and falls.
MELODY = [5, 7, 9, 10, 8, 6, 4, 2, 6, 9, 11, 7]


def number(value):
    return "%g" % value


def bar_xml(index, bars):
    parts = ['<measure-set>', '<part1 width=%s>' % quoteattr(number(1.0 / BARS_PER_LINE))]
    if index == 0:
        parts += ['<barline-left>transparent</barline-left>']
    parts += ['<barline-right>%s</barline-right>' % ("final" if index == bars - 1 else "single")]
    if index == 0:
        parts += ['<clef type="clef-g"/>', '<key type="key-none"/>', '<time type="time-4_4"/>']
    beats = [0, 1, 2, 3] if index % 3 == 2 else [0, 2]
    parts.append('<chords>')
    for n, beat in enumerate(beats):
        root, quality, tension, bass = CHORDS[(index * 2 + n) % len(CHORDS)]
        x = (4.0 + beat * (BAR_WIDTH - 8.0) / 4) / STAFF_SPACE
        parts.append('<chord type="chord" scale="1" x=%s y="0.677966" timing="%d">' %
                     (quoteattr(number(round(x, 5))), beat * QUARTER))
        parts.append('<chord-value step1=%s step2=%s step3=%s base=%s/>' %
                     (quoteattr(root), quoteattr(quality), quoteattr(tension), quoteattr(bass)))
        parts.append('</chord>')
    parts.append('</chords>')
    parts.append('<harmonies>')
    for beat in range(4):
        level = MELODY[(index * 4 + beat) % len(MELODY)]
        parts.append('<harmony beam="none" stem-height="2.54237" timing="%d" duration="%d" '
                     'stem-direction="%s"><notes><pitch level="%d" head="normal"/></notes></harmony>' %
                     (beat * QUARTER, QUARTER, "down" if level >= 4 else "up", level))
    parts.append('</harmonies>')
    parts += ['</part1>', '</measure-set>']
    return "".join(parts)


def song_xml(bars):
    lines = math.ceil(bars / BARS_PER_LINE)
    # The first page gives a slot to the title's line.
    pages = 1 + max(0, math.ceil((lines - (LINES_PER_PAGE - 1)) / LINES_PER_PAGE))
    out = ['<?xml version="1.0" encoding="utf-8"?>',
           '<tovrin data-struct-version="1.5" platform-type="MAC" platform-version="10.14.6" '
           'software-version="2.0.3" custom-font-id="Default" custom-font-name="Default" '
           'xml:space="preserve">', '<pages>']
    out += ['<page a-page="%d"/>' % LINES_PER_PAGE] * pages
    out += ['</pages>', '<lines>', '<song partition="1" parts="1" rows="1">',
            '<title type="song-property"><formatted-texts><formatted-text font-family="Helvetica-Bold" '
            'font-size="34" font-style="Normal" font-weight="Bold" color="#FF000000" underline="0" '
            'line-through="0"><arbitrary-text>Crowded Song</arbitrary-text></formatted-text>'
            '</formatted-texts></title>', '</song>']
    out += ['<line partition="%d" parts="1"/>' % BARS_PER_LINE] * lines
    out += ['</lines>', '<measure-sets>']
    out += [bar_xml(i, bars) for i in range(bars)]
    out += ['</measure-sets>', '</tovrin>']
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        sys.stderr.write(__doc__)
        return 2
    bars = int(argv[1])
    os.makedirs(argv[2], exist_ok=True)
    path = os.path.join(argv[2], "crowded%d.tovz" % bars)
    with gzip.open(path, "wb") as out:
        out.write(song_xml(bars).encode("utf-8"))
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
