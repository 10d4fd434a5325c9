/*
 * Holds a score document's settings and the graph beneath it: song, pages, lines, bars, free
 * symbols and chord history. It also carries out the operations that change that graph as a whole.
 * Creators insert objects through the managed object context, link them and call
 * processPendingChanges before returning. Bar-range operations (insert, delete, copy, paste) work
 * from upper lines and renumber later bars together with their lower twins. They then normalise
 * bar widths and re-lay lines from the first page. didChange remeasures the song after a font ID
 * change and, while observation is on, forwards relationship and font changes to the core data
 * controller.
 */
#include "model/Document.h"

#include <algorithm>

#include "model/Bar.h"
#include "model/BarSnapShot.h"
#include "model/ChordHistory.h"
#include "model/Line.h"
#include "model/NoteSnapShot.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/SymbolText.h"
#include "model/SymbolTools.h"
#include "model/SymbolToolsSnapShot.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVPboardBars.h"
#include "model/TOVSongMeasuring.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/Pasteboard.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key barNumberShow{"barNumberShow"};
const platform::Key chordHistory{"chordHistory"};
const platform::Key pages{"pages"};
const platform::Key plugInFontID{"plugInFontID"};
const platform::Key plugInFontName{"plugInFontName"};
const platform::Key song{"song"};
const platform::Key symbols{"symbols"};
} // namespace keys

} // namespace

namespace {

// didInitialize writes this into both font attributes when the store holds no value for them.
const QString kDefaultFont = QStringLiteral("Default");

template <typename T>
T* insert(const Document* document, std::string_view entityName) {
    platform::ManagedObjectContext* context = document->managedObjectContext();
    return context ? context->insertNewObject<T>(entityName) : nullptr;
}

} // namespace

void Document::didInitialize() {
    // Only absent values are filled, so a document read back from the store keeps its own fonts.
    if (!hasValue(keys::plugInFontID)) {
        setPrimitiveValue(keys::plugInFontID, kDefaultFont.toStdString());
    }
    if (!hasValue(keys::plugInFontName)) {
        setPrimitiveValue(keys::plugInFontName, kDefaultFont.toStdString());
    }
}

std::uint64_t Document::barNumberShow() const {
    return unsignedValue(keys::barNumberShow);
}

void Document::setBarNumberShow(std::uint64_t value) {
    setValue(keys::barNumberShow, value);
}

QString Document::plugInFontID() const {
    return QString::fromStdString(stringValue(keys::plugInFontID));
}

std::string Document::plugInFontIDText() const {
    std::string text = stringValue(keys::plugInFontID);
    // Text that is not plain ASCII reads as its QString would write it back (bad UTF-8 replaced).
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        return QString::fromStdString(text).toStdString();
    }
    return text;
}

void Document::setPlugInFontID(const QString& fontID) {
    // setValue does nothing when the stored text is the same.
    setValue(keys::plugInFontID, fontID.toStdString());
}

QString Document::plugInFontName() const {
    return QString::fromStdString(stringValue(keys::plugInFontName));
}

void Document::setPlugInFontName(const QString& fontName) {
    setValue(keys::plugInFontName, fontName.toStdString());
}

// setMeasuring(nullptr) lowers the measured-documents count if a measuring object is held. The
// controller is not cleared, so its count is lowered here directly.
Document::~Document() {
    setMeasuring(nullptr);
    if (coreDataController_) {
        documentsWithController_.fetch_sub(1, std::memory_order_relaxed);
    }
}

void Document::setMeasuring(std::unique_ptr<TOVSongMeasuring> measuring) {
    // The change is +1, 0 or -1. For example, replacing one measuring object with another gives 1
    // - 1 = 0, so the shared count tracks documents holding one, not the number of assignments.
    const int change = (measuring ? 1 : 0) - (measuring_ ? 1 : 0);
    measuring_ = std::move(measuring);
    measuredDocuments_.fetch_add(change, std::memory_order_relaxed);
}

void Document::setCoreDataController(std::shared_ptr<TOVCoreDataController> controller) {
    // Same bookkeeping as setMeasuring, for the count of documents that have a controller; the
    // destructor undoes it.
    const int change = (controller ? 1 : 0) - (coreDataController_ ? 1 : 0);
    coreDataController_ = std::move(controller);
    documentsWithController_.fetch_add(change, std::memory_order_relaxed);
}

Song* Document::song() const {
    return toOneOf<Song>(keys::song);
}

std::vector<Page*> Document::pages() const {
    return toManyOf<Page>(keys::pages);
}

std::vector<Symbol*> Document::symbols() const {
    return toManyOf<Symbol>(keys::symbols);
}

std::vector<ChordHistory*> Document::chordHistory() const {
    return toManyOf<ChordHistory>(keys::chordHistory);
}

// The relationship's own order is not relied on. The stable sort keeps pages with equal numbers in
// the order the relationship gave them.
std::vector<Page*> Document::pageArray() const {
    std::vector<Page*> pages = this->pages();
    std::stable_sort(pages.begin(), pages.end(), [](Page* a, Page* b) { return a->num() < b->num(); });
    return pages;
}

std::vector<ChordHistory*> Document::chordHistoryArray() const {
    std::vector<ChordHistory*> entries = chordHistory();
    std::stable_sort(entries.begin(), entries.end(),
                     [](ChordHistory* a, ChordHistory* b) { return a->index() < b->index(); });
    return entries;
}

// The number is set as given. Existing pages at or above it are not renumbered here; callers use
// incrementPageNumberOfPagesBehindWithLength for that.
Page* Document::createNewPageWithNumberAPage(std::uint64_t num, std::uint64_t aPage) {
    auto* page = insert<Page>(this, "Page");
    if (!page) {
        return nullptr;
    }
    page->setDocument(this);
    page->setNum(num);
    page->setAPage(aPage);
    processPendingChanges();
    return page;
}

ChordHistory* Document::createNewChordHistoryWithElemsIndex(const TOVChordElems& elems, std::uint64_t) {
    auto* entry = insert<ChordHistory>(this, "ChordHistory");
    if (!entry) {
        return nullptr;
    }
    entry->setChordElems(elems);
    entry->setDocument(this);
    // The index is the chord-history count read after setDocument, so entries sort by creation in
    // chordHistoryArray.
    entry->setIndex(toManyCount(keys::chordHistory));
    processPendingChanges();
    return entry;
}

Song* Document::createNewSong() {
    auto* song = insert<Song>(this, "Song");
    if (!song) {
        return nullptr;
    }
    setToOne(keys::song, song);
    processPendingChanges();
    return song;
}

// The tool is typed, framed, linked and its pending changes processed before takeMeasures runs, so
// measuring sees an attached symbol.
SymbolTools* Document::createDrawingToolOfEntity(std::string_view entity, int type,
                                                 const platform::Rect& frame) {
    auto* symbol = insert<SymbolTools>(this, entity);
    if (!symbol) {
        return nullptr;
    }
    symbol->setType(type);
    symbol->setFrame(frame);
    symbol->setDocument(this);
    processPendingChanges();
    symbol->takeMeasures();
    return symbol;
}

SymbolTools* Document::createNewSymbolToolsWithTypeFrame(int type, const platform::Rect& frame) {
    return createDrawingToolOfEntity("SymbolTools", type, frame);
}

// Relies on the "SymbolText" entity inserting a SymbolText, because it comes back through the
// SymbolTools type.
SymbolText* Document::createNewSymbolTextWithTypeFrame(int type, const platform::Rect& frame) {
    return static_cast<SymbolText*>(createDrawingToolOfEntity("SymbolText", type, frame));
}

// A null, already deleted or contextless request does nothing. Pages numbered above the removed
// one then drop by one; removing page 2 of 1..4 turns 3 and 4 into 2 and 3.
void Document::removePage(Page* page) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!page || !context || page->isDeleted()) {
        return;
    }
    const std::uint64_t num = page->num();
    context->deleteObject(page);
    decrementPageNumberOfPagesBehindWithLength(num, 1);
    processPendingChanges();
}

namespace {

// Whether a tool's frame lies on a page's, wholly or in part. Edges count: a free text's stored frame may
// have no size (its view measures the text).
bool lieOnPage(const platform::Rect& frame, const platform::Rect& page) {
    // Closed intervals on both axes, so a tool whose minX equals the page's maxX counts as on that
    // page.
    const platform::Rect tool = frame.standardized();
    return tool.minX() <= page.maxX() && tool.maxX() >= page.minX() && tool.minY() <= page.maxY() &&
           tool.maxY() >= page.minY();
}

} // namespace

// Scans back from the last page for the first one holding a bar on any line or lower line, or a
// tool on its frame. Every page after that one is deleted, and the count deleted is returned.
// pages[0] is never tested, so the first page always stays.
std::size_t Document::removeEmptyPagesAtEnd() {
    platform::ManagedObjectContext* context = managedObjectContext();
    const std::vector<Page*> pages = pageArray();
    if (!context || pages.empty()) {
        return 0;
    }
    const auto holdsBar = [](const Page* page) {
        for (const Line* line : page->lines()) {
            if (line->toManyCount("bars") > 0 || (line->lower() && line->lower()->toManyCount("bars") > 0)) {
                return true;
            }
        }
        return false;
    };
    // A free text or drawing tool is placed in the column of the pages: one on a page shows and prints
    // only while that page is there.
    std::vector<platform::Rect> toolFrames;
    for (const Symbol* tool : symbols()) {
        toolFrames.push_back(tool->frame());
    }
    const auto holdsTool = [&toolFrames](const Page* page) {
        const platform::Rect frame = page->frameInColumn();
        return std::any_of(toolFrames.begin(), toolFrames.end(),
                           [&frame](const platform::Rect& tool) { return lieOnPage(tool, frame); });
    };
    // kept is the number of leading pages that stay. With five pages and the last bar on pages[2],
    // the loop stops at i = 3, deletes pages[4] and pages[3], and returns 2.
    std::size_t kept = 1;
    for (std::size_t i = pages.size(); i > 1; --i) {
        if (holdsBar(pages[i - 1]) || holdsTool(pages[i - 1])) {
            kept = i;
            break;
        }
    }
    // From the last page back: each leaves the end of the document's list of pages, where it is found and
    // taken out at once.
    for (std::size_t i = pages.size(); i > kept; --i) {
        context->deleteObject(pages[i - 1]);
    }
    processPendingChanges();
    return pages.size() - kept;
}

// The page frame comes from the number alone, so no Page object with that number is needed.
bool Document::holdsToolOnPageNumber(std::uint64_t num) const {
    const platform::Rect page = Page::frameInColumnOfNumber(num);
    const std::vector<Symbol*> tools = symbols();
    return std::any_of(tools.begin(), tools.end(),
                       [&page](const Symbol* tool) { return lieOnPage(tool->frame(), page); });
}

void Document::removeSymbol(Symbol* symbol) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!symbol || !context) {
        return;
    }
    context->deleteObject(symbol);
    processPendingChanges();
}

// Null when the page is not in the document or is the last one. Each call sorts the pages again
// through pageArray.
Page* Document::nextPageOf(const Page* page) const {
    const std::vector<Page*> pages = pageArray();
    auto it = std::find(pages.begin(), pages.end(), page);
    if (it == pages.end() || it + 1 == pages.end()) {
        return nullptr;
    }
    return *(it + 1);
}

Page* Document::previousPageOf(const Page* page) const {
    const std::vector<Page*> pages = pageArray();
    auto it = std::find(pages.begin(), pages.end(), page);
    if (it == pages.end() || it == pages.begin()) {
        return nullptr;
    }
    return *(it - 1);
}

namespace {

// The last of the objects in the order their arrays sort them in (a stable sort: of equal keys, the last one
// listed), found without sorting them; null for none.
template <typename T, typename Key>
T* lastByKey(const std::vector<T*>& objects, Key key) {
    T* last = nullptr;
    std::uint64_t lastKey = 0;
    for (T* object : objects) {
        const std::uint64_t k = key(object);
        // Using >= keeps the later of equal keys, just as a stable sort puts it last. For keys 2,
        // 5, 5 the second object with 5 is returned.
        if (last == nullptr || k >= lastKey) {
            last = object;
            lastKey = k;
        }
    }
    return last;
}

} // namespace

Page* Document::lastPage() const {
    return lastByKey(pages(), [](const Page* page) { return page->num(); });
}

Line* Document::lastLine() const {
    Page* page = lastPage();
    if (!page) {
        return nullptr;
    }
    return lastByKey(page->lines(), [](const Line* line) { return line->order(); });
}

// Null when there are no pages or the lowest-numbered page has no lines.
Line* Document::firstDummyLine() const {
    const std::vector<Page*> pages = pageArray();
    if (pages.empty()) {
        return nullptr;
    }
    const std::vector<Line*> lines = pages.front()->lineArray();
    return lines.empty() ? nullptr : lines.front();
}

// Only the last line of the last page is looked at; 0 when it or its bars are missing.
std::uint64_t Document::maxBarNumber() const {
    Line* line = lastLine();
    if (!line) {
        return 0;
    }
    const Bar* last = lastByKey(line->bars(), [](const Bar* bar) { return bar->num(); });
    return last == nullptr ? 0 : last->num();
}

namespace {

// The running clef, key and time of one chain of bars.
struct InheritanceChain {
    // Set by the brace initialiser at each use; key starts at 0 and time at TOVSymbolTime4_4.
    int clef;
    int key = 0;
    int time = TOVSymbolTime4_4;

    // Bar 0 starts the chain. A missing clef or time on it falls back to startClef or 4/4, and the
    // chain takes its modes from it. Each later bar inherits the running value wherever its own
    // type is 0 and replaces that value otherwise.
    void visit(Bar* bar, int startClef) {
        if (bar->num() == 0) {
            if (bar->clefType() == 0) {
                bar->setInheritedClefType(startClef);
            }
            clef = bar->clefMode();
            // Also kept for a bar with a key of its own: a change to C major cancels the key before it.
            bar->setInheritedKeyType(0);
            key = bar->keyMode();
            if (bar->timeType() == 0) {
                bar->setInheritedTimeType(TOVSymbolTime4_4);
            }
            time = bar->timeMode();
            return;
        }
        if (bar->clefType() == 0) {
            bar->setInheritedClefType(clef);
        } else {
            clef = bar->clefType();
        }
        // The inherited key is set before the bar's own key replaces the running one. A bar that
        // changes key still records the key in force before it.
        bar->setInheritedKeyType(key);
        if (bar->keyType() != 0) {
            key = bar->keyType();
        }
        if (bar->timeType() == 0) {
            bar->setInheritedTimeType(time);
        } else {
            time = bar->timeType();
        }
    }
};

} // namespace

// Upper-line bars feed one chain starting at TOVSymbolClefG, and lower-line bars another starting
// at TOVSymbolClefF. Each staff's clef, key and time thus carry across line and page breaks.
void Document::updateClefKeyTimeStateForAllBars() {
    InheritanceChain upper{TOVSymbolClefG};
    InheritanceChain lower{TOVSymbolClefF};
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Bar* bar : line->barArray()) {
                upper.visit(bar, TOVSymbolClefG);
            }
            if (Line* lowerLine = line->lower()) {
                for (Bar* bar : lowerLine->barArray()) {
                    lower.visit(bar, TOVSymbolClefF);
                }
            }
        }
    }
}

void Document::shouldNormalizeAllBarWidthInDocument() {
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            line->shouldNormalizeAllBarWidthInLine();
            if (Line* lower = line->lower()) {
                lower->shouldNormalizeAllBarWidthInLine();
            }
        }
    }
}

// With num 2 and length 3, pages 3 and 4 become 6 and 7; page 2 itself stays.
void Document::incrementPageNumberOfPagesBehindWithLength(std::uint64_t num, std::uint64_t length) {
    for (Page* page : pages()) {
        if (page->num() > num) {
            page->setNum(page->num() + length);
        }
    }
}

// With num 2 and length 3, page 4 becomes 1 and page 6 becomes 3.
void Document::decrementPageNumberOfPagesBehindWithLength(std::uint64_t num, std::uint64_t length) {
    for (Page* page : pages()) {
        if (page->num() > num) {
            // Numbers never wrap below zero.
            page->setNum(page->num() > length ? page->num() - length : 0);
        }
    }
}

// ---- Bar ranges
// ---------------------------------------------------------------------------------------------

namespace {

constexpr double kInsertedBarWidth = 130.0;
constexpr std::uint64_t kNewLinePartition = 4;

// The line the bar-range operations work on: the upper line of a double line.
Line* upperOf(Line* line) {
    // A lower line of a double part gives way to its upper line, so range work always starts from
    // the line that owns the pair.
    if (line && line->isLowerOfDoublePart()) {
        return line->upper();
    }
    return line;
}

Line* lineOf(const Bar* bar) {
    return bar ? upperOf(bar->line()) : nullptr;
}

bool inRange(const Bar* bar, std::uint64_t from, std::uint64_t to) {
    return bar->num() >= from && bar->num() <= to;
}

// Any type outside Single..Transparent becomes single, so a pasted left barline never sets an
// unknown type.
int barLineOrSingle(int type) {
    return type >= TOVBarlineSingle && type <= TOVBarlineTransparent ? type : TOVBarlineSingle;
}

bool isFiniteRect(const platform::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// Geometry a hostile archive could carry that no drawing can use; a NaN would also make the song unequal
// to itself, so that no undo could be checked against it.
bool isUsable(const SymbolSnapShot& snap) {
    if (!std::isfinite(snap.angle()) || !std::isfinite(snap.scale()) || !isFiniteRect(snap.frame()) ||
        !std::isfinite(snap.initialSize().width) || !std::isfinite(snap.initialSize().height)) {
        return false;
    }
    if (const auto* tools = dynamic_cast<const SymbolToolsSnapShot*>(&snap)) {
        return isFiniteRect(tools->frameRelativeToBarRect());
    }
    if (const auto* note = dynamic_cast<const NoteSnapShot*>(&snap)) {
        return std::isfinite(note->heightLeft()) && std::isfinite(note->heightRight());
    }
    return true;
}

// Settings a hostile archive could carry that the layout cannot use.
bool isUsable(const BarSnapShot& snap) {
    // A negative width is refused as well as non-finite sizes. A null item in any contents list
    // refuses the whole bar.
    if (!std::isfinite(snap.width()) || !std::isfinite(snap.height()) || snap.width() < 0) {
        return false;
    }
    for (const BarSnapShot::SnapShots* contents :
         {&snap.chordArray(), &snap.noteArray(), &snap.symbolArray()}) {
        for (const auto& item : *contents) {
            if (!item || !isUsable(*item)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Pages in number order, and within each line its bars first, then those of its lower line.
std::vector<Bar*> Document::allBarsInWalkOrder() const {
    std::vector<Bar*> out;
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Bar* bar : line->barArray()) {
                out.push_back(bar);
            }
            if (Line* lower = line->lower()) {
                for (Bar* bar : lower->barArray()) {
                    out.push_back(bar);
                }
            }
        }
    }
    return out;
}

// The first bar with that number in this walk is taken. When lower is set, its twin in the double
// line is returned, null if it has none.
Bar* Document::barFromNumberLower(std::uint64_t num, bool lower) const {
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Bar* bar : line->bars()) {
                if (bar->num() == num) {
                    return lower ? bar->alternativeBarInDoubleLine() : bar;
                }
            }
        }
    }
    return nullptr;
}

// The first snapshot with that number in the chosen list of the copied data, or null if none has
// it.
const BarSnapShot* Document::snapBarFromDataNumberLower(const TOVPboardBars& data, std::uint64_t num,
                                                        bool lower) {
    for (const auto& snap : lower ? data.lowerBars() : data.upperBars()) {
        if (snap->num() == num) {
            return snap.get();
        }
    }
    return nullptr;
}

namespace {

// Gives every bar of a single or upper line numbered above num a new number, and its twin the same. The
// pairs are collected first: renumbering one by one would pair a bar with the twin of another whose number
// it passes through.
template <typename Shift>
void renumberBarsBehind(const Document& document, std::uint64_t num, Shift shift) {
    std::vector<std::pair<Bar*, Bar*>> pairs;
    for (Page* page : document.pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Bar* bar : line->bars()) {
                if (bar->num() > num) {
                    pairs.emplace_back(bar, bar->alternativeBarInDoubleLine());
                }
            }
        }
    }
    // Incrementing behind 4 by 2 moves 5 to 7 and 6 to 8, and each twin takes the same number.
    for (auto [bar, twin] : pairs) {
        const std::uint64_t next = shift(bar->num());
        bar->justSetNum(next);
        if (twin) {
            twin->justSetNum(next);
        }
    }
}

} // namespace

void Document::incrementBarNumberOfBarsBehindWithLength(std::uint64_t num, std::uint64_t length) {
    renumberBarsBehind(*this, num, [length](std::uint64_t n) { return n + length; });
}

void Document::decrementBarNumberOfBarsBehindWithLength(std::uint64_t num, std::uint64_t length) {
    // Numbers never wrap below zero.
    renumberBarsBehind(*this, num, [length](std::uint64_t n) { return n > length ? n - length : 0; });
}

// The list is taken once up front, so a bar deleted during the walk may still appear in it; the
// isDeleted check passes over such bars.
void Document::truncateDataByTimeSignature() {
    for (Bar* bar : allBarsInWalkOrder()) {
        if (!bar->isDeleted()) {
            bar->truncateDataByTimeSignature();
        }
    }
}

void Document::completeTie() {
    for (Bar* bar : allBarsInWalkOrder()) {
        bar->completeTie();
    }
}

// Inserts length empty bars numbered n+1..n+length after bar. Copies go on the lower line too when
// the part is double. Every later bar is first renumbered up by length.
void Document::createNewBarsBehindBarLength(Bar* bar, std::uint64_t length) {
    Line* line = lineOf(bar);
    Page* page = line ? line->page() : nullptr;
    if (!bar || length == 0 || !page) {
        return;
    }
    const std::uint64_t n = bar->num();
    incrementBarNumberOfBarsBehindWithLength(n, length);
    processPendingChanges();
    const bool isDouble = line->lower() != nullptr;
    const std::vector<Bar*> lineBars = line->barArray();
    const std::uint64_t first = lineBars.front()->num();
    const std::uint64_t partition = line->partition();
    // The bars beyond the partition that were behind the bar follow the new ones. A line can hold more bars
    // than its partition (a bar moved on to the front of it); its surplus bars up to the bar itself come
    // before the new ones in walk order, so they stay where they are and the line is split afterwards.
    std::vector<Bar*> overflow;
    for (Bar* b : lineBars) {
        // b->num() - first is the bar's position in the line. The n test leaves surplus bars
        // before the insertion point where they are.
        if (b->num() - first >= partition && b->num() > n) {
            overflow.push_back(b);
        }
    }
    Line* target = line;
    // Example: first 9, partition 4, n 10, length 8, no overflow. Bars 11 and 12 go on the line.
    // At 13, six remain and (13-9-4) % 4 is 0, so a new line starts. Bars 13..18 all land on it,
    // and adjustBars later splits it.
    for (std::uint64_t i = n + 1; i <= n + length; ++i) {
        // Counts bar i itself and those after it: with n 10 and length 8, 6 remain at i = 13.
        const std::uint64_t remaining = n + length - i + 1;
        if (i < first + partition) {
            target = line;
        } else if (overflow.size() + remaining < 5) {
            // A short insertion stays on the line; adjustBars splits it.
        } else if ((i - first - partition) % 4 == 0) {
            target = page->createNewLineWithPartitionFirstBarlineType(kNewLinePartition, TOVBarlineSingle);
            if (isDouble) {
                target->createLowerLineWithCreateEmptyBars(false);
            }
        }
        target->createNewBarWithNumberWidthBarlineType(i, kInsertedBarWidth, TOVBarlineSingle);
        if (isDouble) {
            target->lower()->createNewBarWithNumberWidthBarlineType(i, kInsertedBarWidth, TOVBarlineSingle);
        }
    }
    processPendingChanges();
    // Overflow bars move after every new bar exists, so they follow the new ones on the last
    // target line.
    for (Bar* b : overflow) {
        b->setLine(target);
    }
    target->adjustBars();
    // The original line is re-laid only when bars went elsewhere and it still holds more than its
    // partition.
    if (line != target && line->bars().size() > line->partition()) {
        line->adjustBars();
    }
    shouldNormalizeAllBarWidthInDocument();
    pageArray().front()->adjustLines();
    processPendingChanges();
}

// Deletes bars numbered from..to, swapping the ends if given backwards. Whole lines strictly
// between the first and the last line go too. The bars behind are then renumbered down by the
// length of the range.
void Document::deleteBarsFromTo(Bar* from, Bar* to) {
    if (!from || !to) {
        return;
    }
    if (from->num() > to->num()) {
        std::swap(from, to);
    }
    const std::uint64_t f = from->num();
    const std::uint64_t t = to->num();
    Line* first = lineOf(from);
    Line* last = lineOf(to);
    if (!first || !last) {
        return;
    }
    // keep counts the bars the first line loses. Up to that many bars after the range on the last
    // line move back to refill it.
    std::uint64_t keep = 0;
    for (Bar* bar : first->bars()) {
        keep += inRange(bar, f, t) ? 1 : 0;
    }
    // Refilling is skipped only when the last line is double and the first is not.
    const bool moveBack = !(last->lower() && !first->lower());
    bool inside = false;
    bool done = false;
    std::vector<Page*> pages = pageArray();
    // Pages and lines are walked backwards, so the last line is handled, and lines between are
    // removed, before the first line ends the walk.
    for (auto page = pages.rbegin(); page != pages.rend() && !done; ++page) {
        if ((*page)->isDeleted()) {
            continue;
        }
        std::vector<Line*> lines = (*page)->lineArray();
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            Line* line = *it;
            if (line->isDeleted()) {
                continue;
            }
            // first is tested before last, so a range within one line is handled entirely here and
            // the refill never runs.
            if (line == first) {
                for (Bar* bar : first->barArray()) {
                    if (inRange(bar, f, t)) {
                        first->removeBar(bar);
                    }
                }
                done = true;
                break;
            }
            if (line == last) {
                for (Bar* bar : last->barArray()) {
                    if (inRange(bar, f, t)) {
                        last->removeBar(bar);
                    } else if (bar->num() > t && keep > 0 && moveBack) {
                        bar->setLine(first);
                        --keep;
                    }
                }
                inside = true;
            } else if (inside) {
                (*page)->removeLine(line);
            }
        }
    }
    processPendingChanges();
    // Deleting 5..7 passes length 3; bar 8 becomes 5 and bar 9 becomes 6.
    decrementBarNumberOfBarsBehindWithLength(f, t - f + 1);
    // First, then last when the range ends on another line.
    std::vector<Line*> touched{first};
    if (last != first) {
        touched.push_back(last);
    }
    for (Line* line : touched) {
        if (line->isDeleted()) {
            continue;
        }
        const std::uint64_t count = line->bars().size();
        // A line left short of its partition, e.g. 2 bars of 4, gets a partition of 2 when another
        // line follows. A line at or above its partition is re-laid by adjustBars.
        if (count > 0 && count < line->partition()) {
            if (line->nextLine()) {
                line->setPartition(count);
            }
        } else if (count > 0) {
            line->adjustBars();
        }
    }
    shouldNormalizeAllBarWidthInDocument();
    if (!pageArray().empty()) {
        pageArray().front()->adjustLines();
    }
    processPendingChanges();
}

// Snapshots every bar numbered f..t on the upper and lower lines into two lists in walk order. It
// archives them as one TOVPboardBars and replaces the pasteboard's contents with it.
void Document::copyBarsIntoPasteBoardFromTo(Bar* from, Bar* to, platform::Pasteboard& pasteboard) {
    if (!from || !to) {
        return;
    }
    if (from->num() > to->num()) {
        std::swap(from, to);
    }
    const std::uint64_t f = from->num();
    const std::uint64_t t = to->num();
    TOVPboardBars::Bars upper;
    TOVPboardBars::Bars lower;
    auto take = [f, t](Line* line, TOVPboardBars::Bars& into) {
        for (Bar* bar : line->barArray()) {
            if (inRange(bar, f, t)) {
                auto snap = std::make_unique<BarSnapShot>();
                snap->takeSnapshotFrom(bar);
                into.push_back(std::move(snap));
            }
        }
    };
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            take(line, upper);
            if (Line* lowerLine = line->lower()) {
                take(lowerLine, lower);
            }
        }
    }
    TOVPboardBars container;
    container.setUpperBars(std::move(upper));
    container.setLowerBars(std::move(lower));
    // Records whether the copy began on a lower line; a single-part paste target uses this to pick
    // the lower snapshot.
    container.setPreferLower(from->line() && from->line()->isLowerOfDoublePart());
    pasteboard.clearContents();
    pasteboard.addTypes({CopiedBarsType});
    pasteboard.setDataForType(platform::KeyedArchiver::archivedDataWithRootObject(container),
                              CopiedBarsDataType);
}

// Writes count copies of the copied upper bars over consecutive numbers from bar's number on.
// Chords and notes are restored only when chord and note ask for them. Copies of bars 3 and 4
// pasted twice at bar 10 fill 10..13 from 3, 4, 3, 4. Returns every bar written, each target
// followed by its twin.
std::vector<Bar*>
Document::pasteBarsFromPasteBoardAtBarCountChordNote(Bar* bar, std::uint64_t count, bool chord, bool note,
                                                     const platform::Pasteboard& pasteboard) {
    Line* current = lineOf(bar);
    if (!current || !pasteboard.containsType(CopiedBarsType)) {
        return {};
    }
    // Everything is read and checked before the song changes.
    const std::optional<platform::Bytes> data = pasteboard.dataForType(CopiedBarsDataType);
    if (!data) {
        return {};
    }
    const std::unique_ptr<TOVPboardBars> copied =
        platform::KeyedUnarchiver::unarchivedObjectOfClass<TOVPboardBars>(*data);
    if (!copied || copied->upperBars().empty()) {
        return {};
    }
    for (const auto* list : {&copied->upperBars(), &copied->lowerBars()}) {
        for (const auto& snap : *list) {
            if (!isUsable(*snap)) {
                return {};
            }
        }
    }
    const bool targetLower = bar->line()->isLowerOfDoublePart();
    std::uint64_t m = bar->num();
    std::vector<Bar*> written;
    // m is captured by reference, so each restore uses the number being written as it advances.
    auto restore = [chord, note, &m](Bar* into, const BarSnapShot* snap) {
        into->restoreFromSnapShotChordNoteNum(snap, chord, note, m);
    };
    // A pair from the copy: both parts when the lower one was copied, else the one part the paste aims at.
    auto restorePair = [&](Bar* upper, Bar* twin, const BarSnapShot* snap, const BarSnapShot* lowerSnap) {
        if (lowerSnap) {
            restore(upper, snap);
            restore(twin, lowerSnap);
        } else {
            restore(targetLower ? twin : upper, snap);
        }
    };
    // The bars the paste may write over, by number, found in one walk of the song (the first of a number in
    // walk order, as barFromNumberLower answers): a walk for each pasted bar would cost the song's length
    // for every one. The paste changes no number of a bar it has yet to reach.
    std::unordered_map<std::uint64_t, Bar*> barsFrom;
    for (Page* page : pageArray()) {
        for (Line* line : page->lineArray()) {
            for (Bar* each : line->bars()) {
                if (each->num() >= m) {
                    barsFrom.emplace(each->num(), each);
                }
            }
        }
    }
    const auto barNumbered = [&barsFrom](std::uint64_t num) -> Bar* {
        const auto found = barsFrom.find(num);
        return found != barsFrom.end() ? found->second : nullptr;
    };
    for (std::uint64_t round = 0; round < count; ++round) {
        for (const auto& snapPtr : copied->upperBars()) {
            const BarSnapShot* snap = snapPtr.get();
            // The lower snapshot with the same number as the upper one, or null when the copy had
            // no lower part for it.
            const BarSnapShot* lowerSnap = snapBarFromDataNumberLower(*copied, snap->num(), true);
            Bar* target = barNumbered(m);
            Bar* twin = nullptr;
            if (target) {
                current = target->line();
                twin = target->alternativeBarInDoubleLine();
                if (twin) {
                    restorePair(target, twin, snap, lowerSnap);
                } else {
                    // A target without a twin takes the lower snapshot only when the copy began on
                    // a lower line and has one for this number.
                    restore(target, lowerSnap && copied->preferLower() ? lowerSnap : snap);
                }
            } else {
                Line* use = current;
                // A full current line makes way for a new line on the same page, and the missing
                // bar is created there.
                if (use->bars().size() >= use->partition()) {
                    use = current->page()->createNewLineWithPartitionFirstBarlineType(kNewLinePartition,
                                                                                      TOVBarlineSingle);
                }
                target = use->createNewBarWithNumberWidthBarlineType(m, 0.0, TOVBarlineSingle);
                if (Line* lowerLine = use->lower()) {
                    twin = lowerLine->createNewBarWithNumberWidthBarlineType(m, 0.0, TOVBarlineSingle);
                    restorePair(target, twin, snap, lowerSnap);
                } else if (lowerSnap) {
                    processPendingChanges();
                    Line* lowerLine = use->createLowerLineWithCreateEmptyBars(true);
                    restore(target, snap);
                    twin = lowerLine->barArray().back();
                    restore(twin, lowerSnap);
                } else {
                    restore(target, snap);
                }
                current = use;
            }
            written.push_back(target);
            if (twin) {
                written.push_back(twin);
            }
            // In an upper paste, a target at the front of its line gives that line its first
            // barline, from the snapshot's left barline.
            if (!targetLower && current->barArray().front() == target) {
                current->setFirstBarLineType(barLineOrSingle(snap->barLineTypeLeft()));
            }
            ++m;
        }
    }
    processPendingChanges();
    // didFinishPasting runs only once every bar is written and pending changes are processed.
    for (Bar* b : written) {
        b->didFinishPasting();
    }
    shouldNormalizeAllBarWidthInDocument();
    pageArray().front()->adjustLines();
    processPendingChanges();
    return written;
}

void Document::didChange(const platform::Change& change) {
    TOVManagedObject::didChange(change);
    // Remeasuring does not depend on observeON; the controller notices below need both observation
    // and a controller.
    if (change.key == "plugInFontID" && measuring_) {
        // Another font, or the font before it given back by an undo: other glyphs, other sizes.
        measuring_->measureSong(*this);
    }
    TOVCoreDataController* controller = coreDataController();
    if (!observeON() || !controller) {
        return;
    }
    // Each observed key has its own notice; both font attributes report as a document update.
    if (change.key == "pages") {
        controller->documentDidUpdatePages(this);
    } else if (change.key == "chordHistory") {
        controller->documentDidUpdateChordHistory(this);
    } else if (change.key == "symbols") {
        controller->documentDidUpdateSymbols(this);
    } else if (change.key == "plugInFontID" || change.key == "plugInFontName") {
        controller->documentDidUpdateDocument(this);
    }
}
