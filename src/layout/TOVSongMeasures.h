#pragma once

#include "layout/TOVBarGeometry.h"
#include "model/TOVSongMeasuring.h"
#include "platform/foundation/Geometry.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Bar;
class Chord;
class Document;
class Line;
class Note;
class Page;
class Symbol;
class SymbolInNote;

// The sizes and places the song keeps for its drawing, worked out from the song and the glyph libraries
// alone, with no view: a bar's size as its line lays it out, a chord's glyph size and its place on its bar's
// grid when it has none, a sign's glyph size, its size when it has none and the scale its frame gives. The
// editor view binds one to the document it shows and measures the whole song then; the model asks it again
// whenever a chord or sign is made or changed, and the refresher whenever a line is laid out again. The
// views read what it wrote and write nothing into the song, so the song never depends on which views
// exist, and save, copy and undo work on the song alone.
//
// The numbers are those a bar view worked out when it was first built with every line of the song built.
class TOVSongMeasures final : public TOVSongMeasuring {
public:
    TOVSongMeasures() = default;

    void takeMeasuresOfSymbol(Symbol& symbol) override;
    void measureGlyphOfSymbol(Symbol& symbol) override;
    void measureLine(Line& line) override;
    // The accidentals and articulations of the note at the size of their glyphs.
    void measureSignsOfNote(Note& note);
    // Every line, then the drawing tools of the document.
    void measureSong(Document& document);

    // --- The layout, as the views lay it out ---
    // The height of every bar view of the page's lines; 0 for a page without slots.
    static double lineHeightOfPage(const Page* page);
    // The width the bar's line gives its view.
    static double laidOutWidthOfBar(const Bar& bar);
    // Where things stand in a view of the bar whose line is built, its partner staff's too.
    TOVBarGeometry geometryOfBar(const Bar& bar);
    // The place and size a chord never placed takes on its bar's grid.
    platform::Rect gridFrameOfChord(const Chord& chord);
    // The staves of the page in the order of their slots (a double line's lower line right after its upper
    // line), each with the frame its line view has in the editor view.
    static std::vector<std::pair<Line*, platform::Rect>> staffFramesOfPage(const Page& page);
    // The bars of the staff, each with the frame its bar view has in the editor view, as the line view
    // lines them up in the staff's frame.
    static std::vector<std::pair<Bar*, platform::Rect>> barFramesOfStaff(const Line& staff,
                                                                         const platform::Rect& staffFrame);

private:
    // The bar stored at the size its line lays it out at; what was placed in it follows a changed size.
    void storeLaidOutSizeOfBar(Bar& bar, platform::Point originInEditor);
    void measureChord(Chord& chord, bool place);
    void measureSign(Symbol& symbol, bool place);
    void measureTool(Symbol& symbol);
    // The accidentals and articulations of the bar's notes at the size of their glyphs.
    void measureNoteSigns(Bar& bar);
    // An accidental or an articulation at the size of its glyph; a slur keeps the size it was given.
    void measureSignInNote(SymbolInNote& sign, const std::string& fontID);
    void measureSignOfTone(SymbolInNote& sign);
    TOVBarGeometry geometryInItsLine(const Bar& bar);
    // The natural size of the view the glyph factory makes for the type in the font (kept once asked).
    platform::Size naturalSizeOfType(int type, const std::string& fontID);
    // The glyph size of a sign whose glyph its value chooses (a count, a speed, pass numbers), else the
    // natural size of its type.
    platform::Size glyphSizeOfSign(const Symbol& symbol, const std::string& fontID);

    std::map<std::pair<int, std::string>, platform::Size> naturalSizes_;
    // The glyph sizes of accidentals (true) and articulations (false) by type and font; none for a slur,
    // which keeps its own, or a type without a glyph.
    std::map<std::pair<std::pair<bool, int>, std::string>, std::optional<platform::Size>> noteSignSizes_;
};
