/*
 * Controls a song's document window. The window is built lazily on the first window() call: a
 * toolbar with the bar-edit mode pop-up, the zoom field with its Fit Width switch and an area the
 * navigation panel lies over, and the editor view below. Menu commands arrive by action names
 * registered in the constructor and mostly go to the shared editor controller, many only in normal
 * bar-edit mode; validateMenuItem enables and checks the same items. windowDidLoad creates the
 * value sheets and input windows, restores the zoom from user defaults and installs resize
 * watchers. The editor calls back through the delegate methods, which run the sheets modally and
 * answer the old value when cancelled.
 */
#include "app/TOVWindowController.h"

#include "app/TOVApplicationController.h"
#include "app/TOVEditorViewController.h"
#include "app/TOVNavigationWindowController.h"
#include "app/TOVSettingSheets.h"
#include "app/TOVSonSettingWindowController.h"
#include "app/TOVSongSettingViewController.h"
#include "app/TOVWindowControllerDelegate.h"
#include "app/TOVWindowKeys.h"

#include "input/TOVChordWindowController.h"
#include "input/TOVMatrixWindowController.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "input/TOVSymbolsPaletteWindowController.h"

#include "layout/TOVEditorView.h"
#include "model/Document.h"
#include "model/Line.h"
#include "model/Page.h"
#include "model/Song.h"
#include "model/TOVNewSongLayout.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/Resources.h"
#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ChildPanel.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Keys in user defaults: whether Fit Width is on, the zoom field's text as typed, and the last
// document window size written as "WxH".
constexpr const char* kDisplaySizeAuto = "displaySizeAuto";
constexpr const char* kDisplaySizeNumber = "displaySizeNumber";
constexpr const char* kDocumentWindowSize = "documentWindowSize";

// An A4 page at 100%, with the editor's margins, in pixels.
constexpr int kA4PageWidthAt100 = 615;
// Used when no size is remembered, before the screen limit is applied.
constexpr int kDefaultWindowHeight = 760;

// The width, in points, that the editor shows at 100%: an A4 page and its margins.
constexpr float kAutoZoomWidth = 615.0f;

// Local tr: goes through platform::localized, not Qt's translation system.
QString tr(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// The number at the start of a text, as a number field reads it ("150%" reads 150); 0 without one.
double leadingNumber(const QString& text) {
    // Reads an optional sign, then ASCII digits and at most one point, stopping at the first other
    // character. "150%" gives 150, "-2.5x" gives -2.5 and "1.2.3" gives 1.2; "abc", "." or an
    // empty text give 0, because no digit was seen.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    bool digits = false;
    bool point = false;
    if (end < trimmed.size() && (trimmed[end] == u'+' || trimmed[end] == u'-')) {
        ++end;
    }
    for (; end < trimmed.size(); ++end) {
        const QChar c = trimmed[end];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return 0.0;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    // A failed parse or an infinite result, such as a digit run too long for a double, also reads
    // as 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

// A whole number with a percent sign: 125 gives "125%".
QString percentText(std::int64_t value) {
    return QStringLiteral("%1%").arg(value);
}

// Calls back after every resize of the watched widget.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QObject* parent, std::function<void()> resized)
        : QObject(parent), resized_(std::move(resized)) {}

protected:
    // Passes the event on unchanged, so the watched widget still handles its own resize.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            resized_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> resized_;
};

// The bar-edit mode pop-up: its entries are validated each time before its list opens.
class EditBarModeSelector : public QComboBox {
public:
    explicit EditBarModeSelector(std::function<void()> aboutToShow) : aboutToShow_(std::move(aboutToShow)) {}

    // Re-checks which entries are enabled right before the list opens, since the editor's mode or
    // the clipboard may have changed since the last check.
    void showPopup() override {
        aboutToShow_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> aboutToShow_;
};

} // namespace

// The editor controller is held in a shared pointer so alert callbacks can keep a weak reference
// to it and check it still exists when they run.
TOVWindowController::TOVWindowController(const std::string& windowNibName)
    : windowNibName_(windowNibName), editorController_(std::make_shared<TOVEditorViewController>()),
      navigationWindowController_(std::make_unique<TOVNavigationWindowController>()) {
    editorController_->setDelegate(this);
    // The window's commands reach it along the responder chain from the menus.
    addActionHandler("editSongProperties:", [this](platform::MenuItem*) { editSongProperties(); });
    // The item's tag is the mode number, the same number the pop-up's entries carry as data.
    addActionHandler("editBarsModeDidChange:", [this](platform::MenuItem* sender) {
        if (sender != nullptr) {
            editBarsModeDidChange(sender->tag());
        }
    });
    addActionHandler("delete:", [this](platform::MenuItem*) { deleteSelection(); });
    addActionHandler("requireCreateNewBars:", [this](platform::MenuItem*) { requireCreateNewBars(); });
    addActionHandler("showChordWindow:", [this](platform::MenuItem*) { showChordWindow(); });
    addActionHandler("showNotesPalette:", [this](platform::MenuItem*) {
        TOVNotesPaletteWindowController::singletonInstance()->showUp(
            editorController_->documentWindow(), editorController_->selectedBarAreaOnScreen());
    });
    addActionHandler("showMatrixWindow:", [this](platform::MenuItem*) { showMatrixWindow(); });
    addActionHandler("showSymbolPalette:", [this](platform::MenuItem*) {
        TOVSymbolsPaletteWindowController::singletonInstance()->showUp(
            editorController_->documentWindow(), editorController_->selectedBarAreaOnScreen());
    });
    addActionHandler("editSymbolProperties:", [this](platform::MenuItem*) { editSymbolProperties(); });
    addActionHandler("toggleShowGrid:", [this](platform::MenuItem*) {
        editorController_->setShowGrid(!editorController_->showGrid());
    });
    // The Change menu: the editor's note commands, each on the selection it validated for.
    const std::pair<const char*, void (TOVEditorViewController::*)()> noteCommands[] = {
        {"doFlip:", &TOVEditorViewController::performFlipOperation},
        {"toggleBeam:", &TOVEditorViewController::performBeamOperation},
        {"convertNoteRest:", &TOVEditorViewController::performConvertNoteRestOperation},
        {"toggleUnite:", &TOVEditorViewController::performUniteOperation},
        {"accidentalUp:", &TOVEditorViewController::performAccidentalUpOperation},
        {"accidentalDown:", &TOVEditorViewController::performAccidentalDownOperation},
        {"enharmonicUp:", &TOVEditorViewController::performEnharmonicUpOperation},
        {"enharmonicDown:", &TOVEditorViewController::performEnharmonicDownOperation},
        {"noteHeadNormal:", &TOVEditorViewController::performNoteHeadNormalOperation},
        {"noteHeadX:", &TOVEditorViewController::performNoteHeadXOperation},
        {"noteHeadNone:", &TOVEditorViewController::performNoteHeadNoneOperation},
    };
    // Each handler copies the member-function pointer and calls it on the shared editor
    // controller.
    for (const auto& [action, operation] : noteCommands) {
        addActionHandler(action, [this, operation = operation](platform::MenuItem*) {
            (*editorController_.*operation)();
        });
    }
    addActionHandler("transpose:", [this](platform::MenuItem* sender) {
        if (sender != nullptr) {
            transpose(sender->tag());
        }
    });
    addActionHandler("changePlugInFont:", [this](platform::MenuItem* sender) {
        if (sender != nullptr) {
            changePlugInFont(sender->tag());
        }
    });
    addActionHandler("numberOfRowsDidChange:", [this](platform::MenuItem* sender) {
        if (sender != nullptr) {
            numberOfRowsDidChange(sender->tag());
        }
    });
    addActionHandler("barNumberShowTypeDidChange:", [this](platform::MenuItem* sender) {
        // Negative tags are ignored; the tag is stored in the document as the bar-number display
        // type.
        if (sender != nullptr && docData() != nullptr && sender->tag() >= 0) {
            docData()->setBarNumberShow(static_cast<std::uint64_t>(sender->tag()));
        }
    });
    // The counts of the "A Page" and "Partition" menus: the item's tag is the count.
    addActionHandler("numberOfLinesInSelectedPageDidChange:", [this](platform::MenuItem* sender) {
        if (sender != nullptr && sender->tag() > 0) {
            editorController_->setNumberOfLinesInSelectedPage(static_cast<std::uint64_t>(sender->tag()));
        }
    });
    addActionHandler("numberOfBarsInSelectedLineDidChange:", [this](platform::MenuItem* sender) {
        if (sender != nullptr && sender->tag() > 0) {
            editorController_->setNumberOfBarsInSelectedLine(static_cast<std::uint64_t>(sender->tag()));
        }
    });
    // The panel exists from the start and stays hidden until the window places it.
    navigationWindowController_->window()->hide();
}

// The resize watcher is deleted first so a resize during teardown cannot call windowDidResize on
// this object; the key handler and both delegates are then cleared so the editor and toolbar stop
// calling back into it.
TOVWindowController::~TOVWindowController() {
    delete resizeWatcher_.data();
    if (platform::Window* window = platform::WindowController::window()) {
        window->makeFirstResponder(nullptr);
    }
    if (platform::ViewHost* host = editorController_->host()) {
        host->setUnhandledKeyHandler({});
    }
    editorController_->setDelegate(nullptr);
    if (toolbar_ != nullptr) {
        toolbar_->setToolbarDelegate(nullptr);
    }
}

// The first call builds the window, so callers get it from here without loading it themselves.
platform::Window* TOVWindowController::window() {
    loadWindow();
    return platform::WindowController::window();
}

void TOVWindowController::loadWindow() {
    // windowLoaded_ is set before building, so a window() call made while buildWindow or
    // windowDidLoad runs returns instead of building a second time.
    if (windowLoaded_) {
        return;
    }
    windowLoaded_ = true;
    buildWindow();
    windowDidLoad();
}

void TOVWindowController::buildWindow() {
    auto window = std::make_unique<platform::Window>(platform::Window::Kind::Document);
    window->setObjectName(QString::fromStdString(windowNibName_));

    // The toolbar is attached to the window being built.
    toolbar_ = new TOVToolbar("TOVDocumentToolbar", *window);

    // Its list is re-validated each time it opens, through validateEditBarModeSelector.
    editBarModeSelector_ = new EditBarModeSelector([this] { validateEditBarModeSelector(); });
    editBarModeSelector_->setObjectName(QStringLiteral("editBarModeSelector"));
    // The toolbar's controls are for the mouse: the keyboard stays with the score, or the arrow keys meant
    // for it would switch the bar-range mode.
    editBarModeSelector_->setFocusPolicy(Qt::NoFocus);
    // Each entry's data is its tag, 0 to 4 in this order; the mode handlers look entries up by
    // this data, not by index.
    const char* modes[] = {"Normal", "Copy Bars", "Paste Bars", "Cut Bars", "Delete Bars"};
    for (int tag = 0; tag < 5; ++tag) {
        editBarModeSelector_->addItem(tr(modes[tag]), tag);
    }
    auto editItem = std::make_shared<platform::ToolbarItem>("EditBarMode");
    editItem->setLabel(platform::localized("Edit Bars"));
    editItem->setView(editBarModeSelector_);
    toolbar_->addItem(editItem);

    auto* zoom = new QWidget;
    auto* zoomRow = new QHBoxLayout(zoom);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    displaySizeSelector_ = new QComboBox(zoom);
    displaySizeSelector_->setObjectName(QStringLiteral("displaySizeSelector"));
    // Editable so any percentage can be typed; NoInsert keeps typed values out of the list.
    displaySizeSelector_->setEditable(true);
    displaySizeSelector_->setInsertPolicy(QComboBox::NoInsert);
    // A typed size is taken as typed: completing "12" from the list would make it 125%.
    displaySizeSelector_->setCompleter(nullptr);
    // "100%" is first because windowDidLoad selects index 0 as the starting value.
    for (const char* size : {"100%", "50%", "75%", "125%", "150%", "200%", "300%", "400%"}) {
        displaySizeSelector_->addItem(QString::fromLatin1(size));
    }
    displaySizeSelector_->setMinimumContentsLength(6);
    displaySizeAutoSwitch_ = new QCheckBox(tr("Fit Width"), zoom);
    displaySizeAutoSwitch_->setObjectName(QStringLiteral("displaySizeAutoSwitch"));
    displaySizeAutoSwitch_->setFocusPolicy(Qt::NoFocus);
    zoomRow->addWidget(displaySizeSelector_);
    zoomRow->addWidget(displaySizeAutoSwitch_);
    auto zoomItem = std::make_shared<platform::ToolbarItem>("DisplaySize");
    zoomItem->setLabel(platform::localized("Zoom"));
    zoomItem->setView(zoom);
    toolbar_->addItem(zoomItem);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("navigationArea"));
    // Wide and high enough for a title over the longest hint, which wraps to two lines.
    area->setFixedSize(460, 50);
    toolbarItemNavigationArea_ = std::make_shared<platform::ToolbarItem>("NavigationArea");
    toolbarItemNavigationArea_->setView(area);
    toolbar_->addItem(toolbarItemNavigationArea_);

    // A chosen zoom (from the list or typed and confirmed with Return) and the automatic switch apply it.
    QObject::connect(displaySizeSelector_, &QComboBox::activated, [this](int) { displaySizeDidChange(); });
    QObject::connect(displaySizeSelector_->lineEdit(), &QLineEdit::returnPressed,
                     [this] { displaySizeDidChange(); });
    // The entry's data, the mode tag, is what the editor receives.
    QObject::connect(editBarModeSelector_, &QComboBox::activated, [this](int index) {
        editBarsModeDidChange(editBarModeSelector_->itemData(index).toInt());
    });
    // Bars copied in any window, or anything else put on the clipboard, change what Paste Bars offers.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::dataChanged, editBarModeSelector_,
                         [this] { validateEditBarModeSelector(); });
    }
    // clicked is emitted only by the user's clicks, not by setChecked, so windowDidLoad and
    // printableView can set the box without running this.
    QObject::connect(displaySizeAutoSwitch_, &QCheckBox::clicked, [this](bool checked) {
        isDisplaySizeAuto_ = checked;
        displaySizeDidChange();
    });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentView"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    window->setCentralWidget(content);
    if (QWidget* editor = editorController_->view()) {
        contentLayout->addWidget(editor);
    }

    // Sized before the watcher is installed.
    window->resize(initialWindowSize(*window));
    // The size the user gives a document window is the size of the next one.
    auto* sizeWatcher = new ResizeWatcher(window.get(), [window = window.get()] {
        // Saved only while visible, so the resizes made while building and before showing keep the
        // remembered size; 800 by 760 is stored as "800x760".
        if (window->isVisible()) {
            platform::UserDefaults::standard().setString(kDocumentWindowSize,
                                                         std::to_string(window->width()) + "x" +
                                                             std::to_string(window->height()));
        }
    });
    window->installEventFilter(sizeWatcher);
    setWindow(std::move(window));
}

// With a scroll bar 15 pixels wide the width is 615 + 15 + 2 = 632, raised to the toolbar's hint
// when that is wider, and the height is 760. A remembered "900x700" replaces both; "0x700" or
// unreadable text keeps the default. The result is then cut to the primary screen: 900x700 on an
// available area of 1280x680 gives 900x680.
QSize TOVWindowController::initialWindowSize(const QWidget& window) const {
    // Room for the whole toolbar (the hint panel goes with its item when the bar overflows) and for an A4
    // page at 100% beside the scroll bar.
    int width = kA4PageWidthAt100 + window.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    if (toolbar_ != nullptr && toolbar_->toolBar() != nullptr) {
        width = std::max(width, toolbar_->toolBar()->sizeHint().width());
    }
    QSize size(width, kDefaultWindowHeight);
    if (const std::optional<std::string> remembered =
            platform::UserDefaults::standard().stringForKey(kDocumentWindowSize)) {
        int w = 0;
        int h = 0;
        if (std::sscanf(remembered->c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            size = QSize(w, h);
        }
    }
    // Never larger than the screen it opens on.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableGeometry().size());
    }
    return size;
}

void TOVWindowController::windowDidLoad() {
    // The base accessor, since this runs from inside loadWindow.
    platform::Window* window = platform::WindowController::window();
    if (window == nullptr) {
        return;
    }
    // The editor leaves the arrow and delete keys to the window.
    if (platform::ViewHost* host = editorController_->host()) {
        // Keys the editor's host does not handle reach keyDown.
        host->setUnhandledKeyHandler([this](const platform::Event& event) { keyDown(event); });
    }
    // The zoom follows the width of the editor's visible area, and the panel the window.
    if (QScrollArea* scroll = editorController_->scrollView()) {
        // The viewport is watched rather than the window: Fit Width follows the editor's visible
        // width, which the scroll bar and toolbar also change.
        auto* watcher = new ResizeWatcher(scroll->viewport(), [this] { windowDidResize(); });
        scroll->viewport()->installEventFilter(watcher);
        resizeWatcher_ = watcher;
    }
    // Starts at "100%"; the remembered text replaces it below when Fit Width is off.
    displaySizeSelector_->setCurrentIndex(0);
    toolbar_->setToolbarDelegate(this);
    adjustNavigationWindowFrame();
    // The message line says why an edit was refused: the palettes and input windows leave it in sight.
    if (window != nullptr) {
        window->addPartKeptInSight(navigationWindowController_->window());
        window->addPartKeptInSight(toolbar_->widgetForItem(toolbarItemNavigationArea_.get()));
    }

    // Every sheet and input window is made once per window and reused for each request, so a
    // sheet's controls carry over between runs.
    songSettingWindowController_ = std::make_unique<TOVSonSettingWindowController>();
    chordWindowController_ = std::make_unique<TOVChordWindowController>();
    matrixWindowController_ = std::make_unique<TOVMatrixWindowController>();
    repeatSheet_ = std::make_unique<TOVRepeatSettingWindowController>();
    voltaSheet_ = std::make_unique<TOVVoltaSettingWindowController>();
    speedSheet_ = std::make_unique<TOVSpeedSettingWindowController>();
    longRestSheet_ = std::make_unique<TOVLongRestSettingWindowController>();
    daCapoSheet_ = std::make_unique<TOVDaCapoSettingWindowController>();
    createNewBarsSheet_ = std::make_unique<TOVCreateNewBarsWindowController>();
    pasteSheet_ = std::make_unique<TOVPasteSettingWindowController>();
    // The pop-up's entries are set from the editor's mode once the sheets exist.
    validateEditBarModeSelector();

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // With Fit Width on, the zoom is computed from the width; with it off, the remembered text
    // goes into the field. With no remembered text the field is empty, reads as 0, and
    // updateDisplaySize leaves the scale as it is.
    isDisplaySizeAuto_ = defaults.boolForKey(kDisplaySizeAuto);
    displaySizeAutoSwitch_->setChecked(isDisplaySizeAuto_);
    if (!isDisplaySizeAuto_) {
        displaySizeSelector_->setEditText(
            QString::fromStdString(defaults.stringForKey(kDisplaySizeNumber).value_or(std::string())));
    }
    updateDisplaySize();

    // The document object controller fetches the root object once the window is there.
    if (content_ == nullptr && context_ != nullptr) {
        setDocumentContent(docData());
    }
    // The score has the keyboard when the window first shows, not a control of the toolbar.
    makeEditorFirstResponder();
}

// --- The document ---

platform::UndoManager* TOVWindowController::undoManager() const {
    // The undo manager belongs to the managed context; without a context there is none.
    return context_ != nullptr ? &context_->undoManager() : nullptr;
}

platform::UndoManager* TOVWindowController::undoManager() {
    return static_cast<const TOVWindowController*>(this)->undoManager();
}

void TOVWindowController::setDocumentContent(Document* document) {
    // Setting the same document again does nothing, so the delegate is not told twice; null clears
    // it without telling anyone.
    if (document == content_) {
        return;
    }
    content_ = document;
    if (document == nullptr) {
        return;
    }
    if (delegate_ != nullptr) {
        delegate_->windowControllerDidParseDocument(this, document);
    }
    // A long song shows its first pages at once; the views of the others follow while the window is
    // already up (any lookup that needs them builds them at once).
    TOVEditorView* editor = editorView();
    if (editor != nullptr) {
        editor->setBuildsLaterPagesLater(true);
    }
    editorController_->setDocData(document);
    if (editor != nullptr) {
        editor->setBuildsLaterPagesLater(false);
    }
    if (delegate_ != nullptr) {
        delegate_->windowControllerDidLoadDocument(this, document);
    }
}

// content_ first; otherwise the first object of the context's "Document" fetch that really is a
// Document. The fetched one is not stored here, so each call fetches again until
// setDocumentContent runs.
Document* TOVWindowController::docData() const {
    if (content_ != nullptr) {
        return content_;
    }
    if (context_ == nullptr) {
        return nullptr;
    }
    for (platform::ManagedObject* object : context_->fetchObjects("Document")) {
        if (auto* document = dynamic_cast<Document*>(object)) {
            return document;
        }
    }
    return nullptr;
}

// Empty, not null, when there is no document, no song or no name.
QString TOVWindowController::songName() const {
    const Document* document = docData();
    const Song* song = document != nullptr ? document->song() : nullptr;
    if (song == nullptr) {
        return QStringLiteral("");
    }
    const auto name = song->name();
    return name ? name->string() : QStringLiteral("");
}

// --- Zoom ---

double TOVWindowController::displaySize() const {
    // "125%" reads 125; an empty or unreadable field reads 0.
    return displaySizeSelector_ != nullptr ? leadingNumber(displaySizeSelector_->currentText()) : 0.0;
}

void TOVWindowController::setDisplaySize(double size) {
    if (displaySizeSelector_ != nullptr) {
        // The fraction is cut off: 62.9 shows "62%".
        displaySizeSelector_->setEditText(percentText(static_cast<std::int64_t>(size)));
    }
}

// With Fit Width and a 923-pixel viewport, s = 923 / 615, about 1.5008; the field shows "150%" but
// the scale stays 1.5008. Typed "150%" gives 1.5. Typed "10" gives 0.1, clamped to "25%" and 0.25;
// "2000" becomes "1600%" and 16. An unreadable field or a viewport 0 wide gives 0 and leaves
// everything unchanged.
void TOVWindowController::updateDisplaySize() {
    if (displaySizeSelector_ == nullptr) {
        return;
    }
    float s = 0.0f;
    if (isDisplaySizeAuto_) {
        s = static_cast<float>(editorContentWidth()) / kAutoZoomWidth;
        displaySizeSelector_->setEditText(percentText(static_cast<std::int64_t>(100.0f * s)));
    } else {
        s = static_cast<float>(displaySize() / 100.0);
    }
    if (s == 0.0f) {
        return;
    }
    if (s < 0.25f) {
        displaySizeSelector_->setEditText(QStringLiteral("25%"));
        s = 0.25f;
    } else if (s > 16.0f) {
        displaySizeSelector_->setEditText(QStringLiteral("1600%"));
        s = 16.0f;
    }
    applyEditorScale(s);
    // Text typed without a sign gets one after the scale is applied: "80" becomes "80%".
    if (!displaySizeSelector_->currentText().endsWith(u'%')) {
        displaySizeSelector_->setEditText(displaySizeSelector_->currentText() + QStringLiteral("%"));
    }
}

// The editor's horizontal scale, 1 without an editor controller.
double TOVWindowController::contentScale() const {
    return editorController_ != nullptr ? editorController_->scale().width : 1.0;
}

void TOVWindowController::displaySizeDidChange() {
    updateDisplaySize();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Saved after updateDisplaySize, so the stored text is the corrected one, clamped and with its
    // percent sign.
    defaults.setBool(kDisplaySizeAuto, isDisplaySizeAuto_);
    if (displaySizeSelector_ != nullptr) {
        defaults.setString(kDisplaySizeNumber, displaySizeSelector_->currentText().toStdString());
    }
    // The keyboard goes back to the score after each zoom change.
    makeEditorFirstResponder();
}

// Clears the selection, turns Fit Width off and sets 100%, so the page prints at its own size;
// through displaySizeDidChange these choices are also saved to user defaults.
TOVEditorView* TOVWindowController::printableView() {
    clearEditorSelection();
    isDisplaySizeAuto_ = false;
    if (displaySizeAutoSwitch_ != nullptr) {
        displaySizeAutoSwitch_->setChecked(false);
    }
    if (displaySizeSelector_ != nullptr) {
        displaySizeSelector_->setEditText(QStringLiteral("100%"));
    }
    displaySizeDidChange();
    return editorView();
}

// --- Navigation panel ---

void TOVWindowController::adjustNavigationWindowFrame() {
    platform::ChildPanel* panel = navigationWindowController_->window();
    QWidget* area = toolbar_ != nullptr ? toolbar_->widgetForItem(toolbarItemNavigationArea_.get()) : nullptr;
    // Without the panel or the toolbar item's widget there is nothing to place.
    if (panel == nullptr || area == nullptr) {
        return;
    }
    // The panel covers its toolbar item, a little narrower and lower than the item, as a part of the
    // document window: it shows and hides with it and lies over no other window.
    constexpr int kInsetTop = 2;
    constexpr int kInsetBottom = 2;
    // An item of 460 by 50 gives a panel of 455 by 46.
    panel->resize(std::max(0, area->width() - 5), std::max(0, area->height() - kInsetTop - kInsetBottom));
    panel->attachToWidget(area, QPoint(0, -area->height() + kInsetTop));
    // A toolbar too narrow for the item moves it out of sight; the panel goes with it.
    const bool shown = toolbar_->displayMode() != platform::Toolbar::DisplayMode::LabelOnly &&
                       area->isVisibleTo(area->window());
    panel->setVisible(shown);
}

void TOVWindowController::windowDidResize() {
    // Called on every resize of the editor's viewport; the zoom is recomputed only with Fit Width
    // on.
    if (isDisplaySizeAuto_) {
        updateDisplaySize();
    }
    adjustNavigationWindowFrame();
}

void TOVWindowController::toolbarDidChangeDisplayMode(TOVToolbar*, platform::Toolbar::DisplayMode mode) {
    platform::ChildPanel* panel = navigationWindowController_->window();
    // Label-only hides the panel; any other mode places it again and works out whether it can
    // show.
    if (mode == platform::Toolbar::DisplayMode::LabelOnly) {
        panel->hide();
    } else {
        adjustNavigationWindowFrame();
    }
}

void TOVWindowController::editorRequireShowNavigationMessageTitlePriority(TOVEditorViewController*,
                                                                          const QString& message,
                                                                          const QString& title,
                                                                          int priority) {
    // Every hint goes to the navigation panel.
    navigationWindowController_->showMessageTitlePriority(message, title, priority);
    // The editor tells the user of each change of its bar-range mode, also of those it makes on its own
    // (on to Paste after a copy, back to normal after a paste); the mode pop-up follows it here. Other
    // hints leave it alone: validating asks the clipboard, which may belong to another program.
    if (editBarModeSelector_ != nullptr &&
        editBarModeSelector_->currentData().toInt() != editorController_->editBarsMode()) {
        validateEditBarModeSelector();
    }
}

// --- New document ---

void TOVWindowController::createSongSettingFrom(TOVSongSettingViewController* viewController) {
    Document* document = docData();
    if (document == nullptr) {
        return;
    }
    Song* song = document->createNewSong();
    if (viewController != nullptr) {
        viewController->commitPropertiesIn(song);
    }
}

void TOVWindowController::createInitialPage() {
    // Lays out the first page of the new song in the current document.
    TOVNewSongLayout::createInitialPageIn(docData());
}

void TOVWindowController::updateEditorView() {
    if (TOVEditorView* editor = editorView()) {
        // Rebuilds every subview of the editor.
        editor->createAllSubviews(TOVBarId{0, false});
    }
}

void TOVWindowController::updateAllChordViews() {
    // Refreshes both the editor's chord views and the chord window's items.
    editorController_->updateAllChordViews();
    if (chordWindowController_ != nullptr) {
        chordWindowController_->refreshAllItems();
    }
}

// --- Commands of the window ---

void TOVWindowController::editSongProperties() {
    Document* document = docData();
    if (songSettingWindowController_ == nullptr || document == nullptr) {
        return;
    }
    songSettingWindowController_->setSong(document->song());
    // The answer of the run is not used here.
    songSettingWindowController_->runModalOnWindow(window());
}

void TOVWindowController::editBarsModeDidChange(int tag) {
    // The editor changes first, then the entries are re-checked, since which of them are enabled
    // depends on the new mode.
    editorController_->setEditBarsMode(tag);
    validateEditBarModeSelector();
}

// Normal is always enabled; Paste Bars follows canEnablePasteBarMenu in every mode; Copy, Cut and
// Delete are enabled only while the mode is Normal. In Copy mode, for example, Normal is on, Paste
// Bars depends on the clipboard, and the rest are off.
void TOVWindowController::validateEditBarModeSelector() {
    auto* model = editBarModeSelector_ != nullptr
                      ? qobject_cast<QStandardItemModel*>(editBarModeSelector_->model())
                      : nullptr;
    if (model == nullptr) {
        return;
    }
    const int mode = editorController_->editBarsMode();
    for (int row = 0; row < model->rowCount(); ++row) {
        const int tag = editBarModeSelector_->itemData(row).toInt();
        const bool enabled =
            tag == TOVEditorViewController::Normal ||
            (tag == TOVEditorViewController::Paste ? editorController_->canEnablePasteBarMenu()
                                                   : mode == TOVEditorViewController::Normal);
        if (QStandardItem* entry = model->item(row)) {
            entry->setEnabled(enabled);
        }
    }
    const int index = editBarModeSelector_->findData(mode);
    // setCurrentIndex does not emit activated, so moving the pop-up to the editor's mode does not
    // loop back into editBarsModeDidChange.
    if (index >= 0 && index != editBarModeSelector_->currentIndex()) {
        editBarModeSelector_->setCurrentIndex(index);
    }
}

void TOVWindowController::requireCreateNewBars() {
    TOVEditorView* editor = editorView();
    // Only in normal bar-edit mode and with an editor view.
    if (createNewBarsSheet_ == nullptr || editor == nullptr ||
        editorController_->editBarsMode() != TOVEditorViewController::Normal) {
        return;
    }
    // The field is selected and focused, so typing replaces the count kept from the last run.
    createNewBarsSheet_->textField()->selectAll();
    createNewBarsSheet_->textField()->setFocus();
    // Cancel inserts nothing.
    if (!createNewBarsSheet_->runModalOnWindow(window())) {
        return;
    }
    editorController_->insertNewBarsBehindSelectedBar(createNewBarsSheet_->numberOfBars());
}

// The order of the tests matters: the font items are caught by action before any title test, and
// the Note Head menu's Normal is tested before the plain "Normal" test below, which always
// enables.
bool TOVWindowController::validateMenuItem(platform::MenuItem& item) {
    const TOVEditorViewController& editor = *editorController_;
    const std::string& title = item.title();
    const std::string menu = item.menu() != nullptr ? item.menu()->title() : std::string();
    const auto check = [&item](bool on) {
        item.setState(on ? platform::MenuItem::OnState : platform::MenuItem::OffState);
    };
    // A font's item is titled with the name its bundle gives: a font called "Grid", "Delete" or "0" must
    // not be taken for those commands. Its check mark is the Font menu's own.
    if (item.action() == "changePlugInFont:") {
        return editor.editBarsMode() == TOVEditorViewController::Normal;
    }
    if (title == "Delete") {
        return editor.canEnableDeleteMenu();
    }
    if (title == "Symbol Properties") {
        return editor.editBarsMode() == TOVEditorViewController::Normal &&
               editor.canEnableSymbolPropertiesMenu();
    }
    // The marks of Beam and Unite follow the editor also while the item is off.
    if (title == "Beam") {
        check(editor.shouldCheckBeamMenu());
        return editor.canEnableBeamMenu();
    }
    if (title == "Convert Note <--> Rest") {
        return editor.canEnableConvertNoteRestMenu();
    }
    if (title == "Flip") {
        return editor.canEnableFlipMenu();
    }
    if (title == "Unite") {
        check(editor.shouldCheckUniteMenu());
        return editor.canEnableUniteMenu();
    }
    // An item titled "0" is always disabled and checked.
    if (title == "0") {
        item.setEnabled(false);
        check(true);
        return false;
    }
    // For the Accidental and Enharmonic menus, a title other than Up or Down is disabled.
    if (menu == "Accidental") {
        return title == "Up" ? editor.canEnableAccidentalUpMenu()
                             : title == "Down" && editor.canEnableAccidentalDownMenu();
    }
    if (menu == "Enharmonic") {
        return title == "Up" ? editor.canEnableEnharmonicUpMenu()
                             : title == "Down" && editor.canEnableEnharmonicDownMenu();
    }
    if (menu == "Note Head") {
        if (title == "Normal") {
            return editor.canEnableNoteHeadNormalMenu();
        }
        if (title == "X") {
            return editor.canEnableNoteHeadXMenu();
        }
        return title == "None" && editor.canEnableNoteHeadNoneMenu();
    }
    if (title == "Grid") {
        check(editor.showGrid());
        return true;
    }
    if (title == "Paste Bars") {
        return editor.canEnablePasteBarMenu();
    }
    // Any other item titled Normal is always enabled.
    if (title == "Normal") {
        return true;
    }
    // Every other item is enabled only in normal bar-edit mode.
    return editor.editBarsMode() == TOVEditorViewController::Normal;
}

void TOVWindowController::editSymbolProperties() {
    if (editorController_->editBarsMode() == TOVEditorViewController::Normal) {
        editorController_->performSymbolPropertiesOperation();
    }
}

void TOVWindowController::numberOfRowsDidChange(int rows) {
    // Only 1 or 2 rows, and only as a change from the current count.
    if (rows < 1 || rows > 2 ||
        static_cast<std::uint64_t>(rows) == editorController_->numberOfRowsInSelectedLine()) {
        return;
    }
    // Adding the lower part goes ahead at once; going back to one row asks first.
    if (rows == 2) {
        editorController_->setNumberOfRowsInSelectedLine(2);
        return;
    }
    // Going back to one row deletes the lower part: only when the user says so.
    const auto alert = platform::Alert::alertWithMessage(
        platform::localized("Delete lower part"), platform::localized("Continue"),
        platform::localized("Cancel"), {}, platform::localized("Lower part will be deleted."));
    // Only a weak reference goes into the callback: if the editor is gone when the alert ends,
    // nothing happens. Only the default-button return applies the change.
    const std::weak_ptr<TOVEditorViewController> editor = editorController_;
    alert->beginSheetModalForWindow(window(), [editor](int code) {
        if (const auto alive = editor.lock(); alive && code == platform::Alert::DefaultReturn) {
            alive->setNumberOfRowsInSelectedLine(1);
        }
    });
}

void TOVWindowController::changePlugInFont(int index) {
    const std::vector<TOVPlugInFontDefinition>& fonts = TOVApplicationController::plugInFonts();
    Document* document = docData();
    // The index is the position in the plug-in font list; a negative or too large index is
    // ignored.
    if (document == nullptr || index < 0 || static_cast<std::size_t>(index) >= fonts.size()) {
        return;
    }
    const TOVPlugInFontDefinition& font = fonts[static_cast<std::size_t>(index)];
    document->setPlugInFontID(QString::fromStdString(font.fontID));
    document->setPlugInFontName(QString::fromStdString(font.displayName));
    // Both the id and the name are stored in the document, then everything is redrawn.
    editorController_->refreshAll();
}

void TOVWindowController::transpose(int width) {
    // Zero is ignored.
    if (width == 0) {
        return;
    }
    // Kept in a member because the alert's callback reads it after the alert ends.
    transposeWidth_ = width;
    // The message names the width with its sign: "Transpose key +2.", "Transpose key -3.".
    std::string amount = width > 0 ? "+" : "";
    amount += std::to_string(width);
    std::string message = platform::localized("Transpose key %@.");
    // -3 gives "-3" and 2 gives "+2"; a localized text without "%@" is shown unchanged.
    if (const std::size_t at = message.find("%@"); at != std::string::npos) {
        message.replace(at, 2, amount);
    }
    const auto alert =
        platform::Alert::alertWithMessage(platform::localized("Transpose"), platform::localized("Transpose"),
                                          platform::localized("Cancel"), {}, message);
    const std::weak_ptr<TOVEditorViewController> editor = editorController_;
    // Captures this as well as the weak editor: the width is read from transposeWidth_ when the
    // button is chosen.
    alert->beginSheetModalForWindow(window(), [this, editor](int code) {
        const auto alive = editor.lock();
        if (!alive || code != platform::Alert::DefaultReturn) {
            return;
        }
        // The width asked for when the alert opened.
        const std::int64_t chosen = transposeWidth_;
        // A full octave uses the octave operations: 12 goes up an octave rather than to
        // performTransposeOperation(12).
        if (chosen == 12) {
            alive->performTransposeOctaveUp();
        } else if (chosen == -12) {
            alive->performTransposeOctaveDown();
        } else if (chosen != 0) {
            alive->performTransposeOperation(chosen);
        }
    });
}

void TOVWindowController::deleteSelection() {
    // Deletes only when the editor says the selection can be deleted.
    if (editorController_->canEnableDeleteMenu()) {
        editorController_->performDeleteOperation();
    }
}

void TOVWindowController::showChordWindow() {
    // Mode 2 is passed as it stands.
    showChordWindowWithMode(2);
}

// Turns off per-event undo grouping while the input window runs; when it returns, every group
// still open is closed, however many levels deep, before per-event grouping comes back.
void TOVWindowController::runInputWindow(const std::function<void()>& run) {
    platform::UndoManager* undo = undoManager();
    if (undo != nullptr) {
        undo->setGroupsByEvent(false);
    }
    run();
    if (undo != nullptr) {
        for (int level = undo->groupingLevel(); level > 0; --level) {
            undo->endUndoGrouping();
        }
        undo->setGroupsByEvent(true);
    }
}

void TOVWindowController::editorRequireShowNotePaletteWindow(TOVEditorViewController*, platform::View*) {
    // The palette opens over the selected bar's area on screen.
    TOVNotesPaletteWindowController::singletonInstance()->showUp(
        editorController_->documentWindow(), editorController_->selectedBarAreaOnScreen());
}

void TOVWindowController::showChordWindowWithMode(int mode) {
    // Like every other command, only in normal editing (the menu offers it only there).
    if (chordWindowController_ == nullptr || chordWindowController_->running() ||
        editorController_->editBarsMode() != TOVEditorViewController::Normal) {
        return;
    }
    runInputWindow([&] { chordWindowController_->showCustomDialog(editorController_.get(), mode); });
}

void TOVWindowController::showMatrixWindow() {
    if (matrixWindowController_ == nullptr || matrixWindowController_->running() ||
        editorController_->editBarsMode() != TOVEditorViewController::Normal) {
        return;
    }
    // The window can be left for the notes palette only where this window shows one.
    constexpr const char* showNotesPalette = "showNotesPalette:";
    // The palette button is on only where this window answers showNotesPalette:; when the matrix
    // window returns with the palette choice, the action is checked again and then performed.
    matrixWindowController_->buttonPaletteMode()->setEnabled(respondsToAction(showNotesPalette));
    int result = TOVMatrixWindowController::ResultClose;
    runInputWindow([&] { result = matrixWindowController_->showCustomDialog(editorController_.get()); });
    if (result == TOVMatrixWindowController::ResultPaletteMode && respondsToAction(showNotesPalette)) {
        performAction(showNotesPalette, nullptr);
    }
}

void TOVWindowController::editorRequireShowMatrixWindow(TOVEditorViewController*, platform::View*) {
    showMatrixWindow();
}

void TOVWindowController::editorRequireShowChordWindowWithMode(TOVEditorViewController*, int mode) {
    showChordWindowWithMode(mode);
}

bool TOVWindowController::editorInquireIsChordWindowActive(TOVEditorViewController*, platform::View*) {
    // True only while the chord window exists and runs.
    return chordWindowController_ != nullptr && chordWindowController_->running();
}

void TOVWindowController::editorRequireShowSongSettingWindow(TOVEditorViewController*, platform::View*) {
    editSongProperties();
}

void TOVWindowController::editorRequireWindowActive(TOVEditorViewController*, platform::View*) {
    // Brings this document window forward.
    showWindow();
}

// --- The value sheets ---

std::uint64_t TOVWindowController::editorRequireNewRepeatTimesNumber(TOVEditorViewController*,
                                                                     std::uint64_t times) {
    // Without the sheet, as after a cancel, the number passed in comes back unchanged.
    if (repeatSheet_ == nullptr) {
        return times;
    }
    repeatSheet_->setTimes(times);
    return repeatSheet_->runModalOnWindow(window()) ? repeatSheet_->times() : times;
}

QString TOVWindowController::editorRequireNewVoltaOptionString(TOVEditorViewController*,
                                                               const QString& option) {
    if (voltaSheet_ == nullptr) {
        return option;
    }
    // A null text shows as an empty field; the field is selected and focused so typing replaces
    // it.
    voltaSheet_->textField()->setText(option.isNull() ? QStringLiteral("") : option);
    voltaSheet_->textField()->selectAll();
    voltaSheet_->textField()->setFocus();
    // Cancel answers the option passed in, null included.
    if (!voltaSheet_->runModalOnWindow(window())) {
        return option;
    }
    // An accepted untouched field answers "", never null.
    const QString text = voltaSheet_->textField()->text();
    return text.isNull() ? QStringLiteral("") : text;
}

std::int64_t TOVWindowController::editorRequireNewSpeedNumber(TOVEditorViewController*, std::int64_t speed) {
    if (speedSheet_ == nullptr) {
        return speed;
    }
    // -1 shows as 0; the accept button stays off for 0, since it lies below the minimum of 1, and
    // cancel answers -1 unchanged.
    speedSheet_->setSpeed(speed == -1 ? 0 : speed);
    speedSheet_->textField()->selectAll();
    speedSheet_->textField()->setFocus();
    return speedSheet_->runModalOnWindow(window()) ? speedSheet_->speed() : speed;
}

std::int64_t TOVWindowController::editorRequireNewLongRestNumber(TOVEditorViewController*,
                                                                 std::int64_t bars) {
    if (longRestSheet_ == nullptr) {
        return bars;
    }
    // -1 shows as 0 here as well, so an unset count must be typed before it can be accepted.
    longRestSheet_->setNumberOfBars(bars == -1 ? 0 : bars);
    longRestSheet_->textField()->selectAll();
    longRestSheet_->textField()->setFocus();
    return longRestSheet_->runModalOnWindow(window()) ? longRestSheet_->numberOfBars() : bars;
}

TOVRepeatNumberStates
TOVWindowController::editorRequireNewDaCapoOptionIDNumber(TOVEditorViewController*,
                                                          const TOVRepeatNumberStates& states) {
    if (daCapoSheet_ == nullptr) {
        return states;
    }
    // The eight boxes are set from the states passed in; cancel returns those states unchanged.
    daCapoSheet_->setRepeatNumberStates(states);
    return daCapoSheet_->runModalOnWindow(window()) ? daCapoSheet_->repeatNumberStates() : states;
}

TOVPasteSetting TOVWindowController::editorRequireShowPasteSettingWindow(TOVEditorViewController*,
                                                                         std::uint64_t barBehind) {
    // A default-constructed setting answers both a missing sheet and a cancel.
    if (pasteSheet_ == nullptr) {
        return {};
    }
    // The bar the paste starts at, for the sheet's prompt.
    pasteSheet_->setBarBehind(barBehind);
    if (!pasteSheet_->runModalOnWindow(window())) {
        return {};
    }
    return pasteSheet_->setting();
}

// --- Keys ---

void TOVWindowController::keyDown(const platform::Event& event) {
    // The views pass on releases as well as presses; a key acts once, when it goes down.
    if (event.type() != platform::Event::Type::KeyDown) {
        return;
    }
    // The key code goes to TOVWindowKeys together with the editor controller.
    TOVWindowKeys::performKey(*editorController_, event.keyCode());
}

// --- The editor's side ---

double TOVWindowController::editorContentWidth() const {
    // The viewport's width in pixels, 0 without a scroll view or viewport; 0 makes
    // updateDisplaySize leave the scale alone.
    const QScrollArea* scroll = editorController_->scrollView();
    return scroll != nullptr && scroll->viewport() != nullptr ? scroll->viewport()->width() : 0.0;
}

void TOVWindowController::applyEditorScale(float s) {
    // The same factor both ways, so the page keeps its proportions.
    editorController_->setScale(platform::Size{s, s});
}

void TOVWindowController::makeEditorFirstResponder() {
    if (platform::Window* window = platform::WindowController::window()) {
        // The editor view becomes first responder, so the arrow and delete keys go to the score.
        window->makeFirstResponder(editorView());
    }
}

void TOVWindowController::clearEditorSelection() {
    // Does nothing when the editor has no view.
    if (TOVEditorView* editor = editorView()) {
        editor->clearSelection();
    }
}

TOVEditorView* TOVWindowController::editorView() const {
    return editorController_->editorView();
}
