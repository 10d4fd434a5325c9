// Controls kept in step with a user default: each shows the value when bound and whenever it changes
// elsewhere, and writes what the user does in it at once.
#include "platform/ui/DefaultsBinding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/MemoryDefaultsStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ColorButton.h"
#include "platform/ui/ColorChooserInput.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::DefaultsBinding;
using platform::DefaultsValue;
using platform::UserDefaults;

namespace {

// Each test runs against a fresh in-memory standard defaults; TearDown destroys the window first,
// while the defaults its controls were bound to are still the standard ones, and only then puts
// the earlier defaults back.
class DefaultsBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The standard defaults in place before are kept here so that TearDown can restore them;
        // nothing a test writes reaches any store but the memory one.
        previous = UserDefaults::replaceStandard(
            std::make_unique<UserDefaults>(std::make_unique<platform::MemoryDefaultsStore>()));
        window = std::make_unique<QWidget>();
        // The layout is parented to the window, so the window owns it and a raw pointer is enough.
        layout = new QVBoxLayout(window.get());
    }
    void TearDown() override {
        window.reset();
        UserDefaults::replaceStandard(std::move(previous));
    }
    void show() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    static UserDefaults& defaults() { return UserDefaults::standard(); }

    std::unique_ptr<UserDefaults> previous;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};

// One row per kind of control: what it shows for a value, how the user changes it, what that writes.
TEST_F(DefaultsBindingTest, ControlsShowTheDefaultFollowItsChangesAndWriteTheUsersChangeAtOnce) {
    // Each row is a small script: register a default, check what the control shows, let the user
    // act, check the integer written, set two values from elsewhere and check what shows for each.
    struct Row {
        const char* title;
        // Binds a new control to "key" and answers what it shows.
        std::function<std::function<std::string()>(QWidget* parent, QVBoxLayout*, const std::string& key)>
            make;
        DefaultsValue registered;
        std::string shownAtFirst;
        // What the user does.
        std::function<void()> act;
        // This is read back with integerForKey, so the check box's false after the click reads as
        // 0.
        std::int64_t written;
        DefaultsValue setElsewhere;
        std::string shownAfterwards;
        // This value matches none of the control's choices, for example index 7 of a three-item
        // pop-up or id 5 of two radio buttons.
        DefaultsValue withoutChoice;
        std::string shownWithoutChoice;
    };
    // The make and act lambdas capture these by reference, so the control that make creates is the
    // one that act and the returned reader use later.
    QComboBox* box = nullptr;
    QCheckBox* check = nullptr;
    std::vector<QRadioButton*> radios;
    // Pop-up trace: registered 1 shows "1", Key_Down moves to index 2 and writes 2, 0 set
    // elsewhere shows "0", and 7 shows index -1. Check box: true shows "on", a click writes 0, and
    // the string "no" shows "off".
    const std::vector<Row> rows = {
        {"pop-up: index",
         [&](QWidget* parent, QVBoxLayout* into, const std::string& key) {
             box = new QComboBox(parent);
             box->addItems({"zero", "one", "two"});
             into->addWidget(box);
             DefaultsBinding::bindComboBox(box, key);
             // currentIndex is -1 when no item is selected, which is what the unmatched value 7
             // should produce.
             return std::function<std::string()>([&] { return std::to_string(box->currentIndex()); });
         },
         DefaultsValue(std::int64_t{1}), "1",
         [&] {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Down);
         },
         2, DefaultsValue(std::int64_t{0}), "0", DefaultsValue(std::int64_t{7}), "-1"},
        {"check box: boolean",
         [&](QWidget* parent, QVBoxLayout* into, const std::string& key) {
             check = new QCheckBox("divide", parent);
             into->addWidget(check);
             DefaultsBinding::bindCheckBox(check, key);
             return std::function<std::string()>(
                 [&] { return std::string(check->isChecked() ? "on" : "off"); });
         },
         DefaultsValue(true), "on", [&] { QTest::mouseClick(check, Qt::LeftButton); }, 0, DefaultsValue(true),
         "on", DefaultsValue(std::string("no")), "off"},
        {"radio buttons: the checked button's id",
         [&](QWidget* parent, QVBoxLayout* into, const std::string& key) {
             auto* group = new QButtonGroup(parent);
             // The list is emptied so that the reader sees only this call's buttons.
             radios.clear();
             for (int id = 0; id < 2; ++id) {
                 radios.push_back(new QRadioButton(QString::number(id), parent));
                 group->addButton(radios.back(), id);
                 into->addWidget(radios.back());
             }
             DefaultsBinding::bindButtonGroup(group, key);
             // One character per button, "x" when checked and "." when not; ".." means the bound
             // id matched no button.
             return std::function<std::string()>([&] {
                 std::string shown;
                 for (QRadioButton* radio : radios) {
                     shown += radio->isChecked() ? "x" : ".";
                 }
                 return shown;
             });
         },
         DefaultsValue(std::int64_t{0}), "x.", [&] { QTest::mouseClick(radios[1], Qt::LeftButton); }, 1,
         DefaultsValue(std::int64_t{0}), "x.", DefaultsValue(std::int64_t{5}), ".."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // A window and a key of the row's own.
        const std::string key = row.title;
        // Replacing the window destroys the previous row's controls and their bindings before the
        // next control is bound.
        window = std::make_unique<QWidget>();
        layout = new QVBoxLayout(window.get());
        defaults().registerDefaults({{key, row.registered}});
        std::vector<std::int64_t> heard;
        // Records the integer value each time the key changes, so that the number of notifications
        // can be counted.
        const auto observation = defaults().addObserver(key, [&heard](const std::string& changed) {
            heard.push_back(defaults().integerForKey(changed));
        });
        const auto shown = row.make(window.get(), layout, key);
        show();
        EXPECT_EQ(shown(), row.shownAtFirst);

        row.act();
        // Written at once, and the default's observers heard of it.
        EXPECT_EQ(defaults().integerForKey(key), row.written);
        // Exactly one entry: the user's change was written once and observers heard it once.
        EXPECT_EQ(heard, std::vector<std::int64_t>{row.written});

        defaults().setObject(key, row.setElsewhere);
        EXPECT_EQ(shown(), row.shownAfterwards);
        defaults().setObject(key, row.withoutChoice);
        EXPECT_EQ(shown(), row.shownWithoutChoice);
        // Showing a value writes nothing back.
        EXPECT_EQ(defaults().objectForKey(key), row.withoutChoice);
        // The observer captures heard by reference, so it is removed before heard goes out of
        // scope at the end of the iteration.
        defaults().removeObserver(observation);
    }
}

// The colour button: a click opens the chooser; each colour picked there is shown and written at once as
// an archived colour; a colour set elsewhere shows on the button; unreadable data shows white.
TEST_F(DefaultsBindingTest, ColorButtonPicksTheArchivedColourThroughItsChooser) {
    defaults().registerDefaults(
        {{"pageBackgroundColor",
          DefaultsValue(platform::KeyedArchiver::archivedDataWithRootColor(Color::white()))}});
    auto* button = new platform::ColorButton(window.get());
    layout->addWidget(button);
    DefaultsBinding::bindColorButton(button, "pageBackgroundColor");
    show();
    EXPECT_EQ(button->color(), Color::white());
    // Kept so that a later comparison shows the button actually repainted, not just its color()
    // value.
    const QImage white = button->grab().toImage();

    QTest::mouseClick(button, Qt::LeftButton);
    QColorDialog* chooser = button->chooser();
    uitest::typeColorIntoChooser(chooser, "#ff8000");
    // Decodes the archived colour afresh on every call, so each check reads what is stored at that
    // moment.
    const auto stored = [] {
        return platform::KeyedUnarchiver::unarchivedColor(*defaults().dataForKey("pageBackgroundColor"));
    };
    ASSERT_TRUE(stored());
    // #ff8000 gives ff = 1.0, 80 = 128/255 ≈ 0.502 and 00 = 0; the 1e-3 tolerance absorbs rounding
    // in the stored components.
    EXPECT_NEAR(stored()->r, 1.0, 1e-3);
    EXPECT_NEAR(stored()->g, 128.0 / 255.0, 1e-3);
    EXPECT_NEAR(stored()->b, 0.0, 1e-3);
    EXPECT_EQ(button->color(), *stored());
    EXPECT_NE(button->grab().toImage(), white);

    defaults().setData("pageBackgroundColor",
                       platform::KeyedArchiver::archivedDataWithRootColor(Color::blue()));
    EXPECT_EQ(button->color(), Color::blue());
    // Three bytes that are no archive: the button falls back to white instead of keeping blue.
    defaults().setData("pageBackgroundColor", {1, 2, 3});
    EXPECT_EQ(button->color(), Color::white());
    chooser->close();
}

} // namespace
