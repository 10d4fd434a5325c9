/*
 * Builds the application's main menu tree and marks which of its submenus a delegate manages. Each
 * top-level menu has its own helper, built from items that carry an English title, an action
 * string, an optional key shortcut and an integer tag. Items that share one action, such as the
 * page line counts or the transpositions, are told apart only by their tag. Once every menu
 * exists, setDelegates walks the whole tree and gives the delegate to each submenu whose title is
 * in kDelegatedTitles. fontMenuItem and isDelegatedMenuTitle find menus by these same English
 * titles, so a title changed here must be changed in both places.
 */
#include "app/TOVMainMenu.h"

#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

#include <array>
#include <string_view>

using platform::Menu;
using platform::MenuItem;

namespace {

// The submenu titles, at any depth, that receive the delegate; File, View, Help and Note Head are
// not among them, so they get none. The array's size must equal the number of titles listed.
constexpr std::array<std::string_view, 13> kDelegatedTitles = {
    "Layout",    "Edit",       "Change",     "A Page", "Partition", "Parts",      "Bar Number",
    "Transpose", "Enharmonic", "Accidental", "Font",   "Edit Bars", "Open Recent"};

// Titles stay in English: the window controller's validation and the application delegate's rules
// recognise items and menus by their titles.
std::string tr(std::string_view text) {
    return std::string(text);
}

// The tag defaults to 0, so an item that relies on its tag, such as "None" under Bar Number,
// shares that value with every untagged item.
std::shared_ptr<MenuItem> item(std::string_view title, std::string action, std::string keys = {},
                               int tag = 0) {
    return std::make_shared<MenuItem>(tr(title), std::move(action), std::move(keys), tag);
}

// The parent creates and keeps the new submenu; the shared pointer returned is used only to fill
// it.
std::shared_ptr<Menu> submenu(Menu& parent, std::string_view title) {
    return parent.addSubmenu(tr(title));
}

// "4 Lines": appended, not joined with "+", whose moves of one string into another make GCC 12 at -O2 and
// above warn of a copy of 2^63 bytes (-Wrestrict) that no run makes.
std::string countTitle(int count, std::string_view unit) {
    // For example, countTitle(4, "Lines") gives "4" and then "4 " and returns "4 Lines".
    std::string title = std::to_string(count);
    title += ' ';
    title += tr(unit);
    return title;
}

void addFileMenu(Menu& root) {
    auto file = submenu(root, "File");
    file->addItem(item("New", "newDocument:", "Cmd+N"));
    file->addItem(item("Open…", "openDocument:", "Cmd+O"));
    // Left empty here; it is in kDelegatedTitles, so its delegate supplies the contents.
    submenu(*file, "Open Recent");
    file->addItem(MenuItem::separatorItem());
    file->addItem(item("Close", "performClose:", "Cmd+W"));
    file->addItem(item("Save", "saveDocument:", "Cmd+S"));
    file->addItem(item("Save As…", "saveDocumentAs:", "Cmd+Shift+S"));
    file->addItem(MenuItem::separatorItem());
    file->addItem(item("Print…", "printDocument:", "Cmd+P"));
    file->addItem(MenuItem::separatorItem());
    file->addItem(item("Quit", "terminate:", "Cmd+Q"));
}

void addEditMenu(Menu& root) {
    auto edit = submenu(root, "Edit");
    // The delegate enables the items as a whole (no front document, a bar-range mode), then asks each
    // item's responder.
    edit->setAutoenablesItems(false);
    edit->addItem(item("Undo", "undo:", "Cmd+Z"));
    edit->addItem(item("Redo", "redo:", "Cmd+Shift+Z"));
    edit->addItem(MenuItem::separatorItem());
    edit->addItem(item("Delete", "delete:"));
    edit->addItem(item("Symbol Properties", "editSymbolProperties:", "Cmd+I"));
    edit->addItem(MenuItem::separatorItem());
    edit->addItem(item("Preferences…", "showPreferencesWindow:", "Cmd+,"));
}

void addEditBarsMenu(Menu& root) {
    auto bars = submenu(root, "Edit Bars");
    // All five modes share one action and are told apart by their tag: 0 is Normal and 1 to 4 are
    // Copy, Paste, Cut and Delete. Escape returns to Normal.
    bars->addItem(item("Normal", "editBarsModeDidChange:", "Escape", 0));
    bars->addItem(MenuItem::separatorItem());
    bars->addItem(item("Copy Bars", "editBarsModeDidChange:", {}, 1));
    bars->addItem(item("Paste Bars", "editBarsModeDidChange:", {}, 2));
    bars->addItem(item("Cut Bars", "editBarsModeDidChange:", {}, 3));
    bars->addItem(item("Delete Bars", "editBarsModeDidChange:", {}, 4));
    bars->addItem(MenuItem::separatorItem());
    bars->addItem(item("Insert Bars…", "requireCreateNewBars:"));
}

void addLayoutMenu(Menu& root) {
    auto layout = submenu(root, "Layout");
    layout->setAutoenablesItems(false);
    layout->addItem(item("Song Settings…", "editSongProperties:"));
    layout->addItem(MenuItem::separatorItem());

    // The rules of these four menus check the item of the current value and, for "Partition", disable
    // the counts that the line cannot take; validation must not undo that.
    auto page = submenu(*layout, "A Page");
    page->setAutoenablesItems(false);
    // Nine items, "4 Lines" to "12 Lines", each tagged with its own line count.
    for (int lines = 4; lines <= 12; ++lines) {
        page->addItem(item(countTitle(lines, "Lines"), "numberOfLinesInSelectedPageDidChange:", {}, lines));
    }
    auto partition = submenu(*layout, "Partition");
    partition->setAutoenablesItems(false);
    // Eight items tagged 1 to 8: the count of 1 takes "Bar" ("1 Bar"), and the others take "Bars"
    // ("2 Bars").
    for (int bars = 1; bars <= 8; ++bars) {
        partition->addItem(item(countTitle(bars, bars == 1 ? "Bar" : "Bars"),
                                "numberOfBarsInSelectedLineDidChange:", {}, bars));
    }
    auto parts = submenu(*layout, "Parts");
    parts->setAutoenablesItems(false);
    parts->addItem(item("Single Line", "numberOfRowsDidChange:", {}, 1));
    parts->addItem(item("Double Line", "numberOfRowsDidChange:", {}, 2));
    auto barNumber = submenu(*layout, "Bar Number");
    barNumber->setAutoenablesItems(false);
    // Tags 0, 1 and 2 pick the bar-number display, and the action reads that tag.
    barNumber->addItem(item("None", "barNumberShowTypeDidChange:", {}, 0));
    barNumber->addItem(item("At Each Line", "barNumberShowTypeDidChange:", {}, 1));
    barNumber->addItem(item("At Each Bar", "barNumberShowTypeDidChange:", {}, 2));
    layout->addItem(MenuItem::separatorItem());
    // Filled at launch with one item per installed font.
    submenu(*layout, "Font");
}

void addChangeMenu(Menu& root) {
    auto change = submenu(root, "Change");
    change->setAutoenablesItems(false);
    change->addItem(item("Beam", "toggleBeam:", "Cmd+B"));
    change->addItem(item("Unite", "toggleUnite:", "Cmd+U"));
    change->addItem(item("Convert Note <--> Rest", "convertNoteRest:", "Cmd+R"));
    change->addItem(item("Flip", "doFlip:", "Cmd+F"));
    change->addItem(MenuItem::separatorItem());
    auto accidental = submenu(*change, "Accidental");
    accidental->addItem(item("Up", "accidentalUp:", "Cmd+Up"));
    accidental->addItem(item("Down", "accidentalDown:", "Cmd+Down"));
    auto enharmonic = submenu(*change, "Enharmonic");
    enharmonic->addItem(item("Up", "enharmonicUp:", "Cmd+Shift+Up"));
    enharmonic->addItem(item("Down", "enharmonicDown:", "Cmd+Shift+Down"));
    auto noteHead = submenu(*change, "Note Head");
    noteHead->addItem(item("Normal", "noteHeadNormal:"));
    noteHead->addItem(item("X", "noteHeadX:"));
    noteHead->addItem(item("None", "noteHeadNone:"));
    change->addItem(MenuItem::separatorItem());
    auto transpose = submenu(*change, "Transpose");
    transpose->addItem(item("Octave Up", "transpose:", {}, 12));
    // Counts down from +6 to -6, giving 13 items tagged with their semitone value. Only positive
    // values get a "+", so the titles run "+6" … "+1", "0", "-1" … "-6", between the octave items
    // tagged 12 and -12.
    for (int semitones = 6; semitones >= -6; --semitones) {
        std::string title = semitones > 0 ? "+" : "";
        title += std::to_string(semitones);
        transpose->addItem(item(title, "transpose:", {}, semitones));
    }
    transpose->addItem(item("Octave Down", "transpose:", {}, -12));
}

void addViewMenu(Menu& root) {
    auto view = submenu(root, "View");
    view->addItem(item("Grid", "toggleShowGrid:", "Cmd+G"));
    view->addItem(MenuItem::separatorItem());
    view->addItem(item("Chord Input…", "showChordWindow:", "Cmd+K"));
    view->addItem(item("Rhythm Matrix…", "showMatrixWindow:", "Cmd+M"));
    view->addItem(MenuItem::separatorItem());
    view->addItem(item("Notes Palette", "showNotesPalette:", "Cmd+1"));
    view->addItem(item("Symbols Palette", "showSymbolPalette:", "Cmd+2"));
}

void addHelpMenu(Menu& root) {
    auto help = submenu(root, "Help");
    help->addItem(item("Tovrin Help", "showHelpByBrowser:", "F1"));
    help->addItem(item("About Tovrin", "showAboutWindow:"));
}

// Recurses into every submenu, delegated or not, so nested ones such as "A Page" under Layout are
// reached. Items without a submenu are passed over.
void setDelegates(Menu& menu, platform::MenuDelegate* delegate) {
    for (const auto& entry : menu.items()) {
        if (const auto& sub = entry->submenu()) {
            if (TOVMainMenu::isDelegatedMenuTitle(sub->title())) {
                sub->setDelegate(delegate);
            }
            setDelegates(*sub, delegate);
        }
    }
}

} // namespace

std::shared_ptr<Menu> TOVMainMenu::makeMainMenu(platform::MenuDelegate* delegate) {
    auto root = std::make_shared<Menu>("Main");
    addFileMenu(*root);
    addEditMenu(*root);
    addEditBarsMenu(*root);
    addLayoutMenu(*root);
    addChangeMenu(*root);
    addViewMenu(*root);
    addHelpMenu(*root);
    // Runs last so that the walk sees every submenu built above.
    setDelegates(*root, delegate);
    return root;
}

platform::MenuItem* TOVMainMenu::fontMenuItem(Menu& mainMenu) {
    // Looks up Layout first and then its item titled "Font"; the result is null when either title
    // is not found.
    Menu* layout = mainMenu.submenuWithTitle(tr("Layout"));
    return layout != nullptr ? layout->itemWithTitle(tr("Font")) : nullptr;
}

bool TOVMainMenu::isDelegatedMenuTitle(const std::string& title) {
    // An exact, case-sensitive match against each listed title; a translated or altered title is
    // not recognised.
    for (std::string_view known : kDelegatedTitles) {
        if (title == known) {
            return true;
        }
    }
    return false;
}
