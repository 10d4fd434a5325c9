#pragma once

class QWidget;

// The General pane of the preferences: what a double click and a right click do in a bar's notes area and
// in its chord row, and whether entered notes are divided at the beats. Each control follows its user
// default and writes it when the user changes it.
class TOVPreferencesGeneralViewController {
public:
    explicit TOVPreferencesGeneralViewController(QWidget* parent);
    QWidget* view() const { return view_; }

private:
    QWidget* view_;
};
