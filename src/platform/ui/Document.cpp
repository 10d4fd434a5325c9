/*
 * A document base that reads and writes its file, tracks unsaved changes through an undo manager's
 * change count, and owns the window controllers that show it. Saving runs through saveDocument. It
 * turns to a save panel for an untitled or unwritable file, and asks before writing over a
 * write-protected one. Closing runs through each window's should-close and will-close handlers:
 * they ask about unsaved changes and close the document with its last visible window. closing_
 * makes those handlers stand aside while the document closes itself.
 */
#include "platform/ui/Document.h"

#include "platform/foundation/Files.h"
#include "platform/ui/Alert.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {

Document::Document() {
    // The undo manager's current change count is recorded as the saved one.
    savedChangeCount_ = undoManager_.changeCount();
    changeObserver_ = undoManager_.addObserver(UndoManager::Notification::ChangeCountDidChange,
                                               [this] { synchronizeWindowTitles(); });
    addActionHandler("saveDocument:", [this](MenuItem*) { saveDocumentThen({}); });
    addActionHandler("saveDocumentAs:", [this](MenuItem*) { saveDocumentAs(); });
    addActionHandler("printDocument:", [this](MenuItem*) { printDocument(); });
    addActionHandler("undo:", [this](MenuItem*) { undo_->undo(); });
    addActionHandler("redo:", [this](MenuItem*) { undo_->redo(); });
}

Document::~Document() {
    undo_->removeObserver(changeObserver_);
    // Set before the controllers go, so that windows closing with them may close and do not close
    // the document again.
    closing_ = true;
    // The windows go before the document they point at.
    windowControllers_.clear();
}

void Document::releaseWindowControllers() {
    closing_ = true;
    windowControllers_.clear();
}

void Document::setFileURL(std::filesystem::path url) {
    fileURL_ = std::move(url);
    synchronizeWindowTitles();
}

std::string Document::displayName() const {
    // Example: a file at songs/Blues.song is named Blues.
    return fileURL_.empty() ? std::string("Untitled") : fileURL_.stem().string();
}

void Document::setUndoManager(UndoManager* manager) {
    // Null stands for the document's own undo manager.
    UndoManager* next = manager != nullptr ? manager : &undoManager_;
    // The same manager keeps its observer and its saved change count.
    if (next == undo_) {
        return;
    }
    undo_->removeObserver(changeObserver_);
    undo_ = next;
    changeObserver_ = undo_->addObserver(UndoManager::Notification::ChangeCountDidChange,
                                         [this] { synchronizeWindowTitles(); });
    updateChangeCountCleared();
}

void Document::updateChangeCountCleared() {
    savedChangeCount_ = undo_->changeCount();
    synchronizeWindowTitles();
}

bool Document::readFromURL(const std::filesystem::path& url, const std::string& typeName,
                           std::string* error) {
    // A size limit and a check of the file's head for the type come first; readFromData then
    // parses the bytes. A failure in either fills error and returns false.
    const std::optional<std::vector<std::uint8_t>> data = readFile(
        url, maximumDocumentBytes(), fileHeadBytes,
        [&](std::span<const std::uint8_t> head) { return faultOfFileHead(head, typeName); }, error);
    return data && readFromData(*data, typeName, error);
}

namespace {

// Gives the pages of freed memory back to the system. The allocator keeps what was freed for later
// requests and returns by itself only what lies above everything still in use; a save's short-lived
// allocations (a long song's whole text and the tree it is written from, far more than the file) lie among
// what stays, so without this the editor would keep their size resident after every save.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

bool Document::writeToURL(const std::filesystem::path& url, const std::string& typeName, std::string* error) {
    bool written = false;
    {
        const std::optional<std::vector<std::uint8_t>> data = dataOfType(typeName, error);
        written = data && writeFileAtomically(url, *data, error,
                                              !overwriteAgreedURL_.empty() && url == overwriteAgreedURL_);
    }
    // What the file's bytes were made from is gone by now, whether or not they were written.
    releaseFreedMemory();
    return written;
}

void Document::addWindowController(std::unique_ptr<WindowController> controller) {
    if (!controller) {
        return;
    }
    // The document owns the controller. The close handlers keep the raw pointer to tell which
    // window is closing.
    WindowController* raw = controller.get();
    windowControllers_.push_back(std::move(controller));
    raw->setDocument(this);
    if (Window* window = raw->window()) {
        window->setShouldCloseHandler([this, raw] {
            bool allow = true;
            windowShouldClose(raw, allow);
            return allow;
        });
        window->setWillCloseHandler([this, raw] { windowWillClose(raw); });
    }
}

void Document::showWindows() {
    for (const auto& controller : windowControllers_) {
        controller->showWindow();
    }
}

Window* Document::windowForSheet() const {
    // Returns the first controller's window that exists, or null when none has one.
    for (const auto& controller : windowControllers_) {
        if (controller->window() != nullptr) {
            return controller->window();
        }
    }
    return nullptr;
}

void Document::synchronizeWindowTitles() {
    for (const auto& controller : windowControllers_) {
        controller->synchronizeWindowTitleWithDocumentName();
    }
}

std::string Document::saveErrorMessage() const {
    return "The document “" + displayName() + "” could not be saved.";
}

void Document::presentSaveError(const std::string& error) {
    auto alert = Alert::alertWithMessage(saveErrorMessage(), "OK", {}, {}, error);
    alert->beginSheetModalForWindow(windowForSheet(), {});
}

bool Document::saveToURL(const std::filesystem::path& url, std::string* error) {
    if (!writeToURL(url, fileType_, error)) {
        return false;
    }
    // Only after a successful write does the document take the new URL and count as saved.
    fileURL_ = url;
    updateChangeCountCleared();
    if (controller_ != nullptr) {
        controller_->noteNewRecentDocumentURL(url);
    }
    return true;
}

bool Document::savesThroughSaveAs() const {
    // A save panel is needed for an untitled document, for a document without a controller, or
    // when the controller cannot write the current file.
    return fileURL_.empty() || controller_ == nullptr || !controller_->canWriteFileAtURL(fileURL_);
}

bool Document::mustAskToOverwrite() const {
    // The agreement is kept per URL, so after the user chooses Overwrite, that file is not asked
    // about again while the document keeps it.
    return fileURL_ != overwriteAgreedURL_ && isWriteProtected(fileURL_);
}

bool Document::saveDocument() {
    if (savesThroughSaveAs()) {
        return saveDocumentAs();
    }
    if (mustAskToOverwrite()) {
        // The real save happens in the question's answer, so this call reports false.
        askToOverwrite({});
        return false;
    }
    std::string error;
    if (!saveToURL(fileURL_, &error)) {
        presentSaveError(error);
        return false;
    }
    return true;
}

void Document::saveDocumentThen(std::function<void(bool)> didSave) {
    // The overwrite case is checked here so that didSave goes with the question and hears its
    // answer, not saveDocument's immediate false.
    if (!savesThroughSaveAs() && mustAskToOverwrite()) {
        askToOverwrite(std::move(didSave));
        return;
    }
    const bool saved = saveDocument();
    if (didSave) {
        didSave(saved);
    }
}

void Document::askToOverwrite(std::function<void(bool)> didSave) {
    // A second request while the question is open is answered false at once.
    if (askingToOverwrite_) {
        if (didSave) {
            didSave(false);
        }
        return;
    }
    askingToOverwrite_ = true;
    auto alert = Alert::alertWithMessage(
        "The file of the document “" + displayName() + "” is write-protected.", "Save As…", "Cancel",
        "Overwrite", "You can overwrite the file anyway, or save your changes under another name.");
    // The URL asked about is kept, so an answer that arrives after the document moved to another
    // file does not overwrite.
    const std::filesystem::path url = fileURL_;
    alert->beginSheetModalForWindow(windowForSheet(), [this, url, didSave = std::move(didSave)](int code) {
        askingToOverwrite_ = false;
        bool saved = false;
        // Overwrite is the other return and Save As… the default return. Cancel, or Overwrite for
        // a file the document no longer has, saves nothing.
        if (code == Alert::OtherReturn && url == fileURL_) {
            // Recorded before saving, so that mustAskToOverwrite lets saveDocument write.
            overwriteAgreedURL_ = url;
            saved = saveDocument();
        } else if (code == Alert::DefaultReturn) {
            saved = saveDocumentAs();
        }
        if (didSave) {
            didSave(saved);
        }
    });
}

bool Document::saveDocumentAs() {
    SavePanel panel;
    if (controller_ != nullptr) {
        // The panel starts with the document's name and folder, limited to the extensions writable
        // for its type; prepareSavePanel may change any of these.
        panel.allowedFileTypes = controller_->writableExtensionsForType(fileType_);
    }
    panel.nameFieldStringValue = displayName();
    if (!fileURL_.empty()) {
        panel.directory = fileURL_.parent_path();
    }
    prepareSavePanel(panel);
    const std::optional<std::filesystem::path> url = panel.runModal(windowForSheet());
    if (!url) {
        return false;
    }
    std::string error;
    if (!saveToURL(*url, &error)) {
        presentSaveError(error);
        return false;
    }
    return true;
}

void Document::canCloseDocument(std::function<void(bool)> handler) {
    if (!isDocumentEdited()) {
        handler(true);
        return;
    }
    auto alert = Alert::alertWithMessage(
        "Do you want to save the changes made to the document “" + displayName() + "”?", "Save", "Cancel",
        "Don't Save", "Your changes will be lost if you don't save them.");
    // Save leaves the decision to the save's result. Don't Save (the other return) allows closing,
    // and Cancel refuses.
    alert->beginSheetModalForWindow(windowForSheet(), [this, handler = std::move(handler)](int code) {
        if (code == Alert::DefaultReturn) {
            saveDocumentThen(handler);
        } else {
            handler(code == Alert::OtherReturn);
        }
    });
}

void Document::windowShouldClose(WindowController* controller, bool& allow) {
    // Closing is allowed at once while the document closes itself, while it has more than one
    // window controller, or when nothing is unsaved.
    allow = closing_ || windowControllers_.size() > 1 || !isDocumentEdited();
    // Otherwise this close is refused and the user is asked; a second try while that question is
    // open is simply refused.
    if (allow || askingToClose_) {
        return;
    }
    askingToClose_ = true;
    canCloseDocument([this](bool mayClose) {
        askingToClose_ = false;
        if (mayClose) {
            // close shuts every visible window, and closing_ then lets each one close.
            close();
        }
    });
}

void Document::windowWillClose(WindowController* controller) {
    if (closing_) {
        return;
    }
    bool anotherOpen = false;
    // Example: with two visible windows, closing one leaves the document open, and closing the
    // second closes it.
    for (const auto& each : windowControllers_) {
        if (each.get() != controller && each->window() != nullptr && each->window()->isVisible()) {
            anotherOpen = true;
        }
    }
    if (!anotherOpen) {
        close();
    }
}

void Document::close() {
    // Runs once. closing_ also makes the will-close handlers of the windows shut below return at
    // once.
    if (closing_) {
        return;
    }
    closing_ = true;
    for (const auto& controller : windowControllers_) {
        if (Window* window = controller->window(); window != nullptr && window->isVisible()) {
            window->close();
        }
    }
    if (controller_ != nullptr) {
        controller_->removeDocument(this);
    }
}

std::unique_ptr<PrintOperation> Document::printOperation() {
    View* view = viewForPrinting();
    if (view == nullptr) {
        return nullptr;
    }
    auto operation = std::make_unique<PrintOperation>(*view);
    operation->setJobTitle(QString::fromStdString(displayName()));
    // Printed to a file, a saved song goes beside itself under its own name.
    if (!fileURL_.empty()) {
        // Example: songs/Blues.song proposes songs/Blues.pdf.
        std::filesystem::path pdf = fileURL_;
        pdf.replace_extension(".pdf");
        operation->setProposedPdfPath(QString::fromStdString(pdf.string()));
    }
    return operation;
}

bool Document::printDocument() {
    const std::unique_ptr<PrintOperation> operation = printOperation();
    return operation && operation->runOperation(windowForSheet());
}

bool Document::validateMenuItem(MenuItem& item) {
    const std::string& action = item.action();
    if (action == "undo:" || action == "redo:") {
        const bool undo = action == "undo:";
        const std::string name = undo ? undo_->undoActionName() : undo_->redoActionName();
        const std::string verb = undo ? "Undo" : "Redo";
        // Example: an undo named Typing titles the item Undo Typing; with no name, it is just
        // Undo.
        item.setTitle(name.empty() ? verb : verb + " " + name);
        return undo ? undo_->canUndo() : undo_->canRedo();
    }
    if (action == "printDocument:") {
        return viewForPrinting() != nullptr;
    }
    // Every other action stays enabled.
    return true;
}

} // namespace platform
