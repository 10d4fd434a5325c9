/*
 * Serves notation glyphs per font. Each installed font ID maps to its own TOVNoteViewLibrary, and
 * every font-dependent query goes through lookUpWithFallback, which asks that font's library first
 * and the library installed as "Default" when the first gives nothing. The augmentation dots are
 * built once in the constructor from fixed sizes, and ties are cloned from one template read from
 * a resource file, so neither depends on a font. The singleton installs "Default" before any
 * caller sees it, so its fallback always exists; a factory made directly has no libraries until
 * installPluginFontID is called, and its font lookups return empty until then.
 */
#include "notation/TOVNoteViewFactory.h"

#include "glyphs/TOVObjectView.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteAccidentalView.h"
#include "notation/TOVNotePreview.h"
#include "notation/TOVNoteTieView.h"

#include <mutex>

using platform::BezierPath;
using platform::Image;
using platform::Rect;

namespace {
constexpr const char* kDefaultFontID = "Default";
} // namespace

// The second dot starts kDotSize + kDotGap to the right of the first: with both at 2.0 the pair
// covers x 0 to 6.
TOVNoteViewFactory::TOVNoteViewFactory()
    : firstDot_(BezierPath::withOvalInRect(Rect(0, 0, kDotSize, kDotSize))),
      secondDot_(BezierPath::withOvalInRect(Rect(kDotSize + kDotGap, 0, kDotSize, kDotSize))) {
    // Ties are drawn from the built-in template whatever font is in use.
    tieTemplate_ = TOVObjectView::makeWithFrameSVGFile<TOVNoteTieView>(
        Rect(), TOVUtils::pathForResourceOfType("ArticulationSlur", "svg").value_or(""));
}

TOVNoteViewFactory::~TOVNoteViewFactory() = default;

TOVNoteViewFactory* TOVNoteViewFactory::singletonInstance() {
    static std::mutex lock;
    static TOVNoteViewFactory* instance = nullptr;
    // The lock covers both the null check and the construction, so concurrent first calls build
    // only one factory.
    const std::lock_guard<std::mutex> guard(lock);
    if (!instance) {
        instance = new TOVNoteViewFactory();
        // Installed before the pointer is returned to anyone, so every caller of the singleton
        // finds a fallback library.
        instance->installPluginFontID(kDefaultFontID);
    }
    return instance;
}

std::shared_ptr<TOVNoteViewLibrary> TOVNoteViewFactory::installPluginFontID(const std::string& fontID) {
    auto library = std::make_shared<TOVNoteViewLibrary>(fontID);
    // Assigning through the map drops an earlier library of the same ID from the map; callers
    // still holding its shared_ptr keep that library alive.
    dictFontLibrary_[fontID] = library;
    // Only the ID "Default" sets the fallback, so installing it again swaps the fallback as well.
    if (fontID == kDefaultFontID) {
        defaultLibrary_ = library;
    }
    return library;
}

// Works for any answer type that tests false when empty, such as optional, shared_ptr or a raw
// pointer.
template <typename Lookup>
auto TOVNoteViewFactory::lookUpWithFallback(const std::string& fontID, Lookup lookup) const
    -> decltype(lookup(std::declval<const TOVNoteViewLibrary&>())) {
    const auto found = dictFontLibrary_.find(fontID);
    // A key present with a null library is treated like a font that was never installed.
    if (found != dictFontLibrary_.end() && found->second) {
        if (auto answer = lookup(*found->second)) {
            return answer;
        }
    }
    // Also reached when fontID is "Default" itself and its library answered nothing, in which case
    // that same library is asked a second time.
    if (defaultLibrary_) {
        return lookup(*defaultLibrary_);
    }
    // Without a fallback library the answer is value-initialized: nullopt, a null shared_ptr or
    // nullptr.
    return {};
}

std::optional<Image>
TOVNoteViewFactory::imageForNotePaletteDraggingPreviewWithTypeFontID(std::uint32_t type,
                                                                     const std::string& fontID) const {
    return lookUpWithFallback(fontID, [type](const TOVNoteViewLibrary& library) {
        return library.imageForNotePaletteDraggingPreviewWithType(type);
    });
}

std::shared_ptr<TOVNotePreview>
TOVNoteViewFactory::tonePreviewForDraggingWithFontID(const std::string& fontID) const {
    return lookUpWithFallback(
        fontID, [](const TOVNoteViewLibrary& library) { return library.tonePreviewForDragging(); });
}

std::optional<BezierPath>
TOVNoteViewFactory::bezierPathFromUnitLengthFontID(const NoteUnit* unit, std::uint64_t length,
                                                   const std::string& fontID) const {
    // Checked here so that length 0 never reaches any library.
    if (length == 0) {
        return std::nullopt;
    }
    return lookUpWithFallback(fontID, [unit, length](const TOVNoteViewLibrary& library) {
        return library.bezierPathFromUnitLength(unit, length);
    });
}

const BezierPath* TOVNoteViewFactory::glyphFromUnitLengthFontID(const NoteUnit* unit, std::uint64_t length,
                                                                const std::string& fontID) const {
    if (length == 0) {
        return nullptr;
    }
    return lookUpWithFallback(fontID, [unit, length](const TOVNoteViewLibrary& library) {
        return library.glyphFromUnitLength(unit, length);
    });
}

std::optional<BezierPath> TOVNoteViewFactory::bezierPathDotCircleOfLength(std::uint64_t length) const {
    // Each dotted length is one and a half times a plain one (360 = 240 + 120). Each double-dotted
    // length is one and three quarters (420 = 240 + 120 + 60).
    switch (length) {
    case 90:
    case 180:
    case 360:
    case 720:
        return firstDot_;
    case 210:
    case 420:
    case 840: {
        // Copied so that firstDot_ stays a single dot for later calls.
        BezierPath dots = firstDot_;
        dots.appendPath(secondDot_);
        return dots;
    }
    default:
        return std::nullopt;
    }
}

std::optional<BezierPath>
TOVNoteViewFactory::bezierPathFlagForLengthFlipFontID(std::uint64_t length, bool flip,
                                                      const std::string& fontID) const {
    return lookUpWithFallback(fontID, [length, flip](const TOVNoteViewLibrary& library) {
        return library.bezierPathFlagForLengthFlip(length, flip);
    });
}

std::shared_ptr<TOVNoteTieView> TOVNoteViewFactory::noteSymbolTieView() const {
    if (!tieTemplate_) {
        return nullptr;
    }
    // Each call returns a fresh clone, so a caller can change its tie without touching the
    // template; the result is null if the clone is not a TOVNoteTieView.
    return std::dynamic_pointer_cast<TOVNoteTieView>(tieTemplate_->clone());
}

std::shared_ptr<TOVObjectView>
TOVNoteViewFactory::articulationViewWithSymbolTypeFontID(int type, const std::string& fontID) const {
    return lookUpWithFallback(fontID, [type](const TOVNoteViewLibrary& library) {
        return library.articulationViewWithSymbolType(type);
    });
}

std::shared_ptr<TOVNoteAccidentalView>
TOVNoteViewFactory::accidentalViewWithSymbolTypeFontID(int type, const std::string& fontID) const {
    return lookUpWithFallback(fontID, [type](const TOVNoteViewLibrary& library) {
        return library.accidentalViewWithSymbolType(type);
    });
}

double TOVNoteViewFactory::previewHeadWidth(const std::string& fontID) const {
    // Measured on the library's own preview: every beam asks, and a copy would be made only to be measured.
    const TOVNotePreview* preview = lookUpWithFallback(
        fontID, [](const TOVNoteViewLibrary& library) { return library.notePreview().get(); });
    // The width is 0.0 when neither the font nor Default has a preview, or when the preview has no
    // outline.
    if (!preview || !preview->bezierPath()) {
        return 0.0;
    }
    return preview->bezierPath()->bounds().width();
}

double TOVNoteViewFactory::halfFlagWidthLeftWithFontID(const std::string& fontID) const {
    // For example, a head 12 wide gives a left stub width of 12 × 0.917 ≈ 11.0, and the right-hand
    // version below gives 12 × 0.833 ≈ 10.0.
    return previewHeadWidth(fontID) * kHalfFlagLeftRatio;
}

double TOVNoteViewFactory::halfFlagWidthRightWithFontID(const std::string& fontID) const {
    return previewHeadWidth(fontID) * kHalfFlagRightRatio;
}
