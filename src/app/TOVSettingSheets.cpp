/*
 * Builds the modal sheets the editor asks for a value with. TOVValueSheet makes a panel with a
 * prompt, an empty control area and a cancel/accept button row; each subclass fills the control
 * area and then calls adjustSize so the panel fits. TOVNumberSettingSheet pairs a text field with
 * a TOVStepper, and typing and stepping both end in setNumber, which keeps the stored number,
 * stepper and field together and re-enables Accept against the limits. The repeat, paste and pass
 * sheets hold their values in pop-ups, radio buttons and checkboxes, and convert them to and from
 * the model's numbers on request.
 */
#include "app/TOVSettingSheets.h"

#include "app/TOVLocalizedFormat.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Looks up the localized form of an English label.
QString tr(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// The counts a repeat sign has a glyph for.
constexpr std::uint64_t kFewestTimes = 2;
// From 2 to 12 inclusive, the repeat pop-up has 11 items.
constexpr std::uint64_t kMostTimes = 12;

} // namespace

// ---- Stepper ----------------------------------------------------------------------------------------------

TOVStepper::TOVStepper(QWidget* parent, std::int64_t minimum, std::int64_t maximum)
    : widget_(new QWidget(parent)), minimum_(minimum), maximum_(maximum), value_(minimum) {
    // The two arrow buttons are stacked with no margin or spacing, so they read as one control.
    auto* column = new QVBoxLayout(widget_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(widget_);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(widget_);
    down_->setArrowType(Qt::DownArrow);
    // Auto-repeat makes a held button step again and again. NoFocus keeps keyboard focus in the
    // text field beside the stepper.
    for (QToolButton* button : {up_.data(), down_.data()}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(18, 12);
        column->addWidget(button);
    }
    // Each click moves the value by one in that direction.
    QObject::connect(up_, &QToolButton::clicked, [this] { step(1); });
    QObject::connect(down_, &QToolButton::clicked, [this] { step(-1); });
}

// The value is clamped without calling the action. With a range of 1 to 200, setValue(250) stores
// 200.
void TOVStepper::setValue(std::int64_t value) {
    value_ = std::clamp(value, minimum_, maximum_);
}

// The action runs even when clamping leaves the value unchanged, so an up click at the maximum
// still calls it.
void TOVStepper::step(std::int64_t by) {
    setValue(value_ + by);
    if (action_) {
        action_();
    }
}

// ---- Value sheet ------------------------------------------------------------------------------------------

TOVValueSheet::TOVValueSheet(const char* objectName, const char* title, const char* prompt)
    : TOVSheetController(std::make_unique<platform::Window>(platform::Window::Kind::Panel)) {
    platform::Window* sheet = window();
    sheet->setObjectName(QString::fromLatin1(objectName));
    sheet->setWindowTitle(tr(title));
    // The content has no parent until setCentralWidget hands it to the window.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(tr(prompt), content));
    controlArea_ = new QWidget(content);
    column->addWidget(controlArea_);
    const ButtonRow row = addButtonRow(content, column);
    cancelButton_ = row.cancel;
    acceptButton_ = row.accept;
    sheet->setCentralWidget(content);
}

// ---- Repeat -----------------------------------------------------------------------------------------------

TOVRepeatSettingWindowController::TOVRepeatSettingWindowController()
    : TOVValueSheet("TOVRepeatSettingWindowController", "Repeat", "Number of times:") {
    auto* row = new QHBoxLayout(controlArea());
    row->setContentsMargins(0, 0, 0, 0);
    popUpButton_ = new QComboBox(controlArea());
    // Each item's data is its count as an unsigned 64-bit value, which setTimes and times look up.
    for (std::uint64_t times = kFewestTimes; times <= kMostTimes; ++times) {
        popUpButton_->addItem(QStringLiteral("×%1").arg(times), QVariant::fromValue<qulonglong>(times));
    }
    row->addWidget(popUpButton_);
    row->addStretch(1);
    window()->adjustSize();
}

// A dash item with data 0 stands for no count. setTimes(0) inserts it at index 0 and selects it,
// and a later setTimes(5) removes it and selects "×5". A count with no item, such as 13, gets
// index -1 and leaves nothing selected.
void TOVRepeatSettingWindowController::setTimes(std::uint64_t times) {
    const bool hasDash = popUpButton_->count() > 0 && popUpButton_->itemText(0) == QStringLiteral("-");
    if (times != 0 && hasDash) {
        popUpButton_->removeItem(0);
    } else if (times == 0 && !hasDash) {
        popUpButton_->insertItem(0, QStringLiteral("-"), QVariant::fromValue<qulonglong>(0));
    }
    popUpButton_->setCurrentIndex(popUpButton_->findData(QVariant::fromValue<qulonglong>(times)));
}

std::uint64_t TOVRepeatSettingWindowController::times() const {
    // With nothing selected the count reads 0, the same as the dash item.
    return popUpButton_->currentIndex() < 0 ? 0 : popUpButton_->currentData().toULongLong();
}

// ---- Volta ------------------------------------------------------------------------------------------------

TOVVoltaSettingWindowController::TOVVoltaSettingWindowController()
    : TOVValueSheet("TOVVoltaSettingWindowController", "Volta", "Text:") {
    auto* row = new QHBoxLayout(controlArea());
    row->setContentsMargins(0, 0, 0, 0);
    textField_ = new QLineEdit(controlArea());
    textField_->setMinimumWidth(160);
    row->addWidget(textField_);
    window()->adjustSize();
}

// ---- Numbers ----------------------------------------------------------------------------------------------

TOVNumberSettingSheet::TOVNumberSettingSheet(const char* objectName, const char* title, const char* prompt,
                                             std::int64_t maxNumber)
    : TOVValueSheet(objectName, title, prompt), maxNumber_(maxNumber),
      stepper_(nullptr, kMinNumber, maxNumber) {
    auto* row = new QHBoxLayout(controlArea());
    row->setContentsMargins(0, 0, 0, 0);
    textField_ = new QLineEdit(controlArea());
    textField_->setMaximumWidth(80);
    row->addWidget(textField_);
    stepper_.widget()->setParent(controlArea());
    row->addWidget(stepper_.widget());
    row->addStretch(1);
    // textEdited fires only on user typing, not on setText, so setNumber writing the field does
    // not call back here.
    QObject::connect(textField_, &QLineEdit::textEdited, [this] { controlTextDidChange(); });
    // A step first clamps the stepper's own value and then copies it into the field and the stored
    // number.
    stepper_.setAction([this] { setNumber(stepper_.value()); });
    window()->adjustSize();
}

// number_ keeps the number as given, while the stepper clamps its own copy. Accept then follows
// isWithinLimits.
void TOVNumberSettingSheet::setNumber(std::int64_t number) {
    number_ = number;
    hasValue_ = true;
    stepper_.setValue(number);
    textField_->setText(QString::number(number));
    updateAccept();
}

void TOVNumberSettingSheet::controlTextDidChange() {
    const QString text = textField_->text().trimmed();
    // For sheets that read an empty field as zero, clearing the field sets 0 and writes "0" back
    // into it.
    if (text.isEmpty() && emptyFieldReadsZero_) {
        setNumber(0);
        return;
    }
    // Otherwise, an empty field leaves no value, and Accept follows the limits with hasValue_
    // false.
    if (text.isEmpty()) {
        hasValue_ = false;
        updateAccept();
        return;
    }
    // The number at the start of the text, 0 when it starts with none; the field shows what was read.
    std::int64_t value = 0;
    int digits = 0;
    // At most nine leading digits are read, so the value stays below 10^9. For example, "12ab"
    // reads 12, "abc" reads 0, and "1234567890" reads 123456789; the field is rewritten to that
    // number.
    while (digits < text.size() && text[digits].isDigit() && digits < 9) {
        value = value * 10 + text[digits].digitValue();
        ++digits;
    }
    // The cursor keeps its place, clamped to the rewritten text, so typing in the middle does not
    // jump to the end.
    const int cursor = textField_->cursorPosition();
    setNumber(value);
    textField_->setCursorPosition(std::min(cursor, static_cast<int>(textField_->text().size())));
}

void TOVNumberSettingSheet::updateAccept() {
    acceptButton()->setEnabled(isWithinLimits());
}

TOVSpeedSettingWindowController::TOVSpeedSettingWindowController()
    : TOVNumberSettingSheet("TOVSpeedSettingWindowController", "Tempo", "Beats per minute:") {
    // A cleared tempo field counts as 0 rather than as no value.
    setEmptyFieldReadsZero(true);
}

TOVLongRestSettingWindowController::TOVLongRestSettingWindowController()
    : TOVNumberSettingSheet("TOVLongRestSettingWindowController", "Long Rest", "Number of bars:") {
    setNumberOfBars(1);
}

TOVCreateNewBarsWindowController::TOVCreateNewBarsWindowController()
    : TOVNumberSettingSheet("TOVCreateNewBarsWindowController", "Insert Bars", "Number of bars:", 200) {
    buttonCreate()->setText(tr("Create"));
    setNumber(1);
}

// ---- Paste ------------------------------------------------------------------------------------------------

TOVPasteSettingWindowController::TOVPasteSettingWindowController()
    : TOVValueSheet("TOVPasteSettingWindowController", "Paste Bars", "Paste the copied bars:") {
    auto* column = new QVBoxLayout(controlArea());
    column->setContentsMargins(0, 0, 0, 0);
    place_ = new QLabel(controlArea());
    column->addWidget(place_);
    typeMatrix_ = new QButtonGroup(controlArea());
    const char* types[] = {"Chords and notes", "Chords only", "Notes only"};
    // The radio ids 0, 1 and 2 are the paste type that setting returns.
    for (int tag = 0; tag < 3; ++tag) {
        auto* radio = new QRadioButton(tr(types[tag]), controlArea());
        typeMatrix_->addButton(radio, tag);
        column->addWidget(radio);
    }
    typeMatrix_->button(0)->setChecked(true);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Transpose:"), controlArea()));
    transposeButton_ = new QComboBox(controlArea());
    // As the Transpose menu offers them.
    transposeButton_->addItem(tr("Octave Up"), 12);
    for (int semitones = 6; semitones >= -6; --semitones) {
        transposeButton_->addItem(
            semitones > 0 ? QStringLiteral("+%1").arg(semitones) : QString::number(semitones), semitones);
    }
    transposeButton_->addItem(tr("Octave Down"), -12);
    // The sheet opens with no transposition and, below, one time.
    transposeButton_->setCurrentIndex(transposeButton_->findData(0));
    row->addWidget(transposeButton_);
    row->addSpacing(12);
    row->addWidget(new QLabel(tr("Times:"), controlArea()));
    timesButton_ = new QComboBox(controlArea());
    for (int times = 1; times <= 10; ++times) {
        timesButton_->addItem(QStringLiteral("×%1").arg(times), times);
    }
    timesButton_->setCurrentIndex(timesButton_->findData(1));
    row->addWidget(timesButton_);
    row->addStretch(1);
    column->addLayout(row);
    acceptButton()->setText(tr("Paste"));
    window()->adjustSize();
}

void TOVPasteSettingWindowController::setBarBehind(std::uint64_t bar) {
    barBehind_ = bar;
    place_->setText(TOVLocalizedFormat("On the bar %ld", {bar}));
}

TOVPasteSetting TOVPasteSettingWindowController::setting() const {
    TOVPasteSetting setting;
    // If no radio is checked, checkedId is −1, which is read as type 0.
    setting.type = static_cast<std::uint64_t>(std::max(typeMatrix_->checkedId(), 0));
    setting.transpose = transposeButton_->currentData().toLongLong();
    setting.times = timesButton_->currentData().toULongLong();
    return setting;
}

// ---- D.C. passes ------------------------------------------------------------------------------------------

TOVDaCapoSettingWindowController::TOVDaCapoSettingWindowController()
    : TOVValueSheet("TOVDaCapoSettingWindowController", "Passes", "Play on pass:") {
    auto* row = new QHBoxLayout(controlArea());
    row->setContentsMargins(0, 0, 0, 0);
    // There are eight passes; checkboxes_ index 0 holds pass 1.
    for (int pass = 1; pass <= 8; ++pass) {
        auto* box = new QCheckBox(QString::number(pass), controlArea());
        checkboxes_[static_cast<std::size_t>(pass - 1)] = box;
        row->addWidget(box);
        // Once clicked, a box only turns on and off for the rest of the run.
        QObject::connect(box, &QCheckBox::clicked, [box] {
            if (box->isTristate()) {
                box->setTristate(false);
                // A tristate box clicked from mixed moves to checked, and it stays two-state after
                // that click.
                if (box->checkState() == Qt::PartiallyChecked) {
                    box->setCheckState(Qt::Checked);
                }
            }
        });
    }
    window()->adjustSize();
}

// State −1 shows mixed (the only tristate case), 1 shows checked, and any other value shows
// unchecked.
void TOVDaCapoSettingWindowController::setRepeatNumberStates(const TOVRepeatNumberStates& states) {
    for (int i = 0; i < 8; ++i) {
        QCheckBox* box = checkboxes_[static_cast<std::size_t>(i)];
        box->setTristate(states[i] == -1);
        box->setCheckState(states[i] == -1  ? Qt::PartiallyChecked
                           : states[i] == 1 ? Qt::Checked
                                            : Qt::Unchecked);
    }
}

TOVRepeatNumberStates TOVDaCapoSettingWindowController::repeatNumberStates() const {
    TOVRepeatNumberStates states;
    for (int i = 0; i < 8; ++i) {
        const Qt::CheckState state = checkboxes_[static_cast<std::size_t>(i)]->checkState();
        // This is the reverse mapping. A state other than −1 or 1 given to setRepeatNumberStates
        // comes back as 0.
        states[i] = state == Qt::PartiallyChecked ? -1 : state == Qt::Checked ? 1 : 0;
    }
    return states;
}
