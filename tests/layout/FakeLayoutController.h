#pragma once

#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVSuperviewLookup.h"
#include "platform/ui/DraggingInfo.h"

#include <string>
#include <vector>

namespace layouttest {

// The editor view controller as the layout views see it: it answers the lookups from the tree (enclosing
// page and line views, its editor view), the grid and zoom from its fields, and logs every report as
// "what item" (palette reports with the item code, as the controller's navigation hints would take it).
class FakeLayoutController : public TOVLayoutController {
public:
    // While this is null, select requests answer false and unselect requests are dropped.
    TOVEditorView* editor = nullptr;
    bool showGrid = false;
    // Handed unchanged to every view that asks, whichever view it is.
    platform::Size scale{1, 1};
    std::vector<std::string> log;
    // One entry per report, in arrival order; a view that reports twice appears twice.
    std::vector<TOVObjectView*> framesChanged;
    // Every drop-target request, null for "no target".
    std::vector<TOVObjectView*> targets;
    // Only counts the reports; the selected set that comes with each one is not kept.
    int selectionReports = 0;
    // The views whose clicks were reported, in order.
    std::vector<platform::View*> clicked;

    // --- TOVObjectController ---
    bool objectViewShouldBeSelectedAndClearOthers(TOVObjectView* view, bool clear) override {
        // The editor's own answer is returned, so tests see the real selection result rather than
        // a canned one.
        return editor != nullptr && editor->selectAnObjectViewClearOthers(view, clear);
    }
    void objectViewShouldBeUnselected(TOVObjectView* view) override {
        if (editor != nullptr) {
            editor->unselectAnObjectView(view);
        }
    }
    void objectViewShouldBeTarget(TOVObjectView* view) override { targets.push_back(view); }
    void objectViewFrameDidChange(TOVObjectView* view) override { framesChanged.push_back(view); }
    // Logged, and the view is also kept, so tests can check which barline view was inserted.
    void greatDoubleBarLineDidInserted(TOVObjectView* view) override {
        log.push_back("great double bar");
        greatDoubleBarViews.push_back(view);
    }
    std::vector<TOVObjectView*> greatDoubleBarViews;

    // --- TOVLayoutController ---
    void layoutViewMousDidClick(platform::View* view, const platform::Event&) override {
        log.push_back("click");
        clicked.push_back(view);
    }
    void layoutViewMousDidRightClick(platform::View*, const platform::Event&) override {
        log.push_back("right click");
    }
    void layoutViewMousDidDoubleClick(platform::View*, const platform::Event&) override {
        log.push_back("double click");
    }
    void layoutViewMousDragDidUpdate(platform::View*, const platform::Event&) override {
        log.push_back("drag update");
    }
    void layoutViewMousDragDidFinish(platform::View*, const platform::Event&) override {
        log.push_back("drag finish");
    }
    void layoutViewSymbolPaletteDragEnteredDraggingInfo(platform::View*, std::int32_t item,
                                                        const platform::DraggingInfo&) override {
        note("symbol entered", item);
    }
    void layoutViewSymbolPaletteDragExitedDraggingInfo(platform::View*, std::int32_t item,
                                                       const platform::DraggingInfo&) override {
        note("symbol exited", item);
    }
    void layoutViewSymbolPaletteDragPerformedDraggingInfo(platform::View*, std::int32_t item,
                                                          const platform::DraggingInfo&) override {
        note("symbol performed", item);
    }
    void layoutViewNotePaletteDragEnteredDraggingInfo(platform::View*, std::int32_t item,
                                                      const platform::DraggingInfo&) override {
        note("note entered", item);
    }
    void layoutViewNotePaletteDragExitedDraggingInfo(platform::View*, std::int32_t item,
                                                     const platform::DraggingInfo&) override {
        note("note exited", item);
    }
    void layoutViewNotePaletteDragPerformedDraggingInfo(platform::View*, std::int32_t item,
                                                        const platform::DraggingInfo&) override {
        note("note performed", item);
    }
    void layoutViewRequireInsertSymbolObjectDraggingInfo(platform::View*, std::int32_t item,
                                                         const platform::DraggingInfo& info) override {
        note("insert", item);
        // Only the most recent insert's drop location is kept; each insert overwrites the one
        // before.
        insertedAt = info.draggingLocation();
    }
    // Rhythm insertions, logged as "melo at 240 length 240 level 3" and the like.
    void layoutViewRequireInsertMeloAtLengthLevel(platform::View*, std::uint64_t at, std::uint64_t length,
                                                  std::int64_t level) override {
        log.push_back("melo" + atLengthLevel(at, length, level));
    }
    void layoutViewRequireInsertRestAtLength(platform::View*, std::uint64_t at,
                                             std::uint64_t length) override {
        log.push_back("rest at " + std::to_string(at) + " length " + std::to_string(length));
    }
    void layoutViewRequireInsertTripletAtLengthLevel(platform::View*, std::uint64_t at, std::uint64_t length,
                                                     std::int64_t level) override {
        log.push_back("triplet" + atLengthLevel(at, length, level));
    }
    void layoutViewRequireInsertSextupletAtLengthLevel(platform::View*, std::uint64_t at,
                                                       std::uint64_t length, std::int64_t level) override {
        log.push_back("sextuplet" + atLengthLevel(at, length, level));
    }
    void layoutViewRequireInsertBeatSlashAt(platform::View*, std::uint64_t at) override {
        log.push_back("beat slash at " + std::to_string(at));
    }

    TOVEditorLineView* layoutViewInquireLineView(platform::View* view) override {
        // Answered from the view tree, not from a stored field, so a view moved under another line
        // or page gets the new one.
        return enclosingViewOfClass<TOVEditorLineView>(view);
    }
    TOVEditorPageView* layoutViewInquirePageView(platform::View* view) override {
        return enclosingViewOfClass<TOVEditorPageView>(view);
    }
    bool layoutViewInquireShowGrid(platform::View*) override { return showGrid; }
    platform::Size layoutViewInquireScale(platform::View*) override { return scale; }
    TOVEditorView* layoutViewInquireEditorView(platform::View*) override { return editor; }

    void layoutViewWillUpdateSubviews(platform::View* view) override {
        // Only the editor's own updates are logged, so pages, lines and bars updating their
        // subviews leave the log untouched.
        if (view == editor) {
            log.push_back("will update");
        }
    }
    void layoutViewDidlUpdateSubviews(platform::View* view) override {
        if (view == editor) {
            log.push_back("did update");
        }
    }
    void layoutViewSelectedObjectViewSetDidChange(platform::View*, const ObjectViewSet&) override {
        ++selectionReports;
    }

    // Stays at its default until the first symbol insert request.
    platform::Point insertedAt;

private:
    // Starts with a space so callers can append it to the kind word, for example "rest" becomes
    // "rest at 0 length 40 level -2" style text.
    static std::string atLengthLevel(std::uint64_t at, std::uint64_t length, std::int64_t level) {
        return " at " + std::to_string(at) + " length " + std::to_string(length) + " level " +
               std::to_string(level);
    }
    // Gives, for example, "note performed 7": the phrase, one space, then the palette item code.
    void note(const char* what, std::int32_t item) {
        log.push_back(std::string(what) + " " + std::to_string(item));
    }
};

} // namespace layouttest
