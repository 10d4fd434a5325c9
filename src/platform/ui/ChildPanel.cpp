/*
 * A frameless tool window that, once attached, is reparented into its anchor's window as a child
 * widget and moved to the anchor's bottom left plus an offset. It watches the anchor, and every
 * widget between the anchor and that window, with an event filter. Any move, resize, layout
 * request or show among them places the panel again.
 */
#include "platform/ui/ChildPanel.h"

#include <QEvent>
#include <QVBoxLayout>

namespace platform {

ChildPanel::ChildPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    // Shown without activation and never focused, so showing it leaves the keyboard where it was.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setIgnoresMouseEvents(true);
    setContentView(content);
}

ChildPanel::~ChildPanel() {
    unwatchAll();
}

void ChildPanel::setContentView(QWidget* content) {
    if (content_ == content) {
        return;
    }
    // The panel owns its content, so the content it replaces is deleted.
    delete content_.data();
    content_ = content;
    if (content_ != nullptr) {
        layout()->addWidget(content_);
        adjustSize();
    }
}

bool ChildPanel::ignoresMouseEvents() const {
    return testAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChildPanel::setIgnoresMouseEvents(bool ignores) {
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    // Only a window of its own tells the window system; a part of a window is passed over by Qt.
    if (isWindow()) {
        const bool hidden = isHidden();
        // Changing a window's flags hides it, so a panel that was showing is shown again.
        setWindowFlag(Qt::WindowTransparentForInput, ignores);
        if (!hidden) {
            show();
        }
    }
}

void ChildPanel::unwatchAll() {
    for (const QPointer<QWidget>& widget : watched_) {
        if (widget != nullptr) {
            widget->removeEventFilter(this);
        }
    }
    watched_.clear();
}

void ChildPanel::attachToWidget(QWidget* anchor, QPoint offset) {
    unwatchAll();
    anchor_ = anchor;
    offset_ = offset;
    if (anchor == nullptr) {
        return;
    }
    QWidget* host = anchor->window();
    if (parentWidget() != host) {
        const bool shown = !isHidden();
        // Reparenting hides a widget, so the earlier visibility is restored.
        setParent(host, Qt::Widget);
        setFocusPolicy(Qt::NoFocus);
        setVisible(shown);
    }
    // The window itself is not watched, because the panel, as its child, moves with it.
    for (QWidget* widget = anchor; widget != nullptr && widget != host; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.emplace_back(widget);
    }
    followAnchor();
}

void ChildPanel::followAnchor() {
    if (anchor_ == nullptr || parentWidget() == nullptr) {
        return;
    }
    // Example: an anchor 24 high at (100, 8) in the window, with offset (0, 2), puts the panel at
    // (100, 34).
    move(anchor_->mapTo(parentWidget(), QPoint(0, anchor_->height())) + offset_);
    raise();
}

bool ChildPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show:
        followAnchor();
        break;
    default:
        break;
    }
    // Events are only looked at, never consumed.
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
