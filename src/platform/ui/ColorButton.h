#pragma once

#include "platform/foundation/Color.h"

#include <QColorDialog>
#include <QPointer>
#include <QPushButton>

namespace platform {

// A button that shows a colour as a swatch. A click opens a colour chooser beside it; every colour the
// user picks there becomes the button's colour at once and is announced by colorChanged, as the chooser
// is used, not only when it closes. Closing the chooser keeps the last colour picked.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(QWidget* parent = nullptr);
    ~ColorButton() override;

    const Color& color() const { return color_; }
    // Shows the colour (and in an open chooser); announces nothing.
    void setColor(const Color& color);
    // The open chooser, null while none is open.
    QColorDialog* chooser() const { return chooser_; }

signals:
    void colorChanged(const platform::Color& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openChooser();

    Color color_ = Color::white();
    QPointer<QColorDialog> chooser_;
};

} // namespace platform
