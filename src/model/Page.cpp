/*
 * Keeps one page of a document with the lines on it, and holds every page to the number of line
 * slots it may take: a line with a lower line takes two slots, and any other line takes one.
 * Changing that limit calls adjustLines, which pushes the lines past the limit to the next page
 * (made when missing) or pulls lines up from the following pages, then does the same for each
 * following page in turn. The order of lines on a page comes from each line's order, and
 * neighbouring lines are found across page ends. Changes of the lines, the number and the limit
 * are reported to the document's core data controller.
 */
#include "model/Page.h"

#include "model/Document.h"
#include "model/Line.h"
#include "model/TOVCoreDataController.h"
#include "platform/data/ManagedObjectContext.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The keys this file reads and writes by; each finds its place in an entity once.
namespace keys {
const platform::Key aPage{"aPage"};
const platform::Key document{"document"};
const platform::Key lines{"lines"};
const platform::Key num{"num"};
} // namespace keys

} // namespace

namespace {

// Two slots for a line that has a lower line, else one; every slot count in this file is built
// from this.
std::uint64_t slotsOf(const Line* line) {
    return line->lower() ? 2 : 1;
}

} // namespace

void Page::privateInit() {
    num_ = unsignedValue(keys::num);
    aPage_ = unsignedValue(keys::aPage);
}

// A new page holds 10 slots; the field is set too, so it agrees with the store without a new read.
void Page::storeInsertionDefaults() {
    setPrimitiveValue(keys::aPage, 10);
    aPage_ = 10;
}

// Unlike the unit setters, this checks no undo or redo; only an unchanged value is skipped.
void Page::setNum(std::uint64_t num) {
    if (num == num_) {
        return;
    }
    storeAndCache(keys::num, num_, num);
}

void Page::setAPage(std::uint64_t aPage) {
    if (aPage == aPage_) {
        return;
    }
    storeAndCache(keys::aPage, aPage_, aPage);
    // The lines are reflowed at once, and with them every following page.
    adjustLines();
}

Document* Page::document() const {
    return toOneOf<Document>(keys::document);
}

void Page::setDocument(Document* document) {
    setToOne(keys::document, document);
}

std::vector<Line*> Page::lines() const {
    return toManyOf<Line>(keys::lines);
}

std::vector<Line*> Page::lineArray() const {
    std::vector<Line*> lines = this->lines();
    // Each line's order looks at all its bars: it is worked out once per line, not once per comparison.
    std::vector<std::pair<std::uint64_t, Line*>> keyed;
    keyed.reserve(lines.size());
    for (Line* line : lines) {
        keyed.emplace_back(line->order(), line);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        lines[i] = keyed[i].second;
    }
    return lines;
}

Line* Page::createNewLineWithPartitionFirstBarlineType(std::uint64_t partition, int firstBarlineType) {
    platform::ManagedObjectContext* context = managedObjectContext();
    auto* line = context ? context->insertNewObject<Line>("Line") : nullptr;
    if (!line) {
        return nullptr;
    }
    line->justSetPage(this);
    line->setFirstBarLineType(firstBarlineType);
    line->setPartition(partition);
    processPendingChanges();
    return line;
}

void Page::removeLine(Line* line) {
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!line || !context) {
        return;
    }
    context->deleteObject(line);
    processPendingChanges();
}

std::uint64_t Page::totalNumberOfLines() const {
    std::uint64_t total = 0;
    for (const Line* line : lines()) {
        total += slotsOf(line);
    }
    return total;
}

Page* Page::nextPage() const {
    Document* document = this->document();
    return document ? document->nextPageOf(this) : nullptr;
}

Page* Page::previousPage() const {
    Document* document = this->document();
    return document ? document->previousPageOf(this) : nullptr;
}

Line* Page::nextLineOf(const Line* line) const {
    // A line without bars has no neighbours, so the bar-less first line of a song has none.
    if (!line || line->bars().empty()) {
        return nullptr;
    }
    const Line* upper = line->isLowerOfDoublePart() ? line->upper() : line;
    const std::vector<Line*> lines = lineArray();
    auto it = std::find(lines.begin(), lines.end(), upper);
    if (it == lines.end()) {
        return nullptr;
    }
    Line* found = nullptr;
    // Past the last line of a page comes the first line of the next page; before the first comes
    // the last line of the previous page.
    if (it + 1 != lines.end()) {
        found = *(it + 1);
    } else if (Page* next = nextPage()) {
        const std::vector<Line*> nextLines = next->lineArray();
        found = nextLines.empty() ? nullptr : nextLines.front();
    }
    if (found && line->isLowerOfDoublePart()) {
        return found->lower();
    }
    return found;
}

Line* Page::previousLineOf(const Line* line) const {
    if (!line || line->bars().empty()) {
        return nullptr;
    }
    const Line* upper = line->isLowerOfDoublePart() ? line->upper() : line;
    const std::vector<Line*> lines = lineArray();
    auto it = std::find(lines.begin(), lines.end(), upper);
    if (it == lines.end()) {
        return nullptr;
    }
    Line* found = nullptr;
    if (it != lines.begin()) {
        found = *(it - 1);
    } else if (Page* previous = previousPage()) {
        const std::vector<Line*> previousLines = previous->lineArray();
        found = previousLines.empty() ? nullptr : previousLines.back();
    }
    if (found && line->isLowerOfDoublePart()) {
        return found->lower();
    }
    return found;
}

std::uint64_t Page::moveLastLinesToNextPage(std::uint64_t slotCount) {
    Page* next = nextPage();
    if (!next) {
        Document* document = this->document();
        // A missing next page is made, numbered one after this page and holding 10 slots; without
        // a document nothing moves and 0 is returned.
        next = document ? document->createNewPageWithNumberAPage(num_ + 1, 10) : nullptr;
        if (!next) {
            return 0;
        }
    }
    const std::uint64_t total = totalNumberOfLines();
    // Lines move starting with the first one that begins at or after slot `from`, and a double
    // line that straddles it stays. Example: sizes 1, 2, 1 (4 slots) with 2 asked give from = 2;
    // the double line starts at slot 1 and stays, so only the last line moves and 1 is returned.
    // Asking for all the slots or more moves every line.
    const std::uint64_t from = total > slotCount ? total - slotCount : 0;
    std::uint64_t before = 0;
    std::uint64_t moved = 0;
    for (Line* line : lineArray()) {
        const std::uint64_t size = slotsOf(line);
        if (before >= from) {
            line->setPage(next);
            moved += size;
        }
        before += size;
    }
    return moved;
}

std::uint64_t Page::moveFirstLinesToPreviousPage(std::uint64_t slotCount) {
    Page* previous = previousPage();
    if (!previous) {
        return 0;
    }
    std::uint64_t count = 0;
    std::uint64_t moved = 0;
    // Only whole leading lines that fit in the count move, stopping at the first that would pass
    // it: sizes 2, 1 with 1 asked move nothing and return 0.
    for (Line* line : lineArray()) {
        const std::uint64_t size = slotsOf(line);
        count += size;
        if (count > slotCount) {
            break;
        }
        line->setPage(previous);
        moved += size;
    }
    // A page left without lines stays while a free text or drawing tool stands on it: the tools are placed
    // in the column of the pages, and the page is what shows and prints them.
    if (lines().empty()) {
        if (Document* document = this->document(); document && !document->holdsToolOnPageNumber(num_)) {
            document->removePage(this);
        }
    }
    return moved;
}

void Page::adjustLines() {
    // fit counts the slots of the leading lines that stay within aPage_. Example: aPage_ 10 with
    // nine single lines then a double one gives fit 9 and total 11, so 2 slots go to the next
    // page.
    const std::uint64_t total = totalNumberOfLines();
    std::uint64_t fit = 0;
    for (const Line* line : lineArray()) {
        const std::uint64_t size = slotsOf(line);
        if (fit + size > aPage_) {
            break;
        }
        fit += size;
    }
    if (total > fit) {
        moveLastLinesToNextPage(total - fit);
    } else if (aPage_ > total) {
        // Pulling stops when a page gives nothing (its first line needs more than is asked, or it
        // is empty but kept for a tool) or when it gives all that is needed; nextPage() is asked
        // again on each turn.
        std::uint64_t need = aPage_ - total;
        while (Page* next = nextPage()) {
            const std::uint64_t got = next->moveFirstLinesToPreviousPage(need);
            if (got == 0 || got >= need) {
                break;
            }
            need -= got;
        }
    }
    // Each following page is then adjusted too, so the reflow runs down to the last page.
    if (Page* next = nextPage()) {
        next->adjustLines();
    }
    processPendingChanges();
}

TOVCoreDataController* Page::reportTarget() const {
    Document* document = this->document();
    return document ? document->coreDataController() : nullptr;
}

void Page::didChange(const platform::Change& change) {
    TOVManagedObject::didChange(change);
    if (!observeON()) {
        return;
    }
    TOVCoreDataController* controller = reportTarget();
    if (!controller) {
        return;
    }
    if (change.key == "lines") {
        controller->pageDidUpdateLines(this);
    } else if (change.key == "num") {
        controller->pageDidUpdateNum(this);
    } else if (change.key == "aPage") {
        // A change of the limit is reported only when the stored limit is not zero.
        if (unsignedValue(keys::aPage) != 0) {
            controller->pageDidUpdateAPage(this);
        }
    }
}
