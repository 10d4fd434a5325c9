#include "layout/TOVEditorRefresher.h"

#include "layout/TOVSongMeasures.h"

#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVObjectView.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVLayoutController.h"
#include "layout/TOVLineBandLayout.h"
#include "model/Bar.h"
#include "model/Chord.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Note.h"
#include "model/Page.h"
#include "model/Symbol.h"
#include "notation/TOVNoteView.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Prefetch.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/ViewHost.h"

#include <QScrollArea>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using platform::Point;
using platform::Rect;

namespace {

// Tells object views from the editor view's other subviews, asking the type system once per class: a long
// song has thousands of subviews of a few classes, and a dynamic cast for each costs more than the walk.
class ObjectViewTest {
public:
    bool operator()(platform::View& view) {
        const std::type_info* type = &typeid(view);
        for (const auto& [known, answer] : classes_) {
            if (known == type) {
                return answer;
            }
        }
        const bool answer = dynamic_cast<TOVObjectView*>(&view) != nullptr;
        classes_.emplace_back(type, answer);
        return answer;
    }

private:
    std::vector<std::pair<const std::type_info*, bool>> classes_;
};

// What a refresh or a rebuild writes into the song: the views write nothing (they read what the song holds);
// the document's measures (TOVSongMeasures) work out again, in one step at the start of the refresh
// (measureChangedSong) and before any view is built, rebuilt or let wait, the values that follow from the
// rest of the song in the lines the change reached: the bars' laid-out sizes, the first line's room for its
// clef, key and time, the sizes of chords, signs, accidentals and articulations, the places of those never
// placed, and the bars the drawing tools follow. They are no edit of the user's, so the writes stay off the
// undo stack, and are made in the refresh that ends an undo or redo as in any other (the song's setters drop
// what is written while an undo runs). Were one recorded with the edit whose refresh measured a line, undoing
// that edit would take the value back while the line it follows from stays, and the song would keep a size
// its layout does not give.
class MeasuringWrites {
public:
    explicit MeasuringWrites(Document* document)
        : writes_(document != nullptr ? document->managedObjectContext() : nullptr) {}

private:
    platform::ManagedObjectContext::DerivedWrites writes_;
};

// How far the marks of a line (chords raised above it, slurs, ties) may reach beyond its frame, in lines.
constexpr double kMarksReachInLines = 1.0;

// The line view of the upper (or single) staff of the line view's line.
TOVEditorLineView* upperOf(TOVEditorLineView* lineView) {
    if (lineView != nullptr && lineView->isLowerPart()) {
        if (TOVEditorLineView* upper = lineView->alternativeLineView()) {
            return upper;
        }
    }
    return lineView;
}

// The lower staff's view of an upper line view, or null.
TOVEditorLineView* lowerOf(TOVEditorLineView* upper) {
    if (upper == nullptr || upper->isLowerPart() || upper->line() == nullptr ||
        upper->line()->lower() == nullptr) {
        return nullptr;
    }
    TOVEditorLineView* lower = upper->alternativeLineView();
    return lower != upper ? lower : nullptr;
}

// The area of the upper (or single) line view and, for a double line, of the lower one in the slot below
// it, with the reach of their marks.
Rect areaOfLine(const TOVEditorView& editor, const TOVEditorLineView* upper, bool doubleLine) {
    const Rect area = upper->convertRectToView(upper->bounds(), &editor);
    const double height = area.height() * (doubleLine ? 2 : 1);
    const double reach = area.height() * kMarksReachInLines;
    return Rect(area.x(), area.y() - reach, area.width(), height + 2 * reach);
}

Rect areaOfLine(const TOVEditorView& editor, TOVEditorLineView* upper) {
    return areaOfLine(editor, upper, lowerOf(upper) != nullptr);
}

// The upper (or single) line of the bar, while the bar is in the song.
Line* upperLineOf(const Bar* bar) {
    Line* line = bar != nullptr ? bar->line() : nullptr;
    if (line != nullptr && line->upper() != nullptr) {
        line = line->upper();
    }
    return line;
}

template <typename T>
void eraseAll(std::vector<T*>& list, const T* object) {
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// Bar views asking for their lines' bands to be laid out are noted while one lives; the outermost lays out
// each line noted once, when it ends.
class TOVEditorRefresher::DeferredBands {
public:
    explicit DeferredBands(TOVEditorRefresher& owner) : owner_(owner), outermost_(!owner.deferringBands_) {
        owner_.deferringBands_ = true;
    }
    ~DeferredBands() {
        if (outermost_) {
            owner_.deferringBands_ = false;
            owner_.layOutDeferredBands();
        }
    }
    DeferredBands(const DeferredBands&) = delete;
    DeferredBands& operator=(const DeferredBands&) = delete;

private:
    TOVEditorRefresher& owner_;
    bool outermost_;
};

class TOVEditorRefresher::Rebuilding {
public:
    explicit Rebuilding(TOVEditorRefresher& owner) : owner_(owner) {
        assert(!owner_.rebuilding_ && "a rebuild of the editor's views started inside another");
        owner_.rebuilding_ = true;
    }
    ~Rebuilding() { owner_.rebuilding_ = false; }
    Rebuilding(const Rebuilding&) = delete;
    Rebuilding& operator=(const Rebuilding&) = delete;

private:
    TOVEditorRefresher& owner_;
};

TOVEditorRefresher::TOVEditorRefresher(TOVEditorView& editor) : editor_(editor) {}

TOVEditorRefresher::~TOVEditorRefresher() {
    // Let go while the editor view still stands.
    retiringBarViews_.clear();
    retiringViews_.clear();
    retiredViews_.clear();
}

// --- What changed ---

bool TOVEditorRefresher::isInDocument(const TOVManagedObject* object) const {
    if (const auto* bar = dynamic_cast<const Bar*>(object)) {
        return isInDocument(bar);
    }
    if (const auto* symbol = dynamic_cast<const Symbol*>(object)) {
        return isInDocument(symbol);
    }
    if (const auto* line = dynamic_cast<const Line*>(object)) {
        return isInDocument(line);
    }
    if (const auto* page = dynamic_cast<const Page*>(object)) {
        return isInDocument(page);
    }
    return object != nullptr && !object->isDeleted() && editor_.docData() != nullptr;
}

bool TOVEditorRefresher::isInDocument(const Page* page) const {
    const Document* document = editor_.docData();
    return page != nullptr && !page->isDeleted() && document != nullptr && page->document() == document;
}

bool TOVEditorRefresher::isInDocument(const Line* line) const {
    if (line == nullptr || line->isDeleted()) {
        return false;
    }
    if (const Line* upper = line->upper()) {
        return isInDocument(upper);
    }
    return isInDocument(line->page());
}

bool TOVEditorRefresher::isInDocument(const Bar* bar) const {
    return bar != nullptr && !bar->isDeleted() && isInDocument(bar->line());
}

bool TOVEditorRefresher::isInDocument(const Symbol* symbol) const {
    if (symbol == nullptr || symbol->isDeleted()) {
        return false;
    }
    const Bar* bar = symbol->bar();
    if (bar != nullptr) {
        return isInDocument(bar);
    }
    const Document* document = editor_.docData();
    return document != nullptr && symbol->document() == document;
}

std::vector<TOVEditorRefresher::Rebuilt> TOVEditorRefresher::refresh(const Changes& changes) {
    const TOVBarId selected = editor_.selectedBarId();
    std::vector<Rebuilt> out;
    {
        const Rebuilding rebuilding(*this);
        // The song first, whole as far as the change reaches, then the views, which only read it.
        measureChangedSong(changes);
        const MeasuringWrites writes(editor_.docData());
        // Lines came, went or moved between slots and pages: the page tree follows the document, keeping the
        // views of the lines laid out as before and building the others. Before the metres below, which
        // look at the bar views as they now stand.
        std::vector<Line*> rebuiltLines;
        if (changes.pages) {
            const PageViewsUpdate update = updatePageViewsNow();
            for (std::size_t i = 0; i < update.pageViewsBuilt; ++i) {
                out.push_back(Rebuilt{Rebuilt::PageView, nullptr, 0});
            }
            for (TOVEditorLineView* lineView : update.lineViewsBuilt) {
                rebuiltLines.push_back(lineView->line());
                out.push_back(Rebuilt{lineView->isLowerPart() ? Rebuilt::LowerLineView : Rebuilt::LineView,
                                      lineView->line(), lineView->barViewArray().size()});
            }
        }
        {
            // Each line whose bars or objects are rebuilt lays out its band once, when all of them stand: a
            // bar view lays it out again for each chord it takes, and once more for its notes.
            const DeferredBands bands(*this);
            std::vector<Rebuilt> rest = refreshLinesAndBars(changes, std::move(rebuiltLines));
            out.insert(out.end(), rest.begin(), rest.end());
            if (changes.documentSymbols) {
                editor_.createAllSymbolViews();
            }
            refreshObjects(changes, out);
        }
        // The object views of the lines let wait leave the editor view in one pass.
        retireLeftViews();
    }
    // A rebuilt line or page has new bar views: the bar selected before is selected again in its new view,
    // its line built now if it waits.
    if (TOVEditorBarView* old = editor_.selectedBar(); old != nullptr && old->superview() == nullptr) {
        editor_.selectBar(selected);
    }
    return out;
}

std::vector<TOVEditorRefresher::Rebuilt>
TOVEditorRefresher::refreshLinesAndBars(const Changes& changes, std::vector<Line*> rebuiltLines) {
    std::vector<Rebuilt> out;
    // What the change took out of the song stays in the lists; it has no view and is never read through.
    std::vector<Line*> lines = changes.lines != nullptr ? *changes.lines : std::vector<Line*>();
    std::vector<Bar*> bars = changes.bars != nullptr ? *changes.bars : std::vector<Bar*>();
    const auto addLine = [&lines](Line* line) {
        if (line != nullptr && std::find(lines.begin(), lines.end(), line) == lines.end()) {
            lines.push_back(line);
        }
    };
    if (changes.timeStates) {
        // The metres in force are current again; the lines of the bars that now take another one follow,
        // and those of the bars recorded: a line's chords stand clear of the notes of all its bars, so its
        // bars are rebuilt together.
        for (Bar* bar : bars) {
            if (isInDocument(bar)) {
                addLine(upperLineOf(bar));
            }
        }
        for (const auto& pageView : editor_.pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    Bar* bar = barView->bar();
                    if (bar != nullptr && bar->timeMode() != barView->timeModeOfLayout()) {
                        addLine(upperLineOf(bar));
                    }
                }
            }
        }
    }
    // Where two bars or more of one line changed, the line is rebuilt with them: a line's chords stand clear
    // of the notes of all its bars, and bars rebuilt one after another would each lift the chords against
    // notes of the others that are about to go.
    {
        std::vector<std::pair<Line*, int>> changedBarsOfLine;
        for (Bar* bar : bars) {
            Line* line = isInDocument(bar) ? upperLineOf(bar) : nullptr;
            if (line == nullptr) {
                continue;
            }
            const auto found = std::find_if(changedBarsOfLine.begin(), changedBarsOfLine.end(),
                                            [line](const auto& entry) { return entry.first == line; });
            if (found == changedBarsOfLine.end()) {
                changedBarsOfLine.emplace_back(line, 1);
            } else if (++found->second == 2) {
                addLine(line);
            }
        }
    }
    // A line built anew with the pages has its bars built anew too.
    for (Line* line : rebuiltLines) {
        eraseAll(lines, line);
        for (Bar* bar : line->bars()) {
            eraseAll(bars, bar);
        }
    }

    // Many lines to rebuild: those out of sight wait, the others are rebuilt now. A line already waiting is
    // rebuilt only once it comes into sight.
    std::size_t linesToRebuild = 0;
    {
        std::vector<const Line*> counted(lines.begin(), lines.end());
        for (Bar* bar : bars) {
            Line* line = isInDocument(bar) ? upperLineOf(bar) : nullptr;
            if (line != nullptr && std::find(counted.begin(), counted.end(), line) == counted.end()) {
                counted.push_back(line);
            }
        }
        linesToRebuild = counted.size();
    }
    const bool defers = linesToRebuild > kLinesRebuiltAtOnce;
    const Rect keptCurrent = defers || hasWaitingLines() ? areaKeptCurrent() : Rect();
    // Whether the line view waits rather than being rebuilt now; it is then let wait.
    const auto waits = [this, defers, &keptCurrent, &out](TOVEditorLineView& lineView) {
        if ((!defers && !lineView.waitsForRebuild()) || rebuildsLineViewAtOnce(lineView, keptCurrent)) {
            return false;
        }
        if (!lineView.waitsForRebuild()) {
            out.push_back(Rebuilt{Rebuilt::LetWait, lineView.line(), 0});
        }
        letLineViewWait(&lineView);
        return true;
    };
    // The line views of the lines, found in one walk of the tree; only those are kept, not one entry for
    // every line of the song.
    std::unordered_map<const Line*, TOVEditorLineView*> lineViews;
    if (!lines.empty()) {
        const std::unordered_set<const Line*> wanted(lines.begin(), lines.end());
        for (const auto& pageView : editor_.pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                if (wanted.contains(lineView->line())) {
                    lineViews.emplace(lineView->line(), lineView.get());
                }
            }
        }
    }

    // The object views of the rebuilt lines and bars leave the editor view, which holds those of the whole
    // song, in one pass once all are rebuilt: even a single bar's few, each taken out on its own, would move
    // every view listed after it, once per view.
    std::optional<platform::View::BatchedRemoval> batch;
    if (!lines.empty() || !bars.empty()) {
        batch.emplace(editor_);
    }
    // The bars of the lines handled leave the list of bars in one pass.
    std::unordered_set<const Bar*> barsOfLines;
    for (Line* line : lines) {
        if (!isInDocument(line)) {
            continue;
        }
        const auto found = lineViews.find(line);
        if (TOVEditorLineView* lineView = found != lineViews.end() ? found->second : nullptr;
            lineView != nullptr && !waits(*lineView)) {
            lineView->recreateAllSubViews();
            out.push_back(Rebuilt{Rebuilt::LineView, line, lineView->barViewArray().size()});
        }
        for (Bar* bar : line->bars()) {
            barsOfLines.insert(bar);
        }
    }
    if (!barsOfLines.empty()) {
        std::erase_if(bars, [&barsOfLines](const Bar* bar) { return barsOfLines.contains(bar); });
    }
    for (Bar* bar : bars) {
        if (!isInDocument(bar)) {
            continue;
        }
        // A bar of a waiting line has no view; a view found that shows another bar of the same number is
        // not this bar's.
        Line* line = bar->line();
        TOVEditorBarView* barView =
            editor_.barViewFromNumberInLower(bar->num(), line != nullptr && line->upper() != nullptr);
        if (barView == nullptr || barView->bar() != bar) {
            // The bar's line waits: it is built from the song, measured already, later.
            continue;
        }
        if (defers) {
            if (auto* lineView = dynamic_cast<TOVEditorLineView*>(barView->superview());
                lineView != nullptr && waits(*lineView)) {
                continue;
            }
        }
        barView->recreateAllSubViews();
        out.push_back(Rebuilt{Rebuilt::BarView, bar, 1});
    }
    batch.reset();
    return out;
}

bool TOVEditorRefresher::defersBandLayoutOf(TOVEditorBarView& barView) {
    if (!deferringBands_) {
        return false;
    }
    bandsToLayOut_.push_back(barView.weak_from_this());
    return true;
}

bool TOVEditorRefresher::defersNoteBlocksOf(TOVEditorBarView& barView) {
    if (!deferringBands_) {
        return false;
    }
    // A bar's notes come one after another in the refresh's list.
    const platform::View* last =
        noteBlocksToCheck_.empty() ? nullptr : noteBlocksToCheck_.back().lock().get();
    if (last != &barView) {
        noteBlocksToCheck_.push_back(barView.weak_from_this());
    }
    return true;
}

void TOVEditorRefresher::layOutDeferredBands() {
    const MeasuringWrites writes(editor_.docData());
    // The notes stand where their blocks put them before the bands look at their ink. A bar noted twice
    // finds its blocks unchanged the second time.
    std::vector<std::weak_ptr<platform::View>> blocks;
    blocks.swap(noteBlocksToCheck_);
    for (const auto& weak : blocks) {
        const auto view = weak.lock();
        if (auto* barView = static_cast<TOVEditorBarView*>(view.get());
            barView != nullptr && barView->editorView() == &editor_) {
            barView->updateNoteViewsIfBlocksChanged();
        }
    }
    std::vector<std::weak_ptr<platform::View>> noted;
    noted.swap(bandsToLayOut_);
    // A line's band keeps clear of what the line above shows, signs moved by that line's band included: the
    // lines are laid out in the song's order, as when they are built.
    std::unordered_set<const platform::View*> lines;
    std::vector<std::shared_ptr<platform::View>> alone;
    for (const auto& weak : noted) {
        auto view = weak.lock();
        auto* barView = static_cast<TOVEditorBarView*>(view.get());
        // A bar view that left the tree since has nothing to lay out.
        if (barView == nullptr || barView->editorView() != &editor_) {
            continue;
        }
        if (const platform::View* line = barView->lineView()) {
            lines.insert(line);
        } else {
            alone.push_back(std::move(view));
        }
    }
    if (!lines.empty()) {
        for (const auto& pageView : editor_.pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                if (lines.count(lineView.get()) == 0 || lineView->barViewArray().empty()) {
                    continue;
                }
                // A line below that is noted itself is laid out next, after this one.
                const TOVEditorLineView* below = TOVLineBandLayout::lineViewBelow(*lineView);
                lineView->barViewArray().front()->updateChordRaiseOfLine(below == nullptr ||
                                                                         lines.count(below) == 0);
            }
        }
    }
    for (const auto& view : alone) {
        static_cast<TOVEditorBarView&>(*view).updateChordRaiseOfLine();
    }
}

void TOVEditorRefresher::refreshObjects(const Changes& changes, std::vector<Rebuilt>& out) {
    static const std::vector<Symbol*> noSymbols;
    static const std::vector<Chord*> noChords;
    static const std::vector<Note*> noNotes;
    const std::vector<Symbol*>& symbols = changes.symbols != nullptr ? *changes.symbols : noSymbols;
    const std::vector<Chord*>& chords = changes.chords != nullptr ? *changes.chords : noChords;
    const std::vector<Note*>& notes = changes.notes != nullptr ? *changes.notes : noNotes;
    const std::size_t objectCount = symbols.size() + chords.size() + notes.size();
    // Many objects (every chord and note of a song transposed) find the views of their lines in one walk of
    // the tree, not in one walk each, and the view of their bar among the few of the line; the objects of a
    // waiting line have no views to refresh. Objects spread over many lines (a transposition undone) let the
    // lines out of sight wait. Each line view comes with its place in the song.
    std::unordered_map<const Line*, std::pair<TOVEditorLineView*, std::size_t>> lineViews;
    bool objectsDefer = false;
    if (objectCount > 1) {
        for (const auto& pageView : editor_.pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                lineViews.emplace(lineView->line(), std::pair(lineView.get(), lineViews.size()));
            }
        }
        // A count only, and only as far as it decides: an object the change took out may count its line.
        std::vector<const Line*> objectLines;
        const auto addLinesOf = [&objectLines](const auto& objects) {
            for (Symbol* object : objects) {
                if (objectLines.size() > kLinesRebuiltAtOnce) {
                    return;
                }
                Line* line = upperLineOf(object->isDeleted() ? nullptr : object->bar());
                if (line != nullptr && (objectLines.empty() || objectLines.back() != line) &&
                    std::find(objectLines.begin(), objectLines.end(), line) == objectLines.end()) {
                    objectLines.push_back(line);
                }
            }
        };
        addLinesOf(symbols);
        addLinesOf(chords);
        addLinesOf(notes);
        objectsDefer = objectLines.size() > kLinesRebuiltAtOnce;
    }
    const Rect objectsKeptCurrent = objectsDefer || hasWaitingLines() ? areaKeptCurrent() : Rect();
    std::unordered_map<const TOVEditorLineView*, bool> lineWaits;
    // The lines found to wait, with their places: they are let wait once all objects are seen, in the song's
    // order, so that each finds the line before it waiting too where it does.
    std::vector<std::pair<std::size_t, TOVEditorLineView*>> linesToWait;
    // The view of the object's line, if it has one.
    const auto lineViewOf =
        [&lineViews](const Bar* bar) -> const std::pair<TOVEditorLineView*, std::size_t>* {
        if (lineViews.empty() || bar == nullptr) {
            return nullptr;
        }
        const auto found = lineViews.find(bar->line());
        return found != lineViews.end() ? &found->second : nullptr;
    };
    // Whether the object's view is left to the rebuild of its waiting line.
    const auto waitsWithItsLine = [this, &lineViewOf, &lineWaits, &linesToWait, objectsDefer,
                                   &objectsKeptCurrent](const Bar* bar) {
        const auto* found = lineViewOf(bar);
        if (found == nullptr) {
            return false;
        }
        TOVEditorLineView* lineView = found->first;
        if (lineView->waitsForRebuild()) {
            return true;
        }
        if (!objectsDefer) {
            return false;
        }
        const auto known = lineWaits.find(lineView);
        if (known != lineWaits.end()) {
            return known->second;
        }
        const bool wait = !rebuildsLineViewAtOnce(*lineView, objectsKeptCurrent);
        if (wait) {
            linesToWait.emplace_back(found->second, lineView);
        }
        lineWaits.emplace(lineView, wait);
        return wait;
    };
    // The layout view that holds the object's view, walking the whole tree: the editor view for a drawing
    // tool on the page, else the first bar view of the object's bar.
    const auto layoutViewOf = [this](const Symbol* object) -> TOVLayoutView* {
        Bar* bar = object->bar();
        if (bar == nullptr) {
            return &editor_;
        }
        for (const auto& pageView : editor_.pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    if (barView->bar() == bar) {
                        return barView.get();
                    }
                }
            }
        }
        return nullptr;
    };
    const auto updateIn = [&out](TOVLayoutView& layoutView, Symbol* object) {
        layoutView.objectShouldUpdateView(object);
        out.push_back(Rebuilt{Rebuilt::ObjectView, object, 0});
    };
    const auto refreshEach = [this, &lineViewOf, &layoutViewOf, &waitsWithItsLine,
                              &updateIn](const auto& objects) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            platform::prefetchObjectsAhead(objects, i);
            Symbol* object = objects[i];
            // The line's rebuild makes the views of its objects: they are not looked at one by one.
            if (object->isDeleted() || waitsWithItsLine(object->bar()) || !isInDocument(object)) {
                continue;
            }
            // A view found that no longer shows its bar is not used.
            Bar* bar = object->bar();
            std::shared_ptr<TOVEditorBarView> barView;
            if (const auto* found = lineViewOf(bar)) {
                for (const auto& view : found->first->barViewArray()) {
                    if (view->bar() == bar) {
                        barView = view;
                        break;
                    }
                }
            }
            if (barView != nullptr && barView->superview() != nullptr) {
                updateIn(*barView, object);
            } else if (TOVLayoutView* layoutView = layoutViewOf(object)) {
                updateIn(*layoutView, object);
            }
        }
    };
    {
        // As for the rebuilt lines and bars: the object views that the refreshes take down leave the editor
        // view in one pass.
        std::optional<platform::View::BatchedRemoval> objectBatch;
        if (objectCount > 1) {
            objectBatch.emplace(editor_);
        }
        {
            // Each line whose objects were refreshed lays out its band once, when all of them stand.
            const DeferredBands bands(*this);
            refreshEach(symbols);
            refreshEach(chords);
            refreshEach(notes);
        }
        std::sort(linesToWait.begin(), linesToWait.end());
        for (const auto& [place, lineView] : linesToWait) {
            out.push_back(Rebuilt{Rebuilt::LetWait, lineView->line(), 0});
            letLineViewWait(lineView);
        }
    }
    retireLeftViews();
}

void TOVEditorRefresher::rebuildEveryBarView() {
    const Rebuilding rebuilding(*this);
    // A change of the whole song is measured whole, the lines and pages that wait with the others, before
    // any view is rebuilt.
    if (Document* document = editor_.docData()) {
        editor_.measures().measureSong(*document);
    }
    const auto pageViews = editor_.pageViewArray();
    std::size_t lineCount = 0;
    for (const auto& pageView : pageViews) {
        for (const auto& lineView : pageView->lineViewArray()) {
            if (!lineView->isLowerPart() && !lineView->barViewArray().empty()) {
                ++lineCount;
            }
        }
    }
    const bool defers = lineCount > kLinesRebuiltAtOnce;
    const Rect keptCurrent = defers ? areaKeptCurrent() : Rect();
    // The lines out of sight give up their views once every bar is visited: both staves of a double line
    // are visited before they go together.
    std::vector<std::shared_ptr<TOVEditorLineView>> toWait;
    {
        // Each line rebuilt lays out its band once, after all its bars.
        const DeferredBands bands(*this);
        const MeasuringWrites writes(editor_.docData());
        for (const auto& pageView : pageViews) {
            const auto lineViews = pageView->lineViewArray();
            for (const auto& lineView : lineViews) {
                const bool waits = defers && !lineView->barViewArray().empty() &&
                                   !rebuildsLineViewAtOnce(*lineView, keptCurrent);
                if (waits) {
                    toWait.push_back(lineView);
                }
                const auto barViews = lineView->barViewArray();
                for (const auto& barView : barViews) {
                    if (barView->bar() == nullptr) {
                        continue;
                    }
                    if (!waits) {
                        barView->recreateAllSubViews();
                    }
                }
            }
        }
    }
    for (const auto& lineView : toWait) {
        letLineViewWait(lineView.get());
    }
    retireLeftViews();
}

// --- The page tree after lines moved ---

TOVEditorRefresher::PageViewsUpdate TOVEditorRefresher::updatePageViews() {
    const Rebuilding rebuilding(*this);
    Changes changes;
    changes.pages = true;
    measureChangedSong(changes);
    const MeasuringWrites writes(editor_.docData());
    return updatePageViewsNow();
}

TOVEditorRefresher::PageViewsUpdate TOVEditorRefresher::updatePageViewsNow() {
    PageViewsUpdate update;
    Document* document = editor_.docData();
    if (document == nullptr) {
        return update;
    }
    TOVEditorView& editor = editor_;
    TOVLayoutController* delegate = editor.delegate();
    // Pages still waiting are built first: from here on every page of the tree has its line views.
    if (!waitingPages_.empty() && !editor.buildsPagesAsPrinted()) {
        buildSomeWaitingPages(waitingPages_.size());
    }
    retireLeftViews();
    if (delegate != nullptr) {
        delegate->layoutViewWillUpdateSubviews(&editor);
    }
    // The whole column is to be drawn again first: each of the thousands of views moved below then asks for
    // an area already asked for, which the host takes at once, instead of a region growing by every one.
    editor.setNeedsDisplay();

    // Every line view as it stands, by its line, with its origin in the editor view.
    struct Held {
        std::shared_ptr<TOVEditorLineView> view;
        Point origin;
    };
    std::unordered_map<const Line*, Held> held;
    std::unordered_map<const Page*, std::shared_ptr<TOVEditorPageView>> oldPageViews;
    for (const auto& pageView : editor.pageViewArray_) {
        const Point pageOrigin = pageView->frame().origin;
        for (auto& lineView : pageView->releaseLineViews()) {
            const Point at = lineView->frame().origin;
            const Line* line = lineView->line();
            held[line] = Held{std::move(lineView), Point{pageOrigin.x + at.x, pageOrigin.y + at.y}};
        }
        oldPageViews[pageView->page()] = pageView;
    }

    // The pages and their line slots as the document has them now, and which line views keep their lines.
    // Nothing is moved yet: taking down the views that go can have the note views next to them placed
    // again, which must happen before any view moves.
    struct Slot {
        Line* line;
        double y;
        std::shared_ptr<TOVEditorLineView> kept;
        Point was;
    };
    struct PagePlan {
        std::shared_ptr<TOVEditorPageView> view;
        Rect frame;
        std::vector<Slot> lineSlots;
    };
    std::vector<PagePlan> plans;
    std::vector<const platform::View*> addedPages;
    for (Page* page : document->pageArray()) {
        if (page->aPage() == 0) {
            continue;
        }
        PagePlan plan;
        plan.frame = TOVEditorView::frameOfPage(page);
        if (const auto found = oldPageViews.find(page); found != oldPageViews.end()) {
            plan.view = std::move(found->second);
            oldPageViews.erase(found);
        } else {
            plan.view = std::make_shared<TOVEditorPageView>(plan.frame, delegate);
            editor.addSubview(plan.view);
            plan.view->setPageWithoutLineViews(page);
            ++update.pageViewsBuilt;
            addedPages.push_back(plan.view.get());
        }
        // The height of a slot depends only on the page's count of slots.
        const double height = plan.view->lineHeight();
        // A line view waiting for its rebuild shows nothing yet: it keeps its line wherever the line went.
        const auto keeps = [&held, height](const Line* line) {
            const auto found = held.find(line);
            return found != held.end() && (found->second.view->waitsForRebuild() ||
                                           found->second.view->showsItsLineAsItStandsAtHeight(height));
        };
        double y = TOVEditorPageView::kMarginY;
        for (Line* line : page->lineArray()) {
            Line* lower = line->lower();
            // Both staves of a double line are kept, or both built anew.
            const bool keep = keeps(line) && (lower == nullptr || keeps(lower));
            for (Line* each : {line, lower}) {
                if (each == nullptr) {
                    continue;
                }
                Slot slot{each, y, nullptr, Point{0, 0}};
                if (keep) {
                    const auto found = held.find(each);
                    slot.kept = std::move(found->second.view);
                    slot.was = found->second.origin;
                    held.erase(found);
                }
                plan.lineSlots.push_back(std::move(slot));
                y += height;
            }
        }
        plans.push_back(std::move(plan));
    }

    // What no longer shows its line goes, with its object views, and so do the pages that went.
    {
        const platform::View::BatchedRemoval batch(editor);
        for (auto& [line, gone] : held) {
            gone.view->removeFromSuperview();
        }
        for (auto& [page, gone] : oldPageViews) {
            gone->removeFromSuperview();
        }
    }

    // The kept line views go to their slots, new empty ones take the others.
    TOVEditorView::PageViewArray pageViews;
    std::vector<std::pair<std::shared_ptr<TOVEditorLineView>, Line*>> toBuild;
    std::vector<std::pair<TOVEditorLineView*, Point>> lineMoves;
    std::unordered_map<const TOVObjectViewOwner*, Point> barMoves;
    for (PagePlan& plan : plans) {
        TOVEditorPageView& pageView = *plan.view;
        if (pageView.frame() != plan.frame) {
            pageView.setFrame(plan.frame);
        }
        const double height = pageView.lineHeight();
        const double width = pageView.bounds().width();
        const Point pageOrigin = pageView.frame().origin;
        TOVEditorPageView::LineViewArray lineViews;
        for (Slot& slot : plan.lineSlots) {
            std::shared_ptr<TOVEditorLineView> lineView = std::move(slot.kept);
            if (lineView && lineView->waitsForRebuild()) {
                // Nothing of it to move: its bars are laid out when it is built, at the slot's height.
                pageView.addSubview(lineView);
                lineView->setFrame(Rect(0, slot.y, width, height));
            } else if (lineView) {
                pageView.addSubview(lineView);
                lineView->setFrameOrigin(Point{0, slot.y});
                const Point delta{pageOrigin.x - slot.was.x, pageOrigin.y + slot.y - slot.was.y};
                if (delta.x != 0 || delta.y != 0) {
                    lineMoves.emplace_back(lineView.get(), delta);
                    for (const auto& barView : lineView->barViewArray()) {
                        barMoves[barView.get()] = delta;
                    }
                }
            } else {
                lineView = std::make_shared<TOVEditorLineView>(Rect(0, slot.y, width, height), delegate);
                pageView.addSubview(lineView);
                toBuild.emplace_back(lineView, slot.line);
            }
            lineViews.push_back(std::move(lineView));
        }
        pageView.adoptLineViews(std::move(lineViews));
        pageViews.push_back(std::move(plan.view));
    }
    editor.pageViewArray_ = std::move(pageViews);

    // The object views of the moved lines live in the editor view, in its coordinates: they move with their
    // bar (the barlines, ties, slurs and signs of the notes included), the line's first barline and brace
    // with the line.
    if (!lineMoves.empty()) {
        const auto shift = [](platform::View& view, Point delta) {
            const Point origin = view.frame().origin;
            view.setFrameOrigin(Point{origin.x + delta.x, origin.y + delta.y});
        };
        ObjectViewTest isObjectView;
        for (const auto& subview : editor.subviews()) {
            if (!isObjectView(*subview)) {
                continue;
            }
            auto& objectView = static_cast<TOVObjectView&>(*subview);
            TOVObjectViewOwner* owner = objectView.barViewBelongTo();
            if (owner == nullptr) {
                continue;
            }
            if (const auto found = barMoves.find(owner); found != barMoves.end()) {
                shift(objectView, found->second);
            }
        }
        for (const auto& [lineView, delta] : lineMoves) {
            for (const auto& barLine : lineView->barLineViewArray()) {
                if (barLine->barViewBelongTo() == nullptr) {
                    shift(*barLine, delta);
                }
            }
            if (const auto& brace = lineView->multiLineBraceView()) {
                shift(*brace, delta);
            }
        }
    }

    // The new line views are built in the song's order, each finding the bars around it in place. Many of
    // them: those out of sight wait (both staves of a double line alike, as the upper one decides).
    const bool manyLines = toBuild.size() > kLinesRebuiltAtOnce;
    const Rect keptCurrent = manyLines ? areaKeptCurrent() : Rect();
    for (const auto& [lineView, line] : toBuild) {
        if (manyLines) {
            Line* upperLine = line->upper() != nullptr ? line->upper() : line;
            const auto upperView =
                std::find_if(toBuild.begin(), toBuild.end(),
                             [upperLine](const auto& each) { return each.second == upperLine; });
            const bool waits =
                upperView != toBuild.end() &&
                (upperView->first == lineView
                     ? !areaOfLine(editor, lineView.get(), line->lower() != nullptr).intersects(keptCurrent)
                     : upperView->first->waitsForRebuild());
            if (waits) {
                lineView->setLineToBuildLater(line);
                if (line->upper() == nullptr) {
                    waitingLines_.push_back(lineView);
                }
                continue;
            }
        }
        lineView->setLine(line);
        if (line->lower() != nullptr) {
            lineView->createBraceView();
        } else {
            lineView->removeBraceView();
        }
        update.lineViewsBuilt.push_back(lineView.get());
    }
    if (manyLines && !waitingLines_.empty()) {
        scheduleWaitingLines();
    }
    // A new page view was added on top of the object views: it goes below them all, the others keeping their
    // order (what restackSubviews gives, without the type of each of thousands of views asked again).
    if (!addedPages.empty()) {
        const auto isAdded = [&addedPages](const platform::View& view) {
            return std::find(addedPages.begin(), addedPages.end(), &view) != addedPages.end();
        };
        editor.sortSubviews([&isAdded](const platform::View& a, const platform::View& b) {
            return isAdded(a) && !isAdded(b);
        });
    }
    for (std::size_t i = 0; i < editor.pageViewArray_.size(); ++i) {
        editor.pageViewArray_[i]->setSong(i == 0 ? document->song() : nullptr);
    }
    editor.createAllSymbolViews();
    if (delegate != nullptr) {
        delegate->layoutViewDidlUpdateSubviews(&editor);
    }
    editor.setNeedsDisplay();
    return update;
}

// --- Building what waits ---

void TOVEditorRefresher::buildEverything() {
    buildWaitingPages();
    buildWaitingLines();
}

void TOVEditorRefresher::buildWaitingPages() {
    if (!waitingPages_.empty() && !isRebuilding() && !buildingWaitingPages_ &&
        !editor_.buildsPagesAsPrinted()) {
        const Rebuilding rebuilding(*this);
        buildSomeWaitingPages(waitingPages_.size());
    }
}

void TOVEditorRefresher::buildWaitingLines() {
    if (waitingLines_.empty() || isRebuilding() || buildingWaitingPages_) {
        return;
    }
    buildSomeWaitingLines(std::numeric_limits<std::size_t>::max());
}

void TOVEditorRefresher::buildViewsOfBar(TOVBarId barId) {
    if (barId.barNumber < 0 || isRebuilding() || buildingWaitingPages_) {
        return;
    }
    const auto number = static_cast<std::uint64_t>(barId.barNumber);
    if (editor_.barViewFromNumberInLower(number, barId.lower) != nullptr) {
        return;
    }
    // Not among the pages built so far: the others are built.
    buildWaitingPages();
    if (waitingLines_.empty() || editor_.barViewFromNumberInLower(number, barId.lower) != nullptr) {
        return;
    }
    // Nor among the lines built: the waiting line that holds the bar is built, the others wait on.
    for (const auto& lineView : liveWaitingLines()) {
        const Line* line = lineView->line();
        if (line != nullptr && barId.lower) {
            line = line->lower();
        }
        if (line == nullptr || line->isDeleted()) {
            continue;
        }
        const std::vector<Bar*> bars = line->barArray();
        if (std::any_of(bars.begin(), bars.end(),
                        [number](const Bar* bar) { return bar->num() == number; })) {
            buildWaitingLineView(lineView.get());
            break;
        }
    }
    liveWaitingLines();
}

void TOVEditorRefresher::buildNeighbourLinesOf(const TOVEditorBarView* barView) {
    if (barView == nullptr || waitingLines_.empty() || isRebuilding() || buildingWaitingPages_) {
        return;
    }
    TOVEditorLineView* lineView = barView->lineView();
    if (lineView == nullptr) {
        return;
    }
    for (TOVEditorLineView* neighbour : {lineView->previousLineView(), lineView->nextLineView()}) {
        if (neighbour != nullptr && neighbour->waitsForRebuild()) {
            buildWaitingLineView(neighbour);
        }
    }
    liveWaitingLines();
}

void TOVEditorRefresher::buildLinesMeeting(const Rect& area) {
    if (waitingLines_.empty() || isRebuilding() || buildingWaitingPages_) {
        return;
    }
    for (const auto& lineView : liveWaitingLines()) {
        if (areaOfLine(editor_, lineView.get()).intersects(area)) {
            buildWaitingLineView(lineView.get());
        }
    }
    liveWaitingLines();
}

void TOVEditorRefresher::buildWaitingLineView(TOVEditorLineView* lineView) {
    TOVEditorLineView* upper = upperOf(lineView);
    if (upper == nullptr) {
        return;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    // A line the edit took out of the song waits until the refresh takes its view down.
    if ((!upper->waitsForRebuild() && (lower == nullptr || !lower->waitsForRebuild())) ||
        upper->line() == nullptr || upper->line()->isDeleted()) {
        return;
    }
    retireLeftViews();
    const Rebuilding rebuilding(*this);
    const MeasuringWrites writes(editor_.docData());
    upper->recreateAllSubViews();
    upper->setNeedsDisplay();
    if (lower != nullptr) {
        lower->setNeedsDisplay();
    }
}

std::vector<std::shared_ptr<TOVEditorLineView>> TOVEditorRefresher::liveWaitingLines() const {
    std::vector<std::shared_ptr<TOVEditorLineView>> live;
    std::vector<std::weak_ptr<TOVEditorLineView>> still;
    for (const auto& weak : waitingLines_) {
        std::shared_ptr<TOVEditorLineView> lineView = weak.lock();
        if (lineView && lineView->waitsForRebuild() && lineView->isDescendantOf(&editor_)) {
            live.push_back(std::move(lineView));
            still.push_back(weak);
        }
    }
    waitingLines_ = std::move(still);
    return live;
}

void TOVEditorRefresher::buildSomeWaitingLines(std::size_t count) {
    std::vector<std::shared_ptr<TOVEditorLineView>> lines = liveWaitingLines();
    if (lines.empty()) {
        return;
    }
    // The lines nearest what the window shows (or the selected bar) come first; all of them in the song's
    // order, which is the column's from the top.
    std::vector<std::pair<double, std::shared_ptr<TOVEditorLineView>>> order;
    order.reserve(lines.size());
    double centre = 0;
    if (count < lines.size()) {
        if (const Rect shown = areaKeptCurrent(); !shown.isEmpty()) {
            centre = shown.midY();
        } else if (TOVEditorBarView* selected = editor_.selectedBar();
                   selected != nullptr && selected->superview() != nullptr) {
            centre = selected->convertRectToView(selected->bounds(), &editor_).midY();
        }
    }
    for (auto& lineView : lines) {
        const double y = lineView->convertRectToView(lineView->bounds(), &editor_).midY();
        order.emplace_back(count < lines.size() ? std::abs(y - centre) : y, std::move(lineView));
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t n = std::min(count, order.size());
    for (std::size_t i = 0; i < n; ++i) {
        buildWaitingLineView(order[i].second.get());
    }
    liveWaitingLines();
}

void TOVEditorRefresher::scheduleWaitingLines() {
    if (waitingLinesScheduled_) {
        return;
    }
    waitingLinesScheduled_ = true;
    const std::uint64_t generation = ++waitingLinesGeneration_;
    platform::MainLoop::deferAfterPendingEvents(
        [weak = std::weak_ptr<platform::View>(editor_.weak_from_this()), generation] {
            const auto alive = std::static_pointer_cast<TOVEditorView>(weak.lock());
            if (!alive) {
                return;
            }
            TOVEditorRefresher& owner = alive->refresher();
            if (owner.waitingLinesGeneration_ != generation) {
                return;
            }
            owner.waitingLinesScheduled_ = false;
            if (!owner.hasWorkForLaterTurns()) {
                return;
            }
            if (!owner.isRebuilding() && !owner.buildingWaitingPages_) {
                owner.retireLeftViews();
                // The views let go first, from the last: those of the lines built meanwhile and then of the
                // lines let wait.
                const std::size_t count = std::min(owner.retiredViews_.size(), kRetiredViewsLetGoPerTurn);
                owner.retiredViews_.erase(owner.retiredViews_.end() - static_cast<std::ptrdiff_t>(count),
                                          owner.retiredViews_.end());
                owner.buildSomeWaitingLines(kLinesBuiltPerTurn);
            }
            if (owner.hasWorkForLaterTurns()) {
                owner.scheduleWaitingLines();
            }
        });
}

// --- Waiting pages ---

void TOVEditorRefresher::buildPages(std::vector<Page*> pages) {
    const Rebuilding rebuilding(*this);
    const MeasuringWrites writes(editor_.docData());
    const bool later = editor_.buildsLaterPagesLater() || editor_.buildsPagesAsPrinted();
    const std::size_t now = later ? std::min(pages.size(), kPagesBuiltFirst) : pages.size();
    for (std::size_t i = 0; i < now; ++i) {
        editor_.addPageView(pages[i]);
    }
    if (now < pages.size()) {
        waitingPages_.assign(pages.begin() + static_cast<std::ptrdiff_t>(now), pages.end());
        // Printing builds them as it reaches them.
        if (!editor_.buildsPagesAsPrinted()) {
            scheduleWaitingPages();
        }
    }
    if (editor_.buildsPagesAsPrinted()) {
        pagesToPrint_ = std::move(pages);
    }
}

void TOVEditorRefresher::forgetEverything() {
    waitingPages_.clear();
    pagesToPrint_.clear();
    pagesReleased_ = 0;
    toolViewsWaiting_ = false;
    ++waitingGeneration_;
    waitingLines_.clear();
    ++waitingLinesGeneration_;
    waitingLinesScheduled_ = false;
    retiringBarViews_.clear();
    retiringViews_.clear();
    noteViewsToUpdate_.clear();
    retiredViews_.clear();
}

double TOVEditorRefresher::bottomOfWaitingPages() const {
    double bottom = 0;
    for (const Page* page : waitingPages_) {
        bottom = std::max(bottom, TOVEditorView::frameOfPage(page).maxY());
    }
    return bottom;
}

void TOVEditorRefresher::buildSomeWaitingPages(std::size_t count) {
    // A line measured again as its page is built writes what follows from the song, as the build of the
    // first pages does while the song opens.
    std::optional<MeasuringWrites> writes(std::in_place, editor_.docData());
    // While the pages are built, the tree grows as in a whole build.
    buildingWaitingPages_ = true;
    const std::size_t n = std::min(count, waitingPages_.size());
    const std::vector<Page*> batch(waitingPages_.begin(),
                                   waitingPages_.begin() + static_cast<std::ptrdiff_t>(n));
    waitingPages_.erase(waitingPages_.begin(), waitingPages_.begin() + static_cast<std::ptrdiff_t>(n));
    TOVLayoutController* delegate = editor_.delegate();
    if (delegate != nullptr) {
        delegate->layoutViewWillUpdateSubviews(&editor_);
    }
    // The subviews stand stacked; only those the new pages add are put in their places.
    const auto& before = editor_.subviews();
    const platform::View* lastStacked = before.empty() ? nullptr : before.back().get();
    for (Page* page : batch) {
        // An edit may have taken the page out of the song meanwhile.
        if (!page->isDeleted() && page->document() == editor_.docData() && page->aPage() != 0) {
            editor_.addPageView(page);
        }
    }
    // Pages printed as they are built have the tools among the subviews already.
    if (editor_.buildsPagesAsPrinted()) {
        editor_.restackSubviewsBelowTools(lastStacked);
    } else {
        editor_.restackSubviewsAbove(lastStacked);
    }
    buildingWaitingPages_ = false;
    if (waitingPages_.empty() && toolViewsWaiting_) {
        toolViewsWaiting_ = false;
        editor_.createAllSymbolViews();
    }
    if (delegate != nullptr) {
        delegate->layoutViewDidlUpdateSubviews(&editor_);
    }
    writes.reset();
    editor_.setNeedsDisplay();
}

void TOVEditorRefresher::scheduleWaitingPages() {
    const std::uint64_t generation = ++waitingGeneration_;
    platform::MainLoop::deferAfterPendingEvents(
        [weak = std::weak_ptr<platform::View>(editor_.weak_from_this()), generation] {
            const auto alive = std::static_pointer_cast<TOVEditorView>(weak.lock());
            // A newer build of the tree has its own pages waiting, or none.
            if (!alive || alive->refresher().waitingGeneration_ != generation ||
                alive->refresher().waitingPages_.empty()) {
                return;
            }
            // A window that is up but not yet on screen shows its first pages before the others are built.
            if (platform::ViewHost* host = alive->host(); host != nullptr && host->awaitsFirstPaint()) {
                host->callAfterNextPaint(
                    [weak, generation] {
                        const auto view = std::static_pointer_cast<TOVEditorView>(weak.lock());
                        if (view && view->refresher().waitingGeneration_ == generation &&
                            !view->refresher().waitingPages_.empty()) {
                            view->refresher().scheduleWaitingPages();
                        }
                    },
                    kFirstPaintWaitMs);
                return;
            }
            TOVEditorRefresher& owner = alive->refresher();
            {
                const Rebuilding rebuilding(owner);
                owner.buildSomeWaitingPages(kPagesBuiltPerTurn);
            }
            if (!owner.waitingPages_.empty()) {
                owner.scheduleWaitingPages();
            }
        });
}

// --- Lines let wait ---

void TOVEditorRefresher::letLineViewWait(TOVEditorLineView* lineView) {
    TOVEditorLineView* upper = upperOf(lineView);
    if (upper == nullptr) {
        return;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    if (upper->waitsForRebuild() && (lower == nullptr || lower->waitsForRebuild())) {
        return;
    }
    for (TOVEditorLineView* staff : {upper, lower}) {
        if (staff == nullptr) {
            continue;
        }
        // The note view before the line's first one (in the line before) loses its partner; a line before
        // that waits too has none (a whole song let wait asks this of every line).
        const TOVEditorLineView* before = staff->previousLineView();
        const bool beforeWaits = before != nullptr && before->waitsForRebuild();
        if (TOVEditorBarView* first = staff->firstBarView();
            !beforeWaits && first != nullptr && !first->noteViewArray().empty()) {
            if (TOVNoteView* previous =
                    first->previousContinuousNoteViewOf(first->noteViewArray().front().get());
                previous != nullptr && previous->barViewBelongTo() != first) {
                noteViewsToUpdate_.push_back(previous->weak_from_this());
            }
        }
        // The staff lines go with the bars: the line is drawn again once built.
        staff->setNeedsDisplay();
        for (auto& view : staff->releaseSubviewsToWait()) {
            const auto& subview = *view;
            if (typeid(subview) == typeid(TOVEditorBarView)) {
                retiringBarViews_.push_back(std::static_pointer_cast<TOVEditorBarView>(view));
            }
            retiringViews_.push_back(std::move(view));
        }
    }
    waitingLines_.push_back(std::static_pointer_cast<TOVEditorLineView>(upper->shared_from_this()));
    scheduleWaitingLines();
}

void TOVEditorRefresher::measureChangedSong(const Changes& changes) {
    Document* document = editor_.docData();
    if (document == nullptr) {
        return;
    }
    const MeasuringWrites writes(document);
    TOVSongMeasures& measures = editor_.measures();
    // Measuring reports what it wrote, and a report may land in the lists: they are read as they came.
    const std::vector<Line*> lines = changes.lines != nullptr ? *changes.lines : std::vector<Line*>();
    const std::vector<Bar*> bars = changes.bars != nullptr ? *changes.bars : std::vector<Bar*>();
    const std::vector<Note*> notes = changes.notes != nullptr ? *changes.notes : std::vector<Note*>();
    // Each line once, both staves, whether its views stand, wait or are about to be built: what its views
    // draw with is stored now, from the song as it stands, so the song never depends on when a line is built.
    std::unordered_set<const Line*> measured;
    const auto measureLine = [&](Line* line) {
        if (line != nullptr && line->upper() != nullptr) {
            line = line->upper();
        }
        if (line != nullptr && isInDocument(line) && measured.insert(line).second) {
            measures.measureLine(*line);
        }
    };
    for (Line* line : lines) {
        measureLine(line);
    }
    {
        // A bar changed alone: its line laid out again as far as the bar's size changed, and the bar's own
        // chords and signs. Two bars or more of one line: the line whole, as the views rebuild it whole.
        std::unordered_map<const Line*, int> changedBarsOfLine;
        for (Bar* bar : bars) {
            if (isInDocument(bar)) {
                ++changedBarsOfLine[upperLineOf(bar)];
            }
        }
        for (Bar* bar : bars) {
            if (!isInDocument(bar)) {
                continue;
            }
            Line* line = upperLineOf(bar);
            if (changedBarsOfLine[line] > 1) {
                measureLine(line);
            } else if (!measured.contains(line)) {
                measures.measureBar(*bar);
            }
        }
    }
    if (changes.pages) {
        // Lines came, went or moved between slots and pages: those whose bars no longer stand at the sizes
        // their page and line lay them out at.
        for (Page* page : document->pageArray()) {
            for (Line* line : page->lineArray()) {
                if (!measured.contains(line) && !measures.lineKeepsItsLayout(*line)) {
                    measureLine(line);
                }
            }
        }
    }
    if (!notes.empty()) {
        // The signs of the notes changed (their accidentals and articulations), at the size of their glyphs.
        const std::string fontID = document->plugInFontIDText();
        for (Note* note : notes) {
            if (!note->isDeleted() && isInDocument(note->bar())) {
                measures.measureSignsOfNote(*note, fontID);
            }
        }
    }
    // Last, where the bars now stand: each drawing tool follows the bar beneath it (the bars moved, a tool
    // was made or changed, its text grew).
    measures.measureTools(*document);
}

void TOVEditorRefresher::retireLeftViews() {
    if (retiringBarViews_.empty() && retiringViews_.empty() && noteViewsToUpdate_.empty()) {
        return;
    }
    std::unordered_set<const TOVObjectViewOwner*> owners;
    for (const auto& barView : retiringBarViews_) {
        owners.insert(barView.get());
    }
    if (!owners.empty()) {
        // The whole view is drawn again: far cheaper than each of thousands of views asking for its area.
        editor_.setNeedsDisplay();
        const platform::View::BatchedRemoval batch(editor_);
        const auto& subs = editor_.subviews();
        ObjectViewTest isObjectView;
        for (std::size_t i = 0; i < subs.size(); ++i) {
            if (i + platform::kPrefetchDistance < subs.size()) {
                subs[i + platform::kPrefetchDistance]->prefetchForRemoval();
            }
            const std::shared_ptr<platform::View>& sub = subs[i];
            if (sub->superview() != &editor_ || !isObjectView(*sub)) {
                continue;
            }
            auto& objectView = static_cast<TOVObjectView&>(*sub);
            if (!owners.contains(objectView.barViewBelongTo())) {
                continue;
            }
            if (!editor_.selectedObjectViewSet().empty()) {
                editor_.unselectAnObjectView(&objectView);
            }
            retiringViews_.push_back(sub);
            // A note view taken down frees its cells, and the views of its signs and ties with them: that
            // waits for the later turns, with the note view.
            if (typeid(objectView) == typeid(TOVNoteView)) {
                objectView.TOVObjectView::removeFromSuperview();
            } else {
                objectView.removeFromSuperview();
            }
        }
    }
    retiringBarViews_.clear();
    retiredViews_.insert(retiredViews_.end(), std::make_move_iterator(retiringViews_.begin()),
                         std::make_move_iterator(retiringViews_.end()));
    retiringViews_.clear();
    const auto notes = std::move(noteViewsToUpdate_);
    noteViewsToUpdate_.clear();
    for (const auto& weak : notes) {
        const auto view = weak.lock();
        if (view && view->superview() == &editor_) {
            static_cast<TOVNoteView&>(*view).updateView();
        }
    }
    if (!retiredViews_.empty()) {
        scheduleWaitingLines();
    }
}

Rect TOVEditorRefresher::areaKeptCurrent() const {
    platform::ViewHost* viewHost = editor_.host();
    if (viewHost == nullptr || !viewHost->isVisible()) {
        return Rect();
    }
    QRect shown = viewHost->rect();
    if (QScrollArea* scroll = viewHost->enclosingScrollArea()) {
        QWidget* viewport = scroll->viewport();
        shown = QRect(viewHost->mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(shown);
    }
    if (shown.isEmpty()) {
        return Rect();
    }
    const Rect area =
        editor_.convertRectFromView(Rect(shown.x(), shown.y(), shown.width(), shown.height()), nullptr);
    const double margin = area.height() * 0.5;
    return Rect(area.x(), area.y() - margin, area.width(), area.height() + 2 * margin);
}

bool TOVEditorRefresher::rebuildsLineViewAtOnce(const TOVEditorLineView& lineView,
                                                const Rect& keptCurrent) const {
    TOVEditorLineView* upper = upperOf(const_cast<TOVEditorLineView*>(&lineView));
    if (upper == nullptr) {
        return true;
    }
    TOVEditorLineView* lower = lowerOf(upper);
    if (TOVEditorBarView* selected = editor_.selectedBar();
        selected != nullptr &&
        (selected->superview() == upper || (lower != nullptr && selected->superview() == lower))) {
        return true;
    }
    return !keptCurrent.isEmpty() && areaOfLine(editor_, upper).intersects(keptCurrent);
}

// --- Pages built as they are printed ---

Rect TOVEditorRefresher::frameOfPrintedPage(long page) const {
    if (page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
        return Rect();
    }
    return TOVEditorView::frameOfPage(pagesToPrint_[static_cast<std::size_t>(page) - 1]);
}

void TOVEditorRefresher::willPrintPage(long page) {
    if (page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
        return;
    }
    const auto index = static_cast<std::size_t>(page) - 1;
    if (index < pagesReleased_) {
        editor_.createAllSubviews(TOVBarId{0, false});
    }
    // The page and the one after it: building a page completes the marks that cross the break above it (a
    // tie from the last note before the break stands once its partner does), and its own marks may reach
    // up onto the page.
    const std::size_t wanted = std::min(index + 2, pagesToPrint_.size());
    const std::size_t built = pagesToPrint_.size() - waitingPages_.size();
    if (wanted > built) {
        const Rebuilding rebuilding(*this);
        buildSomeWaitingPages(wanted - built);
    }
}

void TOVEditorRefresher::didPrintPage(long page) {
    if (page < 1 || static_cast<std::size_t>(page) > pagesToPrint_.size()) {
        return;
    }
    const auto printed = static_cast<std::size_t>(page);
    // The pages still to print, one area from the top of the next to the bottom of the last (the column's
    // pages go down in order).
    Rect ahead;
    if (printed < pagesToPrint_.size()) {
        const Rect next = TOVEditorView::frameOfPage(pagesToPrint_[printed]);
        const Rect last = TOVEditorView::frameOfPage(pagesToPrint_.back());
        ahead = Rect(next.x(), next.y(), next.width(), std::max(last.maxY(), next.maxY()) - next.y());
    }
    // From the first page built on: a page stays, and the pages after it with it, while a mark of its bars
    // reaches a page still to print.
    while (!editor_.pageViewArray_.empty() && pagesReleased_ < printed) {
        if (!ahead.isEmpty() && pageViewReachesArea(*editor_.pageViewArray_.front(), ahead)) {
            break;
        }
        releaseFirstPageView();
    }
}

bool TOVEditorRefresher::pageViewReachesArea(const TOVEditorPageView& pageView, const Rect& area) {
    std::unordered_set<const TOVObjectViewOwner*> bars;
    for (const auto& lineView : pageView.lineViewArray()) {
        for (const auto& barView : lineView->barViewArray()) {
            bars.insert(barView.get());
        }
        // The line's own marks: its first barline and the brace of a double line.
        for (const auto& barLine : lineView->barLineViewArray()) {
            if (barLine->barViewBelongTo() == nullptr && editor_.subviewMeetsDirtyRect(*barLine, area)) {
                return true;
            }
        }
        if (const auto& brace = lineView->multiLineBraceView();
            brace && editor_.subviewMeetsDirtyRect(*brace, area)) {
            return true;
        }
    }
    // The page and its lines and bars draw inside the sheet; the marks of the bars are subviews of the
    // editor.
    ObjectViewTest isObjectView;
    for (const auto& subview : editor_.subviews()) {
        if (!isObjectView(*subview)) {
            continue;
        }
        const auto& objectView = static_cast<const TOVObjectView&>(*subview);
        if (bars.contains(objectView.barViewBelongTo()) && editor_.subviewMeetsDirtyRect(objectView, area)) {
            return true;
        }
    }
    return false;
}

void TOVEditorRefresher::releaseFirstPageView() {
    const std::shared_ptr<TOVEditorPageView> pageView = editor_.pageViewArray_.front();
    // The selected bar and the drop target do not keep a bar of the page.
    for (const auto& lineView : pageView->lineViewArray()) {
        for (const auto& barView : lineView->barViewArray()) {
            if (barView.get() == editor_.selectedBar()) {
                editor_.setSelectedBar(nullptr);
            }
            if (barView.get() == editor_.dropTargetBar()) {
                editor_.setDropTargetBar(nullptr);
            }
        }
    }
    {
        // Still the first page view while its bars go, so that none looks for a neighbour before it.
        const platform::View::BatchedRemoval batch(editor_);
        releasingPrintedPage_ = true;
        pageView->removeFromSuperview();
        releasingPrintedPage_ = false;
    }
    editor_.pageViewArray_.erase(editor_.pageViewArray_.begin());
    ++pagesReleased_;
}
