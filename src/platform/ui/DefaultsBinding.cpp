/*
 * Each bind function makes a binding owned by the control, with a show function that reads the key
 * and sets the control while its signals are blocked. The constructor shows the value once and
 * observes the key, so any later change is shown again. The control's user signal writes the value
 * back, which reaches the observer and shows it once more.
 */
#include "platform/ui/DefaultsBinding.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/ColorButton.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QSignalBlocker>

#include <climits>

namespace platform {

DefaultsBinding::DefaultsBinding(QObject* control, std::string key, std::function<void(UserDefaults&)> show)
    : QObject(control), defaults_(UserDefaults::standard()), key_(std::move(key)), show_(std::move(show)) {
    // Shown before observing, so the control is right even if the key never changes.
    show_(defaults_);
    observation_ = defaults_.addObserver(key_, [this](const std::string&) { show_(defaults_); });
}

DefaultsBinding::~DefaultsBinding() {
    // The observer captures this binding, so it is removed before the binding goes.
    defaults_.removeObserver(observation_);
}

DefaultsBinding* DefaultsBinding::bindComboBox(QComboBox* box, const std::string& key) {
    auto* binding = new DefaultsBinding(box, key, [box, key](UserDefaults& defaults) {
        const std::int64_t value = defaults.integerForKey(key);
        const QSignalBlocker quiet(box);
        // An index the box has no item for shows no item: with 3 items, a value of 5 sets -1.
        box->setCurrentIndex(value >= 0 && value < box->count() ? static_cast<int>(value) : -1);
    });
    // activated comes only from the user, so showing a value never writes it back.
    connect(box, &QComboBox::activated, binding,
            [binding, key](int index) { binding->defaults_.setInteger(key, index); });
    return binding;
}

DefaultsBinding* DefaultsBinding::bindCheckBox(QAbstractButton* box, const std::string& key) {
    auto* binding = new DefaultsBinding(box, key, [box, key](UserDefaults& defaults) {
        const QSignalBlocker quiet(box);
        box->setChecked(defaults.boolForKey(key));
    });
    connect(box, &QAbstractButton::toggled, binding,
            [binding, key](bool checked) { binding->defaults_.setBool(key, checked); });
    return binding;
}

DefaultsBinding* DefaultsBinding::bindButtonGroup(QButtonGroup* group, const std::string& key) {
    auto* binding = new DefaultsBinding(group, key, [group, key](UserDefaults& defaults) {
        const std::int64_t value = defaults.integerForKey(key);
        QAbstractButton* chosen =
            value >= INT_MIN && value <= INT_MAX ? group->button(static_cast<int>(value)) : nullptr;
        const QSignalBlocker quiet(group);
        if (chosen != nullptr) {
            chosen->setChecked(true);
            return;
        }
        // A value no button stands for: none is checked.
        const bool exclusive = group->exclusive();
        // An exclusive group keeps one button checked, so exclusivity is lifted while all buttons
        // are unchecked, then restored.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            // The group's blocker does not silence the buttons' own signals.
            const QSignalBlocker quietButton(button);
            button->setChecked(false);
        }
        group->setExclusive(exclusive);
    });
    connect(group, &QButtonGroup::idClicked, binding,
            [binding, key](int id) { binding->defaults_.setInteger(key, id); });
    return binding;
}

DefaultsBinding* DefaultsBinding::bindColorButton(ColorButton* button, const std::string& key) {
    auto* binding = new DefaultsBinding(button, key, [button, key](UserDefaults& defaults) {
        std::optional<Color> color;
        if (auto data = defaults.dataForKey(key)) {
            color = KeyedUnarchiver::unarchivedColor(*data);
        }
        // setColor announces nothing, so showing a colour needs no blocker.
        button->setColor(color.value_or(Color::white()));
    });
    connect(button, &ColorButton::colorChanged, binding, [binding, key](const Color& color) {
        binding->defaults_.setData(key, KeyedArchiver::archivedDataWithRootColor(color));
    });
    return binding;
}

} // namespace platform
