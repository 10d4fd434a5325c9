#pragma once

class Document;
class Line;
class Symbol;

// What the model needs of the layout to keep the sizes and places its chords and signs are drawn with: the
// size of a chord's or sign's glyph (the size its scale counts from), the place a chord never placed takes
// on its bar's grid, the size a sign made without one takes, the size a line lays its bars out at, and the
// bar a drawing tool follows with its frame relative to that bar. They
// are worked out from the song and the glyphs, with no view, at the moment the song changes, so that what
// the song holds never depends on what has been drawn.
//
// The document owns its measuring (`Document::measuring`). The layout implements it (`TOVSongMeasures`) and
// whoever loads or makes a song hands the document one and has the song measured whole
// (`TOVSongMeasures::measureDocument`): the app's documents when a file is read or a song made, the tools,
// benchmarks and fuzz targets that lay a song out, the test fixtures. A document without one (a test of the
// model alone) is not measured, and nothing the views show depends on it: an editor bound to such a
// document gives it one first.
//
// When the song is measured, in this order:
// 1. The song is loaded or made, or an editor binds a document: the whole song, unless nothing changed
//    since it was last measured whole with the same glyphs (`TOVSongMeasures::measureSongUnlessMeasured`):
//    every line, then the drawing tools, each following the bar beneath it where it is shown (over the bar
//    it follows, else at its frame).
// 2. A chord or sign is made, pasted or brought back, or a value that chooses its glyph changes (its type, a
//    chord's elements, a count, pass numbers, a speed): the model asks the document's measuring at once
//    (`takeMeasuresOfSymbol`, `measureGlyphOfSymbol`). A drawing tool made takes its size and follows the
//    bar beneath its frame the same way.
// 3. The document's font changes (an edit, an undo): the document has the whole song measured again
//    (`measureSong`). The chords' notation, which is the program's and not the song's, has the app measure
//    every open song again.
// 4. A line's bars change (their number, widths, clefs, keys, times, slots): the refresh that follows the
//    change measures the changed lines, both staves, in one step before any view is built, rebuilt or let
//    wait (`TOVEditorRefresher::measureChangedSong`, which asks `measureLine`), and then every drawing tool
//    follows the bar beneath it where the bars now stand (`TOVSongMeasures::measureTools`); a whole rebuild
//    measures the whole song first. The refresh is the editor's: bars changed in a song no editor shows (no
//    path of the program does so) are laid out when an editor next binds it, by step 1, as the song then
//    changed.
// 5. A transposition spells tones anew: the accidentals of every bar with signs are put beside their heads
//    again (`TOVSongMeasures::placeAccidentalsOfBar`), with or without a view of the bar.
// 6. The user moves, resizes or drops a drawing tool: the editor has it follow the bar beneath where it was
//    put, by the same rule (`TOVSongMeasures::followBarBeneath`), an edit undone with the move.
// The views read what was measured and write nothing into the song: building or letting go of them never
// changes it.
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
    // Every line, then the drawing tools of the document (its glyphs changed).
    virtual void measureSong(Document& document) = 0;
};
