/*
 * Builds the General pane of the preferences. One group box per click area holds two pop-ups, for
 * double click and right click, each bound to its own default key. The notes area also gets the
 * divide-at-beats checkbox. The pane is then fixed at its laid-out size.
 */
#include "app/TOVPreferencesGeneralViewController.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/DefaultsBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QWidget>

#include <array>

namespace {

// Looks up the localized form of an English label.
QString text(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// A pop-up whose item index is the action number of the default; it is named by the default's key.
QComboBox* actionPopUp(QWidget* parent, const char* key, const std::array<const char*, 3>& actions) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(key));
    // Items are added in array order, so the action at position 0, 1 or 2 gets that index, which
    // is the number the default holds.
    for (const char* action : actions) {
        box->addItem(text(action));
    }
    platform::DefaultsBinding::bindComboBox(box, key);
    return box;
}

} // namespace

TOVPreferencesGeneralViewController::TOVPreferencesGeneralViewController(QWidget* parent)
    : view_(new QWidget(parent)) {
    view_->setObjectName(QStringLiteral("general"));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(20, 16, 20, 16);

    // The click actions of each area: 0, 1 and 2 ("Nothing") as the editor reads them.
    struct Area {
        const char* title;
        const char* doubleClickKey;
        const char* rightClickKey;
        std::array<const char*, 3> actions;
    };
    const Area areas[] = {
        {"Notes area",
         "actionNotesAreaDoubleClick",
         "actionNotesAreaRightClick",
         {"Rhythm Matrix", "Notes Palette", "Nothing"}},
        {"Chord row",
         "actionChordsAreaDoubleClick",
         "actionChordsAreaRightClick",
         {"Chord Input (Three Steps)", "Chord Input (One Step)", "Nothing"}},
    };
    // Each area becomes a group box whose two pop-ups share that area's three actions.
    for (const Area& area : areas) {
        auto* group = new QGroupBox(text(area.title), view_);
        auto* form = new QFormLayout(group);
        form->addRow(text("Double click:"), actionPopUp(group, area.doubleClickKey, area.actions));
        form->addRow(text("Right click:"), actionPopUp(group, area.rightClickKey, area.actions));
        // This compares the key pointers, not the text. Only the first entry of areas matches
        // itself, so only the notes area gets the checkbox.
        if (area.doubleClickKey == areas[0].doubleClickKey) {
            auto* divide = new QCheckBox(text("Divide input notes at the beats"), group);
            divide->setObjectName(QStringLiteral("divideInputNote"));
            platform::DefaultsBinding::bindCheckBox(divide, "divideInputNote");
            form->addRow(divide);
        }
        layout->addWidget(group);
    }
    // The stretch keeps the groups packed at the top when the pane is taller than they need.
    layout->addStretch(1);
    view_->adjustSize();
    // The pane is at least 420 wide; its height stays the laid-out one.
    view_->setFixedSize(view_->sizeHint().expandedTo(QSize(420, 0)));
}
