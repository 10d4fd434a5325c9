#include "layout/TOVSongMeasures.h"

#include "glyphs/TOVChordViewFactory.h"
#include "glyphs/TOVKeySignatureView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "glyphs/TOVRepeatWithIdNumberView.h"
#include "glyphs/TOVRepeatWithTimesView.h"
#include "glyphs/TOVTempoSpeedView.h"
#include "glyphs/TOVTextHostView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "model/SymbolAccidental.h"
#include "model/SymbolInNote.h"
#include "model/SymbolTools.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNoteViewFactory.h"
#include "notation/TOVSlurView.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

bool hasNoSize(const Rect& rect) {
    return rect.width() == 0 && rect.height() == 0;
}

bool isMark(int type) {
    return (type & TOVSymbolCategoryMask) == TOVSymbolCategoryRehearsal;
}

bool isRepeatPrevBars(int type) {
    return type >= TOVSymbolRepeatPrevBar1 && type <= TOVSymbolRepeatPrevBar4;
}

TOVChordViewFactory* chordFactory() {
    return dynamic_cast<TOVChordViewFactory*>(TOVUtils::chordViewFactory());
}

// What a whole measuring of the document was measured with: its font and the way chords were set.
std::string basisOfMeasuring(const Document& document) {
    const TOVChordViewFactory* factory = chordFactory();
    return document.plugInFontIDText() + '\n' +
           std::to_string(factory != nullptr ? factory->typesetGeneration() : 0);
}

std::string fontOfBar(const Bar& bar) {
    const Line* line = bar.line();
    const Page* page = line != nullptr ? line->page() : nullptr;
    const Document* document = page != nullptr ? page->document() : nullptr;
    return document != nullptr ? document->plugInFontIDText() : std::string();
}

// The line view's width: its page's.
constexpr double kLineWidth = TOVEditorView::kPageWidth;

// The rules of a bar's width in its line (TOVSongMeasures::laidOutWidthOfBarIn), here so that measuring a
// whole song, which asks them of every bar, has them inline.
double shareOfLine(const Line* line, double lineWidth) {
    // A line without a partition lays its bars out as one share each rather than dividing by zero.
    const std::uint64_t partition = line != nullptr ? std::max<std::uint64_t>(line->partition(), 1) : 1;
    return (lineWidth - TOVEditorLineView::kOuterMargins) / static_cast<double>(partition);
}

bool widthsFitLine(const Line& line, double lineWidth) {
    // Stored widths pass through single precision, hence the allowance.
    constexpr double kAllowance = 2.0;
    const double share = shareOfLine(&line, lineWidth);
    double total = 0;
    for (const Bar* bar : line.sortedBars()) {
        total += bar->width() > 0 ? bar->width() : share;
    }
    return total <= lineWidth - TOVEditorLineView::kOuterMargins + kAllowance;
}

double widthOfBarIn(const Bar* bar, const Line* line, double lineWidth) {
    if (bar == nullptr || !(bar->width() > 0) || (line != nullptr && !widthsFitLine(*line, lineWidth))) {
        return shareOfLine(line, lineWidth);
    }
    return bar->width();
}

} // namespace

// --- The layout ----------------------------------------------------------------------------------------

double TOVSongMeasures::lineHeightOfPage(const Page* page) {
    // Whole numbers, as stored files were laid out with them; a page without slots has no line height.
    if (page == nullptr || page->aPage() == 0) {
        return 0;
    }
    return static_cast<double>(TOVEditorPageView::kLinesHeight / page->aPage());
}

double TOVSongMeasures::laidOutWidthOfBar(const Bar& bar) {
    const Line* line = bar.line();
    return line != nullptr ? widthOfBarIn(&bar, line, kLineWidth) : 0.0;
}

double TOVSongMeasures::defaultBarWidthOfLine(const Line* line, double lineWidth) {
    return shareOfLine(line, lineWidth);
}

bool TOVSongMeasures::ownWidthsFitLine(const Line& line, double lineWidth) {
    return widthsFitLine(line, lineWidth);
}

double TOVSongMeasures::laidOutWidthOfBarIn(const Bar* bar, const Line* line, double lineWidth) {
    return widthOfBarIn(bar, line, lineWidth);
}

double TOVSongMeasures::minimumWidthOfBar(const Bar& bar, double clefKeyTimeRight) {
    return bar.num() == 0 ? clefKeyTimeRight + TOVEditorLineView::kMinBarWidth
                          : TOVEditorLineView::kMinBarWidth;
}

void TOVSongMeasures::rescaleStoredPlaces(Bar& bar, Size size, double scaleX, double scaleY,
                                          const std::function<Point(Point)>& inEditor) {
    auto rescale = [&](Symbol* symbol) {
        Rect stored = symbol->frame();
        // Only what stood inside the old extent moves with the bar.
        if (stored.origin.x > 0 && size.width / scaleX > stored.origin.x) {
            stored.origin.x *= scaleX;
        }
        if (stored.origin.y > 0 && size.height / scaleY > stored.origin.y) {
            stored.origin.y *= scaleY;
        }
        symbol->setFrame(stored);
    };
    for (Chord* chord : bar.chords()) {
        rescale(chord);
    }
    for (Symbol* symbol : bar.symbols()) {
        rescale(symbol);
    }
    for (SymbolTools* tool : bar.toolsFollowedBy()) {
        const Rect relative = tool->frameRelativeToBar();
        const Rect scaled(relative.x() * scaleX, relative.y() * scaleY, tool->frame().width(),
                          tool->frame().height());
        tool->setFrameRelativeToBar(scaled);
        const Point origin = inEditor(scaled.origin);
        tool->setFrame(Rect(origin.x, origin.y, scaled.width(), scaled.height()));
    }
}

void TOVSongMeasures::keepFor(const std::string& fontID) {
    if (fontID != keptFont_) {
        keptFont_ = fontID;
        naturalSizes_.clear();
        signGlyphs_.clear();
        toolViews_.clear();
        accidentalSizes_.clear();
        articulationSizes_.clear();
    }
}

Size TOVSongMeasures::naturalSizeOfType(int type, const std::string& fontID) {
    keepFor(fontID);
    if (const auto found = naturalSizes_.find(type); found != naturalSizes_.end()) {
        return found->second;
    }
    Size size;
    if (TOVObjectViewFactory* factory = TOVUtils::objectViewFactory()) {
        // A view of the type that never joins a tree: only its glyph's size is asked.
        if (const auto view = factory->symbolObjectViewWithSymbolTypeFontID(type, fontID)) {
            size = view->defaultViewSize();
        }
    }
    naturalSizes_.emplace(type, size);
    return size;
}

TOVBarGeometry TOVSongMeasures::geometryInItsLine(const Bar& bar) {
    TOVBarGeometry geometry;
    geometry.size = Size{laidOutWidthOfBar(bar), lineHeightOfPage(bar.line() ? bar.line()->page() : nullptr)};
    const std::string fontID = fontOfBar(bar);
    // The clef, key and time views the bar view shows, each as wide as its glyph.
    for (const int type : {bar.clefType(), bar.keyType(), bar.timeType()}) {
        if (type == TOVSymbolKeyNatural) {
            // A change to C major draws one natural for each sign of the key it cancels.
            geometry.addClefKeyTimeView(TOVKeySignatureView::widthOfNaturalsCancelling(
                bar.inheritedKeyType(), naturalSizeOfType(type, fontID).width));
        } else if (type != 0) {
            geometry.addClefKeyTimeView(naturalSizeOfType(type, fontID).width);
        }
    }
    geometry.hasBar = true;
    geometry.firstBarOfSong = bar.num() == 0;
    geometry.leftBarLineType = bar.leftBarLineType();
    geometry.rightBarLineType = bar.rightBarLineType();
    geometry.totalRhythmLength = bar.totalRhythmLength();
    return geometry;
}

TOVBarGeometry TOVSongMeasures::geometryOfBar(const Bar& bar) {
    TOVBarGeometry geometry = geometryInItsLine(bar);
    const Line* line = bar.line();
    if (geometry.firstBarOfSong && line != nullptr) {
        // The first bar of a double line starts its notes where its partner staff starts them.
        const Line* partnerLine = line->upper() != nullptr ? line->upper() : line->lower();
        if (partnerLine != nullptr) {
            for (const Bar* partner : partnerLine->sortedBars()) {
                if (partner->num() == bar.num()) {
                    geometry.partnerClefKeyTimeArea =
                        geometryInItsLine(*partner).rectangleClefKeyTimeAreaInThisLine();
                    break;
                }
            }
        }
    }
    return geometry;
}

Rect TOVSongMeasures::gridFrameOfChord(const Chord& chord) {
    const Bar* bar = chord.bar();
    if (bar == nullptr || chordFactory() == nullptr) {
        return Rect();
    }
    return gridFrameOfChordIn(chord, geometryOfBar(*bar), chord.plugInFontIDText());
}

Rect TOVSongMeasures::gridFrameOfChordIn(const Chord& chord, const TOVBarGeometry& geometry,
                                         const std::string& fontID) {
    TOVChordViewFactory* factory = chordFactory();
    if (factory == nullptr) {
        return Rect();
    }
    const TOVChordElems elems = chord.chordElems();
    const Size size = factory->boundsSizeOfChordFontID(elems, fontID).value_or(Size());
    return Rect(
        gridOriginOfChord(geometry, chord.timing(), size.height, factory->offsetYUnderBaseline(elems)), size);
}

std::vector<std::pair<Line*, Rect>> TOVSongMeasures::staffFramesOfPage(const Page& page) {
    std::vector<std::pair<Line*, Rect>> staves;
    const Rect pageFrame = TOVEditorView::frameOfPage(&page);
    const double height = lineHeightOfPage(&page);
    std::uint64_t slot = 0;
    for (Line* line : page.lineArray()) {
        for (Line* staff : {line, line->lower()}) {
            if (staff == nullptr) {
                continue;
            }
            const double y = pageFrame.y() + TOVEditorPageView::kMarginY + static_cast<double>(slot) * height;
            staves.emplace_back(staff, Rect(pageFrame.x(), y, pageFrame.width(), height));
            ++slot;
        }
    }
    return staves;
}

std::vector<std::pair<Bar*, Rect>> TOVSongMeasures::barFramesOfStaff(const Line& staff,
                                                                     const Rect& staffFrame) {
    std::vector<std::pair<Bar*, Rect>> bars;
    double x = TOVEditorLineView::kFirstBarX;
    for (Bar* bar : staff.sortedBars()) {
        const double width = laidOutWidthOfBar(*bar);
        bars.emplace_back(bar, Rect(staffFrame.x() + x, staffFrame.y(), width, staffFrame.height()));
        x += width;
    }
    return bars;
}

std::optional<Rect> TOVSongMeasures::frameOfBar(const Bar& bar) {
    const Line* staff = bar.line();
    const Line* upper = staff != nullptr && staff->upper() != nullptr ? staff->upper() : staff;
    const Page* page = upper != nullptr ? upper->page() : nullptr;
    if (page == nullptr) {
        return std::nullopt;
    }
    for (const auto& [line, staffFrame] : staffFramesOfPage(*page)) {
        if (line != staff) {
            continue;
        }
        for (const auto& [each, barFrame] : barFramesOfStaff(*line, staffFrame)) {
            if (each == &bar) {
                return barFrame;
            }
        }
        break;
    }
    return std::nullopt;
}

namespace {

// The best bar of the staff for the frame: the largest overlap, strictly larger than the best so far.
void competeInStaff(const Line& staff, const Rect& staffFrame, const Rect& frame, Bar*& best, Rect& bestFrame,
                    double& bestArea) {
    for (const auto& [bar, barFrame] : TOVSongMeasures::barFramesOfStaff(staff, staffFrame)) {
        const Rect overlap = barFrame.intersection(frame);
        const double area = overlap.isEmpty() ? 0.0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            best = bar;
            bestFrame = barFrame;
            bestArea = area;
        }
    }
}

bool sameFrame(const Rect& a, const Rect& b) {
    // The same place reached through other sums of the same frames differs in the last bits only.
    constexpr double kTolerance = 1e-6;
    return std::abs(a.x() - b.x()) < kTolerance && std::abs(a.y() - b.y()) < kTolerance &&
           std::abs(a.width() - b.width()) < kTolerance && std::abs(a.height() - b.height()) < kTolerance;
}

} // namespace

std::optional<std::pair<Bar*, Rect>> TOVSongMeasures::barBeneath(const Document& document,
                                                                 const Rect& frame) {
    const Point p = frame.origin;
    Bar* best = nullptr;
    Rect bestFrame;
    double bestArea = 0.0;
    for (const Page* page : document.pageArray()) {
        const Rect pageFrame = TOVEditorView::frameOfPage(page);
        const double y = p.y - pageFrame.y();
        if (!(y > 0.0 && y < pageFrame.height())) {
            continue;
        }
        const auto staves = staffFramesOfPage(*page);
        for (std::size_t i = 0; i < staves.size(); ++i) {
            const double lineY = p.y - staves[i].second.y();
            if (!(lineY > 0.0 && lineY < staves[i].second.height())) {
                continue;
            }
            competeInStaff(*staves[i].first, staves[i].second, frame, best, bestFrame, bestArea);
            if (i + 1 < staves.size()) {
                competeInStaff(*staves[i + 1].first, staves[i + 1].second, frame, best, bestFrame, bestArea);
            }
            break;
        }
        break;
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(best, bestFrame);
}

bool TOVSongMeasures::followBarBeneath(SymbolTools& tool, const Rect& frame) {
    const Document* document = tool.document();
    const auto beneath = document != nullptr ? barBeneath(*document, frame) : std::nullopt;
    if (!beneath) {
        if (tool.barFollowsTo() != nullptr) {
            tool.setBarFollowsTo(nullptr);
        }
        return false;
    }
    const auto& [bar, barFrame] = *beneath;
    if (tool.barFollowsTo() != bar) {
        tool.setBarFollowsTo(bar);
    }
    const Rect relative(Point{frame.x() - barFrame.x(), frame.y() - barFrame.y()}, frame.size);
    if (!sameFrame(tool.frameRelativeToBar(), relative)) {
        tool.setFrameRelativeToBar(relative);
    }
    return true;
}

// --- Bars ------------------------------------------------------------------------------------------------

void TOVSongMeasures::storeLaidOutSizeOfBar(Bar& bar, Point originInEditor) {
    const Size size{laidOutWidthOfBar(bar), lineHeightOfPage(bar.line() ? bar.line()->page() : nullptr)};
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (bar.width() != size.width) {
        // A width of 0 is the automatic share: nothing stored in the bar was placed against it.
        scaleX = bar.width() == 0 ? 1.0 : size.width / bar.width();
        bar.setWidth(size.width);
    }
    if (bar.height() != size.height) {
        scaleY = bar.height() == 0 ? 1.0 : size.height / bar.height();
        bar.setHeight(size.height);
    }
    if (scaleX == 1.0 && scaleY == 1.0) {
        return;
    }
    // What stood inside the old extent moves with the bar.
    rescaleStoredPlaces(bar, size, scaleX, scaleY, [originInEditor](Point p) {
        return Point{originInEditor.x + p.x, originInEditor.y + p.y};
    });
}

void TOVSongMeasures::keepRoomInFirstLine(Line& staff) {
    const std::vector<Bar*> bars = staff.barArray();
    for (std::size_t i = 0; i + 1 < bars.size(); ++i) {
        Bar& bar = *bars[i];
        Bar& next = *bars[i + 1];
        const double width = bar.width();
        const double nextWidth = next.width();
        const double minimum = minimumWidthOfBar(
            bar, bar.num() == 0 ? geometryOfBar(bar).rectangleClefKeyTimeArea().maxX() : 0.0);
        if (minimum <= width) {
            continue;
        }
        double delta = minimum - width;
        if (nextWidth - delta <= 0) {
            // Never leave the next bar without a width: it gives up no more than its own excess over the
            // minimum bar width.
            delta = std::max(0.0, nextWidth - TOVEditorLineView::kMinBarWidth);
        }
        if (delta <= 0) {
            continue;
        }
        bar.setWidth(width + delta);
        next.setWidth(nextWidth - delta);
    }
}

std::pair<Line*, std::uint64_t> TOVSongMeasures::slotOfLine(Line& line) {
    Line* upper = line.upper() != nullptr ? line.upper() : &line;
    const Page* page = upper->page();
    return {upper, page != nullptr ? TOVEditorPageView::indexOfLineOnPage(*page, upper) : 0};
}

void TOVSongMeasures::measureLine(Line& line) {
    const auto [upper, slot] = slotOfLine(line);
    measureLineInSlot(*upper, slot);
}

void TOVSongMeasures::measureBar(Bar& bar) {
    Line* line = bar.line();
    if (line == nullptr) {
        return;
    }
    // A bar that keeps its laid-out size leaves its line as it stands: the other bars did not change, and
    // their sizes follow from their own. The song's first line also keeps room for its clef, key and time.
    Line* upper = line->upper() != nullptr ? line->upper() : line;
    const std::vector<Bar*>& bars = upper->sortedBars();
    const bool firstLine = !bars.empty() && bars.front()->num() == 0;
    if (firstLine || bar.width() != laidOutWidthOfBar(bar) ||
        bar.height() != lineHeightOfPage(line->page())) {
        const auto [slotted, slot] = slotOfLine(*line);
        layOutLineInSlot(*slotted, slot);
    }
    const Page* page = upper->page();
    const Document* document = page != nullptr ? page->document() : nullptr;
    measureObjectsOfBar(bar, document != nullptr ? document->plugInFontIDText() : std::string());
}

bool TOVSongMeasures::lineKeepsItsLayout(const Line& line) {
    const Line& upper = line.upper() != nullptr ? *line.upper() : line;
    const double height = lineHeightOfPage(upper.page());
    for (const Line* staff : {&upper, static_cast<const Line*>(upper.lower())}) {
        if (staff == nullptr) {
            continue;
        }
        // The line's rule of widths asked once for all its bars.
        const double share = shareOfLine(staff, kLineWidth);
        const bool ownWidths = widthsFitLine(*staff, kLineWidth);
        for (const Bar* bar : staff->sortedBars()) {
            if (bar->num() == 0) {
                return false;
            }
            const double width = ownWidths && bar->width() > 0 ? bar->width() : share;
            if (bar->width() != width || bar->height() != height) {
                return false;
            }
        }
    }
    return true;
}

void TOVSongMeasures::measureLineInSlot(Line& upper, std::uint64_t slot) {
    layOutLineInSlot(upper, slot);
    // One font for the whole line, asked once.
    const Page* page = upper.page();
    const Document* document = page != nullptr ? page->document() : nullptr;
    const std::string fontID = document != nullptr ? document->plugInFontIDText() : std::string();
    for (Line* each : {&upper, upper.lower()}) {
        if (each == nullptr) {
            continue;
        }
        for (Bar* bar : each->sortedBars()) {
            measureObjectsOfBar(*bar, fontID);
        }
    }
}

void TOVSongMeasures::measureObjectsOfBar(Bar& bar, const std::string& fontID) {
    for (Symbol* symbol : bar.symbols()) {
        measureSign(*symbol, true, fontID);
    }
    std::optional<TOVBarGeometry> geometry;
    for (Chord* chord : bar.sortedChords()) {
        measureChord(*chord, true, fontID, &geometry);
    }
    measureNoteSigns(bar, fontID);
}

void TOVSongMeasures::layOutLineInSlot(Line& upper, std::uint64_t slot) {
    const Page* page = upper.page();
    const double height = lineHeightOfPage(page);
    // A double line's lower staff takes the slot below its upper one.
    for (Line* each : {&upper, upper.lower()}) {
        if (each == nullptr) {
            continue;
        }
        const double y = page != nullptr ? static_cast<double>(page->num()) * TOVEditorView::kPagePitch +
                                               TOVEditorPageView::kMarginY +
                                               static_cast<double>(each == &upper ? slot : slot + 1) * height
                                         : 0.0;
        // Bar by bar, as the line builds its bar views: each bar's width is the one laid out once those
        // before it are stored.
        double x = TOVEditorLineView::kFirstBarX;
        for (Bar* bar : each->sortedBars()) {
            storeLaidOutSizeOfBar(*bar, Point{x, y});
            x += bar->width();
        }
    }
    if (const std::vector<Bar*>& bars = upper.sortedBars(); !bars.empty() && bars.front()->num() == 0) {
        for (Line* each : {&upper, upper.lower()}) {
            if (each != nullptr) {
                keepRoomInFirstLine(*each);
            }
        }
    }
}

void TOVSongMeasures::measureSong(Document& document) {
    // Another font or notation profile may have come: nothing kept is taken on trust.
    keptFont_.clear();
    naturalSizes_.clear();
    signGlyphs_.clear();
    toolViews_.clear();
    accidentalSizes_.clear();
    articulationSizes_.clear();
    const platform::ManagedObjectContext::DerivedWrites derived(document.managedObjectContext());
    for (Page* page : document.pageArray()) {
        std::uint64_t slot = 0;
        for (Line* line : page->lineArray()) {
            measureLineInSlot(*line, slot);
            slot += line->lower() != nullptr ? 2 : 1;
        }
    }
    // The tools after every line: the bar a tool follows is found where the lines lay their bars out.
    for (Symbol* symbol : document.symbols()) {
        measureTool(*symbol);
    }
    if (const platform::ManagedObjectContext* context = document.managedObjectContext()) {
        measuredWhole_ = MeasuredWhole{context->changeCount(), basisOfMeasuring(document)};
    }
}

void TOVSongMeasures::measureTools(Document& document) {
    const platform::ManagedObjectContext::DerivedWrites derived(document.managedObjectContext());
    for (Symbol* symbol : document.symbols()) {
        if (auto* tool = dynamic_cast<SymbolTools*>(symbol)) {
            followBarBeneathTool(*tool);
        }
    }
}

void TOVSongMeasures::measureSongUnlessMeasured(Document& document) {
    const platform::ManagedObjectContext* context = document.managedObjectContext();
    if (context != nullptr && measuredWhole_ && measuredWhole_->changeCount == context->changeCount() &&
        measuredWhole_->basis == basisOfMeasuring(document)) {
        return;
    }
    measureSong(document);
}

TOVSongMeasures& TOVSongMeasures::ofDocument(Document& document) {
    if (auto* measures = dynamic_cast<TOVSongMeasures*>(document.measuring())) {
        return *measures;
    }
    auto measures = std::make_unique<TOVSongMeasures>();
    TOVSongMeasures& given = *measures;
    document.setMeasuring(std::move(measures));
    return given;
}

TOVSongMeasures& TOVSongMeasures::measureDocument(Document& document) {
    TOVSongMeasures& measures = ofDocument(document);
    measures.measureSongUnlessMeasured(document);
    return measures;
}

// --- Chords and signs ------------------------------------------------------------------------------------

void TOVSongMeasures::takeMeasuresOfSymbol(Symbol& symbol) {
    if (auto* chord = dynamic_cast<Chord*>(&symbol)) {
        measureChord(*chord, true, chord->plugInFontIDText());
    } else if (auto* sign = dynamic_cast<SymbolInNote*>(&symbol)) {
        measureSignOfTone(*sign);
    } else if (symbol.bar() != nullptr) {
        measureSign(symbol, true, fontOfBar(*symbol.bar()));
    } else {
        measureTool(symbol);
    }
}

void TOVSongMeasures::measureGlyphOfSymbol(Symbol& symbol) {
    if (auto* chord = dynamic_cast<Chord*>(&symbol)) {
        measureChord(*chord, false, chord->plugInFontIDText());
    } else if (auto* sign = dynamic_cast<SymbolInNote*>(&symbol)) {
        measureSignOfTone(*sign);
    } else if (symbol.bar() != nullptr) {
        measureSign(symbol, false, fontOfBar(*symbol.bar()));
    }
}

void TOVSongMeasures::measureChord(Chord& chord, bool place, const std::string& fontID,
                                   std::optional<TOVBarGeometry>* barGeometry) {
    TOVChordViewFactory* factory = chordFactory();
    const Bar* bar = chord.bar();
    if (factory == nullptr || bar == nullptr) {
        return;
    }
    // A chord never placed takes its place on the grid; a placed one keeps where it was put.
    if (place && hasNoSize(chord.frame())) {
        std::optional<TOVBarGeometry> own;
        std::optional<TOVBarGeometry>& geometry = barGeometry != nullptr ? *barGeometry : own;
        if (!geometry) {
            geometry = geometryOfBar(*bar);
        }
        chord.setFrame(gridFrameOfChordIn(chord, *geometry, fontID));
    }
    // The size its scale counts from; a chord without a scale gets the one its frame gives.
    chord.setInitialSize(factory->boundsSizeOfChordFontID(chord.chordElems(), fontID).value_or(Size()));
}

template <typename Kind, typename Classify>
Kind TOVSongMeasures::kindOfViewOfType(std::unordered_map<int, Kind>& kinds, int type,
                                       const std::string& fontID, Classify classify) {
    keepFor(fontID);
    if (const auto found = kinds.find(type); found != kinds.end()) {
        return found->second;
    }
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    const auto view =
        factory != nullptr ? factory->symbolObjectViewWithSymbolTypeFontID(type, fontID) : nullptr;
    const Kind kind = classify(view.get());
    kinds.emplace(type, kind);
    return kind;
}

TOVSongMeasures::SignGlyph TOVSongMeasures::signGlyphOfType(int type, const std::string& fontID) {
    return kindOfViewOfType(signGlyphs_, type, fontID, [](const TOVObjectView* view) {
        if (dynamic_cast<const TOVRepeatWithTimesView*>(view) != nullptr) {
            return SignGlyph::Times;
        }
        if (dynamic_cast<const TOVTempoSpeedView*>(view) != nullptr) {
            return SignGlyph::Speed;
        }
        if (dynamic_cast<const TOVRepeatWithIdNumberView*>(view) != nullptr) {
            return SignGlyph::IdNumber;
        }
        return SignGlyph::Natural;
    });
}

Size TOVSongMeasures::glyphSizeOfSign(const Symbol& symbol, const std::string& fontID) {
    std::optional<platform::BezierPath> path;
    switch (signGlyphOfType(symbol.type(), fontID)) {
    case SignGlyph::Natural:
        return naturalSizeOfType(symbol.type(), fontID);
    case SignGlyph::Times:
        path = TOVRepeatWithTimesView::pathOfSymbol(symbol);
        break;
    case SignGlyph::Speed:
        path = TOVTempoSpeedView::pathOfSymbol(symbol);
        break;
    case SignGlyph::IdNumber:
        path = TOVRepeatWithIdNumberView::pathOfSymbol(symbol);
        break;
    }
    return path ? path->bounds().size : Size();
}

void TOVSongMeasures::measureSign(Symbol& symbol, bool place, const std::string& fontID) {
    const Bar* bar = symbol.bar();
    const int type = symbol.type();
    // A mark is sized by its text when the user puts it in (see TOVEditorBarView::createSymbolView).
    if (bar == nullptr || isMark(type) || TOVUtils::objectViewFactory() == nullptr) {
        return;
    }
    const Size natural = naturalSizeOfType(type, fontID);
    if (place) {
        // A sign without a size (or one that only has its natural size) takes its glyph's; one stored with
        // a frame but no scale (as older stores keep them) gets the scale its frame was drawn at, so that
        // its size is kept on the next save.
        if (isRepeatPrevBars(type) || hasNoSize(symbol.frame())) {
            symbol.setFrame(Rect(symbol.frame().origin, natural));
        }
        symbol.setInitialSize(natural);
    }
    // The sign whose glyph its value chooses counts its scale from that glyph.
    symbol.setInitialSize(glyphSizeOfSign(symbol, fontID));
}

void TOVSongMeasures::measureSignInNote(SymbolInNote& sign, const std::string& fontID) {
    TOVNoteViewFactory* factory = TOVUtils::noteViewFactory();
    if (factory == nullptr || sign.type() == 0) {
        return;
    }
    keepFor(fontID);
    const bool accidental = dynamic_cast<const SymbolAccidental*>(&sign) != nullptr;
    auto& sizes = accidental ? accidentalSizes_ : articulationSizes_;
    auto found = sizes.find(sign.type());
    if (found == sizes.end()) {
        // A view of the type that never joins a tree: only its glyph's size is asked.
        std::optional<Size> size;
        if (accidental) {
            if (const auto view = factory->accidentalViewWithSymbolTypeFontID(sign.type(), fontID)) {
                size = view->defaultViewSize();
            }
        } else if (const auto view = factory->articulationViewWithSymbolTypeFontID(sign.type(), fontID);
                   view != nullptr && dynamic_cast<const TOVSlurView*>(view.get()) == nullptr) {
            size = view->defaultViewSize();
        }
        found = sizes.emplace(sign.type(), size).first;
    }
    if (found->second && sign.frame().size != *found->second) {
        sign.setFrame(Rect(sign.frame().origin, *found->second));
    }
}

void TOVSongMeasures::measureSignOfTone(SymbolInNote& sign) {
    // Only a sign in a song: one not yet on its tone is measured once it is.
    if (sign.noteTone() != nullptr && sign.note() != nullptr && sign.note()->bar() != nullptr) {
        measureSignInNote(sign, fontOfBar(*sign.note()->bar()));
    }
}

void TOVSongMeasures::measureSignsOfNote(Note& note) {
    if (const Bar* bar = note.bar()) {
        measureSignsOfNote(note, fontOfBar(*bar));
    }
}

void TOVSongMeasures::measureSignsOfNote(Note& note, const std::string& fontID) {
    // Each sign is measured on its own: the walk keeps no order.
    note.forEachSign([&](SymbolInNote& sign) { measureSignInNote(sign, fontID); });
}

void TOVSongMeasures::measureNoteSigns(Bar& bar, const std::string& fontID) {
    bar.forEachNoteSign([&](SymbolInNote& sign) { measureSignInNote(sign, fontID); });
}

void TOVSongMeasures::placeAccidentalsOfBar(Bar& bar) {
    const std::string fontID = fontOfBar(bar);
    bar.forEachNoteSign([&](SymbolInNote& sign) {
        if (dynamic_cast<const SymbolAccidental*>(&sign) != nullptr) {
            sign.setFrame(Rect(SymbolAccidental::defaultPlaceOfType(sign.type()), sign.frame().size));
            measureSignInNote(sign, fontID);
        }
    });
}

void TOVSongMeasures::measureTool(Symbol& symbol) {
    if (symbol.bar() != nullptr) {
        return;
    }
    // A drawing tool made a moment ago has no size yet: it takes its glyph's natural size.
    if (hasNoSize(symbol.frame())) {
        const Document* document = symbol.document();
        const std::string fontID = document != nullptr ? document->plugInFontIDText() : "Default";
        symbol.setFrame(Rect(symbol.frame().origin, naturalSizeOfType(symbol.type(), fontID)));
    }
    if (auto* tool = dynamic_cast<SymbolTools*>(&symbol)) {
        followBarBeneathTool(*tool);
    }
}

TOVSongMeasures::ToolView TOVSongMeasures::toolViewOfType(int type, const std::string& fontID) {
    return kindOfViewOfType(toolViews_, type, fontID, [](const TOVObjectView* view) {
        if (dynamic_cast<const TOVTextHostView*>(view) != nullptr) {
            return ToolView::Text;
        }
        return view != nullptr ? ToolView::Framed : ToolView::None;
    });
}

std::optional<Size> TOVSongMeasures::shownSizeOfTool(SymbolTools& tool, const std::string& fontID) {
    switch (toolViewOfType(tool.type(), fontID)) {
    case ToolView::None:
        return std::nullopt;
    case ToolView::Framed:
        // Tools are drawn at their own size (no line draws them smaller).
        return hasNoSize(tool.frame()) ? naturalSizeOfType(tool.type(), fontID) : tool.frame().size;
    case ToolView::Text:
        break;
    }
    // A free text's view takes the size of its text, laid out in the text's own fonts: a view of the type,
    // given the tool, that never joins a tree.
    TOVObjectViewFactory* factory = TOVUtils::objectViewFactory();
    const auto view =
        factory != nullptr ? factory->symbolObjectViewWithSymbolTypeFontID(tool.type(), fontID) : nullptr;
    if (view == nullptr) {
        return std::nullopt;
    }
    view->setSymbol(&tool);
    return view->frame().size;
}

void TOVSongMeasures::followBarBeneathTool(SymbolTools& tool) {
    // A mark is no tool that follows a bar; a tool in a bar is not on the page.
    if (isMark(tool.type()) || tool.bar() != nullptr) {
        return;
    }
    const Document* document = tool.document();
    if (document == nullptr) {
        return;
    }
    const std::optional<Size> size = shownSizeOfTool(tool, document->plugInFontIDText());
    if (!size) {
        return;
    }
    if (const Bar* bar = tool.barFollowsTo()) {
        if (const std::optional<Rect> barFrame = frameOfBar(*bar)) {
            const Rect relative = tool.frameRelativeToBar();
            const Point onBar{barFrame->x() + relative.x(), barFrame->y() + relative.y()};
            if (followBarBeneath(tool, Rect(onBar, *size))) {
                return;
            }
        }
    }
    followBarBeneath(tool, Rect(tool.frame().origin, *size));
}
