#include "platform/ui/PrintOperation.h"

#include "platform/ui/ModalDialog.h"
#include "platform/ui/PrintRunner.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {
PrintOperation::PrintPanelAnswer printPanelAnswer;

// The dialog's file field offers the home folder (or the folder the program was started in): the song's
// own folder and name are what a user printing a song to a file looks for. The printer itself is left as
// the dialog chose it, so that a real printer stays the first choice where there is one.
void proposeOutputFile(QPrintDialog& dialog, const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
        field->setText(path);
    }
}
} // namespace

void PrintOperation::setPrintPanelAnswer(PrintPanelAnswer answer) {
    printPanelAnswer = std::move(answer);
}

bool PrintOperation::runOperation(QWidget* parent) {
    pagesPrinted_ = 0;
    PrintRunner runner(view_);
    runner.setDocumentTitle(documentTitle_.isEmpty() ? jobTitle_ : documentTitle_);
    bool printed = false;
    if (!pdfPath_.isEmpty()) {
        printed = runner.printToPdfFile(pdfPath_);
    } else {
        QPrinter printer(QPrinter::HighResolution);
        PrintRunner::preparePrinter(printer);
        printer.setDocName(jobTitle_);
        if (showsPrintPanel_) {
            bool accepted = false;
            if (printPanelAnswer) {
                accepted = printPanelAnswer(printer);
            } else {
                QPrintDialog dialog(&printer, parent);
                dialog.setOption(QAbstractPrintDialog::PrintPageRange);
                proposeOutputFile(dialog, proposedPdfPath_);
                Window* owner = parent != nullptr ? qobject_cast<Window*>(parent->window()) : nullptr;
                accepted = runModalDialog(dialog, owner) == QDialog::Accepted;
            }
            if (!accepted) {
                return false;
            }
        }
        printed = runner.print(printer);
    }
    pagesPrinted_ = runner.pagesPrinted();
    return printed;
}

} // namespace platform
