#!/usr/bin/env python3
"""Prints what the pages of PDF files written by tovz-render cost: bytes a page, knockouts a page and the
marked-content spans that hold nothing to say.

usage: bench/pdf_page_figures.py FILE.pdf...

A knockout is counted where the page strokes in the paper's white: the rim a knockout paints round an
outline, written as a path or as glyphs shown stroked (each run of "1 Tr" shows ... "0 Tr" counted once).
An empty span is a marked-content sequence whose ActualText is empty. Made for comparing two builds on
the same song (bench/make_crowded_song.py writes a chord-heavy one).
"""
import re
import sys
import zlib

STREAM = re.compile(rb"<<(.*?)>>\s*stream\r?\n", re.S)


def content_streams(data):
    """The decompressed streams of the file that are page contents (those that paint)."""
    streams = []
    for match in STREAM.finditer(data):
        dictionary = match.group(1)
        start = match.end()
        end = data.find(b"endstream", start)
        raw = data[start:end]
        if b"/Subtype" in dictionary or b"/Type /XObject" in dictionary:
            continue
        try:
            text = zlib.decompress(raw) if b"/FlateDecode" in dictionary else raw
        except zlib.error:
            continue
        if b" Tj" in text or b"\nf\n" in text or b" re\n" in text or b" cm\n" in text:
            streams.append(text)
    return streams


def knockouts(content):
    count = 0
    stroke_white = False
    mode = 0
    for line in content.split(b"\n"):
        words = line.split()
        if not words:
            continue
        op = words[-1]
        if op == b"G" and len(words) >= 2:
            stroke_white = words[-2] in (b"1", b"1.0")
        elif op == b"RG" and len(words) >= 4:
            stroke_white = all(w in (b"1", b"1.0") for w in words[-4:-1])
        elif op == b"Tr" and len(words) >= 2:
            new = int(words[-2])
            if new == 1 and mode != 1 and stroke_white:
                count += 1
            mode = new
        elif op in (b"S", b"s") and stroke_white:
            count += 1
        elif op == b"Q":
            # A restore may bring back another colour; the writer sets it again before it strokes.
            pass
    return count


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    print("%-40s %6s %12s %14s %16s" % ("file", "pages", "bytes/page", "knockouts/page", "empty spans/page"))
    for path in argv[1:]:
        data = open(path, "rb").read()
        pages = len(re.findall(rb"/Type\s*/Page[^s]", data))
        streams = content_streams(data)
        cut = sum(knockouts(s) for s in streams)
        empty = sum(s.count(b"<</ActualText ()>> BDC") for s in streams)
        pages = max(pages, 1)
        print("%-40s %6d %12.0f %14.1f %16.1f" % (path[-40:], pages, len(data) / pages, cut / pages,
                                                 empty / pages))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
