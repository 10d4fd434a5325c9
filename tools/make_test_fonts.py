#!/usr/bin/python3
"""Writes the two small plug-in font bundles the tests install: "Blocks" and "Diamonds".

Both draw a handful of glyphs as a dot-matrix lettering on a 5 by 7 grid: "Blocks" sets each dot as a
square, "Diamonds" as a diamond, so that a chord set in either looks plainly unlike the built-in font.
Each font holds only some glyphs (the natural roots, a few qualities, the black note head, the 4/4 time
sign); every other glyph comes from "Default" when drawn, glyph by glyph. "Diamonds" leaves out the root
"G" as well, so that a chord on G shows the fallback in a font that has the other roots.

A bundle is a zip archive holding one folder named after the font's id, with "fontdefs.xml" and the SVG
files. The SVG files use only what the program's reader accepts: "path" elements with M, L and Z, and a
zero-length "line" at the far corner of the grid, so that every glyph's bounds are its whole grid.

The output is committed; the tests need no Python. Run after changing this file:

    tools/make_test_fonts.py [output folder]      (default: tests/fixtures/fonts/ beside this folder)
"""

import io
import os
import sys
import zipfile

# Rows of the dot matrix, top to bottom; "#" is a dot.
LETTERS = {
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
}

# Qualities are drawn smaller and stand on the root's baseline as the built-in ones do.
QUALITIES = {
    "chord7": ["#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "],
    "chordM": ["     ", "     ", "## # ", "# # #", "# # #", "# # #", "# # #"],
    "chord-": ["#####", "     ", "     ", "     "],
    "chordM7": ["      #####", "          #", "## # #   # ", "# # #   #  ", "# # #  #   ",
                "# # #  #   ", "# # #  #   "],
}

SYMBOLS = {
    "OnpuTamaKuro": [" ### ", "#####", "#####", " ### "],
    "time4_4": ["   # ", "  ## ", " # # ", "#####", "   # ", "   # ", "     ",
                "   # ", "  ## ", " # # ", "#####", "   # ", "   # "],
}

ROOT_DOT = 2.0  # glyph units per dot of a root (the built-in roots are about 11 by 14.5 units)
SMALL_DOT = 1.6
SYMBOL_DOT = 2.6
FILL = 0.8  # share of a dot's cell that is ink


def num(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return text if text not in ("", "-0") else "0"


def square(x, y, size):
    inset = size * (1.0 - FILL) / 2.0
    a, b = x + inset, y + inset
    c, d = x + size - inset, y + size - inset
    return f"M{num(a)},{num(b)}L{num(c)},{num(b)}L{num(c)},{num(d)}L{num(a)},{num(d)}Z"


def diamond(x, y, size):
    half = size / 2.0
    cx, cy = x + half, y + half
    reach = half * FILL + 0.1
    return (f"M{num(cx)},{num(cy - reach)}L{num(cx + reach)},{num(cy)}L{num(cx)},{num(cy + reach)}"
            f"L{num(cx - reach)},{num(cy)}Z")


def svg(rows, dot, shape):
    width = max(len(row) for row in rows) * dot
    height = len(rows) * dot
    parts = [shape(col * dot, row * dot, dot)
             for row, line in enumerate(rows) for col, mark in enumerate(line) if mark == "#"]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(width)}" height="{num(height)}">\n'
            f'  <path d="{"".join(parts)}"/>\n'
            '  <line x1="0" y1="0" x2="0" y2="0"/>\n'
            f'  <line x1="{num(width)}" y1="{num(height)}" x2="{num(width)}" y2="{num(height)}"/>\n'
            '</svg>\n')


def glyphs(shape, leave_out):
    files = {}
    for letter, rows in LETTERS.items():
        if letter not in leave_out:
            files[f"chord{letter}.svg"] = svg(rows, ROOT_DOT, shape)
    for name, rows in QUALITIES.items():
        files[f"{name}.svg"] = svg(rows, SMALL_DOT, shape)
    for name, rows in SYMBOLS.items():
        files[f"{name}.svg"] = svg(rows, SYMBOL_DOT, shape)
    return files


def fontdefs(font_id, name):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<fontdefs>\n'
            f"  <id>{font_id}</id>\n  <displayname>{name}</displayname>\n"
            "  <version>1.0</version>\n  <author>Tovrin tests</author>\n</fontdefs>\n")


def bundle(font_id, name, shape, leave_out=()):
    files = {"fontdefs.xml": fontdefs(font_id, name)}
    files.update(glyphs(shape, set(leave_out)))
    out = io.BytesIO()
    # Fixed dates and order: running the tool again gives the same bytes.
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        folder = zipfile.ZipInfo(f"{font_id}/", date_time=(2026, 1, 1, 0, 0, 0))
        folder.external_attr = 0o40755 << 16
        archive.writestr(folder, b"")
        for file_name in sorted(files):
            info = zipfile.ZipInfo(f"{font_id}/{file_name}", date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o100644 << 16
            archive.writestr(info, files[file_name])
    return out.getvalue()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "fixtures", "fonts")
    os.makedirs(target, exist_ok=True)
    for file_name, data in (("Blocks.tovfont", bundle("Blocks", "Blocks", square)),
                            ("Diamonds.tovfont", bundle("Diamonds", "Diamonds", diamond, leave_out=("G",)))):
        with open(os.path.join(target, file_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
