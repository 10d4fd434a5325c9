/*
 * Builds the Color pane of the preferences. It is a form with one colour button, bound to the
 * "pageBackgroundColor" user default and labelled in the user's language, and the pane is fixed to
 * the form's size.
 */
#include "app/TOVPreferencesColorViewController.h"

#include "platform/foundation/Resources.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/DefaultsBinding.h"

#include <QFormLayout>
#include <QWidget>

TOVPreferencesColorViewController::TOVPreferencesColorViewController(QWidget* parent)
    : view_(new QWidget(parent)) {
    view_->setObjectName(QStringLiteral("color"));
    auto* form = new QFormLayout(view_);
    form->setContentsMargins(20, 16, 20, 16);
    // A swatch, not a bar across the pane.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* page = new platform::ColorButton(view_);
    page->setObjectName(QStringLiteral("pageBackgroundColor"));
    // The button's object name and its default key are the same string.
    platform::DefaultsBinding::bindColorButton(page, "pageBackgroundColor");
    form->addRow(QString::fromStdString(platform::localized("Page color:")), page);
    view_->adjustSize();
    // The pane's width is at least 360 and its height is the form's own, so a hint of 300×80 gives
    // a fixed size of 360×80.
    view_->setFixedSize(view_->sizeHint().expandedTo(QSize(360, 0)));
}
