#pragma once

#include "layout/TOVBarGeometry.h"
#include "model/TOVSongMeasuring.h"
#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
class SymbolTools;

// The sizes and places the song keeps for its drawing, worked out from the song and the glyph libraries
// alone, with no view: a bar's size as its line lays it out, a chord's glyph size and its place on its bar's
// grid when it has none, a sign's glyph size, its size when it has none and the scale its frame gives, the
// bar a drawing tool follows and its frame relative to that bar. The
// document owns one (`measureDocument`, when the song is loaded or made); the model asks it whenever a chord
// or sign is made or changed, and the refresh of a change whenever a line is laid out again (the order is
// stated in TOVSongMeasuring.h). The views read what it wrote and write nothing into the song, so the song
// never depends on which views exist, and save, copy and undo work on the song alone.
//
// The numbers are those a bar view worked out when it was first built with every line of the song built.
class TOVSongMeasures final : public TOVSongMeasuring {
public:
    TOVSongMeasures() = default;

    // The document's measures, given it first when it has none of the layout's.
    static TOVSongMeasures& ofDocument(Document& document);
    // What loading or making a song does: the document given its measures (when it has none) and its song
    // measured whole, unless it was measured whole as it stands.
    static TOVSongMeasures& measureDocument(Document& document);

    void takeMeasuresOfSymbol(Symbol& symbol) override;
    void measureGlyphOfSymbol(Symbol& symbol) override;
    void measureLine(Line& line) override;
    // What a change inside the bar alone can change: its line laid out again, and the bar's own chords and
    // signs (those of the other bars depend on nothing of this bar).
    void measureBar(Bar& bar);
    // Whether the bars of the line (an upper or single staff) and of its lower staff stand at the sizes the
    // line lays them out at, where its page has it now; the song's first line, which keeps room for its
    // clef, key and time, never counts as kept. A line moved to another slot of the same height keeps it.
    static bool lineKeepsItsLayout(const Line& line);
    // The accidentals and articulations of the note at the size of their glyphs.
    void measureSignsOfNote(Note& note);
    // The same with the font of the note's document, for many notes of one document.
    void measureSignsOfNote(Note& note, const std::string& fontID);
    // Every accidental of the bar's notes back at its place beside its head (where the song puts an
    // accidental nobody moved), at the size of its glyph: what a transposition, which spells tones anew,
    // leaves them with, whether or not a view of the bar exists.
    void placeAccidentalsOfBar(Bar& bar);
    // Every line, then the drawing tools of the document.
    void measureSong(Document& document) override;
    // Each drawing tool of the document follows the bar beneath it where it stands (`followBarBeneathTool`):
    // what a change of the song's lines, bars or tools leaves to decide again.
    void measureTools(Document& document);
    // The same, unless nothing in the song changed since it was last measured whole with the same glyphs.
    void measureSongUnlessMeasured(Document& document);

    // --- The layout, as the views lay it out ---
    // The height of every bar view of the page's lines; 0 for a page without slots.
    static double lineHeightOfPage(const Page* page);
    // The width the bar's line gives its view.
    static double laidOutWidthOfBar(const Bar& bar);

    // --- The rules of the layout, which the views lay out by as well ---
    // A bar's share of a line of the width (a line view's, the page's) when it has no width of its own.
    static double defaultBarWidthOfLine(const Line* line, double lineWidth);
    // Whether the widths stored in the line's bars fit a line of the width: those from a damaged or foreign
    // file may add up to more than the page holds, and such a line is laid out in default shares.
    static bool ownWidthsFitLine(const Line& line, double lineWidth);
    // The width a line of the width gives the bar (none: a default share).
    static double laidOutWidthOfBarIn(const Bar* bar, const Line* line, double lineWidth);
    // The least width of a bar: the first bar of the song keeps its clef, key and time (whose area ends at
    // `clefKeyTimeRight`) and the minimum behind them; any other bar the minimum bar width.
    static double minimumWidthOfBar(const Bar& bar, double clefKeyTimeRight);
    // The bar's size changed by the factors (its new size given): the places stored in it, its chords',
    // its signs' and those of the drawing tools that follow it, move with it where they stood inside its
    // old extent. `inEditor` gives a tool's origin in the editor view from its place in the bar.
    static void rescaleStoredPlaces(Bar& bar, platform::Size size, double scaleX, double scaleY,
                                    const std::function<platform::Point(platform::Point)>& inEditor);
    // Where a chord never placed stands on a bar of the geometry: at its timing on the grid, its root on the
    // chord line (the chord `height` high, reaching `underBaseline` below the line).
    static platform::Point gridOriginOfChord(const TOVBarGeometry& geometry, std::uint64_t timing,
                                             double height, double underBaseline) {
        return {geometry.xPosOfChordInGridMode(timing),
                geometry.chordBaseLineOffset() - height + underBaseline};
    }
    // The place and size a chord never placed takes on a bar of the geometry.
    static platform::Rect gridFrameOfChordIn(const Chord& chord, const TOVBarGeometry& geometry,
                                             const std::string& fontID);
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
    // Where the bar's view stands or would stand in the editor view, as its page and line lay it out; none
    // for a bar on no page.
    static std::optional<platform::Rect> frameOfBar(const Bar& bar);
    // The bar beneath a frame in the editor view: among the bars of the staff its origin lies in and of the
    // staff below, the one its frame overlaps most (strictly more than the bars before it: no overlap never
    // wins, and a tie keeps the earlier bar), with the bar's frame.
    static std::optional<std::pair<Bar*, platform::Rect>> barBeneath(const Document& document,
                                                                     const platform::Rect& frame);
    // The tool standing at the frame (editor-view coordinates) follows the bar beneath it, at the frame
    // relative to that bar; over no bar it follows none and keeps the relative frame it had. Only a real
    // change is written, so that measuring a song anew leaves it unedited. False over no bar.
    static bool followBarBeneath(SymbolTools& tool, const platform::Rect& frame);

private:
    // The line (an upper or single staff) and its lower staff, at the line's slot on its page.
    void measureLineInSlot(Line& upper, std::uint64_t slot);
    // The sizes of the line's bars (and of its lower staff's) as laid out at the line's slot.
    void layOutLineInSlot(Line& upper, std::uint64_t slot);
    // The chords, signs and note signs of the bar.
    void measureObjectsOfBar(Bar& bar, const std::string& fontID);
    // The upper (or single) staff of the line and its slot on its page.
    static std::pair<Line*, std::uint64_t> slotOfLine(Line& line);
    // The bar stored at the size its line lays it out at; what was placed in it follows a changed size.
    void storeLaidOutSizeOfBar(Bar& bar, platform::Point originInEditor);
    // A staff of the song's first line: a bar narrower than it needs (the first bar: its clef, key and
    // time, and the minimum behind them; any other: the minimum bar width) is widened at the cost of the
    // bar behind it, which never goes below its own minimum to pay for it.
    void keepRoomInFirstLine(Line& staff);
    // barGeometry, when given, keeps the geometry of the chord's bar for the bar's other chords: worked out
    // for the first chord that is placed.
    void measureChord(Chord& chord, bool place, const std::string& fontID,
                      std::optional<TOVBarGeometry>* barGeometry = nullptr);
    void measureSign(Symbol& symbol, bool place, const std::string& fontID);
    void measureTool(Symbol& symbol);
    // The drawing tool follows the bar beneath where it is shown: over the bar it follows, at its frame
    // relative to it, else at its own frame; at the size its view shows. A tool whose spot on its bar lies
    // over no bar (the bar went elsewhere) stands at its own frame again and follows the bar beneath that,
    // so that measuring the song anew finds what it holds.
    void followBarBeneathTool(SymbolTools& tool);
    // The size the view of the tool shows it at: its frame's (its glyph's when it has none), a free text's
    // the size of its text; none for a type no view shows.
    std::optional<platform::Size> shownSizeOfTool(SymbolTools& tool, const std::string& fontID);
    // The accidentals and articulations of the bar's notes at the size of their glyphs.
    void measureNoteSigns(Bar& bar, const std::string& fontID);
    // An accidental or an articulation at the size of its glyph; a slur keeps the size it was given.
    void measureSignInNote(SymbolInNote& sign, const std::string& fontID);
    void measureSignOfTone(SymbolInNote& sign);
    TOVBarGeometry geometryInItsLine(const Bar& bar);
    // The natural size of the view the glyph factory makes for the type in the font (kept once asked).
    platform::Size naturalSizeOfType(int type, const std::string& fontID);
    // The glyph size of a sign whose glyph its value chooses (a count, a speed, pass numbers), else the
    // natural size of its type.
    platform::Size glyphSizeOfSign(const Symbol& symbol, const std::string& fontID);

    // What is asked of the glyph factories is kept for one font at a time (a song has one): a long song
    // asks it for every bar, and the views the factories make for the answer are made once per type.
    void keepFor(const std::string& fontID);
    // How a sign's glyph size is found: its type's natural size, or the glyph its value chooses.
    enum class SignGlyph { Natural, Times, Speed, IdNumber };
    SignGlyph signGlyphOfType(int type, const std::string& fontID);
    // How a drawing tool's view is sized: by its frame, by its text, or there is no view of its type.
    enum class ToolView { None, Framed, Text };
    ToolView toolViewOfType(int type, const std::string& fontID);
    // What `classify` makes of the view the factory makes for the type (null without one), kept in `kinds`.
    template <typename Kind, typename Classify>
    Kind kindOfViewOfType(std::unordered_map<int, Kind>& kinds, int type, const std::string& fontID,
                          Classify classify);

    // The song as it was last measured whole: the change count of its context and what it was measured
    // with (its font and the way chords were set). A song bound again unchanged, to a print, a check or a
    // window, is not measured again.
    struct MeasuredWhole {
        std::uint64_t changeCount = 0;
        std::string basis;
    };
    std::optional<MeasuredWhole> measuredWhole_;

    std::string keptFont_;
    std::unordered_map<int, platform::Size> naturalSizes_;
    std::unordered_map<int, SignGlyph> signGlyphs_;
    std::unordered_map<int, ToolView> toolViews_;
    // The glyph sizes of accidentals and articulations by type; none for a slur, which keeps its own, or a
    // type without a glyph.
    std::unordered_map<int, std::optional<platform::Size>> accidentalSizes_;
    std::unordered_map<int, std::optional<platform::Size>> articulationSizes_;
};
