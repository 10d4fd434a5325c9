// A bar whose band found no room for its chords or signs, in a working window: a click on it names it in the
// window's message line with what is crowded and what helps; a click on a bar where everything fits says
// nothing of the kind.
#include "DocumentAppFixture.h"

#include "app/TOVEditorViewController.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVPersistentDocument.h"
#include "app/TOVWindowController.h"
#include "layout/TOVEditorBarView.h"
#include "layout/TOVEditorLineView.h"
#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"
#include "model/Bar.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowEvents.h"

#include <QLabel>
#include <QTest>

#include <filesystem>
#include <string>

namespace {

using platform::Point;

const std::filesystem::path kRender = std::filesystem::path(TOVRIN_TEST_FIXTURES) / "render";

class CrowdedBarMessageTest : public docapp::SongWindowAppFixture {
protected:
    // The song of the render corpus opened from a copy in a window of its own, shown and active.
    void openCopyOf(const std::string& name) {
        const std::filesystem::path path = dir / name;
        docapp::writeBytes(path, docapp::readBytes(kRender / name));
        song = dynamic_cast<TOVPersistentDocument*>(controller->openDocumentWithContentsOfURL(path, true));
        ASSERT_NE(song, nullptr);
        docapp::settle();
        windowController = song->windowController();
        window = windowController->window();
        window->setMenuModel(menu);
        window->move(20, 20);
        window->resize(900, 900);
        windowController->showWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        editor = windowController->editorController();
        host = editor->host();
        docapp::settle();
    }
    // The first bar view in sight that is crowded (or not), or null.
    TOVEditorBarView* firstBarInSight(bool crowded) {
        for (const auto& pageView : editor->editorView()->pageViewArray()) {
            for (const auto& lineView : pageView->lineViewArray()) {
                for (const auto& barView : lineView->barViewArray()) {
                    if (barView->crowding().any() == crowded &&
                        QRectF(host->rect()).contains(middleOf(*barView))) {
                        return barView.get();
                    }
                }
            }
        }
        return nullptr;
    }
    // The middle of the bar's staff, in the window's view host.
    QPointF middleOf(const TOVEditorBarView& barView) {
        const Point at = barView.convertPointToView(
            Point{barView.bounds().width() / 2,
                  barView.posY5LinesTop() + TOVEditorLineView::kStaffOuterHeight / 2},
            nullptr);
        return QPointF(at.x, at.y);
    }
    void clickOn(const TOVEditorBarView& barView) {
        uitest::WindowEvents(*host).click(middleOf(barView), time += 5000);
        docapp::settle();
    }
    std::string shownTitle() {
        return windowController->navigationWindowController()->labelTitle()->text().toStdString();
    }
    std::string shownMessage() {
        return windowController->navigationWindowController()->labelMessage()->text().toStdString();
    }

    ulong time = 100000;
};

TEST_F(CrowdedBarMessageTest, AClickOnACrowdedBarNamesWhatIsCrowdedAndWhatHelps) {
    ASSERT_NO_FATAL_FAILURE(openCopyOf("band-above-the-staff.tovz"));
    TOVEditorBarView* crowded = firstBarInSight(true);
    ASSERT_NE(crowded, nullptr) << "no crowded bar in sight";
    TOVEditorBarView* fits = firstBarInSight(false);
    ASSERT_NE(fits, nullptr);

    clickOn(*crowded);
    ASSERT_EQ(editor->editorView()->selectedBar(), crowded);
    const std::string number = std::to_string(crowded->bar()->num() + 1);
    EXPECT_EQ(shownTitle(), "Bar " + number + " is crowded");
    const std::string message = shownMessage();
    EXPECT_EQ(message.rfind("No room for ", 0), 0U) << message;
    for (const char* help : {"widen the bar by dragging its barline", "set fewer lines to the page"}) {
        EXPECT_NE(message.find(help), std::string::npos) << message;
    }
    if (!crowded->crowding().signs.empty()) {
        EXPECT_NE(message.find("move the sign"), std::string::npos) << message;
    }

    clickOn(*fits);
    ASSERT_EQ(editor->editorView()->selectedBar(), fits);
    EXPECT_EQ(shownTitle(), "Bar " + std::to_string(fits->bar()->num() + 1) + " selected");
    EXPECT_EQ(shownMessage().find("No room"), std::string::npos);
}

} // namespace
