#pragma once

#include "input/TOVPaletteItem.h"
#include "platform/ui/WindowController.h"

#include <QRect>

#include <string>

class QLabel;
class QVBoxLayout;
class QWidget;

// What the notes and the symbols palette share: one palette window for the whole application that never
// takes the keyboard, so that the document window keeps it while the user picks and drags; a column of
// content with the label and the hint of the item last chosen under it; and showing it in front.
class TOVPaletteWindowController : public platform::WindowController {
public:
    // Shows the palette in front, as it was when it was closed; the keyboard stays where it is.
    void showUp();
    // The same, kept above the document window it is opened from; a hidden palette first goes to its own
    // place (where the user last put it, else where it first stood), or steps aside beside the document
    // window when there it would cover the selected bar (its area on the screen). A palette already shown
    // stays put.
    void showUp(const QWidget* owner, const QRect& avoid);

    // The label and hint shown; empty strings while nothing is selected.
    const std::string& strLabel() const { return strLabel_; }
    const std::string& strHint() const { return strHint_; }

protected:
    // A hidden palette window named and titled as given, with an empty content column, that keeps the place
    // the user moves it to under the user default given.
    TOVPaletteWindowController(const char* objectName, const char* title, const char* positionKey);

    QWidget* content() const { return content_; }
    QVBoxLayout* column() const { return column_; }
    // Puts the label and hint fields at the end of the column; called once, after the panes.
    void addLabelAndHint();
    // The label and hint of the first selected item; empty strings without one.
    void showLabelAndHintOf(const TOVPaletteItems& items, const platform::CellGrid::IndexSet& selection);
    // A grid of the palette's cells, its room fixed for the columns and rows given, which never scrolls.
    TOVPaletteCollectionView* makeCollectionView(const char* objectName, int columns, int rows);
    // The window sized to its content and hidden: the palette exists before it is first shown.
    void finishLoading();

private:
    std::string strLabel_;
    std::string strHint_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QLabel* labelField_ = nullptr;
    QLabel* hintField_ = nullptr;
};
