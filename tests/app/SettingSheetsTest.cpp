// The value sheets of the document window, run as the editor requests them and answered by typing and
// clicking in them: what each shows for the value given, when it can be accepted, and what it answers on
// accept and on cancel; and a symbol drop whose question is answered in its sheet.
#include "AppWindowFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVSettingSheets.h"
#include "app/TOVSongSettingViewController.h"
#include "app/TOVWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorView.h"
#include "layout/TOVPaletteTypes.h"
#include "model/Bar.h"
#include "model/Document.h"
#include "model/SymbolTempo.h"
#include "model/TOVSymbolTypes.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include <functional>

using apptest::settle;
using apptest::typeInto;
using apptest::whenShown;

namespace {

// Each test gets its own window controller over the fixture's context, with a Document inserted,
// song settings from a default form, an initial page, and the window shown at 700 by 600 and
// settled before the editor is taken from it.
class SettingSheetsTest : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        controller = std::make_unique<TOVWindowController>();
        controller->setManagedObjectContext(context.get());
        root = context->insertNewObject<Document>("Document");
        // The form lives only for this call; the controller reads the song settings from it as it
        // stands after construction.
        TOVSongSettingViewController newForm;
        controller->createSongSettingFrom(&newForm);
        controller->createInitialPage();
        controller->window()->resize(700, 600);
        controller->showWindow();
        (void)QTest::qWaitForWindowExposed(controller->window());
        settle();
        // The editor pointer belongs to the controller, so it stays valid only while `controller`
        // lives.
        editor = controller->editorController();
    }

    std::unique_ptr<TOVWindowController> controller;
    TOVEditorViewController* editor = nullptr;
    Document* root = nullptr;
};

// The repeat sheet is given a count. Given 0 it shows "-" and accepting answers 0. Given 3 it
// shows "×3", and picking the item whose data is 5 answers 5. Cancelling answers the count given,
// 4.
TEST_F(SettingSheetsTest, RepeatSheetShowsDashOnlyForMixedSignsAndAnswersTheChosenTag) {
    TOVRepeatSettingWindowController* sheet = controller->repeatSettingWindowController();
    ASSERT_NE(sheet, nullptr);
    QString shown;
    // The request call below returns only once the sheet is answered, so the clicks are arranged
    // beforehand to run while it shows.
    whenShown(sheet, [&] {
        shown = sheet->popUpButton()->currentText();
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
    });
    EXPECT_EQ(controller->editorRequireNewRepeatTimesNumber(editor, 0), 0u);
    EXPECT_EQ(shown, QStringLiteral("-"));

    whenShown(sheet, [&] {
        shown = sheet->popUpButton()->currentText();
        // The item is found by its data, 5, rather than by its label.
        sheet->popUpButton()->setCurrentIndex(
            sheet->popUpButton()->findData(QVariant::fromValue<qulonglong>(5)));
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
    });
    EXPECT_EQ(controller->editorRequireNewRepeatTimesNumber(editor, 3), 5u);
    EXPECT_EQ(shown, QStringLiteral("×3"));
    // Once a real count was given, the "-" item is gone from the list.
    EXPECT_EQ(sheet->popUpButton()->findText(QStringLiteral("-")), -1);

    whenShown(sheet, [&] { QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(controller->editorRequireNewRepeatTimesNumber(editor, 4), 4u);
}

// Cancel answers a null string. Accepting the untouched field answers an empty but non-null
// string, so a caller can tell the two apart.
TEST_F(SettingSheetsTest, VoltaSheetAnswersTheTextOrWhatItWasGiven) {
    TOVVoltaSettingWindowController* sheet = controller->voltaSettingWindowController();
    ASSERT_NE(sheet, nullptr);
    whenShown(sheet, [&] { QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton); });
    EXPECT_TRUE(controller->editorRequireNewVoltaOptionString(editor, QString()).isNull());

    whenShown(sheet, [&] { QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton); });
    const QString untouched = controller->editorRequireNewVoltaOptionString(editor, QString());
    EXPECT_FALSE(untouched.isNull());
    EXPECT_EQ(untouched, QStringLiteral(""));

    QString shown;
    whenShown(sheet, [&] {
        shown = sheet->textField()->text();
        typeInto(sheet->textField(), QStringLiteral("1.-3."));
        // Return in the text field accepts. The field first showed the text given, "2.".
        QTest::keyClick(sheet->textField(), Qt::Key_Return);
    });
    EXPECT_EQ(controller->editorRequireNewVoltaOptionString(editor, QStringLiteral("2.")),
              QStringLiteral("1.-3."));
    EXPECT_EQ(shown, QStringLiteral("2."));
}

// The hint panel floats over the toolbar; a sheet hanging from the window's top edge would sit under it,
// its question hidden.
TEST_F(SettingSheetsTest, ASheetHangsBelowTheToolbarClearOfTheHintPanel) {
    controller->window()->resize(1100, 700);
    settle();
    platform::ChildPanel* panel = controller->navigationWindowController()->window();
    ASSERT_NE(panel, nullptr);
    TOVVoltaSettingWindowController* sheet = controller->voltaSettingWindowController();
    ASSERT_NE(sheet, nullptr);
    QRect sheetFrame;
    QRect panelFrame;
    bool panelShown = false;
    // Both frames are read inside the callback, while the sheet and the panel are on screen
    // together.
    whenShown(sheet, [&] {
        sheetFrame = sheet->window()->frameGeometry();
        panelShown = panel->isVisible();
        panelFrame = panel->frameGeometry();
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    });
    (void)controller->editorRequireNewVoltaOptionString(editor, QString());
    ASSERT_TRUE(panelShown);
    EXPECT_FALSE(sheetFrame.intersects(panelFrame))
        << "sheet " << sheetFrame.y() << "+" << sheetFrame.height() << ", panel " << panelFrame.y() << "+"
        << panelFrame.height();
    // The sheet still hangs from the document window: its top-left corner lies within the window's
    // frame, only lower than the hint panel.
    EXPECT_TRUE(controller->window()->frameGeometry().contains(sheetFrame.topLeft()));
}

// The speed and long-rest sheets share TOVNumberSettingSheet. In both, -1 is the mixed value and
// the answer is the number accepted, or -1 on cancel.
TEST_F(SettingSheetsTest, NumberSheetsAcceptOnlyNumbersWithinTheirLimits) {
    struct Case {
        const char* name;
        TOVNumberSettingSheet* sheet;
        std::function<std::int64_t(std::int64_t)> request;
    };
    const std::vector<Case> cases = {
        {"speed", controller->speedSettingWindowController(),
         [&](std::int64_t n) { return controller->editorRequireNewSpeedNumber(editor, n); }},
        {"long rest", controller->longRestSettingWindowController(),
         [&](std::int64_t n) { return controller->editorRequireNewLongRestNumber(editor, n); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOVNumberSettingSheet* sheet = c.sheet;
        ASSERT_NE(sheet, nullptr);
        // Mixed values open with "0", the accept button off; cancelling answers -1.
        QString shown;
        bool acceptOn = true;
        whenShown(sheet, [&] {
            shown = sheet->textField()->text();
            acceptOn = sheet->acceptButton()->isEnabled();
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(c.request(-1), -1);
        EXPECT_EQ(shown, QStringLiteral("0"));
        EXPECT_FALSE(acceptOn);

        // Letters turn into "0" at once; 1000 is out; an emptied field too (the speed field shows "0" for
        // it, the long-rest field stays empty); 120 is in.
        struct Step {
            const char* typed;
            const char* shows;
            bool accept;
        };
        // The two sheets differ only when the field is emptied, so the expected text for that step
        // depends on which sheet this is.
        const bool speed = sheet == controller->speedSettingWindowController();
        std::vector<std::string> seen;
        whenShown(sheet, [&] {
            for (const Step& s : {Step{"abc", "0", false}, Step{"1000", "1000", false},
                                  Step{"", speed ? "0" : "", false}, Step{"120", "120", true}}) {
                typeInto(sheet->textField(), QString::fromLatin1(s.typed));
                // For the empty step a Backspace follows the typing, the key a user empties a
                // field with.
                if (s.typed[0] == '\0') {
                    QTest::keyClick(sheet->textField(), Qt::Key_Backspace);
                }
                seen.push_back(sheet->textField()->text().toStdString() + "|" +
                               (sheet->acceptButton()->isEnabled() ? "on" : "off"));
                EXPECT_EQ(sheet->acceptButton()->isEnabled(), s.accept) << s.typed;
                EXPECT_EQ(sheet->textField()->text(), QString::fromLatin1(s.shows)) << s.typed;
            }
            // From 120 one step up gives 121, and that is the answer whatever value was given (7
            // here).
            QTest::mouseClick(sheet->stepper().upButton(), Qt::LeftButton);
            QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        });
        EXPECT_EQ(c.request(7), 121);
        EXPECT_EQ(seen.size(), 4u);

        // The stepper stops at the lower limit.
        whenShown(sheet, [&] {
            // Given 2, the first step down gives 1 and the second stays at 1, so the answer is 1.
            QTest::mouseClick(sheet->stepper().downButton(), Qt::LeftButton);
            QTest::mouseClick(sheet->stepper().downButton(), Qt::LeftButton);
            QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
        });
        EXPECT_EQ(c.request(2), 1);
    }
}

// Return and Enter accept every sheet, as its OK button drawn as the default says, wherever the keyboard
// is in it: also the sheets without a text field. Not while OK is off.
TEST_F(SettingSheetsTest, ReturnAcceptsEverySheetWhileItsOkButtonIsOn) {
    // Pass 3 (index 2) starts on. With checkbox 1 (index 0) clicked on, the eight states read
    // "10100000".
    TOVRepeatNumberStates passes;
    passes[2] = 1;
    struct Case {
        const char* name;
        TOVSheetController* sheet;
        Qt::Key key;
        std::function<void()> choose;
        std::function<std::string()> request;
        std::string accepted;
    };
    TOVPasteSettingWindowController* paste = controller->pasteSettingWindowController();
    TOVRepeatSettingWindowController* repeat = controller->repeatSettingWindowController();
    TOVDaCapoSettingWindowController* daCapo = controller->daCapoSettingWindowController();
    const std::vector<Case> cases = {
        {"paste", paste, Qt::Key_Return,
         [&] {
             // The click lands 8 pixels from the left, on the button's indicator rather than on
             // its label.
             QAbstractButton* notesOnly = paste->typeMatrix()->button(2);
             QTest::mouseClick(notesOnly, Qt::LeftButton, {}, QPoint(8, notesOnly->height() / 2));
             // Focus moves off the OK button, so Return is handled by whichever control holds the
             // keyboard.
             paste->timesButton()->setFocus();
         },
         [&] {
             const TOVPasteSetting got = controller->editorRequireShowPasteSettingWindow(editor, 3);
             return std::to_string(got.type) + " x" + std::to_string(got.times);
         },
         "2 x1"},
        {"repeat", repeat, Qt::Key_Enter, [&] { repeat->popUpButton()->setFocus(); },
         [&] { return std::to_string(controller->editorRequireNewRepeatTimesNumber(editor, 4)); }, "4"},
        {"D.C. passes", daCapo, Qt::Key_Return,
         [&] {
             QTest::mouseClick(daCapo->checkbox(1), Qt::LeftButton);
             daCapo->checkbox(1)->setFocus();
         },
         [&] {
             const TOVRepeatNumberStates got =
                 controller->editorRequireNewDaCapoOptionIDNumber(editor, passes);
             std::string text;
             for (int i = 0; i < 8; ++i) {
                 text += std::to_string(got[i]);
             }
             return text;
         },
         "10100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.sheet, nullptr);
        whenShown(c.sheet, [&] {
            c.choose();
            // The key goes to the sheet's window, which delivers it to the widget that has focus.
            QTest::keyClick(c.sheet->window()->windowHandle(), c.key);
        });
        EXPECT_EQ(c.request(), c.accepted);
    }

    // The long-rest sheet opened for mixed values has OK off: Return leaves it open, Escape cancels it.
    TOVLongRestSettingWindowController* longRest = controller->longRestSettingWindowController();
    bool stillOpen = false;
    whenShown(longRest, [&] {
        QTest::keyClick(longRest->window()->windowHandle(), Qt::Key_Return);
        apptest::settle();
        // Visibility is read after the Return has been processed and before Escape closes the
        // sheet.
        stillOpen = longRest->window()->isVisible();
        QTest::keyClick(longRest->window()->windowHandle(), Qt::Key_Escape);
    });
    EXPECT_EQ(controller->editorRequireNewLongRestNumber(editor, -1), -1);
    EXPECT_TRUE(stillOpen);

    // In a text field Return accepts once: the number typed, not a second run's answer.
    TOVSpeedSettingWindowController* speed = controller->speedSettingWindowController();
    whenShown(speed, [&] {
        typeInto(speed->textField(), QStringLiteral("96"));
        QTest::keyClick(speed->textField(), Qt::Key_Return);
    });
    // The answer is the 96 typed, not the 120 given, so Return ran the accept only once.
    EXPECT_EQ(controller->editorRequireNewSpeedNumber(editor, 120), 96);
}

// In the given states, index 0 is -1 (mixed, a partly checked box 1) and index 1 is 1 (box 2
// checked). Accepting without a click answers the states unchanged.
TEST_F(SettingSheetsTest, DaCapoSheetShowsMixedPassesUntilClicked) {
    TOVDaCapoSettingWindowController* sheet = controller->daCapoSettingWindowController();
    ASSERT_NE(sheet, nullptr);
    TOVRepeatNumberStates given;
    given[0] = -1;
    given[1] = 1;
    Qt::CheckState first = Qt::Unchecked;
    Qt::CheckState second = Qt::Unchecked;
    whenShown(sheet, [&] {
        first = sheet->checkbox(1)->checkState();
        second = sheet->checkbox(2)->checkState();
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
    });
    EXPECT_EQ(controller->editorRequireNewDaCapoOptionIDNumber(editor, given), given);
    EXPECT_EQ(first, Qt::PartiallyChecked);
    EXPECT_EQ(second, Qt::Checked);

    // Clicking the mixed box: on, then off, never mixed again; box 4 turned on.
    whenShown(sheet, [&] {
        // From partly checked, the three clicks go on, off, on, so index 0 ends at 1. Box 4 sets
        // index 3.
        QTest::mouseClick(sheet->checkbox(1), Qt::LeftButton);
        QTest::mouseClick(sheet->checkbox(1), Qt::LeftButton);
        QTest::mouseClick(sheet->checkbox(1), Qt::LeftButton);
        QTest::mouseClick(sheet->checkbox(4), Qt::LeftButton);
        QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
    });
    TOVRepeatNumberStates expected = given;
    expected[0] = 1;
    expected[3] = 1;
    EXPECT_EQ(controller->editorRequireNewDaCapoOptionIDNumber(editor, given), expected);

    whenShown(sheet, [&] {
        QTest::mouseClick(sheet->checkbox(4), Qt::LeftButton);
        // Escape cancels, so the click on box 4 is dropped and the answer is the states given.
        QTest::keyClick(sheet->window(), Qt::Key_Escape);
    });
    EXPECT_EQ(controller->editorRequireNewDaCapoOptionIDNumber(editor, given), given);
}

// A speed sign is dropped on bar 1. Its sheet opens only after performDragOperation has returned,
// and the speed typed there becomes its own undo step.
TEST_F(SettingSheetsTest, ADroppedSpeedSignAsksInItsSheetOnceTheDropHasReturned) {
    TOVEditorBarView* bar = editor->editorView()->barViewFromNumberInLower(1, false);
    ASSERT_NE(bar, nullptr);
    platform::DraggingInfo info =
        TOVPaletteTypes::dragOfItem(TOVPaletteTypes::SymbolForBarView, TOVSymbolTempoSpeed);
    info.setDraggingLocation(bar->convertPointToView({20, 20}, nullptr));
    TOVSpeedSettingWindowController* sheet = controller->speedSettingWindowController();
    bool visibleDuringDrop = true;
    {
        tovtest::UndoEnabled enabled(*context);
        // With grouping by event, the drop and the later answer fall in separate undo groups. The
        // single undo below therefore reverts only the speed and leaves the symbol in place.
        context->undoManager().setGroupsByEvent(true);
        // The drop runs from the event loop, so whenShown is already waiting when the sheet
        // appears. Visibility is read the moment the drop returns.
        QTimer::singleShot(0, [&] {
            bar->performDragOperation(info);
            visibleDuringDrop = sheet->window()->isVisible();
        });
        bool answered = false;
        whenShown(sheet, [&] {
            typeInto(sheet->textField(), QStringLiteral("96"));
            QTest::mouseClick(sheet->acceptButton(), Qt::LeftButton);
            answered = true;
        });
        // The test waits up to 200 times 10 ms, two seconds, for the answer and for the sheet to
        // close.
        for (int i = 0; i < 200 && !(answered && !sheet->window()->isVisible()); ++i) {
            QTest::qWait(10);
        }
        settle();
        EXPECT_TRUE(answered);
        // Grouping is switched off again before UndoEnabled leaves scope.
        context->undoManager().setGroupsByEvent(false);
    }
    EXPECT_FALSE(visibleDuringDrop);
    Bar* model = editor->editorView()->barViewFromNumberInLower(1, false)->bar();
    SymbolTempo* tempo = nullptr;
    for (Symbol* symbol : model->symbols()) {
        // If the bar holds several speed signs, the last one wins.
        tempo = symbol->type() == TOVSymbolTempoSpeed ? static_cast<SymbolTempo*>(symbol) : tempo;
    }
    ASSERT_NE(tempo, nullptr);
    EXPECT_EQ(tempo->speed(), 96u);
    {
        tovtest::UndoEnabled enabled(*context);
        context->undoManager().undo();
    }
    // The undo takes the speed back to 0 while the symbol stays, since its insertion sits in the
    // earlier group.
    EXPECT_EQ(tempo->speed(), 0u);
    EXPECT_FALSE(tempo->isDeleted());
}

} // namespace
