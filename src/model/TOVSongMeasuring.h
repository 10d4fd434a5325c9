#pragma once

#include <cstdint>
#include <string>

class Document;
class Line;
class Symbol;

// What the model needs of the layout to keep the sizes and places its chords and signs are drawn with: the
// size of a chord's or sign's glyph (the size its scale counts from), the place a chord never placed takes
// on its bar's grid, the size a sign made without one takes, and the size a line lays its bars out at. They
// are worked out from the song and the glyphs, with no view, at the moment the song changes (an object
// made, a chord changed, a line laid out again, a song opened), so that what the song holds never depends
// on what has been drawn. The editor's layout implements it and hands it to the document it shows; a song
// without an editor (a tool that only reads it) is measured by nothing.
//
// When the song is measured, in this order:
// 1. An editor binds the document (a window opens or makes a song, a print or a check binds one): the whole
//    song, unless nothing changed since it was last measured whole with the same glyphs (`isMeasuredWhole`).
// 2. A chord or sign is made, pasted or brought back, or a value that chooses its glyph changes (its type, a
//    chord's elements, a count, pass numbers, a speed): the model asks the document's measuring at once
//    (`takeMeasuresOfSymbol`, `measureGlyphOfSymbol`).
// 3. A line's bars change (their number, widths, clefs, keys, times, slots): the editor's refresh measures
// the
//    line, both staves, before any view of it is built or rebuilt (`measureLine`), also for a line that
//    waits.
// 4. A transposition spells tones anew: the editor puts the accidentals of every bar with signs beside their
//    heads again (`TOVSongMeasures::placeAccidentalsOfBar`), with or without a view of the bar.
// 5. The font or the chords' notation changes: the editor measures the whole song again.
// The views read what was measured and write nothing into the song. What is left to move here: the editor,
// not the document, decides when a song is measured (1, 3-5), so a song without an editor is not measured,
// and the views keep their own answers for a song never measured.
class TOVSongMeasuring {
public:
    virtual ~TOVSongMeasuring() = default;

    // A chord or sign just made or pasted, in its bar or, for a drawing tool, in the document: its glyph's
    // size, its place or size when it has none, and the scale its frame gives when it has none.
    virtual void takeMeasuresOfSymbol(Symbol& symbol) = 0;
    // Only the size of the glyph, which the value of the chord or sign chooses (a chord changed, an undo).
    virtual void measureGlyphOfSymbol(Symbol& symbol) = 0;
    // The bars of the line, both staves, at the size the line lays them out at, then their chords and signs.
    virtual void measureLine(Line& line) = 0;

    // Whether any editor measures a song: while none does, a change is not followed up to its document.
    static bool anyDocumentIsMeasured();
    // The measuring of the editor that shows the document; none without one. Main thread only.
    static TOVSongMeasuring* ofDocument(const Document* document);
    // Binds the document to the editor's measuring; the last one bound measures it, until it is unbound
    // (an editor made for a moment beside the window's own, as a check or a print may make, hands the
    // document back to the window's).
    static void setForDocument(const Document* document, TOVSongMeasuring* measuring);
    static void unbind(const Document* document, const TOVSongMeasuring* measuring);

    // A song measured as a whole stays measured while nothing in its graph changes and it would be measured
    // by the same glyphs (`basis` names them): an editor bound to it again, for a print or a check, or a
    // window that shows it once more, need not measure it again.
    static void noteMeasuredWhole(const Document* document, std::uint64_t changeCount, std::string basis);
    static bool isMeasuredWhole(const Document* document, std::uint64_t changeCount,
                                const std::string& basis);
    static void forgetDocument(const Document* document);
};
