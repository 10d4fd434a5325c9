/*
 * Tests that the shared font panel puts a font chosen in its Qt font dialog into the selected text
 * of an in-place editor, hands the font to a change handler when no text is being edited, and
 * keeps the panel off the edited text. The fixture zooms a root view by 2, opens an editor over a
 * child view, selects across the boundary of two runs with key clicks, then gives the editor to
 * the panel and brings the panel to the front. TearDown takes back the editor and handler and
 * closes the panel, because the shared panel outlives each test.
 */
#include "RecordingView.h"

#include "platform/ui/FontPanel.h"
#include "platform/ui/InPlaceTextEditor.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"

#include <QFontDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Sends the key to the widget's top-level window, then processes events so the cursor has moved
// before the next key or check.
void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(w->window()->windowHandle(), k, mods);
    QCoreApplication::processEvents();
}

// The panel is expected to name this font "DejaVuSans-Bold".
QFont dejaVuBold(double size) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleName(QStringLiteral("Bold"));
    font.setPointSizeF(size);
    return font;
}

// "Intro" without a font of its own and " Verse" in red, edited in a host zoomed by 2; "tro V" selected
// with the keyboard.
struct FontPanelFixture : ::testing::Test {
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 200, 200));
    std::shared_ptr<View> textView = uitest::addTo<View>(*root, Rect(30, 40, 100, 20));
    ViewHost host;
    std::unique_ptr<InPlaceTextEditor> editor;
    std::vector<AttributedString> changes;
    FontPanel& panel = FontPanel::shared();

    void SetUp() override {
        // Zoom by 2 with a doubled frame; this zoom is why the on-screen point size checked in the
        // first test is twice the font's own.
        root->scaleUnitSquareToSize(Size{2, 2});
        root->setFrameSize(Size{400, 400});
        host.setRootView(root);
        host.show();
        host.activateWindow();
        // Key clicks only reach the editor once its window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        TextAttributes red;
        red.foregroundColor = Color{1, 0, 0, 1};
        const AttributedString text =
            AttributedString::Builder().append("Intro", {}).append(" Verse", red).build();
        editor = std::make_unique<InPlaceTextEditor>(*textView, textView->bounds(), text);
        editor->setTextChangedHandler([this](const AttributedString& t) { changes.push_back(t); });
        QTextEdit* widget = editor->textWidget();
        ASSERT_NE(widget, nullptr);
        // Home, then two Right, leaves the caret after "In"; five Shift+Right select indices 2 to
        // 6, crossing the run boundary at index 5.
        key(widget, Qt::Key_Home);
        key(widget, Qt::Key_Right);
        key(widget, Qt::Key_Right);
        for (int i = 0; i < 5; ++i) {
            key(widget, Qt::Key_Right, Qt::ShiftModifier);
        }
        ASSERT_EQ(widget->textCursor().selectedText(), "tro V");
        panel.setEditor(editor.get());
        panel.orderFront();
    }
    void TearDown() override {
        panel.setEditor(nullptr);
        panel.setChangeHandler({});
        panel.close();
    }
};

TEST_F(FontPanelFixture, ChosenFontGoesIntoTheSelectedRunsAndKeepsTheirOtherAttributes) {
    // Before any choice, the panel shows the user font at 12.
    EXPECT_EQ(panel.panelFont().fontName(), Font::userFont(12).fontName());
    // Setting the dialog's font acts as a user's choice; processEvents lets it reach the editor.
    panel.dialog()->setCurrentFont(dejaVuBold(20));
    QCoreApplication::processEvents();

    const AttributedString text = editor->attributedText();
    EXPECT_EQ(text.string(), "Intro Verse");
    const TextFont bold{"DejaVuSans-Bold", 20};
    // Index 1 is outside the selection; 2 and 4 lie in "tro" with no color; 5 and 6 are " V" in
    // red; 7 and 10 follow the selection. So only indices 2 to 6 take the bold font, and red stays
    // wherever it was.
    const struct {
        qsizetype index;
        bool hasBold;
        bool red;
    } cases[] = {{1, false, false}, {2, true, false}, {4, true, false}, {5, true, true},
                 {6, true, true},   {7, false, true}, {10, false, true}};
    for (const auto& c : cases) {
        const TextAttributes a = text.attributesAtIndex(c.index);
        EXPECT_EQ(a.font.has_value() && *a.font == bold, c.hasBold) << c.index;
        EXPECT_EQ(a.foregroundColor.has_value(), c.red) << c.index;
    }
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().attributesAtIndex(2).font, bold);

    // On screen at the view's scale.
    QTextCursor at(editor->textWidget()->document());
    at.setPosition(4);
    // Compared at the widget's own DPI, so only the zoom of 2 separates the two sizes.
    const int dpi = editor->textWidget()->logicalDpiY();
    EXPECT_DOUBLE_EQ(at.charFormat().font().pointSizeF(),
                     2 * Font::named("DejaVuSans-Bold", 20)->qFontForDevice(dpi).pointSizeF());
    EXPECT_EQ(editor->selectionFont().fontName(), "DejaVuSans-Bold");
}

TEST_F(FontPanelFixture, WithoutEditedTextTheFontGoesToTheChangeHandler) {
    // With editing ended, the panel has no text to change, so the font must reach the handler and
    // the editor's text handler must hear nothing.
    editor->endEditing();
    std::vector<QString> chosen;
    panel.setChangeHandler([&](const Font& font) { chosen.push_back(font.fontName()); });
    panel.dialog()->setCurrentFont(dejaVuBold(14));
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<QString>{"DejaVuSans-Bold"});
    EXPECT_TRUE(changes.empty());
}

// The panel comes to the front for each text edited; where it stands over the text being edited it moves
// clear of it, beside the text's window or in a corner of the screen, and wholly on the screen.
TEST_F(FontPanelFixture, ThePanelNeverCoversTheTextBeingEdited) {
    const QWidget* text = editor->textWidget();
    const QRect edited(text->mapToGlobal(QPoint(0, 0)), text->size());
    // Start points at the text's corner, over its centre, and 100 left and 50 above the corner,
    // where a panel larger than that offset still overlaps the text.
    for (const QPoint over : {edited.topLeft(), edited.center(), edited.topLeft() - QPoint(100, 50)}) {
        // Closing before each move makes orderFront place the panel afresh.
        panel.close();
        panel.dialog()->move(over);
        panel.orderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.dialog()));
        QCoreApplication::processEvents();
        const QRect frame = panel.dialog()->frameGeometry();
        EXPECT_FALSE(frame.intersects(edited))
            << "panel at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
    }
    // Put by the user clear of the text, it stays there the next time.
    panel.close();
    // After the last pass the panel already stands clear, so reopening must not move it.
    const QPoint clear = panel.dialog()->pos();
    panel.orderFront();
    EXPECT_EQ(panel.dialog()->pos(), clear);
}

} // namespace
