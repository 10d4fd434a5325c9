/*
 * Runs a window as a modal sheet over another window and reports whether it ended by accepting.
 * runModalOnWindow clears the result, hands the sheet to the application's modal loop and returns
 * whatever accept or cancel stored there; both of those set the flag first and then stop the loop.
 * addButtonRow builds the Cancel and OK row under a sheet's controls and wires the two buttons to
 * cancel and accept, so a subclass only adds its own controls.
 */
#include "app/TOVSheetController.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TOVSheetController::TOVSheetController(std::unique_ptr<platform::Window> window)
    : platform::WindowController(std::move(window)) {}

TOVSheetController::~TOVSheetController() = default;

bool TOVSheetController::runModalOnWindow(platform::Window* window) {
    // Cleared first, so a run that never starts (no application or no window) and one ended by
    // anything but accept both answer false.
    result_ = false;
    platform::Application* application = platform::Application::shared();
    platform::Window* sheet = this->window();
    if (application == nullptr || sheet == nullptr) {
        return false;
    }
    // Blocks until accept or cancel calls stopModal; by then result_ holds the answer.
    application->runModalSheetForWindow(sheet, window);
    // Hides the sheet if it is still shown after the loop returns, so each run leaves it hidden
    // for the next one.
    if (sheet->isVisible()) {
        sheet->hide();
    }
    return result_;
}

void TOVSheetController::accept() {
    // Set before stopModal, so runModalOnWindow reads true once the loop hands control back.
    result_ = true;
    if (platform::Application* application = platform::Application::shared()) {
        application->stopModal();
    }
}

void TOVSheetController::cancel() {
    result_ = false;
    if (platform::Application* application = platform::Application::shared()) {
        application->stopModal();
    }
}

TOVSheetController::ButtonRow TOVSheetController::addButtonRow(QWidget* content, QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Both buttons are returned, so a subclass can reach them, for example to switch the accept
    // button off.
    const ButtonRow row{new QPushButton(QString::fromStdString(platform::localized("Cancel")), content),
                        new QPushButton(QString::fromStdString(platform::localized("OK")), content)};
    row.accept->setDefault(true);
    // Return and Enter accept, as the button drawn as the default says, wherever the keyboard is in the
    // sheet (a text field, a pop-up, a check box); not while the accept button is off.
    if (platform::Window* sheet = window()) {
        sheet->setDefaultButton(row.accept);
    }
    // Stretch first, then Cancel, then OK: both buttons sit at the right edge with OK last.
    buttons->addWidget(row.cancel);
    buttons->addWidget(row.accept);
    column->addLayout(buttons);
    QObject::connect(row.accept, &QPushButton::clicked, [this] { accept(); });
    QObject::connect(row.cancel, &QPushButton::clicked, [this] { cancel(); });
    return row;
}
