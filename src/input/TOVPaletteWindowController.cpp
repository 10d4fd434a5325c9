/*
 * Sets up the palette window that the notes and symbols palettes share, together with the helpers
 * they call while loading. The constructor names and titles the window, gives it its position key
 * and installs a content widget with a vertical column. The subclasses fill that column with grids
 * before addLabelAndHint ends it, and finishLoading then sizes and hides the window. Selection
 * changes reach showLabelAndHintOf, which keeps the strings and shows them once the fields exist.
 */
#include "input/TOVPaletteWindowController.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QVBoxLayout>

TOVPaletteWindowController::TOVPaletteWindowController(const char* objectName, const char* title,
                                                       const char* positionKey)
    : WindowController(std::make_unique<platform::Window>(platform::Window::Kind::Palette)) {
    platform::Window* palette = window();
    palette->setObjectName(QString::fromUtf8(objectName));
    palette->setPositionDefaultsKey(positionKey);
    palette->setWindowTitle(QString::fromStdString(platform::localized(title)));
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    palette->setCentralWidget(content_);
}

void TOVPaletteWindowController::showUp() {
    platform::Window* palette = window();
    palette->show();
    palette->raise();
}

void TOVPaletteWindowController::showUp(const QWidget* owner, const QRect& avoid) {
    // Above the document window it is opened from (the main window, which it follows from then on).
    window()->setServedWindow(owner);
    // Placing happens only for a hidden palette, so a palette already shown is not moved; the
    // served window is set first in either case.
    if (window()->isHidden()) {
        window()->placeBeside(owner, avoid);
    }
    showUp();
}

void TOVPaletteWindowController::addLabelAndHint() {
    labelField_ = new QLabel(content_);
    labelField_->setObjectName(QStringLiteral("strLabel"));
    QFont bold = labelField_->font();
    bold.setBold(true);
    labelField_->setFont(bold);
    hintField_ = new QLabel(content_);
    hintField_->setObjectName(QStringLiteral("strHint"));
    hintField_->setWordWrap(true);
    column_->addWidget(labelField_);
    column_->addWidget(hintField_);
    // The stretch keeps the grids, the label and the hint packed at the top when the window is
    // taller.
    column_->addStretch(1);
}

void TOVPaletteWindowController::showLabelAndHintOf(const TOVPaletteItems& items,
                                                    const platform::CellGrid::IndexSet& selection) {
    // Only the first index of the set is shown; an index past the end of the list counts as no
    // selection.
    if (!selection.empty() && *selection.begin() < items.size()) {
        strLabel_ = items[*selection.begin()].label;
        strHint_ = items[*selection.begin()].hint;
    } else {
        strLabel_.clear();
        strHint_.clear();
    }
    // Before addLabelAndHint has run, only the strings change.
    if (labelField_ != nullptr) {
        labelField_->setText(QString::fromStdString(strLabel_));
        hintField_->setText(QString::fromStdString(strHint_));
    }
}

TOVPaletteCollectionView* TOVPaletteWindowController::makeCollectionView(const char* objectName, int columns,
                                                                         int rows) {
    auto* grid = new TOVPaletteCollectionView(content_);
    grid->setObjectName(QString::fromUtf8(objectName));
    grid->setMaxColumns(columns);
    // The cells and the grid's frame around them: the room holds the largest content, which never scrolls.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed size holds exactly the cells plus the frame on both sides: four columns with a
    // frame width of 1 give 4 × cell width + 2.
    const int frame = 2 * grid->frameWidth();
    grid->setFixedSize(static_cast<int>(columns * TOVPaletteCollectionView::kCellSize.width) + frame,
                       static_cast<int>(rows * TOVPaletteCollectionView::kCellSize.height) + frame);
    return grid;
}

void TOVPaletteWindowController::finishLoading() {
    platform::Window* palette = window();
    // sizeHint is taken only after every pane is in the column.
    palette->resize(palette->sizeHint());
    palette->hide();
}
