#pragma once

#include "platform/foundation/UserDefaults.h"

#include <QObject>

#include <functional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QComboBox;

namespace platform {

class ColorButton;

// Keeps a control in step with a key of the standard user defaults: the control shows the default's value
// when it is bound and again whenever the value changes, whoever changes it; a change the user makes in the
// control is written to the default at once (so the default's other observers hear of it at once, before
// the control's own observation). The binding belongs to the control and ends with it; the defaults
// instance it was made on must outlive it.
class DefaultsBinding : public QObject {
    Q_OBJECT
public:
    ~DefaultsBinding() override;

    // The chosen item's index is the integer value; a value without an item shows no item chosen.
    static DefaultsBinding* bindComboBox(QComboBox* box, const std::string& key);
    // Checked is YES.
    static DefaultsBinding* bindCheckBox(QAbstractButton* box, const std::string& key);
    // The checked button's id in the group is the integer value; a value without a button checks none.
    static DefaultsBinding* bindButtonGroup(QButtonGroup* group, const std::string& key);
    // The colour archived with the keyed archiver; missing or unreadable data shows white.
    static DefaultsBinding* bindColorButton(ColorButton* button, const std::string& key);

    const std::string& key() const { return key_; }

private:
    DefaultsBinding(QObject* control, std::string key, std::function<void(UserDefaults&)> show);

    UserDefaults& defaults_;
    std::string key_;
    std::function<void(UserDefaults&)> show_;
    UserDefaults::ObserverId observation_ = 0;
};

} // namespace platform
