/*
 * Shows the song's header: a table of getter and setter member pointers binds one text view to
 * each of the Song's five texts, and one observation per key brings every change into
 * songDidChange. songDidChange refreshes the texts, rebuilds the list of shown credits, places the
 * views again and repaints; a change of the name also repaints every page view of the enclosing
 * editor view. setSong stops the old observations before it binds the new song, then drops the
 * text views and makes new ones. Layout reads roleArray_, so that list must be current before any
 * credit is placed.
 */
#include "layout/TOVEditorSongView.h"

#include "layout/TOVEditorPageView.h"
#include "layout/TOVEditorView.h"

#include "glyphs/TOVTextField.h"
#include "glyphs/TOVTextView.h"
#include "layout/TOVLayoutController.h"
#include "model/Song.h"
#include "platform/foundation/Resources.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <optional>

using platform::AttributedString;
using platform::Point;
using platform::Rect;

namespace {

using Getter = std::optional<AttributedString> (Song::*)() const;
using Setter = void (Song::*)(const std::optional<AttributedString>&);

// key is both the key observed on the song and the key a text view binds to; get and set are
// called on the bound song.
struct SongText {
    const char* key;
    Getter get;
    Setter set;
};

// The five texts of the header, by their keys in the Song.
constexpr SongText kSongTexts[] = {
    {"name", &Song::name, &Song::setName},
    {"producer", &Song::producer, &Song::setProducer},
    {"arranger", &Song::arranger, &Song::setArranger},
    {"composer", &Song::composer, &Song::setComposer},
    {"writer", &Song::writer, &Song::setWriter},
};

// A linear search over the five entries; a key outside the table gives null.
const SongText* songText(const std::string& key) {
    for (const SongText& text : kSongTexts) {
        if (key == text.key) {
            return &text;
        }
    }
    return nullptr;
}

// The plain text of one of the song's texts; empty when nothing is stored.
QString plainText(const Song* song, const std::string& key) {
    const SongText* text = songText(key);
    // A null song or an unknown key gives an empty string, as does a text that is stored but
    // empty, so updateRoleArray hides all three alike.
    if (song == nullptr || text == nullptr) {
        return QString();
    }
    const std::optional<AttributedString> value = (song->*(text->get))();
    return value ? value->string() : QString();
}

// Made once: making a font asks the font system for its face, which costs more than laying out a line whose
// band keeps clear of the labels. Never let go, so that it outlives the application object.
const platform::Font& roleLabelFont() {
    static const auto* font = new platform::Font(platform::Font::namedOrUserFont(
        QStringLiteral("Lucida Grande"), TOVEditorSongView::kRoleLabelFontSize));
    return *font;
}

} // namespace

TOVEditorSongView::TOVEditorSongView(const Rect& frame, TOVLayoutController* delegate)
    : TOVEditorViewBase(frame), delegate_(delegate) {
    roleArray_.reserve(5);
}

TOVEditorSongView::~TOVEditorSongView() {
    // Observations go first: their callbacks capture this and would otherwise reach songDidChange
    // on a destroyed view.
    stopObservingSong();
    for (TOVTextView* view :
         {songNameTextView(), producerTextView(), arrangerTextView(), composerTextView(), writerTextView()}) {
        if (view != nullptr) {
            view->setDelegate(nullptr);
        }
    }
}

// --- Binding ---

void TOVEditorSongView::setSong(Song* song) {
    // Binding the same song again keeps its observations and views as they are.
    if (song == song_) {
        return;
    }
    stopObservingSong();
    song_ = song;
    updateRoleArray();
    if (song_ != nullptr) {
        // Every entry of kSongTexts is observed, the name included, so all five texts reach
        // songDidChange.
        for (const SongText& text : kSongTexts) {
            songObservations_.push_back(song_->addObserver(
                text.key, [this](const platform::Change& change) { songDidChange(change); }));
        }
    }
    // The old views are unbound and removed before new ones are made for the new song; with a null
    // song the new views stay unbound.
    dropTextViews();
    createSongNameTextView();
    createProducerTextView();
    createArrangerTextView();
    createComposerTextView();
    createWriterTextView();
}

void TOVEditorSongView::stopObservingSong() {
    for (const auto& token : songObservations_) {
        // Tokens with a null object are skipped.
        if (token.object != nullptr) {
            token.object->removeObserver(token);
        }
    }
    songObservations_.clear();
}

void TOVEditorSongView::dropTextViews() {
    for (auto* slot :
         {&songNameTextView_, &producerTextView_, &arrangerTextView_, &composerTextView_, &writerTextView_}) {
        // Unbinding before removal stops the old view from reading or writing the old song.
        if (*slot) {
            (*slot)->unbindValue();
            (*slot)->removeFromSuperview();
            slot->reset();
        }
    }
}

void TOVEditorSongView::songDidChange(const platform::Change& change) {
    // Changes of any other object are ignored.
    if (song_ == nullptr || change.object != song_) {
        return;
    }
    // The texts first take the new values, whichever observer of the song hears of the change first, so
    // that they are measured and placed with them.
    for (TOVTextView* view :
         {songNameTextView(), producerTextView(), arrangerTextView(), composerTextView(), writerTextView()}) {
        if (view != nullptr) {
            view->showBoundValue();
        }
    }
    // The texts are refreshed first so they are measured with their new values, and roleArray_ is
    // rebuilt next because yPosFromRoleName reads it when the credits are placed.
    updateRoleArray();
    updateSizeAndPosition();
    setNeedsDisplay();
    if (change.key == "name") {
        // Every page's footer shows the name, however it was changed (in place or in the song's sheet).
        for (platform::View* view = superview(); view != nullptr; view = view->superview()) {
            if (auto* editor = dynamic_cast<TOVEditorView*>(view)) {
                for (const auto& page : editor->pageViewArray()) {
                    page->setNeedsDisplay();
                }
                break;
            }
        }
    }
}

void TOVEditorSongView::updateRoleArray() {
    // For example, producer "A", arranger empty and composer "B" with no writer give [producer,
    // composer], so the composer takes row index 1.
    roleArray_.clear();
    for (const char* key : kRoleKeys) {
        const QString text = plainText(song_, key);
        if (!text.isEmpty()) {
            roleArray_.emplace_back(key, text);
        }
    }
}

// --- Text views ---

std::shared_ptr<TOVTextView> TOVEditorSongView::makeTextView(const char* key) {
    auto view = std::make_shared<TOVTextView>();
    view->setDelegate(delegate_);
    if (Song* song = song_; song != nullptr) {
        const SongText* text = songText(key);
        // The getter and setter capture the song and the table entry by value; the entry lives in
        // a static table, and every key passed here is one of its five.
        view->bindValue(
            song, key, [song, text] { return (song->*(text->get))(); },
            [song, text](const AttributedString& value) { (song->*(text->set))(value); });
    }
    return view;
}

void TOVEditorSongView::createSongNameTextView() {
    songNameTextView_ = makeTextView("name");
    updatePositionSongNameTextView();
    addSubview(songNameTextView_);
}

void TOVEditorSongView::createProducerTextView() {
    producerTextView_ = makeTextView("producer");
    updatePositionProducerTextView();
    addSubview(producerTextView_);
}

void TOVEditorSongView::createArrangerTextView() {
    arrangerTextView_ = makeTextView("arranger");
    updatePositionArrangerTextView();
    addSubview(arrangerTextView_);
}

void TOVEditorSongView::createComposerTextView() {
    composerTextView_ = makeTextView("composer");
    updatePositionComposerTextView();
    addSubview(composerTextView_);
}

void TOVEditorSongView::createWriterTextView() {
    writerTextView_ = makeTextView("writer");
    updatePositionWriterTextView();
    addSubview(writerTextView_);
}

TOVTextView* TOVEditorSongView::textViewOfRole(const std::string& roleKey) const {
    // The name has no credit role, so "name" gives null like any other key.
    if (roleKey == "producer") {
        return producerTextView();
    }
    if (roleKey == "arranger") {
        return arrangerTextView();
    }
    if (roleKey == "composer") {
        return composerTextView();
    }
    if (roleKey == "writer") {
        return writerTextView();
    }
    return nullptr;
}

// --- Layout ---

void TOVEditorSongView::updateSizeAndPosition() {
    updatePositionSongNameTextView();
    updatePositionProducerTextView();
    updatePositionArrangerTextView();
    updatePositionComposerTextView();
    updatePositionWriterTextView();
}

void TOVEditorSongView::updatePositionSongNameTextView() {
    if (!songNameTextView_) {
        return;
    }
    // A name wider than the header is shown smaller as a whole, down to kNameLeastScale; wider still, in
    // two lines at that scale, broken at the space that makes them most equal (smaller again only when
    // the wider line does not fit even so, as a name of one long word). Never cut at the margins; the
    // stored text is not touched.
    TOVTextField* field = songNameTextView_->textField();
    // The break and scale are reset and the view resized first, so the width measured is the
    // natural one and not left over from an earlier fit.
    field->setDisplayLineBreak(std::nullopt);
    songNameTextView_->setDisplayScale(1.0);
    songNameTextView_->resize();
    const double room = bounds().width();
    const double natural = songNameTextView_->frame().width();
    // With room 300 and natural width 400, the scale is 0.75 on one line. With natural width 600
    // it would be 0.5, below 0.6, so the name is broken into two lines. If they measure 320, the
    // scale becomes min(0.6, 0.9375) = 0.6; if 550, it becomes 0.545. The room > 0 test skips all
    // fitting while the bounds are still empty.
    if (natural > room && room > 0) {
        double scale = room / natural;
        if (scale < kNameLeastScale) {
            // Without a space to break at, the name keeps the smaller one-line scale.
            if (const std::optional<qsizetype> at = field->balancedLineBreak()) {
                field->setDisplayLineBreak(at);
                songNameTextView_->resize();
                scale = std::min(kNameLeastScale, room / songNameTextView_->frame().width());
            }
        }
        songNameTextView_->setDisplayScale(scale);
        songNameTextView_->resize();
    }
    // Centred on the header width; a name that still overflows gets a negative x and spreads past
    // both edges equally.
    songNameTextView_->setFrameOrigin(Point{(room - songNameTextView_->frame().width()) * 0.5, 0.0});
}

void TOVEditorSongView::placeCredit(TOVTextView* textView, const std::string& roleKey) {
    if (textView == nullptr) {
        return;
    }
    textView->resize();
    // Right-aligned: the x is the header width less the view's own width.
    textView->setFrameOrigin(Point{bounds().width() - textView->bounds().width(), yPosFromRoleName(roleKey)});
}

void TOVEditorSongView::updatePositionProducerTextView() {
    placeCredit(producerTextView(), "producer");
}

void TOVEditorSongView::updatePositionArrangerTextView() {
    placeCredit(arrangerTextView(), "arranger");
}

void TOVEditorSongView::updatePositionComposerTextView() {
    placeCredit(composerTextView(), "composer");
}

void TOVEditorSongView::updatePositionWriterTextView() {
    placeCredit(writerTextView(), "writer");
}

double TOVEditorSongView::personNameAreaHeight() const {
    const double nameHeight = songNameTextView_ ? songNameTextView_->frame().height() : 0.0;
    return frame().height() - nameHeight;
}

double TOVEditorSongView::yPosFromRoleName(const std::string& roleKey) const {
    const auto found = std::find_if(roleArray_.begin(), roleArray_.end(),
                                    [&](const RoleEntry& entry) { return entry.first == roleKey; });
    if (found == roleArray_.end()) {
        return 0.0;
    }
    // The empty case has returned already, so the division never divides by zero. With frame
    // height 100, a name of height 40 and two shown credits, each row is 30 high, and row index 1
    // starts at y = 30 + 40 = 70.
    const double index = static_cast<double>(found - roleArray_.begin());
    const double rowHeight = personNameAreaHeight() / static_cast<double>(roleArray_.size());
    const double nameHeight = songNameTextView_ ? songNameTextView_->frame().height() : 0.0;
    return index * rowHeight + nameHeight;
}

double TOVEditorSongView::maxWidthOfPersonName() const {
    double widest = 0.0;
    for (const char* key : kRoleKeys) {
        // Every existing credit view counts, the empty ones included.
        if (TOVTextView* view = textViewOfRole(key)) {
            widest = std::max(widest, view->textField()->frame().width());
        }
    }
    return widest;
}

QString TOVEditorSongView::roleLabel(const std::string& roleKey) {
    // An unknown key is looked up as the empty label.
    const char* label = "";
    if (roleKey == "producer") {
        label = "Produced by";
    } else if (roleKey == "arranger") {
        label = "Arranged by";
    } else if (roleKey == "composer") {
        label = "Composed by";
    } else if (roleKey == "writer") {
        label = "Words by";
    }
    return QString::fromStdString(platform::localized(label));
}

double TOVEditorSongView::maxWidthOfRoleName() const {
    // Measured again only when the labels read otherwise (another language): the band of a page's first
    // line asks for it whenever it is laid out, and measuring text is slow.
    static std::optional<std::array<QString, kRoleKeys.size()>> measured;
    static double widest = 0.0;
    std::array<QString, kRoleKeys.size()> labels;
    for (std::size_t i = 0; i < kRoleKeys.size(); ++i) {
        labels[i] = roleLabel(kRoleKeys[i]);
    }
    if (measured != labels) {
        const platform::Font& font = roleLabelFont();
        widest = 0.0;
        for (const QString& label : labels) {
            widest = std::max(widest, font.widthOfString(label));
        }
        measured = std::move(labels);
    }
    return widest;
}

// --- Drawing and mouse ---

void TOVEditorSongView::drawRect(const Rect&, platform::GraphicsContext& ctx) {
    const platform::Font& font = roleLabelFont();
    // For example, width 500, widest credit 120, widest label 70 and a gap of 10 put the label
    // column at x = 300.
    const double x = bounds().width() - maxWidthOfPersonName() - maxWidthOfRoleName() - kRoleLabelGap;
    for (const char* key : kRoleKeys) {
        TOVTextView* view = textViewOfRole(key);
        // Only credits with text get a label, each drawn at its credit view's y.
        if (view == nullptr || plainText(song_, key).isEmpty()) {
            continue;
        }
        ctx.drawText(roleLabel(key), font, Point{x, view->frame().origin.y});
    }
}

void TOVEditorSongView::mouseDown(const platform::Event& event) {
    // A double click is forwarded only when a delegate is set; any other click goes to the base
    // class.
    if (event.clickCount() == 2 && delegate_ != nullptr) {
        delegate_->layoutViewMousDidDoubleClick(this, event);
        return;
    }
    TOVEditorViewBase::mouseDown(event);
}
