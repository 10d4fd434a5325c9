#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace platform {

// A small box that lies over a widget of a window (a toolbar item) and follows it as that window lays
// itself out. Once attached it is part of that window: it shows, hides and minimises with it and lies
// above that window only, never over another window, so a window brought in front covers it as it
// covers the rest. By default it lets the mouse through to what lies below, so it only shows things; it
// never takes the keyboard. Until it is attached it is a small frameless tool window of its own.
class ChildPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChildPanel(QWidget* content = nullptr);
    ~ChildPanel() override;

    QWidget* contentView() const { return content_; }
    void setContentView(QWidget* content);

    // Becomes part of the widget's window and follows the widget: the panel's top left lies at the
    // widget's bottom left plus the offset. Whether it shows stays as it was.
    void attachToWidget(QWidget* anchor, QPoint offset = QPoint());
    QWidget* anchor() const { return anchor_; }
    // Puts the panel in place at once, above the window's other parts (also done whenever the widget or a
    // widget holding it moves or resizes).
    void followAnchor();

    bool ignoresMouseEvents() const;
    void setIgnoresMouseEvents(bool ignores);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unwatchAll();

    QPointer<QWidget> content_;
    QPointer<QWidget> anchor_;
    // The anchor and the widgets between it and its window: a move of any of them moves the anchor.
    std::vector<QPointer<QWidget>> watched_;
    QPoint offset_;
};

} // namespace platform
