/*
 * Runs chord entry through four pages shown one at a time inside stepView_, chosen by mode_ 0 to
 * 3: three steps and a bass page. The Back, Next Step, Clear and slash buttons call next, back,
 * clear and slash, which clear the selections of the later pages as needed and call setMode to
 * swap the shown page. The pages report picks through selectionChanged and doubleClicked. chord()
 * gathers each page's element type into one TOVChordElems, which the preview shows and the hint
 * label explains.
 */
#include "input/TOVChord3StepsViewController.h"

#include "glyphs/TOVChordViewFactory.h"
#include "input/TOVChord1stStepViewController.h"
#include "input/TOVChordElemGridViewController.h"
#include "input/TOVChordGlyphs.h"
#include "input/TOVChordPreviewView.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QPainterGraphicsContext.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

QString localizedText(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// Indexed by mode: 0 to 2 are the steps and 3 is the bass page.
constexpr std::array<const char*, 4> StepLabels = {"1st Step", "2nd Step", "3rd Step", "Base Chord"};
constexpr QSize StepViewSize(680, 404);
constexpr QSize SlashButtonSize(96, 72);
constexpr QSize PreviewSize(260, 110);

QPushButton* makeButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Return and Escape belong to the chord window: no button of the page takes the keyboard.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TOVChord3StepsViewController::TOVChord3StepsViewController()
    : first_(std::make_unique<TOVChord1stStepViewController>()),
      second_(std::make_unique<TOVChord2ndStepViewController>()),
      third_(std::make_unique<TOVChord3rdStepViewController>()),
      base_(std::make_unique<TOVChord1stStepViewController>()) {
    first_->setChordDelegate(this);
    second_->setChordDelegate(this);
    third_->setChordDelegate(this);
    base_->setChordDelegate(this);

    // view_ has no parent; the destructor deletes it.
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("TOVChord3StepsViewController"));
    auto* row = new QHBoxLayout(view_);
    auto* left = new QVBoxLayout;
    labelCurrentStep_ = new QLabel(view_);
    labelCurrentStep_->setObjectName(QStringLiteral("labelCurrentStep"));
    QFont big = labelCurrentStep_->font();
    big.setBold(true);
    labelCurrentStep_->setFont(big);
    left->addWidget(labelCurrentStep_);
    stepView_ = new QWidget(view_);
    stepView_->setObjectName(QStringLiteral("stepView"));
    stepView_->setFixedSize(StepViewSize);
    left->addWidget(stepView_);
    left->addStretch(1);
    row->addLayout(left);

    auto* right = new QVBoxLayout;
    preview_ = new TOVChordPreviewView(view_);
    preview_->setObjectName(QStringLiteral("previewView"));
    preview_->setFixedSize(PreviewSize);
    right->addWidget(preview_);
    auto* steps = new QHBoxLayout;
    backButton_ = makeButton(localizedText("Back"), "backButton", view_);
    nextButton_ = makeButton(localizedText("Next Step"), "nextStepButton", view_);
    steps->addWidget(backButton_);
    steps->addWidget(nextButton_);
    right->addLayout(steps);
    clearButton_ = makeButton(localizedText("Clear"), "clearButton", view_);
    right->addWidget(clearButton_);
    slashButton_ = makeButton(QString(), "slashButton", view_);
    slashButton_->setFixedSize(SlashButtonSize);
    slashButton_->setIconSize(SlashButtonSize);
    slashButton_->setToolTip(localizedText("Slash: add a bass"));
    right->addWidget(slashButton_, 0, Qt::AlignHCenter);
    // How the chord built so far goes in: nothing on the page enters it, and the Next Step button is off
    // on the last steps.
    labelEnterHint_ = new QLabel(view_);
    labelEnterHint_->setObjectName(QStringLiteral("labelEnterHint"));
    labelEnterHint_->setWordWrap(true);
    labelEnterHint_->setFixedWidth(PreviewSize.width());
    right->addWidget(labelEnterHint_);
    right->addStretch(1);
    row->addLayout(right);

    QObject::connect(nextButton_, &QPushButton::clicked, this, [this] { next(); });
    QObject::connect(backButton_, &QPushButton::clicked, this, [this] { back(); });
    QObject::connect(clearButton_, &QPushButton::clicked, this, [this] { clear(); });
    QObject::connect(slashButton_, &QPushButton::clicked, this, [this] { slash(); });

    // Runs after every widget exists, because setMode calls updateButtons, which uses the buttons
    // and the hint label.
    setMode(0);
    preview_->setMarginWithObjectView(8.0);
    // Runs after the slash button has its fixed size, since the icon is drawn at that size.
    createSlashPath();
    updatePreview();
}

TOVChord3StepsViewController::~TOVChord3StepsViewController() {
    // Delegates are cleared before the pages are destroyed, so tearing them down calls nothing
    // back here.
    first_->setChordDelegate(nullptr);
    second_->setChordDelegate(nullptr);
    third_->setChordDelegate(nullptr);
    base_->setChordDelegate(nullptr);
    first_.reset();
    second_.reset();
    third_.reset();
    base_.reset();
    delete view_;
}

// Maps a page object to its widget; a null or unknown page gives null, as for current_ before the
// first setMode.
QWidget* TOVChord3StepsViewController::pageView(QObject* page) const {
    if (page == first_.get()) {
        return first_->view();
    }
    if (page == second_.get()) {
        return second_->view();
    }
    if (page == third_.get()) {
        return third_->view();
    }
    if (page == base_.get()) {
        return base_->view();
    }
    return nullptr;
}

TOVChordElems TOVChord3StepsViewController::chord() const {
    TOVChordElems chord;
    chord.elemStep1 = first_->elemType();
    chord.elemStep2 = second_->elemType();
    chord.elemStep3 = third_->elemType();
    chord.elemStepBase = base_->elemType();
    // The chord counts as slashed once a bass is picked, or while the bass page is shown even with
    // no bass picked.
    chord.slash = chord.elemStepBase != TOVChordNoStep || mode_ == 3;
    return chord;
}

void TOVChord3StepsViewController::setChord(const TOVChordElems& chord) {
    first_->setElemType(chord.elemStep1);
    second_->setElemType(chord.elemStep2);
    third_->setElemType(chord.elemStep3);
    base_->setElemType(chord.elemStepBase);
    preview_->setChord(this->chord());
    updateButtons();
}

void TOVChord3StepsViewController::setMode(int mode) {
    mode_ = mode;
    // The page shown before is detached from stepView_, so only one page sits in it at a time.
    if (QWidget* shown = pageView(current_)) {
        shown->hide();
        shown->setParent(nullptr);
    }
    // A mode outside 0 to 3 still changes mode_ but keeps the previous label and page; for example
    // setMode(5) leaves the third-step page shown.
    if (mode >= 0 && mode < static_cast<int>(StepLabels.size())) {
        labelStr_ = localizedText(StepLabels[static_cast<std::size_t>(mode)]);
        const std::array<QObject*, 4> pages = {first_.get(), second_.get(), third_.get(), base_.get()};
        current_ = pages[static_cast<std::size_t>(mode)];
    }
    if (QWidget* page = pageView(current_)) {
        page->setParent(stepView_);
        page->setGeometry(stepView_->rect());
        page->show();
    }
    labelCurrentStep_->setText(labelStr_);
    updateButtons();
}

bool TOVChord3StepsViewController::canGoNext() const {
    // Next works from step 1 only once a root is picked, always from step 2, and never from step 3
    // or the bass page.
    return mode_ == 1 || (mode_ == 0 && first_->elemType() != TOVChordNoStep);
}

bool TOVChord3StepsViewController::canGoBack() const {
    // Back works only from steps 2 and 3; the bass page is left through Clear.
    return mode_ == 1 || mode_ == 2;
}

bool TOVChord3StepsViewController::canClear() const {
    // Clear is enabled on every page except the first, and on the first only when a root or a bass
    // is picked.
    return mode_ != 0 || first_->elemType() != TOVChordNoStep || base_->elemType() != TOVChordNoStep;
}

void TOVChord3StepsViewController::next() {
    // Each button's action checks what enables the button, as a double click may call it too.
    if (!canGoNext()) {
        updatePreview();
        return;
    }
    // Moving forward clears the pages after the one left, so no stale picks carry over into the
    // new chord.
    if (mode_ == 0) {
        second_->clearSelection();
        third_->clearSelection();
        base_->clearSelection();
        setMode(1);
    } else if (mode_ == 1) {
        third_->clearSelection();
        base_->clearSelection();
        setMode(2);
    }
    updatePreview();
}

void TOVChord3StepsViewController::back() {
    if (!canGoBack()) {
        updatePreview();
        return;
    }
    // Going back clears the page being left and every page after it.
    if (mode_ == 1) {
        second_->clearSelection();
        third_->clearSelection();
        base_->clearSelection();
        setMode(0);
    } else if (mode_ == 2) {
        third_->clearSelection();
        base_->clearSelection();
        setMode(1);
    }
    updatePreview();
}

void TOVChord3StepsViewController::clear() {
    if (!canClear()) {
        updatePreview();
        return;
    }
    first_->clearSelection();
    second_->clearSelection();
    third_->clearSelection();
    base_->clearSelection();
    setMode(0);
    updatePreview();
}

void TOVChord3StepsViewController::slash() {
    // The slash button goes straight to the bass page from any step and keeps the picks made so
    // far.
    setMode(3);
    updatePreview();
}

void TOVChord3StepsViewController::updateButtons() {
    // For a mode outside 0 to 3 the last enable states are applied again unchanged.
    if (mode_ >= 0 && mode_ <= 3) {
        enableBack_ = canGoBack();
        enableClear_ = canClear();
        enableNext_ = canGoNext();
    }
    backButton_->setEnabled(enableBack_);
    clearButton_->setEnabled(enableClear_);
    nextButton_->setEnabled(enableNext_);
    updateEnterHint();
}

void TOVChord3StepsViewController::updateEnterHint() {
    if (labelEnterHint_ == nullptr) {
        return;
    }
    const char* hint = "Pick the root of the chord.";
    // Until a root is picked the hint stays the same on every page; after that it depends on
    // mode_.
    if (chord().elemStep1 != TOVChordNoStep) {
        switch (mode_) {
        case 0:
            hint = "Return or the Next button enters the chord as shown; Next Step adds a quality.";
            break;
        case 1:
            hint = "Return or the Next button enters the chord as shown; Next Step adds a tension.";
            break;
        case 2:
            hint = "Return or the Next button enters the chord as shown, without a tension; a double click "
                   "on a tension enters it with that tension.";
            break;
        default:
            hint = "Return or the Next button enters the chord as shown; a double click on a bass enters it "
                   "with that bass.";
            break;
        }
    }
    // The hint is translated each time it is shown.
    labelEnterHint_->setText(localizedText(hint));
}

void TOVChord3StepsViewController::updatePreview() {
    preview_->setChord(chord());
}

void TOVChord3StepsViewController::createSlashPath() {
    const TOVChordViewFactory* factory = TOVChordGlyphs::factory();
    std::optional<platform::BezierPath> path =
        factory != nullptr ? factory->bezierPathSlashForfontID(TOVChordGlyphs::FontID) : std::nullopt;
    const QSize size = slashButton_->size();
    // The image has the button's current size; with the 96 by 72 slash button and a margin of 15,
    // the glyph fits inside 66 by 42.
    platform::Image image(platform::Size{double(size.width()), double(size.height())});
    // Without a factory or a path the button gets a blank icon of that size.
    if (path) {
        // The glyph fills the button less 15 points on every side, centred.
        TOVChordGlyphs::fitAndCentre(*path, {double(size.width()), double(size.height())}, 15.0);
        platform::QPainterGraphicsContext context(image);
        TOVChordGlyphs::fill(context, path);
    }
    slashButton_->setIcon(QIcon(QPixmap::fromImage(image.qImage())));
}

void TOVChord3StepsViewController::refreshAllItems() {
    // Only the second and third steps and the slash icon are rebuilt; the first-step and bass
    // pages are left as they are.
    second_->refreshAllItems();
    third_->refreshAllItems();
    createSlashPath();
}

void TOVChord3StepsViewController::selectionChanged(QObject* sender, std::ptrdiff_t) {
    // Only a new pick on the first step, while step 1 is shown, clears the later pages; other
    // picks only update the preview and the hint.
    if (mode_ == 0 && sender == first_.get()) {
        // A new root: what was built on the old one goes.
        second_->clearSelection();
        third_->clearSelection();
        base_->clearSelection();
        updateButtons();
    }
    preview_->setChord(chord());
    updateEnterHint();
}

void TOVChord3StepsViewController::doubleClicked(QObject* sender) {
    // On step 3 or the bass page a double click goes on to this controller's own chord delegate,
    // and then everything is cleared for the next chord.
    if (mode_ == 2 || mode_ == 3) {
        if (chordDelegate_ != nullptr) {
            chordDelegate_->doubleClicked(sender);
        }
        clear();
    } else if (mode_ == 0 || mode_ == 1) {
        // On the first two steps a double click acts as Next.
        next();
        preview_->setChord(chord());
    }
}
