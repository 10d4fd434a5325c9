#pragma once

class QWidget;

// The Color pane of the preferences: the colour of the pages, which every open song follows at once.
class TOVPreferencesColorViewController {
public:
    explicit TOVPreferencesColorViewController(QWidget* parent);
    QWidget* view() const { return view_; }

private:
    QWidget* view_;
};
