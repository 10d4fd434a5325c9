#pragma once

#include "input/TOVPaletteWindowController.h"

#include <cstddef>
#include <optional>
#include <vector>

class QButtonGroup;

// The notes palette: one window for the whole application with two panes of cells. Three category buttons
// choose what the left pane shows (plain and dotted notes and rests, double-dotted ones, triplets and
// sextuplets), which the user drops on bars; the right pane holds the tie, the accidentals, the harmony
// tone and the one-beat slash. The label and hint under the panes are those of the pane last pressed or
// last changed.
class TOVNotesPaletteWindowController : public TOVPaletteWindowController {
public:
    enum Category : std::size_t { NormalAndDotted, DoubleDotted, Triplet, CategoryCount };

    // The one palette, made on the first call (under a lock) with its window hidden; kept for the life of
    // the process.
    static TOVNotesPaletteWindowController* singletonInstance();

    TOVNotesPaletteWindowController();
    ~TOVNotesPaletteWindowController() override;

    // The action of the category buttons: the category of the button's id.
    void categoryItemSelected(int tag);
    // Shows the category in the left pane (tags 0 to 2; others change nothing), laid out in two rows; its
    // first item is selected, so that its label and hint show at once.
    void changeCategory(std::size_t tag);
    std::size_t category() const { return category_; }

    // The three left categories in tag order, then the right pane's items, made anew.
    void createPaletteItems();
    static TOVPaletteItems createItemsForNormalAndDotted();
    static TOVPaletteItems createItemsForDoubleDotted();
    static TOVPaletteItems createItemsForTriplet();
    static TOVPaletteItems createItemsForSymbol();

    const std::vector<TOVPaletteItems>& paletteItemsLeftArray() const { return paletteItemsLeftArray_; }
    const TOVPaletteItems& paletteItemsLeft() const { return paletteItemsLeftArray_[category_]; }
    const TOVPaletteItems& paletteItemsRight() const { return paletteItemsRight_; }

    // The drag image of an item: its drawing from the notes' "Default" glyphs, whatever font the songs use.
    static std::optional<platform::Image> draggingImageForItem(const TOVPaletteItem& item);

    TOVPaletteCollectionView* collectionViewLeft() const { return collectionViewLeft_; }
    TOVPaletteCollectionView* collectionViewRight() const { return collectionViewRight_; }
    QButtonGroup* categoryButtons() const { return categoryButtons_; }

private:
    // The label and hint of the pane's selection.
    void showSelectionOf(const TOVPaletteCollectionView* grid);

    std::vector<TOVPaletteItems> paletteItemsLeftArray_;
    TOVPaletteItems paletteItemsRight_;
    std::size_t category_ = NormalAndDotted;
    TOVPaletteCollectionView* collectionViewLeft_ = nullptr;
    TOVPaletteCollectionView* collectionViewRight_ = nullptr;
    QButtonGroup* categoryButtons_ = nullptr;
};
