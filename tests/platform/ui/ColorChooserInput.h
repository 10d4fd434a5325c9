#pragma once

#include <QColorDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace uitest {

// Types a colour into an open colour chooser as the user does: into the chooser's field of the colour's
// hexadecimal form ("#rrggbb"), whose every keystroke picks the colour it then reads.
inline void typeColorIntoChooser(QColorDialog* chooser, const QString& hex) {
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    QLineEdit* field = nullptr;
    for (QLineEdit* each : chooser->findChildren<QLineEdit*>()) {
        if (each->text().startsWith('#')) {
            field = each;
        }
    }
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, hex);
}

} // namespace uitest
