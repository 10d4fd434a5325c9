/*
 * A push button that paints a colour swatch over its face. On click it opens a single non-native
 * colour dialog, made on first use, parented to the button's window and deleted when it closes,
 * after which the QPointer reads null. The dialog's current colour flows into the button and out
 * through colorChanged; setColor sends a colour the other way with the dialog's signals blocked.
 */
#include "platform/ui/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

namespace platform {

namespace {

QColor toQColor(const Color& color) {
    return QColor::fromRgbF(static_cast<float>(color.r), static_cast<float>(color.g),
                            static_cast<float>(color.b), static_cast<float>(color.a));
}

Color fromQColor(const QColor& color) {
    return Color::fromRGB(color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

} // namespace

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
    setMinimumSize(56, 28);
    connect(this, &QPushButton::clicked, this, &ColorButton::openChooser);
}

ColorButton::~ColorButton() {
    // Deletes a chooser that is still open; a closed one is already gone.
    delete chooser_.data();
}

void ColorButton::setColor(const Color& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    if (chooser_ != nullptr) {
        // Blocked so that the chooser's change signal does not come back and announce the colour.
        const QSignalBlocker quiet(chooser_);
        chooser_->setCurrentColor(toQColor(color));
    }
    update();
}

void ColorButton::openChooser() {
    if (chooser_ == nullptr) {
        chooser_ = new QColorDialog(toQColor(color_), window());
        chooser_->setAttribute(Qt::WA_DeleteOnClose);
        // The same chooser on every desktop, so that what the user meets is what the program was tried with.
        chooser_->setOption(QColorDialog::DontUseNativeDialog);
        chooser_->setOption(QColorDialog::NoButtons);
        chooser_->setWindowTitle(tr("Colors"));
        connect(chooser_, &QColorDialog::currentColorChanged, this, [this](const QColor& picked) {
            const Color color = fromQColor(picked);
            // The same colour again is not announced a second time.
            if (color == color_) {
                return;
            }
            color_ = color;
            update();
            emit colorChanged(color_);
        });
    }
    chooser_->show();
    chooser_->raise();
    chooser_->activateWindow();
}

void ColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // At the minimum size of 56 by 28, the swatch is 40 by 14. Its frame is drawn one pixel in so
    // that it stays within the swatch.
    const QRect swatch = rect().adjusted(8, 7, -8, -7);
    painter.fillRect(swatch, toQColor(color_));
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

} // namespace platform
