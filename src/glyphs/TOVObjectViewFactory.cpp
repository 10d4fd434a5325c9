/*
 * Keeps one glyph library per font ID and answers every lookup from the requested font's library.
 * When that library is missing or has no answer, the lookup goes to the fallback library instead,
 * glyph by glyph. Composed outlines are built from these lookups: plain numbers digit by digit, a
 * sign glyph followed by circled pass numbers, and a metronome glyph followed by scaled digits.
 * Each composed part is placed from the bounds of what has been built so far, so the order of the
 * appends decides the layout.
 */
#include "glyphs/TOVObjectViewFactory.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVObjectView.h"
#include "model/TOVSymbolTypes.h"

#include <mutex>
#include <vector>

using platform::BezierPath;

namespace {
constexpr const char* kDefaultFontID = "Default";
} // namespace

TOVObjectViewFactory* TOVObjectViewFactory::singletonInstance() {
    // The mutex guards the first creation, and "Default" is installed while it is held, so no
    // caller can get the factory without its fallback.
    static std::mutex lock;
    static TOVObjectViewFactory* instance = nullptr;
    const std::lock_guard<std::mutex> guard(lock);
    if (!instance) {
        instance = new TOVObjectViewFactory();
        instance->installPluginFontID(kDefaultFontID);
    }
    return instance;
}

std::shared_ptr<TOVObjectViewLibrary> TOVObjectViewFactory::installPluginFontID(const std::string& fontID) {
    auto library = std::make_shared<TOVObjectViewLibrary>(fontID);
    // A non-"Default" ID replaces only its own entry and leaves the fallback as it was.
    dictFontLibrary_[fontID] = library;
    if (fontID == kDefaultFontID) {
        defaultLibrary_ = library;
    }
    return library;
}

template <typename Lookup>
auto TOVObjectViewFactory::lookUpWithFallback(const std::string& fontID, Lookup lookup) const
    -> decltype(lookup(std::declval<const TOVObjectViewLibrary&>())) {
    const auto found = dictFontLibrary_.find(fontID);
    // An entry holding a null library counts as absent.
    if (found != dictFontLibrary_.end() && found->second) {
        // The answer is tested for truth: a null view or an empty optional means no answer, but an
        // empty outline inside the optional counts as one.
        if (auto answer = lookup(*found->second)) {
            return answer;
        }
    }
    // The fallback is asked even when the requested font is "Default". With no fallback library
    // the result is value-initialised: a null view or no outline.
    if (defaultLibrary_) {
        return lookup(*defaultLibrary_);
    }
    return {};
}

std::shared_ptr<TOVObjectView>
TOVObjectViewFactory::symbolObjectViewWithSymbolTypeFontID(int type, const std::string& fontID) const {
    return lookUpWithFallback(fontID, [type](const TOVObjectViewLibrary& library) {
        return library.symbolObjectViewWithSymbolType(type);
    });
}

std::optional<BezierPath>
TOVObjectViewFactory::symbolObjectPathWithSymbolTypeFontID(int type, const std::string& fontID) const {
    return lookUpWithFallback(fontID, [type](const TOVObjectViewLibrary& library) {
        return library.symbolObjectPathWithSymbolType(type);
    });
}

std::optional<BezierPath>
TOVObjectViewFactory::repeatTimesPathWithTimesFontID(std::uint64_t times, const std::string& fontID) const {
    return lookUpWithFallback(fontID, [times](const TOVObjectViewLibrary& library) {
        return library.repeatTimesPathWithTimes(times);
    });
}

std::optional<BezierPath>
TOVObjectViewFactory::bezierPathFromBarlineRepeatResourceNameFontID(const std::string& key,
                                                                    const std::string& fontID) const {
    return lookUpWithFallback(fontID, [&key](const TOVObjectViewLibrary& library) {
        return library.bezierPathFromBarlineRepeatResourceName(key);
    });
}

std::optional<BezierPath>
TOVObjectViewFactory::bezierPathFromNumberDigitsCircleFontID(std::uint64_t number, bool circle,
                                                             const std::string& fontID) const {
    auto digitGlyph = [&](std::uint64_t digit) {
        return lookUpWithFallback(fontID, [digit, circle](const TOVObjectViewLibrary& library) {
            return library.bezierPathFromNumberDigitCircle(digit, circle);
        });
    };
    if (circle) {
        // In the circled case the number itself is the digit looked up.
        return number > 9 ? std::nullopt : digitGlyph(number);
    }
    BezierPath composed;
    std::vector<std::uint64_t> digits;
    // The digits come out most significant first: 305 gives [3, 0, 5]. For 0 the loop never runs,
    // so an empty outline is returned rather than none.
    for (std::uint64_t rest = number; rest > 0; rest /= 10) {
        digits.insert(digits.begin(), rest % 10);
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (auto glyph = digitGlyph(digits[i])) {
            // Digit i is placed at 4·i, so 305 puts 3 at 0, 0 at 4 and 5 at 8. A digit with no
            // glyph still keeps its slot.
            glyph->translate(kDigitAdvance * static_cast<double>(i), 0);
            composed.appendPath(*glyph);
        }
    }
    return composed;
}

std::optional<BezierPath> TOVObjectViewFactory::repeatIdNumberViewPathWithTypeStatesFontID(
    int type, const TOVRepeatNumberStates& states, const std::string& fontID) const {
    // Without the sign's own glyph there is no result, whatever passes are on.
    auto composed = symbolObjectPathWithSymbolTypeFontID(type, fontID);
    if (!composed) {
        return std::nullopt;
    }
    // Passes 1 to 8 read states[0] to states[7], and only the value 1 counts as on. Each appended
    // number widens the bounds, so the next one lands further right.
    for (int pass = 1; pass <= 8; ++pass) {
        if (states[pass - 1] != 1) {
            continue;
        }
        if (auto number =
                bezierPathFromNumberDigitsCircleFontID(static_cast<std::uint64_t>(pass), true, fontID)) {
            number->translate(composed->bounds().width() + kComposedGap, 0);
            composed->appendPath(*number);
        }
    }
    return composed;
}

std::optional<BezierPath>
TOVObjectViewFactory::tempoSpeedPathWithSpeedFontID(std::uint64_t speed, const std::string& fontID) const {
    // Speed 0 passes this check, but its digit outline is empty, so the glyph is returned alone.
    if (speed > kMaximumSpeed) {
        return std::nullopt;
    }
    auto composed = symbolObjectPathWithSymbolTypeFontID(TOVSymbolTempoSpeed, fontID);
    if (!composed) {
        return std::nullopt;
    }
    auto digits = bezierPathFromNumberDigitsCircleFontID(speed, false, fontID);
    if (digits && !digits->isEmpty()) {
        const platform::Rect glyph = composed->bounds();
        const double height = digits->bounds().height();
        if (height > 0 && glyph.height() > 0) {
            // Worked example: a glyph 12.4 high with digits 4.8 high gives 0.7 × 12.4 / 4.8 ≈
            // 1.81. The height checks keep this from dividing by zero.
            const double factor = kSpeedDigitHeightRatio * glyph.height() / height;
            digits->scale(factor, factor);
        }
        // Moving comes after scaling because scaling also moves the bounds. The shift sets the
        // digits' maxY equal to the glyph's maxY.
        digits->translate(glyph.width() + kComposedGap, glyph.maxY() - digits->bounds().maxY());
        composed->appendPath(*digits);
    }
    return composed;
}
