#!/usr/bin/env python3
"""Writes small hostile files into the seed corpora: files that once crashed, froze or exhausted memory,
so that every test run replays them through the readers (and the layout target) again.

  hostile-note-without-units.tovr    a legacy note whose units are missing (the bar view read the first
                                     unit's x through a null)
  hostile-units-without-note.tovr    units left over after their note lost them
  hostile-level-1e7.tovz             a pitch at level 10^7 (and one at -10^7)
  hostile-title-1mb.tovz             a title of one mebibyte, gzipped to about one kilobyte
  hostile-unit-16000-tones.tovz      one unit holding 16,000 tones
  hostile-marks-past-room.tovz       300 tempo marks in one bar, more than a bar holds
  deep-folders.zip                   a font bundle whose entries lie 2,000 folders deep
  hostile-chord-y-1e11.tovz          a chord 10^11 points below its bar (the layout once sized its draw
                                     index by that spread and ran out of memory)
  hostile-chord-y-minus-1e23.tovz    a chord 10^23 points above its bar (beyond what a long holds)
  hostile-speed-x-4294967296.tovz    a tempo mark at x 2^32 and y 10^23

With --bench DIR it writes instead, into DIR, the full-size hostile files that bench/hostile_files.sh times
(too large or too slow for a corpus that every test run replays):

  level-1e7.tovz            a pitch at level 10^7 (and one at -10^7), gzipped
  title-50mb.tovz           a title of 50 MB in about 51 KB
  unit-16000-tones.tovz     one unit holding 16,000 tones
  bar-16000-notes.tovz      one bar holding 16,000 notes
  tempo-100000.tovz         100,000 tempo marks in one bar
  chords-50000.tovz         50,000 minimal chords in a few kilobytes
  deep-folders-bundle.zip   a font bundle of 128 entries, each 2,000 folders deep
  padded-font.tovfont       a font with 15 entries of 16 MiB of zeros beside its glyphs, in 246 KB
  heavy-glyphs.tovfont      a font whose 15 glyph files hold 16 MiB each
  chord-1e11.tovr, chord-1e12.tovr, chord-nan.tovr, chord-inf.tovr, tempo-minus-1e23.tovr,
  bar-width-nan.tovr, bar-width-1e30.tovr, note-x-2e63.tovr
                            legacy stores made by hand with a chord frame at y 1e11 (1e12), a chord
                            frame of NaN (infinity), a tempo mark at y -1e23, a bar width of NaN (1e30)
                            and a note at x 2^63
  note-without-units.tovr   a legacy store whose note has no units

The "tovz" songs go to the corpus of the "tovz" reader; the layout target, which lays out what it loads,
gets the ones within its node budget (the level of 10^7, which the reader clamps, and the long title), and
the legacy note without units, which the importer refuses."""
import argparse
import gzip
import io
import pathlib
import re
import zipfile

FUZZ = pathlib.Path(__file__).resolve().parent
CORPUS = FUZZ / "corpus"

HEAD = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<tovrin data-struct-version="1.5" platform-type="MAC" platform-version="12" software-version="2.0" '
        'custom-font-id="Default" custom-font-name="Default" xml:space="preserve">\n'
        '<pages><page a-page="10"/></pages>\n')


def title(text):
    return ('<song partition="1" parts="1" rows="1"><title type="song-property"><formatted-texts>'
            '<formatted-text font-family="" font-size="" font-style="Normal" font-weight="Normal" '
            'color="#FF000000" underline="0" line-through="0">'
            f'<arbitrary-text>{text}</arbitrary-text></formatted-text></formatted-texts></title></song>')


def song(text, harmonies, more=""):
    return (HEAD + f'<lines>{title(text)}<line partition="1" parts="1"/></lines>\n'
            '<measure-sets><measure-set><part1 width="1"><barline-left>single</barline-left>'
            '<barline-right>single</barline-right><clef type="clef-g"/><time type="time-4_4"/>'
            f'<harmonies>{harmonies}</harmonies>{more}</part1></measure-set></measure-sets>\n</tovrin>\n')


def harmony(levels, timing=0):
    pitches = "".join(f'<pitch level="{level}" head="normal"/>' for level in levels)
    return (f'<harmony beam="none" stem-height="2.5" timing="{timing}" duration="240" stem-direction="up">'
            f'<notes>{pitches}</notes></harmony>')


def far_chord(y):
    return (f'<chords><chord type="chord" scale="1" x="0" y="{y}" width="30" height="15" timing="0">'
            '<chord-value step1="C"/></chord></chords>')


FAR_SONGS = {
    "hostile-chord-y-1e11.tovz": song("Far", harmony([0]), far_chord("1e11")),
    "hostile-chord-y-minus-1e23.tovz": song("Far", harmony([0]), far_chord("-1e23")),
    "hostile-speed-x-4294967296.tovz": song("Far", harmony([0]), '<symbols><speed type="speed" scale="1" '
                                            'x="4294967296" y="1e23" width="40" height="12">90</speed></symbols>'),
}


def legacy(remove_units):
    text = (CORPUS / "legacy_store" / "song.tovr").read_text(encoding="utf-8")
    for unit in ("z53", "z54"):
        if remove_units:
            text = re.sub(rf'    <object type="NOTEUNIT" id="{unit}">.*?</object>\n', "", text, flags=re.S)
    if remove_units:
        text = re.sub(r'    <object type="NOTETONE" id="z63">.*?</object>\n', "", text, flags=re.S)
        text = text.replace('idrefs="z53 z54"', 'idrefs=""')
    else:
        # The note goes, its units stay.
        text = re.sub(r'    <object type="NOTE" id="z21">.*?</object>\n', "", text, flags=re.S)
        text = text.replace('idrefs="z20 z21"', 'idrefs="z20"')
    return text.encode("utf-8")


def legacy_with(old, new):
    """The legacy song with one value replaced, as a hand-made hostile store."""
    text = (CORPUS / "legacy_store" / "song.tovr").read_text(encoding="utf-8")
    assert old in text
    return text.replace(old, new).encode("utf-8")


CHORD_FRAME = '<attribute name="frame" type="string">{{10, -20}, {30, 15}}</attribute>'
TEMPO_FRAME = '<attribute name="frame" type="string">{{5, -30}, {40, 12}}</attribute>'
BAR_WIDTH = '<attribute name="width" type="float">260</attribute>'
NOTE_X = '<attribute name="x" type="int64">8</attribute>'


def hostile_stores():
    frame = '<attribute name="frame" type="string">{}</attribute>'
    return {
        "chord-1e11.tovr": legacy_with(CHORD_FRAME, frame.format("{{10, 1e11}, {30, 15}}")),
        "chord-1e12.tovr": legacy_with(CHORD_FRAME, frame.format("{{10, 1e12}, {30, 15}}")),
        "chord-nan.tovr": legacy_with(CHORD_FRAME, frame.format("{{nan, nan}, {nan, nan}}")),
        "chord-inf.tovr": legacy_with(CHORD_FRAME, frame.format("{{inf, -inf}, {inf, 15}}")),
        "tempo-minus-1e23.tovr": legacy_with(TEMPO_FRAME, frame.format("{{5, -1e23}, {40, 12}}")),
        "bar-width-nan.tovr": legacy_with(BAR_WIDTH, BAR_WIDTH.replace(">260<", ">nan<")),
        "bar-width-1e30.tovr": legacy_with(BAR_WIDTH, BAR_WIDTH.replace(">260<", ">1e30<")),
        "note-x-2e63.tovr": legacy_with(NOTE_X, NOTE_X.replace(">8<", ">9223372036854775807<")),
    }


def deep_bundle(entries=4):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        for i in range(entries):
            z.writestr(zipfile.ZipInfo("d/" * 2000 + f"{i}.svg", (2021, 3, 4, 5, 6, 8)), b"<svg/>")
    return buffer.getvalue()


def padded_font(pad_names):
    """A small real font (its definitions and one glyph) and 15 entries of 16 MiB of zeros each."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("Padded/fontdefs.xml", "<fontdefs><id>Padded</id><displayname>Padded</displayname></fontdefs>")
        z.writestr("Padded/chordC.svg", '<svg><path d="M0,0L9,0L9,9L0,9Z"/></svg>')
        for name in pad_names:
            z.writestr(name, bytes(16 << 20))
    return buffer.getvalue()


def bench_files(folder):
    """The full-size hostile files, each as the program meets it on disk."""
    def packed(text):
        return gzip.compress(text.encode(), mtime=0)
    # Sixteen sixteenths' ticks, a thousand notes on each.
    notes = "".join(harmony([0], (i % 16) * 60).replace('duration="240"', 'duration="60"')
                    for i in range(16_000))
    tempo = "<symbols>" + '<speed type="speed">90</speed>' * 100_000 + "</symbols>"
    chords = "<chords>" + '<chord timing="0"><chord-value step1="C"/></chord>' * 50_000 + "</chords>"
    files = {
        "level-1e7.tovz": packed(song("Level", harmony([10_000_000]) + harmony([-10_000_000], 240))),
        "title-50mb.tovz": packed(song("A" * (50 << 20), harmony([0]))),
        "unit-16000-tones.tovz": packed(song("Tones", harmony(range(16_000)))),
        "bar-16000-notes.tovz": packed(song("Notes", notes)),
        "tempo-100000.tovz": packed(song("Tempo", harmony([0]), tempo)),
        "chords-50000.tovz": packed(song("Chords", "", chords)),
        "deep-folders-bundle.zip": deep_bundle(128),
        "note-without-units.tovr": legacy(True),
        **hostile_stores(),
        "padded-font.tovfont": padded_font([f"Padded/pad{i:02}.bin" for i in range(15)]),
        "heavy-glyphs.tovfont": padded_font([f"Padded/chord{root}.svg" for root in "DEFGAB"] +
                                            [f"Padded/chord{root}Flat.svg" for root in "DEGAB"] +
                                            [f"Padded/chord{root}Sharp.svg" for root in "CDFG"]),
    }
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (folder / name).write_bytes(data)


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    arguments.add_argument("--bench", type=pathlib.Path, help="write the full-size files here instead")
    bench = arguments.parse_args().bench
    if bench:
        bench_files(bench)
        return
    level = song("Level", harmony([10_000_000]) + harmony([-10_000_000], 240)).encode()
    big_title = gzip.compress(song("A" * (1 << 20), harmony([0])).encode(), mtime=0)
    tones = gzip.compress(song("Tones", harmony(range(16_000))).encode(), mtime=0)
    marks = gzip.compress(song("Marks", harmony([0]), "<symbols>" + '<speed type="speed">90</speed>' * 300 +
                               "</symbols>").encode(), mtime=0)
    files = {
        "legacy_store/hostile-note-without-units.tovr": legacy(True),
        "legacy_store/hostile-units-without-note.tovr": legacy(False),
        "tovz/hostile-level-1e7.tovz": level,
        "tovz/hostile-title-1mb.tovz": big_title,
        "tovz/hostile-unit-16000-tones.tovz": tones,
        "tovz/hostile-marks-past-room.tovz": marks,
        "layout/hostile-level-1e7.tovz": level,
        "layout/hostile-title-1mb.tovz": big_title,
        "layout/hostile-note-without-units.tovr": legacy(True),
        "zip/deep-folders.zip": deep_bundle(),
    }
    for name, text in FAR_SONGS.items():
        files["tovz/" + name] = text.encode()
        files["layout/" + name] = text.encode()
    for name, data in files.items():
        path = CORPUS / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)


if __name__ == "__main__":
    main()
