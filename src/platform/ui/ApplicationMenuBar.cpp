/*
 * Mirrors the shared Menu model into one window's QMenuBar, mapping each model menu and item to
 * its QMenu or QAction and holding the model objects through shared_ptrs while mapped. The whole
 * bar is rebuilt when Menu's global revision differs from the one recorded at the last build,
 * which lookups and hooks check first through rebuildIfNeeded. Opening a menu runs its delegate
 * hooks, validates each item through Application and copies title, enabled and check state onto
 * the QAction; a menu that changes itself while opening is refilled in place instead. Triggered
 * actions look their item up and send its action with this window.
 */
#include "platform/ui/ApplicationMenuBar.h"

#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <QMenu>
#include <QMenuBar>

#include <iterator>

namespace platform {

// Both this object and the QMenuBar are children of the window and go with it.
ApplicationMenuBar::ApplicationMenuBar(std::shared_ptr<Menu> model, Window& window)
    : QObject(&window), model_(std::move(model)), window_(window), menuBar_(new QMenuBar(&window)) {
    // The bar is part of the window on every platform, so each window has its own.
    menuBar_->setNativeMenuBar(false);
    window.setMenuBar(menuBar_);
    build();
}

ApplicationMenuBar::~ApplicationMenuBar() = default;

// Rebuilds first, so a model change is never answered with Qt parts of a stale build.
QMenu* ApplicationMenuBar::qMenuFor(const Menu* menu) {
    rebuildIfNeeded();
    const auto found = menus_.find(menu);
    return found != menus_.end() ? found->second.second : nullptr;
}

QAction* ApplicationMenuBar::qActionFor(const MenuItem* item) {
    rebuildIfNeeded();
    const auto found = items_.find(item);
    return found != items_.end() ? found->second.second : nullptr;
}

void ApplicationMenuBar::rebuildIfNeeded() {
    if (builtRevision_ != Menu::revision()) {
        build();
    }
}

void ApplicationMenuBar::build() {
    menuBar_->clear();
    for (auto& entry : menus_) {
        // deleteLater, not delete: build can run from inside a menu's own aboutToShow handler,
        // where deleting that QMenu at once would pull it from under the signal.
        entry.second.second->deleteLater();
    }
    menus_.clear();
    items_.clear();
    for (const auto& item : model_->items()) {
        // Root items without a submenu are skipped: the bar shows only menus.
        if (!item->submenu()) {
            continue;
        }
        auto* qMenu = new QMenu(QString::fromStdString(item->title()), menuBar_);
        menuBar_->addMenu(qMenu);
        fillMenu(qMenu, item->submenu());
    }
    builtRevision_ = Menu::revision();
}

void ApplicationMenuBar::fillMenu(QMenu* qMenu, const std::shared_ptr<Menu>& menu) {
    menus_[menu.get()] = {menu, qMenu};
    Menu* raw = menu.get();
    // The raw pointer is used only while menus_ still maps it, because the map's shared_ptr is
    // what keeps the menu alive after a rebuild.
    connect(qMenu, &QMenu::aboutToShow, this, [this, raw] {
        rebuildIfNeeded();
        if (menus_.count(raw) != 0) {
            updateMenu(*raw, true);
        }
    });
    connect(qMenu, &QMenu::aboutToHide, this, [this, raw] {
        if (menus_.count(raw) != 0 && raw->delegate() != nullptr) {
            raw->delegate()->menuDidClose(*raw);
        }
    });
    addItems(qMenu, menu);
}

void ApplicationMenuBar::refillMenu(Menu& menu) {
    const auto found = menus_.find(&menu);
    if (found == menus_.end()) {
        return;
    }
    QMenu* qMenu = found->second.second;
    // Map entries go before the actions are deleted, so no lookup finds an action already
    // scheduled for deletion.
    forgetActionsOf(qMenu);
    // The menu is showing: its old actions and submenus go once the event that changed it is over.
    const QList<QAction*> old = qMenu->actions();
    for (QAction* action : old) {
        qMenu->removeAction(action);
        if (QMenu* sub = action->menu()) {
            sub->deleteLater();
        }
        // Actions owned elsewhere, such as a submenu's own menu action, are left to their owner.
        if (action->parent() == qMenu) {
            action->deleteLater();
        }
    }
    addItems(qMenu, found->second.first);
}

void ApplicationMenuBar::forgetActionsOf(QMenu* qMenu) {
    // The items may have left the model already: they are known by their actions.
    const QList<QAction*> actions = qMenu->actions();
    for (auto it = items_.begin(); it != items_.end();) {
        // Entries are matched by action, so items already removed from the model are dropped too.
        it = actions.contains(it->second.second) ? items_.erase(it) : std::next(it);
    }
    for (QAction* action : actions) {
        if (QMenu* sub = action->menu()) {
            forgetActionsOf(sub);
            // Recurses first, clearing the nested menus' items and menus before the submenu's own
            // entry goes.
            std::erase_if(menus_, [sub](const auto& entry) { return entry.second.second == sub; });
        }
    }
}

void ApplicationMenuBar::addItems(QMenu* qMenu, const std::shared_ptr<Menu>& menu) {
    for (const auto& item : menu->items()) {
        if (item->isSeparatorItem()) {
            // Separators get no entry in items_, so qActionFor answers null for them.
            qMenu->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item->submenu()) {
            auto* sub = new QMenu(QString::fromStdString(item->title()), qMenu);
            fillMenu(sub, item->submenu());
            action = qMenu->addMenu(sub);
        } else {
            action = qMenu->addAction(QString::fromStdString(item->title()));
            action->setShortcut(item->keySequence());
            // Each window has its own copy of every shortcut; window context lets each copy fire
            // only in its window instead of all copies clashing as ambiguous.
            action->setShortcutContext(Qt::WindowShortcut);
            MenuItem* rawItem = item.get();
            connect(action, &QAction::triggered, this, [this, rawItem] {
                // The item may have left the map in a rebuild since this action was made.
                if (items_.count(rawItem) == 0) {
                    return;
                }
                // Hold the item: the action may change the menus.
                const std::shared_ptr<MenuItem> held = items_[rawItem].first;
                if (Application* application = Application::shared()) {
                    application->sendAction(held->action(), held.get(), &window_);
                }
            });
        }
        items_[item.get()] = {item, action};
        copyItemToAction(*item, action);
    }
}

void ApplicationMenuBar::copyItemToAction(const MenuItem& item, QAction* action) {
    action->setText(QString::fromStdString(item.title()));
    action->setEnabled(item.isEnabled());
    // Any state other than OffState shows as a check.
    const bool checked = item.state() != MenuItem::OffState;
    // Once checkable, the action stays checkable, so turning it off shows an empty check rather
    // than dropping the check box.
    action->setCheckable(checked || action->isCheckable());
    action->setChecked(checked);
}

void ApplicationMenuBar::validateItem(MenuItem& item) {
    if (Application* application = Application::shared()) {
        // Validation writes the item's enabled flag; items this bar does not map are validated but
        // have no action to update.
        application->validateMenuItem(item, &window_);
    }
    const auto found = items_.find(&item);
    if (found != items_.end()) {
        copyItemToAction(item, found->second.second);
    }
}

void ApplicationMenuBar::updateMenu(Menu& menu, bool willOpen) {
    const std::uint64_t before = Menu::revision();
    if (MenuDelegate* delegate = menu.delegate()) {
        delegate->menuNeedsUpdate(menu);
        if (willOpen) {
            delegate->menuWillOpen(menu);
        }
    }
    // A menu that makes its items as it opens (the recent documents) is filled again in place: building
    // the whole bar anew would close it and the menus it opens from.
    if (willOpen && Menu::revision() != before && builtRevision_ == before) {
        refillMenu(menu);
        builtRevision_ = Menu::revision();
    }
    rebuildIfNeeded();
    // The rebuild may have dropped this menu from the bar.
    if (menus_.count(&menu) == 0) {
        return;
    }
    // The hooks may have changed the items, so walk a copy.
    const std::vector<std::shared_ptr<MenuItem>> items = menu.items();
    for (const auto& item : items) {
        if (!item->isSeparatorItem()) {
            validateItem(*item);
        }
    }
}

bool ApplicationMenuBar::validateKeyEquivalent(const QKeySequence& keys) {
    rebuildIfNeeded();
    bool enabled = false;
    std::vector<std::shared_ptr<MenuItem>> matches;
    for (const auto& entry : items_) {
        // Items without a shortcut never match.
        if (!entry.second.first->keySequence().isEmpty() && entry.second.first->keySequence() == keys) {
            matches.push_back(entry.second.first);
        }
    }
    for (const auto& item : matches) {
        // Matches are held by shared_ptr, so a delegate that changes the menus cannot free an item
        // still to be checked.
        if (Menu* menu = item->menu(); menu != nullptr && menu->delegate() != nullptr) {
            menu->delegate()->menuNeedsUpdate(*menu);
        }
        // Each delegate may change the model; items no longer mapped are skipped, and one enabled
        // match makes the answer true.
        rebuildIfNeeded();
        if (items_.count(item.get()) != 0) {
            validateItem(*item);
            enabled = enabled || item->isEnabled();
        }
    }
    return enabled;
}

} // namespace platform
