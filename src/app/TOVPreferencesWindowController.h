#pragma once

#include "platform/ui/WindowController.h"

#include <QString>

#include <memory>

class QAction;
class QToolBar;
class QWidget;
class TOVPreferencesColorViewController;
class TOVPreferencesGeneralViewController;
class TOVPreferencesNotationViewController;

// The preferences window: three panes (General, Color, Notation) chosen from its toolbar, whose controls
// edit the user defaults at once. Switching panes keeps the window's top edge where it is and makes the
// window exactly as wide and as tall as the pane (with the toolbar).
class TOVPreferencesWindowController : public platform::WindowController {
public:
    // The one preferences window, made on the first call (under a lock) with its General pane shown and
    // the window hidden.
    static TOVPreferencesWindowController* singletonInstance();
    // Lets the window go, so that a test starts with a new one (its controls end their observations of
    // the user defaults).
    static void releaseSingletonInstance();

    // Makes the window key and brings it to the front.
    void showUp();

    // The label of the chosen pane's toolbar item; also the window's title.
    const QString& title() const { return title_; }
    // A toolbar item: its label becomes the title and its tag (0 General, 1 Color, 2 Notation) the pane.
    // Without an item the General pane shows and the title stays.
    void toolbarItemSelected(QAction* sender);
    // Shows the pane of the index (any other index keeps the pane shown) and fits the window to it.
    void changeCategory(int index);

    QToolBar* toolbar() const { return toolbar_; }
    QAction* toolbarItem(int tag) const;
    QWidget* mainView() const { return mainView_; }
    QWidget* currentView() const { return currentView_; }
    TOVPreferencesGeneralViewController* generalViewController() const { return general_.get(); }
    TOVPreferencesColorViewController* colorViewController() const { return color_.get(); }
    TOVPreferencesNotationViewController* notationViewController() const { return notation_.get(); }

private:
    TOVPreferencesWindowController();
    ~TOVPreferencesWindowController() override;

    QString title_;
    QToolBar* toolbar_ = nullptr;
    QWidget* mainView_ = nullptr;
    QWidget* currentView_ = nullptr;
    std::unique_ptr<TOVPreferencesGeneralViewController> general_;
    std::unique_ptr<TOVPreferencesColorViewController> color_;
    std::unique_ptr<TOVPreferencesNotationViewController> notation_;
};
