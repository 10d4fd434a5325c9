/*
 * Builds small documents of pages, lines and bars from specs for tests, and reads them back.
 * makeLayout numbers pages from 0 and numbers bars in one run across every line of every page.
 * layoutSummary turns a document into one comparable string. findBar walks the same pages and
 * lines to find a bar by its number, in the upper or the lower lines.
 */
#include "support/LayoutBuilder.h"

#include "model/Bar.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/TOVSymbolTypes.h"
#include "platform/data/ManagedObjectContext.h"

namespace tovtest {

Document* makeLayout(platform::ManagedObjectContext& context, const std::vector<PageSpec>& pages) {
    platform::UndoManager& undo = context.undoManager();
    // Registration is off while building, so the inserts and setters below record no undo actions.
    undo.disableUndoRegistration();
    auto* document = context.insertNewObject<Document>("Document");
    document->createNewSong();
    std::uint64_t pageNum = 0;
    // Not reset per line or page: two lines of 3 bars each get bars 0 1 2 and 3 4 5.
    std::uint64_t barNum = 0;
    for (const PageSpec& pageSpec : pages) {
        Page* page = context.insertNewObject<Page>("Page");
        page->setDocument(document);
        page->setNum(pageNum++);
        // Set while the page is still empty and last, so that nothing re-flows.
        page->setAPage(pageSpec.aPage);
        for (const LineSpec& lineSpec : pageSpec.lines) {
            auto* line = context.insertNewObject<Line>("Line");
            line->justSetPage(page);
            line->justSetPartition(lineSpec.partition);
            line->justSetFirstBarLineType(TOVBarlineSingle);
            for (int i = 0; i < lineSpec.bars; ++i) {
                line->createNewBarWithNumberWidthBarlineType(barNum++, 130.0, TOVBarlineSingle);
            }
            if (lineSpec.isDouble) {
                // The lower line's bars do not advance barNum.
                line->createLowerLineWithCreateEmptyBars(true);
            }
        }
    }
    // Processes the pending changes while registration is still off. Dropping every action
    // afterwards leaves a test's first undo with only the test's own edits.
    context.processPendingChanges();
    undo.enableUndoRegistration();
    undo.removeAllActions();
    return document;
}

// Pages are joined by " | ". A page 0 with aPage 1, holding one line of partition 0 with bars 0
// and 1 and no lower line, gives "P0(1): 0[0 1]"; a lower line would add "+[...]".
std::string layoutSummary(const Document* document) {
    std::string out;
    auto barsOf = [](const Line* line) {
        std::string s = "[";
        bool first = true;
        for (const Bar* bar : line->barArray()) {
            if (!first) {
                s += ' ';
            }
            s += std::to_string(bar->num());
            first = false;
        }
        return s + "]";
    };
    for (const Page* page : document->pageArray()) {
        if (!out.empty()) {
            out += " | ";
        }
        out += 'P';
        out += std::to_string(page->num());
        out += '(';
        out += std::to_string(page->aPage());
        out += "):";
        for (const Line* line : page->lineArray()) {
            out += ' ';
            out += std::to_string(line->partition());
            out += barsOf(line);
            if (const Line* lower = line->lower()) {
                out += '+';
                out += barsOf(lower);
            }
        }
    }
    return out;
}

Bar* findBar(const Document* document, std::uint64_t num, bool lower) {
    for (const Page* page : document->pageArray()) {
        for (const Line* line : page->lineArray()) {
            // With lower set, lines without a lower line are skipped. The first bar whose num
            // matches is returned, and nullptr when none does.
            const Line* part = lower ? line->lower() : line;
            if (!part) {
                continue;
            }
            for (Bar* bar : part->bars()) {
                if (bar->num() == num) {
                    return bar;
                }
            }
        }
    }
    return nullptr;
}

} // namespace tovtest
