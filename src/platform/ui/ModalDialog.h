#pragma once

class QDialog;

namespace platform {

class Window;

// Runs one of the toolkit's own dialogs (a file or print dialog) application-modally; answers its result.
// Once it has gone, when a moment later no window has the keyboard, `owner` takes it, else the window that
// had it before the dialog, else the main window (Window::giveKeyboardBackIfLost).
int runModalDialog(QDialog& dialog, Window* owner);

} // namespace platform
