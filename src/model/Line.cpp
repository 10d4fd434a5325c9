/*
 * Keeps a line of bars: its bars-per-line partition, its first barline type, its page and the
 * upper/lower pairing of a double part, and re-flows bars across lines when the partition and the
 * bar count disagree. A lower line defers to its upper: the partition, barline type and page
 * setters and adjustBars all forward to the upper line, which writes its own value and copies it
 * onto the lower through the just-setters. adjustBars pushes surplus bars onto a new line of the
 * page or pulls missing ones from the following lines, removing lines it empties. Changes are
 * reported to the document's undo refresh buffer, reached through the page, once observing is on.
 */
#include "model/Line.h"

#include "model/Bar.h"
#include "model/Document.h"
#include "model/Page.h"
#include "model/TOVCoreDataController.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key bars{"bars"};
const platform::Key firstBarLineType{"firstBarLineType"};
const platform::Key lower{"lower"};
const platform::Key page{"page"};
const platform::Key partition{"partition"};
const platform::Key upper{"upper"};
} // namespace keys

} // namespace

namespace {

// The line width unit: the bar widths of a full line add up to this.
constexpr std::uint64_t kLineWidth = 520;
// Widths within this distance of the expected total are left as the user set them.
constexpr double kWidthTolerance = 2.0;

} // namespace

// Loads the cached fields from the stored values; a line stored without a first barline type reads
// as TOVBarlineSingle.
void Line::privateInit() {
    partition_ = unsignedValue(keys::partition);
    firstBarLineType_ = static_cast<int>(intValue(keys::firstBarLineType, TOVBarlineSingle));
}

// Writes the partition to the store and the cache together, so a newly inserted line is laid out
// for four bars until told otherwise.
void Line::storeInsertionDefaults() {
    setPrimitiveValue(keys::partition, 4);
    partition_ = 4;
}

// The just-setters store and cache without forwarding to the upper line, copying to the lower line
// or re-flowing bars; the public setters use them for both halves of a pair.
void Line::justSetPartition(std::uint64_t partition) {
    storeAndCache(keys::partition, partition_, partition);
}

void Line::justSetFirstBarLineType(int type) {
    storeAndCache(keys::firstBarLineType, firstBarLineType_, type);
}

void Line::justSetPage(Page* page) {
    setToOne(keys::page, page);
}

// Stops at once on a value equal to this line's own cache. On a lower line the call goes to the
// upper line, which sets both halves and then re-flows its bars, so both halves get the same
// partition.
void Line::setPartition(std::uint64_t partition) {
    if (partition == partition_) {
        return;
    }
    if (Line* upper = this->upper()) {
        upper->setPartition(partition);
        return;
    }
    justSetPartition(partition);
    if (Line* lower = this->lower()) {
        lower->justSetPartition(partition);
    }
    adjustBars();
}

void Line::setFirstBarLineType(int type) {
    if (type == firstBarLineType_) {
        return;
    }
    if (Line* upper = this->upper()) {
        upper->setFirstBarLineType(type);
        return;
    }
    justSetFirstBarLineType(type);
    if (Line* lower = this->lower()) {
        lower->justSetFirstBarLineType(type);
    }
}

// A lower line answers its upper line's page, and setPage on a lower line writes the upper's link
// instead of its own.
Page* Line::page() const {
    if (Line* upper = this->upper()) {
        return upper->page();
    }
    return toOneOf<Page>(keys::page);
}

void Line::setPage(Page* page) {
    if (Line* upper = this->upper()) {
        upper->setPage(page);
        return;
    }
    justSetPage(page);
}

Line* Line::upper() const {
    return toOneOf<Line>(keys::upper);
}

Line* Line::lower() const {
    return toOneOf<Line>(keys::lower);
}

std::vector<Bar*> Line::bars() const {
    return toManyOf<Bar>(keys::bars);
}

std::vector<Bar*> Line::barArray() const {
    return sortedBars();
}

std::uint64_t Line::ByNumber::of(const Bar* bar) {
    return bar->num();
}

// Sorted by bar number (ByNumber::of), with the context's link change count passed alongside the
// unsorted to-many list; barArray answers a copy of this.
const std::vector<Bar*>& Line::sortedBars() const {
    return barsByNumber_.sorted(
        managedObjectContext()->linkChangeCount(), [this]() -> const auto& { return toMany(keys::bars); });
}

std::uint64_t Line::order() const {
    // One past the lowest bar number, 0 without bars: the lowest is found without sorting (or copying) the
    // bars.
    const std::vector<platform::ManagedObject*>& bars = toMany(keys::bars);
    if (bars.empty()) {
        return 0;
    }
    // Seeded from the first bar, the loop keeps the smallest number; for bars numbered 8, 9 and 10
    // the answer is 9.
    std::uint64_t lowest = ofDestinationClass<Bar>(bars.front())->num();
    for (platform::ManagedObject* bar : bars) {
        lowest = std::min(lowest, ofDestinationClass<Bar>(bar)->num());
    }
    return lowest + 1;
}

// The other half of a double part: the lower line from an upper, the upper line from a lower, none
// for a single line.
Line* Line::altarnativePart() const {
    if (Line* lower = this->lower()) {
        return lower;
    }
    return upper();
}

// Sets the fields through the just-setters and processes no pending changes, leaving that to the
// caller; answers none without a context or when insertion fails.
Bar* Line::createNewBarWithNumberWidthBarlineType(std::uint64_t num, double width, int barlineType) {
    platform::ManagedObjectContext* context = managedObjectContext();
    auto* bar = context ? context->insertNewObject<Bar>("Bar") : nullptr;
    if (!bar) {
        return nullptr;
    }
    bar->justSetLine(this);
    bar->justSetNum(num);
    bar->justSetWidth(width);
    bar->justSetBarLineType(barlineType);
    return bar;
}

void Line::removeBar(Bar* bar) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!bar || !context) {
        return;
    }
    // A pair goes as a whole: a lower bar is removed through its upper partner.
    if (Line* upperLine = upper()) {
        if (Bar* partner = bar->alternativeBarInDoubleLine()) {
            upperLine->removeBar(partner);
            return;
        }
    }
    // On an upper line the twin is deleted and the changes processed before the bar itself goes; a
    // bar of a lower line that has no partner is deleted on its own.
    if (lower()) {
        if (Bar* twin = bar->alternativeBarInDoubleLine()) {
            context->deleteObject(twin);
            processPendingChanges();
        }
    }
    context->deleteObject(bar);
    processPendingChanges();
}

Line* Line::createLowerLineWithCreateEmptyBars(bool createEmptyBars) {
    // A lower line never gets a line of its own under it: a chain of three parts has no meaning.
    if (isLowerOfDoublePart()) {
        return nullptr;
    }
    // A line has one lower line at most: asking again completes the existing one instead of orphaning it.
    if (Line* existing = lower()) {
        if (createEmptyBars) {
            completeLowerTwins();
        }
        return existing;
    }
    platform::ManagedObjectContext* context = managedObjectContext();
    auto* line = context ? context->insertNewObject<Line>("Line") : nullptr;
    if (!line) {
        return nullptr;
    }
    // The new lower line copies this line's first barline type and partition and, when asked for
    // empty bars, gets one per bar of this line with the same number, width and barline type.
    line->justSetFirstBarLineType(firstBarLineType_);
    line->justSetPartition(partition_);
    line->setToOne(keys::upper, this);
    if (createEmptyBars) {
        for (Bar* bar : barArray()) {
            line->createNewBarWithNumberWidthBarlineType(bar->num(), bar->width(), bar->barLineType());
        }
    }
    processPendingChanges();
    return line;
}

// Removal goes through the page, so nothing happens for a line without a page.
void Line::removeLowerLine() {
    Line* lower = this->lower();
    Page* page = this->page();
    if (lower && page) {
        page->removeLine(lower);
    }
}

// Adds a lower bar only for each upper bar that has no twin yet; pending changes are left to the
// caller.
void Line::completeLowerTwins() {
    Line* lower = this->lower();
    if (!lower) {
        return;
    }
    for (Bar* bar : barArray()) {
        if (!bar->alternativeBarInDoubleLine()) {
            lower->createNewBarWithNumberWidthBarlineType(bar->num(), bar->width(), bar->barLineType());
        }
    }
}

Line* Line::nextLine() const {
    Page* page = this->page();
    return page ? page->nextLineOf(this) : nullptr;
}

Line* Line::previousLine() const {
    Page* page = this->page();
    return page ? page->previousLineOf(this) : nullptr;
}

// Steps through this line's bars by number and crosses to the first bar of the next line at the
// end; none when the bar is not on this line, no line follows, or the next line has no bars.
Bar* Line::nextBarOf(const Bar* bar) const {
    const std::vector<Bar*> bars = barArray();
    auto it = std::find(bars.begin(), bars.end(), bar);
    if (it == bars.end()) {
        return nullptr;
    }
    if (it + 1 != bars.end()) {
        return *(it + 1);
    }
    Line* next = nextLine();
    if (!next) {
        return nullptr;
    }
    const std::vector<Bar*> nextBars = next->barArray();
    return nextBars.empty() ? nullptr : nextBars.front();
}

// The mirror of nextBarOf, crossing to the last bar of the previous line.
Bar* Line::previousBarOf(const Bar* bar) const {
    const std::vector<Bar*> bars = barArray();
    auto it = std::find(bars.begin(), bars.end(), bar);
    if (it == bars.end()) {
        return nullptr;
    }
    if (it != bars.begin()) {
        return *(it - 1);
    }
    Line* previous = previousLine();
    if (!previous) {
        return nullptr;
    }
    const std::vector<Bar*> previousBars = previous->barArray();
    return previousBars.empty() ? nullptr : previousBars.back();
}

// Moves every bar past the first partition_ bars, in number order, onto the given line, or onto
// its upper line when that is a lower one; with partition 4 and 6 bars, the bars at positions 4
// and 5 move and 2 is answered.
std::uint64_t Line::moveLastBarsToNextLine(Line* line) {
    if (!line) {
        return 0;
    }
    Line* target = line->isLowerOfDoublePart() ? line->upper() : line;
    const std::vector<Bar*> bars = barArray();
    std::uint64_t moved = 0;
    for (std::size_t i = static_cast<std::size_t>(std::min<std::uint64_t>(partition_, bars.size()));
         i < bars.size(); ++i) {
        bars[i]->setLine(target);
        ++moved;
    }
    return moved;
}

// Moves at most length of this line's first bars onto line and answers how many moved. A line left
// without bars removes itself from its page; one that keeps bars drops a lower line left empty.
std::uint64_t Line::moveFirstBarsToPreviousLine(Line* line, std::uint64_t length) {
    if (!line) {
        return 0;
    }
    const std::vector<Bar*> bars = barArray();
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length, bars.size()));
    for (std::size_t i = 0; i < count; ++i) {
        bars[i]->setLine(line);
    }
    if (!isDeleted()) {
        Page* page = this->page();
        if (this->bars().empty()) {
            if (page) {
                page->removeLine(this);
            }
        } else if (Line* lower = this->lower(); lower && lower->bars().empty()) {
            if (page) {
                page->removeLine(lower);
            }
        }
    }
    return count;
}

void Line::adjustBars() {
    if (Line* upper = this->upper()) {
        upper->adjustBars();
        return;
    }
    // Only the upper line gets here; one branch pushes surplus bars forward, the other pulls
    // missing ones back.
    const std::uint64_t partition = partition_;
    const std::uint64_t count = bars().size();
    if (partition < count) {
        Line* next = nextLine();
        Page* page = this->page();
        // Too many bars: the surplus goes to a new four-bar line. When another line follows, the
        // new line's partition becomes the count moved, capped at 4 from 5 up, and the new line
        // re-flows itself; with partition 4 and 10 bars, 6 move, the new line keeps 4 and passes 2
        // on.
        Line* line = page ? page->createNewLineWithPartitionFirstBarlineType(4, TOVBarlineSingle) : nullptr;
        if (line) {
            const std::uint64_t moved = moveLastBarsToNextLine(line);
            if (next && moved > 0) {
                line->setPartition(moved < 5 ? moved : 4);
            }
            if (moved > 0) {
                line->adjustBars();
            }
        }
    } else if (count < partition) {
        // Too few bars: bars are pulled from the following lines until need is met. With partition
        // 4, 2 bars and a next line of 3 bars at partition 3, 2 bars come over and the next line
        // keeps 1 bar at partition 1.
        std::uint64_t need = partition - count;
        while (Line* next = nextLine()) {
            const std::uint64_t nextPartition = next->partition();
            const std::uint64_t got = next->moveFirstBarsToPreviousLine(this, need);
            // A next line that emptied may already have removed itself in
            // moveFirstBarsToPreviousLine; otherwise its partition shrinks by the bars taken, and
            // setPartition re-flows that line in turn.
            if (!next->isDeleted()) {
                const std::uint64_t left = next->bars().size();
                if (left > 0) {
                    // A line that holds bars never ends with partition 0, nor wraps below it.
                    next->setPartition(nextPartition > got ? nextPartition - got : left);
                } else if (Page* page = next->page()) {
                    page->removeLine(next);
                }
                if (got == 0 && !next->isDeleted()) {
                    break; // nothing could be moved: stop rather than ask the same line again
                }
            }
            if (got >= need) {
                break;
            }
            // Each pass asks nextLine() afresh, so once a line was emptied and removed the next
            // pass reaches the line behind it.
            need -= got;
        }
    }
    processPendingChanges();
}

void Line::shouldNormalizeAllBarWidthInLine() {
    const std::vector<Bar*> bars = this->bars();
    const std::uint64_t count = bars.size();
    // A line that holds bars is laid out for them all when its partition says nothing (0).
    const std::uint64_t partition = (partition_ == 0) ? count : partition_;
    double sum = 0;
    for (const Bar* bar : bars) {
        sum += bar->width();
    }
    // Expected total: 520 for a full line, else that share of it by integer division; with
    // partition 4 and 3 bars it is 1560 / 4 = 390, with 5 bars 2600 / 4 = 650.
    const double expected = (partition == count || partition == 0) ? double(kLineWidth)
                                                                   : double((count * kLineWidth) / partition);
    if (std::fabs(sum - expected) <= kWidthTolerance) {
        return;
    }
    // Outside the tolerance every positive width is set to 0 rather than scaled; widths of 0 or
    // below stay as they are.
    for (Bar* bar : bars) {
        if (bar->width() > 0) {
            bar->setWidth(0.0);
        }
    }
}

void Line::prepareForDeletion() {
    // Skipped during undo or redo and for a lower line; otherwise the page goes with its last
    // line.
    if (isUndoRedoing() || isLowerOfDoublePart()) {
        return;
    }
    Page* page = this->page();
    if (!page || page->isDeleted()) {
        return;
    }
    const std::vector<Line*> lines = page->lines();
    if (lines.size() == 1 && lines.front() == this) {
        // A page holding a free text or drawing tool stays (see Page::moveFirstLinesToPreviousPage).
        if (Document* document = page->document();
            document && !document->holdsToolOnPageNumber(page->num())) {
            document->removePage(page);
        }
    }
}

// The undo refresh buffer of the page's document; none for a line without a page or document,
// which turns reporting off.
TOVCoreDataController* Line::reportTarget() const {
    Page* page = this->page();
    Document* document = page ? page->document() : nullptr;
    return document ? document->coreDataController() : nullptr;
}

void Line::didChange(const platform::Change& change) {
    TOVManagedObject::didChange(change);
    if (!observeON()) {
        return;
    }
    TOVCoreDataController* controller = reportTarget();
    if (!controller) {
        return;
    }
    // Reports the change by key to the buffer; a firstBarLineType or partition whose stored value
    // is now 0 is not reported.
    if (change.key == "bars") {
        controller->lineDidUpdateBars(this);
    } else if (change.key == "firstBarLineType") {
        if (intValue(keys::firstBarLineType) != 0) {
            controller->lineDidUpdateFirstBarlineType(this);
        }
    } else if (change.key == "partition") {
        if (unsignedValue(keys::partition) != 0) {
            controller->lineDidUpdatePartition(this);
        }
    } else if (change.key == "lower") {
        controller->lineDidUpdateLower(this);
    }
}
