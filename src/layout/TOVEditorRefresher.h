#pragma once

#include "layout/TOVBarId.h"
#include "platform/foundation/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Bar;
class Chord;
class Line;
class Note;
class Page;
class Symbol;
class TOVEditorBarView;
class TOVEditorLineView;
class TOVEditorPageView;
class TOVEditorView;
class TOVManagedObject;

namespace platform {
class View;
}

// The one owner of the editor's rebuilding. It takes what changed (an undo's or redo's refresh buffer, an
// edit's own report) and alone decides what is rebuilt now, what waits and which removals go in one pass;
// it builds what waits (the later pages of a song just opened, the lines an edit let wait, the pages a
// print reaches) in later turns of the main loop, and before whatever needs them: a paint or a click of
// their area, a print, a save, an operation that walks the whole song.
//
// Queries of the view tree (a neighbour line, the next note view, a bar's view by its number, the views of
// a page) never build: they answer from the views as they stand. Whoever needs a view that may wait asks
// this owner to build it first, before any view of the song is held, through one of the build operations
// below; those do nothing while a rebuild runs. No rebuild starts inside another (asserted).
class TOVEditorRefresher {
public:
    // How many pages are built at once when a song opens, and in each later turn.
    static constexpr std::size_t kPagesBuiltFirst = 2;
    static constexpr std::size_t kPagesBuiltPerTurn = 3;
    // How long the pages wait for the window's first paint at most.
    static constexpr int kFirstPaintWaitMs = 500;
    // More line views than this rebuilt by one refresh: the lines out of sight wait.
    static constexpr std::size_t kLinesRebuiltAtOnce = 8;
    // How many waiting lines each later turn of the main loop builds.
    static constexpr std::size_t kLinesBuiltPerTurn = 8;

    explicit TOVEditorRefresher(TOVEditorView& editor);
    ~TOVEditorRefresher();
    TOVEditorRefresher(const TOVEditorRefresher&) = delete;
    TOVEditorRefresher& operator=(const TOVEditorRefresher&) = delete;

    // --- What changed ---
    // The views to bring up to date after the model changed underneath them (an undo or a redo).
    struct Changes {
        // Lines came, went or moved between slots and pages.
        bool pages = false;
        // The metres in force changed: the lines of the bars whose metre is not the one laid out follow.
        bool timeStates = false;
        // The document-level drawing tools.
        bool documentSymbols = false;
        // The lists are read when the refresh comes to them, and the objects' lists may grow meanwhile:
        // rebuilding a line or bar can report more (a chord that follows its bar's new height). None: empty.
        const std::vector<Line*>* lines = nullptr;
        const std::vector<Bar*>* bars = nullptr;
        const std::vector<Symbol*>* symbols = nullptr;
        const std::vector<Chord*>* chords = nullptr;
        const std::vector<Note*>* notes = nullptr;
    };
    // What a refresh did, in the order it did it.
    struct Rebuilt {
        // A page view built; a line view rebuilt (a lower staff built with its page counts its bars only); a
        // bar view rebuilt; an object view refreshed; a line view let wait.
        enum Kind { PageView, LineView, LowerLineView, BarView, ObjectView, LetWait };
        Kind kind;
        // The line (LineView, LowerLineView, LetWait), bar (BarView) or symbol, chord or note (ObjectView).
        const TOVManagedObject* object;
        // The bar views a rebuilt line view holds now.
        std::size_t barViews = 0;
    };
    // Brings the views up to date: the page tree follows the document when pages changed, then the lines
    // and bars reported (a line with two changed bars or more is rebuilt whole), then the drawing tools and
    // the views of single objects. Many lines to rebuild: those out of sight wait. The selected bar is
    // selected again in its new view.
    std::vector<Rebuilt> refresh(const Changes& changes);
    // Whether the object still belongs to the bound document's song (not taken out by the change).
    bool isInDocument(const TOVManagedObject* object) const;
    // The same for an object whose class is known, without looking its class up.
    bool isInDocument(const Page* page) const;
    bool isInDocument(const Line* line) const;
    bool isInDocument(const Bar* bar) const;
    bool isInDocument(const Symbol* symbol) const;

    // Has every bar view standing rebuilt, in the song's order: the lines out of sight let wait instead
    // when the song has many. Lines that wait already are left waiting: they are built from the song as it
    // then stands, so a change of the whole song is made on the song, not through its views.
    void rebuildEveryBarView();

    // Brings the page tree in line with the document's pages and lines after lines were added, removed or
    // moved: see TOVEditorView::updatePageViews.
    struct PageViewsUpdate {
        std::size_t pageViewsBuilt = 0;
        // The line views built anew, lower lines included, in the song's order.
        std::vector<TOVEditorLineView*> lineViewsBuilt;
    };
    PageViewsUpdate updatePageViews();

    // --- Building what waits, before it is needed ---
    // Every waiting page and line, so that the tree shows the whole song (the views then hold what they
    // write into the song: a save, a copy, a walk of every bar).
    void buildEverything();
    // The waiting pages only.
    void buildWaitingPages();
    // The waiting lines only.
    void buildWaitingLines();
    // The views of the bar: the waiting pages when no page built holds it, then its line if it waits.
    void buildViewsOfBar(TOVBarId barId);
    // The lines before and after the bar view's line, if they wait: for stepping from bar to bar.
    void buildNeighbourLinesOf(const TOVEditorBarView* barView);
    // The waiting lines whose views or marks may meet the area (in the editor view's coordinates).
    void buildLinesMeeting(const platform::Rect& area);

    // --- State ---
    bool hasWaitingPages() const { return !waitingPages_.empty(); }
    // Pages still waiting keep their slots in the column: the bottom of the lowest, 0 without any.
    double bottomOfWaitingPages() const;
    bool hasWaitingLines() const { return !waitingLines_.empty(); }
    std::size_t waitingLineCount() const { return waitingLines_.size(); }
    // Waiting lines, or views of lines let wait still to be let go: the later turns have work left.
    bool hasWorkForLaterTurns() const {
        return !waitingLines_.empty() || !retiringBarViews_.empty() || !retiredViews_.empty();
    }
    // A rebuild runs: the build operations above do nothing, the tree is taken as it stands.
    bool isRebuilding() const { return rebuilding_ || holds_ > 0; }
    // True while a printed page lets go of its views (pages printed as they are built).
    bool isReleasingPrintedPage() const { return releasingPrintedPage_; }
    // While a refresh brings the views of single objects up to date, a bar view asking for its line's band
    // above the staff to be laid out again is noted, and each line noted is laid out once after them: a song
    // transposed would otherwise lay out every line once for each of its chords. Answers whether the bar
    // view's request was noted.
    bool defersBandLayoutOf(TOVEditorBarView& barView);
    // In the same way, a bar view whose note changed asks once, before the bands, whether its notes now stand
    // elsewhere: a transposition changes most notes of a bar. Answers whether the request was noted.
    bool defersNoteBlocksOf(TOVEditorBarView& barView);

    // Nothing builds while a hold lives (a walk of the tree as it stands).
    class Hold {
    public:
        explicit Hold(const TOVEditorRefresher& owner) : owner_(owner) { ++owner_.holds_; }
        ~Hold() { --owner_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const TOVEditorRefresher& owner_;
    };

    // --- For the editor view's own building ---
    // A whole build: the pages to build now, the others left for later (or for printing).
    void buildPages(std::vector<Page*> pages);
    // The drawing tools are made again once the last waiting page stands.
    void letToolViewsWait() { toolViewsWaiting_ = true; }
    // Every waiting thing is dropped (the tree is taken down).
    void forgetEverything();
    // The object views of the bars of the lines let wait leave the editor view in one pass, unselected,
    // without being taken down; they go in later turns. The note views before those lines follow.
    void retireLeftViews();
    // With pages printed as they are built.
    long printedPageCount() const { return static_cast<long>(pagesToPrint_.size()); }
    platform::Rect frameOfPrintedPage(long page) const;
    void willPrintPage(long page);
    void didPrintPage(long page);

    // --- Decisions, exposed for the tests ---
    // The part of the editor view the window shows, with half its height above and below; empty without
    // a window on screen.
    platform::Rect areaKeptCurrent() const;
    // Whether a refresh rebuilds the line view (either staff) at once rather than letting it wait: it meets
    // the area kept current or holds the selected bar.
    bool rebuildsLineViewAtOnce(const TOVEditorLineView& lineView, const platform::Rect& keptCurrent) const;
    // The line view (either staff) gives up its subviews and waits with its other staff; its object views
    // leave the editor view at the next retireLeftViews. The song was measured before (measureChangedSong):
    // the line is built from it later.
    void letLineViewWait(TOVEditorLineView* lineView);

private:
    // Marks a rebuild that the owner runs; asserts that none runs already.
    class Rebuilding;
    class DeferredBands;
    PageViewsUpdate updatePageViewsNow();
    std::vector<Rebuilt> refreshLinesAndBars(const Changes& changes, std::vector<Line*> rebuiltLines);
    void refreshObjects(const Changes& changes, std::vector<Rebuilt>& out);
    void buildWaitingLineView(TOVEditorLineView* lineView);
    // The one place where a refresh measures the song (TOVSongMeasures), before it builds, rebuilds or lets
    // wait any view: the lines reported changed, both staves; a bar changed alone as far as it changed its
    // line; the lines a change of pages left out of their layout; the signs of the notes changed. Whether a
    // line's views then stand or wait, the song holds it as built.
    void measureChangedSong(const Changes& changes);
    void buildSomeWaitingPages(std::size_t count);
    void scheduleWaitingPages();
    void buildSomeWaitingLines(std::size_t count);
    void scheduleWaitingLines();
    std::vector<std::shared_ptr<TOVEditorLineView>> liveWaitingLines() const;
    bool pageViewReachesArea(const TOVEditorPageView& pageView, const platform::Rect& area);
    void releaseFirstPageView();
    TOVEditorView& editor_;
    // The pages whose views are still to be built, in order; the drawing tools wait with them.
    std::vector<Page*> waitingPages_;
    bool toolViewsWaiting_ = false;
    bool buildingWaitingPages_ = false;
    std::uint64_t waitingGeneration_ = 0;
    // With pages printed as they are built: every page to print, in order, and how many (from the first)
    // have let go of their views.
    std::vector<Page*> pagesToPrint_;
    std::size_t pagesReleased_ = 0;
    bool releasingPrintedPage_ = false;
    friend class TOVEditorView;
    // The upper (or single) line views waiting for their rebuild, in the order they began to wait.
    mutable std::vector<std::weak_ptr<TOVEditorLineView>> waitingLines_;
    mutable int holds_ = 0;
    bool rebuilding_ = false;
    // The bar views whose lines lay out their bands once the refresh that noted them ends.
    std::vector<std::weak_ptr<platform::View>> bandsToLayOut_;
    // The bar views whose note blocks are checked then, each once.
    std::vector<std::weak_ptr<platform::View>> noteBlocksToCheck_;
    bool deferringBands_ = false;
    void layOutDeferredBands();
    // The bar views of lines let wait whose object views are still to leave the editor view, the note views
    // to bring up to date once they have, and the views that left, to let go in later turns.
    std::vector<std::shared_ptr<TOVEditorBarView>> retiringBarViews_;
    std::vector<std::shared_ptr<platform::View>> retiringViews_;
    std::vector<std::weak_ptr<platform::View>> noteViewsToUpdate_;
    std::vector<std::shared_ptr<platform::View>> retiredViews_;
    static constexpr std::size_t kRetiredViewsLetGoPerTurn = 2048;
    bool waitingLinesScheduled_ = false;
    std::uint64_t waitingLinesGeneration_ = 0;
};
