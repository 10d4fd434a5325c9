#pragma once

#include "glyphs/TOVFlippedView.h"
#include "input/TOVMatrixCell.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Bar;
class NoteUnit;
class TOVMatrixBarView;
class TOVMatrixRhythmViewDelegate;

// The cell grid of the rhythm matrix: for the bar being edited a row of cells over the last beat of the
// bar before it, the whole bar and the first beat of the bar after it. Empty cells are one grid unit
// long; slashes and rests of the kind the grid edits are cells as long as their units; notes it cannot
// edit (melody, rhythms finer than the grid, tuplets of another kind) are locked cells. The user enters
// rhythm by dragging over empty cells (left button a slash; right button or Control a rest), deletes a
// slash or rest by clicking it and turns one into the other with Command held. In the tuplet grids a
// selection covers whole groups of 3 or 6 cells. Every accepted gesture ends in one delegate request on
// release; the grid is rebuilt from the model after each (by its owner) and whenever its bar or unit
// changes.
class TOVMatrixRhythmView : public TOVFlippedView {
public:
    enum RhythmUnit { UnitNone = 0, Unit16th = 1, Unit32nd = 2, UnitTriplet = 3, UnitSextuplet = 4 };
    using Cell = std::shared_ptr<TOVMatrixCell>;
    using Cells = std::vector<Cell>;

    // The margin left and right of the cells, where the cell row lies and how high it is.
    static constexpr double kMargin = 20.0;
    static constexpr double kCellsTop = 40.0;
    static constexpr double kCellHeight = 20.0;

    // One piece of a bar's time: a unit (its duration) or a gap between notes.
    struct Segment {
        NoteUnit* unit = nullptr;
        std::uint64_t length = 0;
    };

    explicit TOVMatrixRhythmView(const platform::Rect& frame = platform::Rect());

    Bar* bar() const { return bar_; }
    // A different bar (not null) rebuilds the grid.
    void setBar(Bar* bar);
    int rhythmUnit() const { return rhythmUnit_; }
    // A different unit rebuilds the grid.
    void setRhythmUnit(int unit);
    TOVMatrixRhythmViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TOVMatrixRhythmViewDelegate* delegate) { delegate_ = delegate; }
    TOVMatrixBarView* barView() const { return barView_; }
    void setBarView(TOVMatrixBarView* barView) { barView_ = barView; }

    // Rebuilds the cells, the bar extents and the beat marks from the model (with a bar and a unit), the
    // hover tracking, and the staff preview. The gesture state starts afresh; the hover follows the pointer.
    void updateAll();

    // The ticks shown: the bar's, plus one beat of each neighbour; a missing neighbour (at the first and
    // the last bar) keeps the room of one beat of the bar itself, shown as empty columns out of use.
    std::uint64_t totalRhythmLength() const;
    void updateCellSize();
    void updateViewSize();
    // Builds and lays out every cell of the three ranges for the unit.
    void createCells();
    // The cells of one bar's shown range, by the unit (columns counted from the start of the range).
    Cells createCellsOfBar(Bar* bar) const;

    // Why the grid may not edit a unit (TOVMatrixCell::LockState), before the unit decides.
    static int lockTypeFromNoteUnit(const NoteUnit* unit);
    std::uint64_t numberOfCellsFromLength(std::uint64_t length) const;
    std::uint64_t lengthFromNumberOfCells(std::uint64_t cells) const;
    static std::vector<Segment> serializeNoteUnitsOfBar(const Bar* bar);

    void updateRectangleAreas();
    void createBeatSeparator();
    // Horizontal extents of the three bars in the grid (the previous one reaches past the left edge); the
    // staff preview draws its barlines and places its notes by them.
    platform::Rect areaForThisBar() const { return rectForThisBar_; }
    platform::Rect areaForPreviousBar() const { return rectForPreviousBar_; }
    platform::Rect areaForNextBar() const { return rectForNextBar_; }
    // The beat icon of the unit for that bar's beat; null when no unit is set.
    const platform::Image* iconImageOfBar(const Bar* bar) const;

    // --- State, for the window and for inspection ---
    const Cells& cellsArray() const { return cellsArray_; }
    const Cell& firstCellThisBar() const { return firstCellThisBar_; }
    const Cell& lastCellThisBar() const { return lastCellThisBar_; }
    std::uint64_t maxCellsNum() const { return maxCellsNum_; }
    double cellWidth() const { return cellWidth_; }
    double spaceWidth() const { return spaceWidth_; }
    platform::Rect cellsRect() const { return cellsRect_; }
    // The columns kept for a missing neighbour, left to right: drawn empty, no cell, taking no input.
    const std::vector<platform::Rect>& placeholderCells() const { return placeholderCells_; }
    const platform::BezierPath& beatSeparatorPath() const { return beatSeparatorPath_; }

    // --- Gestures ---
    const Cell& hoverCell() const { return hoverCell_; }
    const Cells& hoverCells() const { return hoverCells_; }
    const Cell& dragStartCell() const { return dragStartCell_; }
    const Cells& draggingCells() const { return draggingCells_; }
    // The cell whose frame holds the point (edges included), or null.
    Cell cellAtPoint(platform::Point point) const;
    // Highlights what a click on the cell would take: the cell, or its whole group in the tuplet grids.
    void setHoverCell(const Cell& cell);
    void updateDraggingCellsWithPoint(platform::Point point);
    std::uint64_t draggingCellsLength() const;
    void commitSelectedCellsWithModifierRightClickCommandKey(bool rightClick, bool commandKey);

    void mouseMoved(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void rightMouseDown(const platform::Event& event) override;
    void rightMouseDragged(const platform::Event& event) override;
    void rightMouseUp(const platform::Event& event) override;

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;
    void drawIcons(platform::GraphicsContext& ctx) const;

private:
    // The ticks a tuplet group spans in the grid (120 triplet, 240 sextuplet); 0 in the plain grids.
    std::uint64_t groupTicks() const;
    // The cells per group (3 or 6); 0 in the plain grids.
    std::uint64_t groupCells() const;
    // Walking from the cell towards the start of the row (the cell itself first), the first cell where its
    // group starts: a filled cell's tuplet note, an empty cell's block. None when no cell matches.
    std::optional<std::size_t> groupStartIndex(std::size_t index) const;
    std::optional<std::size_t> indexOfCell(const TOVMatrixCell* cell) const;
    platform::Point pointOfEvent(const platform::Event& event) const;
    // The columns of a bar's shown range, previous and next bar given as neighbours of the edited bar.
    std::uint64_t columnsOfRange(const Bar* bar, bool neighbour) const;

    Bar* bar_ = nullptr;
    int rhythmUnit_ = UnitNone;
    TOVMatrixRhythmViewDelegate* delegate_ = nullptr;
    TOVMatrixBarView* barView_ = nullptr;

    Cells cellsArray_;
    Cell firstCellThisBar_;
    Cell lastCellThisBar_;
    std::uint64_t maxCellsNum_ = 0;
    double cellWidth_ = 0;
    double spaceWidth_ = 0;
    platform::Rect cellsRect_;
    std::vector<platform::Rect> placeholderCells_;
    platform::Rect rectForThisBar_;
    platform::Rect rectForPreviousBar_;
    platform::Rect rectForNextBar_;
    platform::BezierPath beatSeparatorPath_;
    platform::Image image4th_;
    platform::Image image8th_;
    platform::Image imageTriple4th_;
    platform::Image imageTriple8th_;
    platform::Image imageSextuple4th_;

    Cell hoverCell_;
    Cells hoverCells_;
    Cell dragStartCell_;
    Cells draggingCells_;
    // Where the pointer was last seen over the grid; none once it left.
    std::optional<platform::Point> pointer_;
};
