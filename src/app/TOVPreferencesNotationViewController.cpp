/*
 * Builds the Notation pane of the preferences as a grid. Each row has a label, two radio buttons
 * bound to one default, and an optional sample in column 3. An extra row shows the half-diminished
 * glyph in a hosted path preview. The pane observes the six chord notation defaults; on any
 * change, refresh reloads the half-diminished glyph and re-typesets the six chord samples. Those
 * observations live as long as the controller, and the destructor removes them.
 */
#include "app/TOVPreferencesNotationViewController.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVBezierPathPreview.h"
#include "input/TOVChordPreviewView.h"
#include "model/TOVUtils.h"
#include "platform/foundation/Resources.h"
#include "platform/ui/DefaultsBinding.h"
#include "platform/ui/ViewHost.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace {

QString text(const char* english) {
    return QString::fromStdString(platform::localized(english));
}

// These dimensions size every chord sample and the half-diminished host, so column 3 lines up.
constexpr int kSampleWidth = 96;
constexpr int kSampleHeight = 44;

// These are the defaults that the samples and the half-diminished glyph depend on; the barline
// default is not among them.
const char* const kChordNotationKeys[] = {"notationChordMajor",      "notationChordMinor",
                                          "notationChordDiminished", "notationChordAugment",
                                          "notationChordOn",         "notationChordSharpFlat"};

} // namespace

TOVPreferencesNotationViewController::TOVPreferencesNotationViewController(QWidget* parent)
    : view_(new QWidget(parent)), defaults_(platform::UserDefaults::standard()) {
    view_->setObjectName(QStringLiteral("notation"));
    auto* grid = new QGridLayout(view_);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(14);
    // The row counter is shared by the addRow lambda and the hand-built half-diminished row, so
    // each new row goes below the last.
    int row = 0;
    // One row: the two choices (0 and 1) of the default and, when given, the sample beside them.
    const auto addRow = [&](const char* title, const std::string& key, const char* first, const char* second,
                            QWidget* sample) {
        grid->addWidget(new QLabel(text(title), view_), row, 0);
        auto* group = new QButtonGroup(view_);
        group->setObjectName(QString::fromStdString(key));
        // The columns run 1 and 2, so the button ids are 0 and 1, the two values the default can
        // hold. Each button's object name is the key plus that digit, for example
        // "notationChordMinor1".
        int column = 1;
        for (const char* choice : {first, second}) {
            auto* button = new QRadioButton(text(choice), view_);
            button->setObjectName(QString::fromStdString(key) + QString::number(column - 1));
            group->addButton(button, column - 1);
            grid->addWidget(button, row, column++);
        }
        platform::DefaultsBinding::bindButtonGroup(group, key);
        if (sample != nullptr) {
            sample->setFixedSize(kSampleWidth, kSampleHeight);
            grid->addWidget(sample, row, 3);
        }
        ++row;
    };
    const auto preview = [this](double margin, const TOVChordElems& chord) {
        auto* sample = new TOVChordPreviewView(view_);
        sample->setMarginWithObjectView(margin);
        sample->setChord(chord);
        return sample;
    };
    // Root 0 is C; quality 12, tension 70 and bass 17 mean none.
    previewMajor_ = preview(10.0, TOVChordElems::fromCodes(0, 6, 70, 17));
    // Each sample differs from the bare C chord (no quality, tension or bass) in exactly one code.
    previewMinor_ = preview(10.0, TOVChordElems::fromCodes(0, 1, 70, 17));
    previewDiminished_ = preview(10.0, TOVChordElems::fromCodes(0, 5, 70, 17));
    // Here the quality stays "none" and only the tension code changes, to 1.
    previewAugmented_ = preview(10.0, TOVChordElems::fromCodes(0, 12, 1, 17));
    previewOn_ = preview(10.0, TOVChordElems::fromCodes(0, 12, 70, 6));
    previewSharpedFlatted_ = preview(10.0, TOVChordElems::fromCodes(0, 12, 66, 17));

    addRow("Major seventh:", "notationChordMajor", "Maj7", "\u25B37", previewMajor_);
    addRow("Minor:", "notationChordMinor", "m", "\u2212", previewMinor_);
    addRow("Diminished:", "notationChordDiminished", "dim", "\u25CB", previewDiminished_);
    addRow("Augmented:", "notationChordAugment", "aug", "+5", previewAugmented_);
    addRow("Bass note:", "notationChordOn", "Slash", "Stacked", previewOn_);
    addRow("Sharp and flat:", "notationChordSharpFlat", "+ \u2212", "\u266F \u266D", previewSharpedFlatted_);

    // The half-diminished quality, as the minor and sharp/flat choices write it.
    grid->addWidget(new QLabel(text("Half-diminished:"), view_), row, 0);
    auto* host = new platform::ViewHost(view_);
    host->setObjectName(QStringLiteral("bezierPathViewM7Minus5"));
    // The preview is drawn at the same 96×44 size as the chord samples.
    bezierPathViewM7Minus5_ =
        std::make_shared<TOVBezierPathPreview>(platform::Rect(0, 0, kSampleWidth, kSampleHeight));
    // The margin is 5.0 here, against 10.0 for the chord samples.
    bezierPathViewM7Minus5_->setMarginWithObjectView(5.0);
    host->setRootView(bezierPathViewM7Minus5_);
    host->setFixedSize(kSampleWidth, kSampleHeight);
    // On white, as the chord samples are.
    QPalette white = host->palette();
    white.setColor(QPalette::Window, Qt::white);
    host->setPalette(white);
    host->setAutoFillBackground(true);
    // The host takes column 3 of the label's row, and row then moves on for the barline row.
    grid->addWidget(host, row++, 3);

    addRow("Repeat barlines:", "notationBarline", "Shaped", "Plain", nullptr);
    // The stretch below the last row takes up any extra height.
    grid->setRowStretch(row, 1);
    view_->adjustSize();
    // Unlike the other panes, there is no minimum width; the pane is fixed to its hint.
    view_->setFixedSize(view_->sizeHint());

    for (const char* key : kChordNotationKeys) {
        // Each callback captures this, which is why the destructor removes every id before the
        // controller goes away.
        observations_.push_back(defaults_.addObserver(key, [this](const std::string&) { refresh(); }));
    }
    // The first refresh fills the glyph and the samples from the defaults as they stand.
    refresh();
}

// Removing the observers here stops a later default change from calling refresh on a destroyed
// controller.
TOVPreferencesNotationViewController::~TOVPreferencesNotationViewController() {
    for (platform::UserDefaults::ObserverId id : observations_) {
        defaults_.removeObserver(id);
    }
}

std::optional<std::string> TOVPreferencesNotationViewController::resourceNameForM7Minus5() {
    const TOVChordNotationProfile profile = TOVUtils::currentChordNotationProfile();
    // Only the values 0 and 1 of each switch have a glyph. For example, minor 1 with sharpFlat 0
    // gives "chord-7-5", and minor 2 gives none.
    if ((profile.minor != 0 && profile.minor != 1) || (profile.sharpFlat != 0 && profile.sharpFlat != 1)) {
        return std::nullopt;
    }
    if (profile.minor == 0) {
        return profile.sharpFlat == 0 ? "chordM7-5" : "chordM7Flat5";
    }
    return profile.sharpFlat == 0 ? "chord-7-5" : "chord-7Flat5";
}

void TOVPreferencesNotationViewController::refresh() {
    // If any step fails (no name, no file, or an unreadable SVG), glyph stays empty, and that
    // empty pointer is still handed to the preview.
    std::shared_ptr<platform::BezierPath> glyph;
    if (const auto name = resourceNameForM7Minus5()) {
        if (const auto file = TOVUtils::pathForResourceOfType(*name, "svg")) {
            if (auto path = SVGUtils::bezierPathFromSVGFile(*file)) {
                glyph = std::make_shared<platform::BezierPath>(std::move(*path));
            }
        }
    }
    bezierPathViewM7Minus5_->setBezierPath(std::move(glyph));
    // The samples are refreshed after the glyph, in the order their rows appear.
    for (TOVChordPreviewView* sample : {previewMajor_, previewMinor_, previewDiminished_, previewAugmented_,
                                        previewOn_, previewSharpedFlatted_}) {
        sample->refresh();
    }
}
