#pragma once

#include "input/TOVPaletteWindowController.h"

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class MenuItem;
class Toolbar;
} // namespace platform

// The symbols palette: one window for the whole application. Its toolbar chooses one of twelve
// categories; the grid below shows that category's symbols, and the user drags them onto the score. The
// label and hint of the selected symbol show under the grid.
class TOVSymbolsPaletteWindowController : public TOVPaletteWindowController {
public:
    // The categories by toolbar tag.
    enum Category : std::size_t {
        Clefs,
        KeySignatures,
        TimeSignatures,
        RehearsalMarks,
        Barlines,
        Repeats,
        Dynamics,
        Octaves,
        Tempo,
        Push,
        Articulation,
        DrawingTools,
        CategoryCount
    };

    // The one palette, made on the first call (under a lock) with its window hidden; kept for the life of
    // the process.
    static TOVSymbolsPaletteWindowController* singletonInstance();

    TOVSymbolsPaletteWindowController();
    ~TOVSymbolsPaletteWindowController() override;

    // The action of the toolbar items: the category of the sender's tag. Senders other than toolbar items
    // change nothing.
    void toolbarItemSelected(platform::MenuItem* sender);
    // Shows the items of a category (a tag of 0 to 11; others change nothing). The first item is selected.
    void changeCategory(std::size_t tag);
    std::size_t category() const { return category_; }

    // The twelve category arrays in tag order, made anew.
    void createPaletteItems();
    static TOVPaletteItems createItemsForClefs();
    static TOVPaletteItems createItemsForKeySignatures();
    static TOVPaletteItems createItemsForTimeSignatures();
    static TOVPaletteItems createItemsForReharsalMarks();
    static TOVPaletteItems createItemsForBarlines();
    static TOVPaletteItems createItemsForRepeeats();
    static TOVPaletteItems createItemsForDynamics();
    static TOVPaletteItems createItemsForOctave();
    static TOVPaletteItems createItemsForTempo();
    static TOVPaletteItems createItemsForPush();
    static TOVPaletteItems createItemsForArticulation();
    static TOVPaletteItems createItemsForDrawingTools();

    const std::vector<TOVPaletteItems>& paletteItemsArray() const { return paletteItemsArray_; }
    const TOVPaletteItems& paletteItems() const { return paletteItemsArray_[category_]; }

    // The drag of the dragged cells (only the first counts); nothing when it cannot be dragged. A sign that
    // drags its own picture (below) also carries the point of it that the pointer holds.
    std::optional<platform::DraggingInfo>
    collectionViewWriteItemsAtIndexes(const platform::CellGrid::IndexSet& indexes) const;

    // The picture a drag of an item shows on its way to the page, for an item dropped as a sign of its own
    // (rehearsal marks, repeats and the road map's signs, dynamics, octaves, tempo marks, pushes, drawing
    // tools): the sign as the page draws it at its natural size, at `scale` pixels a point, on nothing; the
    // middle of its frame stands in the middle of the picture, where the pointer holds it. `grab` is that
    // point, in points from the top left of the sign's frame. None for the other items, which drag their
    // cell, and for a sign without a view or a size.
    struct SignDragImage {
        platform::Image image;
        platform::Point grab;
    };
    static std::optional<SignDragImage> signDragImageForItem(const TOVPaletteItem& item, double scale);
    // The zoom of the main window, where a drag from the palette goes, within the zoom's range of 25 % to
    // 1600 %; 1 without a main window.
    static double dragImageScale();

    TOVPaletteCollectionView* collectionView() const { return collectionView_; }
    platform::Toolbar* toolbar() const { return toolbar_; }

private:
    std::vector<TOVPaletteItems> paletteItemsArray_;
    std::size_t category_ = Clefs;
    TOVPaletteCollectionView* collectionView_ = nullptr;
    platform::Toolbar* toolbar_ = nullptr;
};
