/*
 * Builds, for one font ID, one prototype view per resource key in each symbol category, reading
 * each glyph from that font's SVG file and skipping keys that have no file. Rehearsal marks, volta
 * and bis brackets, long rests, hairpins and drawing tools are made without a file. A symbol type
 * packs a category and an index into that category's key table. resourceKeyOfSymbolType unpacks
 * it, and the lookups find the prototype by the resulting key. Views handed out are clones of the
 * prototypes, and outlines are copies of a prototype's outline. setFontID rebuilds every
 * dictionary, so a raw prototype pointer lasts only until the next rebuild.
 */
#include "glyphs/TOVObjectViewLibrary.h"

#include "glyphs/SVGUtils.h"
#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVClefView.h"
#include "glyphs/TOVDynamicsCrescendoView.h"
#include "glyphs/TOVDynamicsDecrescendoView.h"
#include "glyphs/TOVDynamicsGeneralView.h"
#include "glyphs/TOVKeySignatureView.h"
#include "glyphs/TOVLongRestView.h"
#include "glyphs/TOVMarkView.h"
#include "glyphs/TOVOctaveBassaView.h"
#include "glyphs/TOVOctaveGeneralView.h"
#include "glyphs/TOVPushGeneralView.h"
#include "glyphs/TOVRepeatBisEndView.h"
#include "glyphs/TOVRepeatBisView.h"
#include "glyphs/TOVRepeatGeneralView.h"
#include "glyphs/TOVRepeatPrevBarView.h"
#include "glyphs/TOVRepeatVoltaEndView.h"
#include "glyphs/TOVRepeatVoltaView.h"
#include "glyphs/TOVRepeatWithIdNumberView.h"
#include "glyphs/TOVRepeatWithTimesView.h"
#include "glyphs/TOVTempoGeneralView.h"
#include "glyphs/TOVTempoSpeedView.h"
#include "glyphs/TOVTimeView.h"
#include "glyphs/TOVToolArrowView.h"
#include "glyphs/TOVToolLineView.h"
#include "glyphs/TOVToolTextView.h"
#include "glyphs/TOVToolWaveView.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUtils.h"

#include <filesystem>

using platform::BezierPath;
using platform::Rect;

// Every kind is made as the view class that draws and edits it; the views of a song are copies of these
// prototypes.

namespace {

using Keys = std::vector<std::string>;

// A key's position in its table is the index packed into a symbol type, so reordering or inserting
// keys changes what a stored type means.
const Keys kClefKeys = {"clefToon", "clefHeon"};
const Keys kKeyKeys = {"keySharpX1", "keySharpX2", "keySharpX3", "keySharpX4", "keySharpX5",
                       "keySharpX6", "keySharpX7", "keyFlatX1",  "keyFlatX2",  "keyFlatX3",
                       "keyFlatX4",  "keyFlatX5",  "keyFlatX6",  "keyFlatX7",  "HenkaNatural"};
const Keys kTimeKeys = {"time1_4", "time2_4", "time3_4", "time4_4", "time5_4", "time6_4",  "time7_4",
                        "time3_8", "time5_8", "time6_8", "time7_8", "time9_8", "time12_8", "time_c"};
const Keys kMarkKeys = {"Intro", "Inter", "Vamp", "Solo", "End", "Verse", "Chorus", "A", "B",
                        "C",     "D",     "E",    "F",    "G",   "H",     "I",      "J", "1",
                        "2",     "3",     "4",    "5",    "6",   "7",     "8"};
const Keys kBarlineKeys = {"barlinesSingle",     "barlinesDotted",      "barlinesGrateDouble",
                           "barlinesDouble",     "barlinesRepeatLeft",  "barlinesRepeatRight",
                           "barlinesRepeatBoth", "barlinesTransparent", "barlinesBrace"};
// These are kept only as outlines for the repeat barline parts. They are in no category table, so
// no symbol type reaches them.
const Keys kBarlineRepeatKeys = {"barlinesRepeatLeftUpper", "barlinesRepeatLeftLower",
                                 "barlinesRepeatRightUpper", "barlinesRepeatRightLower"};
const Keys kRepeatKeys = {"repeatDaCapo",   "repeatDalSegno", "repeatToCoda",      "repeatCoda",
                          "repeatSegno",    "repeatFine",     "repeatVoltaSingle", "repeatVoltaSingleEnd",
                          "repeatBis",      "repeatBisEnd",   "repeatStraight",    "repeatRepeat2",
                          "repeatSimile",   "repeatTacet",    "repeatLongRests",   "repeatPrevBar",
                          "repeatPrev2Bar", "repeatPrev4Bar"};
const Keys kDynamicsKeys = {"dynamicsFFF",       "dynamicsFF",         "dynamicsF",   "dynamicsMF",
                            "dynamicsPPP",       "dynamicsPP",         "dynamicsP",   "dynamicsMP",
                            "dynamicsFP",        "dynamicsSF",         "dynamicsSFZ", "dynamicsFZ",
                            "dynamicsCrescendo", "dynamicsDecrescendo"};
const Keys kOctaveKeys = {"octave8va", "octave8vaBassa", "octave15ma", "octave15maBassa"};
const Keys kTempoKeys = {"tempoRit",    "tempoPocoRit", "tempoAccel", "tempoPocoAccel", "tempoATempo",
                         "tempoRubato", "tempoSpeed",   "shuffle8",   "shuffle16"};
const Keys kPushKeys = {"push8", "push16"};
const Keys kToolKeys = {"drawingToolsText", "drawingToolsArrow", "drawingToolsWave", "drawingToolsLine"};
// The table returned for a category without keys, so every lookup in it finds nothing.
const Keys kNoKeys;

// Fixed frames for the views drawn without a file.
const Rect kBracketFrame(0, 0, 60, 20);
const Rect kHairpinFrame(0, 0, 120, 8);
const Rect kOctaveFrame(0, 0, 120, 15);

// For example, (7, true) gives "generalNumberCircle7" and (0, false) gives "generalNumber0".
std::string digitKey(std::uint64_t digit, bool circle) {
    return (circle ? "generalNumberCircle" : "generalNumber") + std::to_string(digit);
}

// Prototypes of the views that show a bar's clef, key or time type, each made from its file with its type.
template <typename Make>
void addTypedFromKeys(TOVObjectViewLibrary::ViewDictionary& dictionary, const std::vector<std::string>& keys,
                      int category, const TOVObjectViewLibrary& library, Make make) {
    // Clearing first means a rebuild for another font drops any key the new font lacks, instead of
    // keeping the old glyph.
    dictionary.clear();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto file = library.svgFileForResourceName(keys[i]);
        std::error_code error;
        // A missing path or anything but a regular file skips the key. The error_code overload
        // reports a filesystem error as absent instead of throwing.
        if (!file || !std::filesystem::is_regular_file(*file, error)) {
            continue;
        }
        // The type is the category OR'd with the key's position, the same packing that
        // resourceKeyOfSymbolType takes apart.
        dictionary[keys[i]] = make(Rect(), *file, category | static_cast<int>(i));
    }
}

} // namespace

TOVObjectViewLibrary::TOVObjectViewLibrary(const std::string& fontID) {
    setFontID(fontID);
}

void TOVObjectViewLibrary::setFontID(const std::string& fontID) {
    // The mark dictionary always gets its 25 keys from any build, so an empty one means nothing
    // has been built yet; the same ID is then still built.
    if (fontID == fontID_ && !dictViewMark_.empty()) {
        return;
    }
    fontID_ = fontID;
    initDictionaryClef();
    initDictionaryKeySignature();
    initDictionaryTime();
    initDictionaryMark();
    initDictionaryBarline();
    initDictionaryBarlineRepeat();
    initDictionaryRepeat();
    initDictionaryDynamics();
    initDictionaryOctave();
    initDictionaryTempo();
    initDictionaryPush();
    initDictionaryArticulation();
    initDictionaryDrawingTools();
    initDictionaryGeneralSymbol();
}

std::optional<std::string> TOVObjectViewLibrary::svgFileForResourceName(const std::string& key) const {
    // The key is resolved as an "svg" resource of this library's font; none when the font has no
    // such file.
    return TOVUtils::pathForResourceOfTypeFontID(key, "svg", fontID_);
}

template <typename T>
void TOVObjectViewLibrary::addFromFile(ViewDictionary& dictionary, const std::string& key,
                                       const Rect& frame) const {
    const auto file = svgFileForResourceName(key);
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) {
        return;
    }
    // The view's frame size and natural size become those of the scaled glyph; only the frame's
    // origin is kept.
    dictionary[key] = TOVObjectView::makeWithFrameSVGFile<T>(frame, *file);
}

void TOVObjectViewLibrary::initDictionaryClef() {
    addTypedFromKeys(dictViewClef_, kClefKeys, TOVSymbolCategoryClef, *this,
                     TOVClefView::withFrameSVGFileClefType);
}

void TOVObjectViewLibrary::initDictionaryKeySignature() {
    addTypedFromKeys(dictViewKey_, kKeyKeys, TOVSymbolCategoryKeySignature, *this,
                     TOVKeySignatureView::withFrameSVGFileKeyType);
}

void TOVObjectViewLibrary::initDictionaryTime() {
    addTypedFromKeys(dictViewTime_, kTimeKeys, TOVSymbolCategoryTimeSignature, *this,
                     TOVTimeView::withFrameSVGFileTimeType);
}

void TOVObjectViewLibrary::initDictionaryMark() {
    dictViewMark_.clear();
    for (const auto& key : kMarkKeys) {
        // Marks are made from their own text with no file, so every mark key is always present.
        dictViewMark_[key] = std::make_shared<TOVMarkView>(QString::fromStdString(key));
    }
}

void TOVObjectViewLibrary::initDictionaryBarline() {
    dictViewBarline_.clear();
    // The four repeat barlines and the transparent one are drawn by the barline view itself.
    for (std::size_t i = 0; i < 4; ++i) {
        addFromFile<TOVBarLineView>(dictViewBarline_, kBarlineKeys[i]);
    }
    // The brace becomes a plain object view, not a barline view.
    addFromFile<TOVObjectView>(dictViewBarline_, "barlinesBrace");
}

void TOVObjectViewLibrary::initDictionaryBarlineRepeat() {
    dictPathBarlineRepeat_.clear();
    for (const auto& key : kBarlineRepeatKeys) {
        const auto file = svgFileForResourceName(key);
        // These outlines are kept as the file gives them, without the symbol scale that glyph
        // views receive on loading.
        if (auto path = file ? SVGUtils::bezierPathFromSVGFile(*file) : std::nullopt) {
            dictPathBarlineRepeat_[key] = std::move(*path);
        }
    }
}

void TOVObjectViewLibrary::initDictionaryRepeat() {
    dictViewRepeat_.clear();
    // These five signs get the view that carries circled pass numbers.
    for (const char* key : {"repeatDaCapo", "repeatDalSegno", "repeatToCoda", "repeatCoda", "repeatSegno"}) {
        addFromFile<TOVRepeatWithIdNumberView>(dictViewRepeat_, key);
    }
    for (const char* key : {"repeatFine", "repeatStraight", "repeatSimile", "repeatTacet"}) {
        addFromFile<TOVRepeatGeneralView>(dictViewRepeat_, key);
    }
    // This builds the eleven keys "repeatRepeat2" to "repeatRepeat12". Only "repeatRepeat2" is in
    // the key table, so the others are reached through repeatTimesPathWithTimes alone.
    for (int count = 2; count <= 12; ++count) {
        addFromFile<TOVRepeatWithTimesView>(dictViewRepeat_, "repeatRepeat" + std::to_string(count));
    }
    for (const char* key : {"repeatPrevBar", "repeatPrev2Bar", "repeatPrev4Bar"}) {
        addFromFile<TOVRepeatPrevBarView>(dictViewRepeat_, key);
    }
    // The brackets and the long rest need no file, so these keys are present in every font.
    dictViewRepeat_["repeatVoltaSingle"] = std::make_shared<TOVRepeatVoltaView>(kBracketFrame);
    dictViewRepeat_["repeatVoltaSingleEnd"] = std::make_shared<TOVRepeatVoltaEndView>(kBracketFrame);
    dictViewRepeat_["repeatBis"] = std::make_shared<TOVRepeatBisView>(kBracketFrame);
    dictViewRepeat_["repeatBisEnd"] = std::make_shared<TOVRepeatBisEndView>(kBracketFrame);
    dictViewRepeat_["repeatLongRests"] = std::make_shared<TOVLongRestView>(Rect());
}

void TOVObjectViewLibrary::initDictionaryDynamics() {
    dictViewDynamics_.clear();
    // The first twelve keys are the letter dynamics; the two hairpins after them are drawn views
    // with a fixed frame.
    for (std::size_t i = 0; i < 12; ++i) {
        addFromFile<TOVDynamicsGeneralView>(dictViewDynamics_, kDynamicsKeys[i]);
    }
    dictViewDynamics_["dynamicsCrescendo"] = std::make_shared<TOVDynamicsCrescendoView>(kHairpinFrame);
    dictViewDynamics_["dynamicsDecrescendo"] = std::make_shared<TOVDynamicsDecrescendoView>(kHairpinFrame);
}

void TOVObjectViewLibrary::initDictionaryOctave() {
    dictViewOctave_.clear();
    // The octave views keep the frame they are made with; the bassa glyphs stand at its bottom.
    for (const auto& key : kOctaveKeys) {
        const auto file = svgFileForResourceName(key);
        std::error_code error;
        if (!file || !std::filesystem::is_regular_file(*file, error)) {
            continue;
        }
        // The key's suffix decides the view class, and both classes get the same fixed frame.
        if (key.ends_with("Bassa")) {
            dictViewOctave_[key] = TOVOctaveBassaView::makeWithFrameSVGFile(kOctaveFrame, *file);
        } else {
            dictViewOctave_[key] = TOVOctaveGeneralView::makeWithFrameSVGFile(kOctaveFrame, *file);
        }
    }
}

void TOVObjectViewLibrary::initDictionaryTempo() {
    dictViewTempo_.clear();
    for (const auto& key : kTempoKeys) {
        // Only "tempoSpeed" gets its own class; the shuffle keys go through the general tempo view
        // like the words.
        if (key == "tempoSpeed") {
            addFromFile<TOVTempoSpeedView>(dictViewTempo_, key);
        } else {
            addFromFile<TOVTempoGeneralView>(dictViewTempo_, key);
        }
    }
}

void TOVObjectViewLibrary::initDictionaryPush() {
    dictViewPush_.clear();
    for (const auto& key : kPushKeys) {
        addFromFile<TOVPushGeneralView>(dictViewPush_, key);
    }
}

void TOVObjectViewLibrary::initDictionaryDrawingTools() {
    dictViewDrawingTools_.clear();
    // The text tool is made from its label, and the other three from fixed frames.
    dictViewDrawingTools_["drawingToolsText"] =
        std::make_shared<TOVToolTextView>(QStringLiteral("Free Text"));
    dictViewDrawingTools_["drawingToolsArrow"] = std::make_shared<TOVToolArrowView>(Rect(0, 0, 50, 10));
    dictViewDrawingTools_["drawingToolsWave"] = std::make_shared<TOVToolWaveView>(Rect(0, 0, 40, 10));
    dictViewDrawingTools_["drawingToolsLine"] = std::make_shared<TOVToolLineView>(Rect(0, 0, 50, 10));
}

void TOVObjectViewLibrary::initDictionaryGeneralSymbol() {
    dictViewGeneralSymbol_.clear();
    // This makes twenty keys, plain and circled 0 to 9. They are kept as views only so their
    // outlines can be copied; no category table lists them.
    for (bool circle : {false, true}) {
        for (std::uint64_t digit = 0; digit <= 9; ++digit) {
            addFromFile<TOVObjectView>(dictViewGeneralSymbol_, digitKey(digit, circle));
        }
    }
}

// Categories not listed here, articulation among them, get the empty table, so
// resourceKeyOfSymbolType finds no key for them.
const std::vector<std::string>& TOVObjectViewLibrary::resourceKeysOfCategory(int category) {
    switch (category) {
    case TOVSymbolCategoryClef:
        return kClefKeys;
    case TOVSymbolCategoryKeySignature:
        return kKeyKeys;
    case TOVSymbolCategoryTimeSignature:
        return kTimeKeys;
    case TOVSymbolCategoryRehearsal:
        return kMarkKeys;
    case TOVSymbolCategoryBarline:
        return kBarlineKeys;
    case TOVSymbolCategoryRepeat:
        return kRepeatKeys;
    case TOVSymbolCategoryDynamics:
        return kDynamicsKeys;
    case TOVSymbolCategoryOctave:
        return kOctaveKeys;
    case TOVSymbolCategoryTempo:
        return kTempoKeys;
    case TOVSymbolCategoryPush:
        return kPushKeys;
    case TOVSymbolCategoryDrawingTool:
        return kToolKeys;
    default:
        return kNoKeys;
    }
}

QString TOVObjectViewLibrary::textOfResourceKey(const std::string& key) {
    static const std::map<std::string, const char*, std::less<>> texts = {
        {"repeatDaCapo", "D.C."},
        {"repeatDalSegno", "D.S."},
        {"repeatToCoda", "To Coda"},
        // Signs, named as a player says them: a page's text finds them by that name.
        {"repeatSegno", "Segno"},
        {"repeatCoda", "Coda"},
        {"repeatFine", "Fine"},
        {"repeatStraight", "straight"},
        {"repeatSimile", "simile"},
        {"repeatTacet", "tacet"},
        {"dynamicsFFF", "fff"},
        {"dynamicsFF", "ff"},
        {"dynamicsF", "f"},
        {"dynamicsMF", "mf"},
        {"dynamicsPPP", "ppp"},
        {"dynamicsPP", "pp"},
        {"dynamicsP", "p"},
        {"dynamicsMP", "mp"},
        {"dynamicsFP", "fp"},
        {"dynamicsSF", "sf"},
        {"dynamicsSFZ", "sfz"},
        {"dynamicsFZ", "fz"},
        {"octave8va", "8va"},
        {"octave8vaBassa", "8vb"},
        {"octave15ma", "15ma"},
        {"octave15maBassa", "15mb"},
        {"tempoRit", "rit."},
        {"tempoPocoRit", "poco rit."},
        {"tempoAccel", "accel."},
        {"tempoPocoAccel", "poco accel."},
        {"tempoATempo", "a tempo"},
        {"tempoRubato", "rubato"},
    };
    const auto found = texts.find(key);
    // Keys not in the table, such as clefs, barlines or brackets, give the empty string.
    return found == texts.end() ? QString() : QString::fromUtf8(found->second);
}

std::optional<std::string> TOVObjectViewLibrary::resourceKeyOfSymbolType(int type) {
    const auto& keys = resourceKeysOfCategory(type & TOVSymbolCategoryMask);
    // The index bits select the key within the category's table; for example, index 2 in the key
    // signature category gives "keySharpX3". An index past the table's end gives none.
    const auto index = static_cast<std::size_t>(type & TOVSymbolIndexMask);
    if (index >= keys.size()) {
        return std::nullopt;
    }
    return keys[index];
}

TOVObjectView* TOVObjectViewLibrary::lookUp(const ViewDictionary& dictionary, int category, int type) const {
    // The category check makes each typed lookup answer only for its own category, before any key
    // is worked out.
    if ((type & TOVSymbolCategoryMask) != category) {
        return nullptr;
    }
    const auto key = resourceKeyOfSymbolType(type);
    if (!key) {
        return nullptr;
    }
    const auto found = dictionary.find(*key);
    // The pointer stays owned by the dictionary and is valid only until that dictionary is
    // rebuilt.
    return found == dictionary.end() ? nullptr : found->second.get();
}

TOVObjectView* TOVObjectViewLibrary::clefViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewClef_, TOVSymbolCategoryClef, type);
}
TOVObjectView* TOVObjectViewLibrary::keyViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewKey_, TOVSymbolCategoryKeySignature, type);
}
TOVObjectView* TOVObjectViewLibrary::timeViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewTime_, TOVSymbolCategoryTimeSignature, type);
}
TOVObjectView* TOVObjectViewLibrary::markViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewMark_, TOVSymbolCategoryRehearsal, type);
}
TOVObjectView* TOVObjectViewLibrary::barlineViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewBarline_, TOVSymbolCategoryBarline, type);
}
TOVObjectView* TOVObjectViewLibrary::repeatViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewRepeat_, TOVSymbolCategoryRepeat, type);
}
TOVObjectView* TOVObjectViewLibrary::dynamicsViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewDynamics_, TOVSymbolCategoryDynamics, type);
}
TOVObjectView* TOVObjectViewLibrary::octaveViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewOctave_, TOVSymbolCategoryOctave, type);
}
TOVObjectView* TOVObjectViewLibrary::tempoViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewTempo_, TOVSymbolCategoryTempo, type);
}
TOVObjectView* TOVObjectViewLibrary::pushViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewPush_, TOVSymbolCategoryPush, type);
}
TOVObjectView* TOVObjectViewLibrary::drawingToolViewPrototypeWithSymbolType(int type) const {
    return lookUp(dictViewDrawingTools_, TOVSymbolCategoryDrawingTool, type);
}

TOVObjectView* TOVObjectViewLibrary::prototypeViewWithSymbolType(int type) const {
    // The category bits alone choose the typed lookup, and that lookup then checks the index.
    switch (type & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryClef:
        return clefViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryKeySignature:
        return keyViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryTimeSignature:
        return timeViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryRehearsal:
        return markViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryBarline:
        return barlineViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryRepeat:
        return repeatViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryDynamics:
        return dynamicsViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryOctave:
        return octaveViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryTempo:
        return tempoViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryPush:
        return pushViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryArticulation:
        return articulationViewPrototypeWithSymbolType(type);
    case TOVSymbolCategoryDrawingTool:
        return drawingToolViewPrototypeWithSymbolType(type);
    default:
        return nullptr;
    }
}

std::shared_ptr<TOVObjectView> TOVObjectViewLibrary::symbolObjectViewWithSymbolType(int type) const {
    const TOVObjectView* prototype = prototypeViewWithSymbolType(type);
    // The clone is the caller's own; there is none when no prototype exists for the type.
    return prototype ? prototype->clone() : nullptr;
}

std::optional<BezierPath> TOVObjectViewLibrary::symbolObjectPathWithSymbolType(int type) const {
    const TOVObjectView* prototype = prototypeViewWithSymbolType(type);
    // The return copies the prototype's outline. There is none when there is no prototype or the
    // prototype has no outline.
    return prototype ? prototype->bezierPath() : std::nullopt;
}

std::optional<BezierPath> TOVObjectViewLibrary::pathOfPrototype(const ViewDictionary& dictionary,
                                                                const std::string& key) const {
    const auto found = dictionary.find(key);
    // There is none when the key is absent.
    return found == dictionary.end() ? std::nullopt : found->second->bezierPath();
}

std::optional<BezierPath> TOVObjectViewLibrary::repeatTimesPathWithTimes(std::uint64_t times) const {
    // Only 3 to 12 pick their own glyph. Every other count, 0, 1 and 13 included, uses
    // "repeatRepeat2".
    const std::uint64_t count = times >= 3 && times <= 12 ? times : 2;
    return pathOfPrototype(dictViewRepeat_, "repeatRepeat" + std::to_string(count));
}

std::optional<BezierPath> TOVObjectViewLibrary::bezierPathFromNumberDigitCircle(std::uint64_t digit,
                                                                                bool circle) const {
    // Numbers above 9 have no single-digit glyph.
    if (digit > 9) {
        return std::nullopt;
    }
    return pathOfPrototype(dictViewGeneralSymbol_, digitKey(digit, circle));
}

std::optional<BezierPath>
TOVObjectViewLibrary::bezierPathFromBarlineRepeatResourceName(const std::string& key) const {
    const auto found = dictPathBarlineRepeat_.find(key);
    // A found outline is returned as a copy, so the dictionary's own stays untouched.
    return found == dictPathBarlineRepeat_.end() ? std::nullopt : std::optional<BezierPath>(found->second);
}
