/*
 * Chooses files to open through a non-native file dialog, or through a test answer when one is
 * set, and remembers where the user last opened from. panelStartFolder and notePanelChoice share
 * that folder under one user-defaults key, and runModal reads it before the dialog and writes it
 * after a choice.
 */
#include "platform/ui/OpenPanel.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ModalDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

namespace platform {

namespace {
// When set, this answers every OpenPanel in place of the dialog; an answer of nullopt counts as a
// cancel.
OpenPanel::TestAnswer openTestAnswer;

constexpr const char* kLastPanelFolder = "lastPanelFolder";

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload makes a path that cannot be inspected count as no folder instead of
    // throwing.
    return !path.empty() && std::filesystem::is_directory(path, error);
}
} // namespace

// Tries the last remembered folder if it still exists, then the user's Documents folder, then the
// home folder.
std::filesystem::path panelStartFolder() {
    if (const std::optional<std::string> last = UserDefaults::standard().stringForKey(kLastPanelFolder);
        last && isFolder(*last)) {
        return *last;
    }
    const std::filesystem::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (isFolder(documents)) {
        return documents;
    }
    return QDir::homePath().toStdString();
}

// Only the first chosen file's folder is kept, and only while it exists.
void notePanelChoice(const std::filesystem::path& chosenFile) {
    const std::filesystem::path folder = chosenFile.parent_path();
    if (isFolder(folder)) {
        UserDefaults::standard().setString(kLastPanelFolder, folder.string());
    }
}

void OpenPanel::setTestAnswer(TestAnswer answer) {
    openTestAnswer = std::move(answer);
}

std::vector<std::filesystem::path> OpenPanel::runModal() {
    // Never the program's working folder, which means nothing to the user.
    if (directory.empty()) {
        directory = panelStartFolder();
    }
    if (openTestAnswer) {
        std::vector<std::filesystem::path> chosen =
            openTestAnswer(*this).value_or(std::vector<std::filesystem::path>{});
        if (!chosen.empty()) {
            notePanelChoice(chosen.front());
        }
        return chosen;
    }
    QFileDialog dialog(nullptr, QString::fromStdString(message), QString::fromStdString(directory.string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!prompt.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    }
    // Each allowed type is an extension without its dot: "txt" and "md" give the one filter "*.txt
    // *.md".
    if (!allowedFileTypes.empty()) {
        QStringList patterns;
        for (const std::string& type : allowedFileTypes) {
            patterns << QStringLiteral("*.") + QString::fromStdString(type);
        }
        dialog.setNameFilter(patterns.join(u' '));
    }
    std::vector<std::filesystem::path> chosen;
    // A cancelled dialog answers an empty list and leaves the remembered folder alone.
    if (runModalDialog(dialog, nullptr) == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) {
            chosen.emplace_back(file.toStdString());
        }
        if (!chosen.empty()) {
            notePanelChoice(chosen.front());
        }
    }
    return chosen;
}

} // namespace platform
