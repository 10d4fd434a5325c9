#include "platform/ui/ModalDialog.h"

#include "platform/ui/Window.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace platform {

int runModalDialog(QDialog& dialog, Window* owner) {
    const QPointer<Window> preferred =
        owner != nullptr ? owner : qobject_cast<Window*>(QApplication::activeWindow());
    const int result = dialog.exec();
    // Without a window manager the keyboard would go nowhere once the dialog has gone: Ctrl+S and the
    // arrow keys would reach no window until the user clicked one.
    Window::giveKeyboardBackIfLost(preferred);
    return result;
}

} // namespace platform
