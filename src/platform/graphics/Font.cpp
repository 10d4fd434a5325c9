#include "platform/graphics/Font.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr double kDefaultSize = 12.0;
const char* const kUserFamily = "DejaVu Sans";

struct Face {
    QString family;
    QString style;
    QString fullName;
    QString postScriptName;
    int weight = 400;
    bool italic = false;
};

quint16 readU16(const QByteArray& data, qsizetype at) {
    return static_cast<quint16>((static_cast<unsigned char>(data[at]) << 8) |
                                static_cast<unsigned char>(data[at + 1]));
}

// Reads one name (full name 4 or PostScript name 6) from an OpenType "name" table, preferring the
// Unicode and Windows records over the Macintosh ones. Every offset is checked: font files are installed
// by users.
QString nameFromTable(const QByteArray& table, quint16 wantedId) {
    if (table.size() < 6) {
        return {};
    }
    const quint16 count = readU16(table, 2);
    const quint16 storage = readU16(table, 4);
    QString macName;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        if (rec + 12 > table.size()) {
            break;
        }
        const quint16 platformId = readU16(table, rec);
        const quint16 nameId = readU16(table, rec + 6);
        const quint16 length = readU16(table, rec + 8);
        const quint16 offset = readU16(table, rec + 10);
        if (nameId != wantedId) {
            continue;
        }
        const qsizetype start = qsizetype(storage) + offset;
        if (start + length > table.size()) {
            continue;
        }
        if (platformId == 0 || platformId == 3) {
            QString s;
            for (qsizetype k = 0; k + 1 < length; k += 2) {
                s.append(QChar(readU16(table, start + k)));
            }
            if (!s.isEmpty()) {
                return s;
            }
        } else if (platformId == 1 && macName.isEmpty()) {
            macName = QString::fromLatin1(table.constData() + start, length);
        }
    }
    return macName;
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// The installed families, once, in the font database's order.
const QStringList& installedFamilies() {
    static const QStringList families = QFontDatabase::families();
    return families;
}

// The faces of one installed family, read from their files the first time the family is asked for:
// opening every installed face to resolve one name would cost more the more fonts a user has. Aliases of
// the font configuration ("Sans Serif") stand for other families and give no faces, so that only names of
// real faces match.
const std::vector<Face>& facesOfInstalledFamily(const QString& family) {
    static std::unordered_map<QString, std::vector<Face>> faces;
    if (auto found = faces.find(family); found != faces.end()) {
        return found->second;
    }
    std::vector<Face> result;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont font = QFontDatabase::font(family, style, 12);
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid() || !sameName(raw.familyName(), family)) {
            continue;
        }
        const QByteArray table = raw.fontTable("name");
        Face face;
        face.family = family;
        face.style = style;
        face.fullName = nameFromTable(table, 4);
        face.postScriptName = nameFromTable(table, 6);
        if (face.fullName.isEmpty()) {
            face.fullName = family + QLatin1Char(' ') + style;
        }
        if (face.postScriptName.isEmpty()) {
            face.postScriptName = QString(face.fullName).remove(QLatin1Char(' '));
        }
        face.weight = QFontDatabase::weight(family, style);
        face.italic = QFontDatabase::italic(family, style);
        bool duplicate = false;
        for (const Face& f : result) {
            if (f.postScriptName == face.postScriptName) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) {
            result.push_back(face);
        }
    }
    return faces.emplace(family, std::move(result)).first->second;
}

// The faces of the installed families of the name (any case).
std::vector<const Face*> facesOfFamily(const QString& family) {
    std::vector<const Face*> members;
    for (const QString& installed : installedFamilies()) {
        if (sameName(installed, family)) {
            for (const Face& f : facesOfInstalledFamily(installed)) {
                members.push_back(&f);
            }
        }
    }
    return members;
}

// The regular face of a family: the one whose full name is the family name, else one with a plain
// style name, else an upright face of normal weight that is not condensed, else the first.
const Face* regularFaceOfFamily(const QString& family, int weight = 400) {
    const std::vector<const Face*> members = facesOfFamily(family);
    if (members.empty()) {
        return nullptr;
    }
    if (weight == 400) {
        for (const Face* f : members) {
            if (sameName(f->fullName, f->family)) {
                return f;
            }
        }
        for (const char* plain : {"Regular", "Book", "Normal", "Roman"}) {
            for (const Face* f : members) {
                if (sameName(f->style, QLatin1String(plain))) {
                    return f;
                }
            }
        }
    }
    for (const Face* f : members) {
        if (f->weight == weight && !f->italic &&
            !f->style.contains(QLatin1String("Condensed"), Qt::CaseInsensitive) &&
            !f->style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive)) {
            return f;
        }
    }
    return weight == 400 ? members.front() : nullptr;
}

// A face's full name ("DejaVu Sans Bold") and PostScript name ("DejaVuSans-Bold") begin with its family
// name, the latter without spaces; only the families that begin the name are opened.
bool mayNameFaceOfFamily(const QString& name, const QString& family) {
    if (name.startsWith(family, Qt::CaseInsensitive)) {
        return true;
    }
    const QString compact = QString(family).remove(QLatin1Char(' '));
    return !compact.isEmpty() && name.startsWith(compact, Qt::CaseInsensitive);
}

// What the words after a family's name ask for: "Bold Italic" of a full name, "-BoldItalicMT" of a
// PostScript name, "Oblique Bold" of a family, style and weight read together. A word that is not one of
// a plain, bold or slanted face ("Condensed", "Neue") makes the name one of another face or family.
struct StyleWords {
    int weight = 400;
    bool italic = false;
};

std::optional<StyleWords> styleWords(QStringView rest) {
    struct Word {
        const char* text;
        bool bold;
        bool italic;
    };
    // Longer words before the words they begin with; "PS" and "MT" are parts of PostScript names.
    static const Word kWords[] = {
        {"bold", true, false},     {"italic", false, true}, {"oblique", false, true},
        {"regular", false, false}, {"roman", false, false}, {"normal", false, false},
        {"plain", false, false},   {"book", false, false},  {"psmt", false, false},
        {"ps", false, false},      {"mt", false, false},
    };
    StyleWords words;
    qsizetype at = 0;
    while (at < rest.size()) {
        if (rest[at] == QLatin1Char(' ') || rest[at] == QLatin1Char('-')) {
            ++at;
            continue;
        }
        const Word* found = nullptr;
        for (const Word& word : kWords) {
            if (rest.mid(at).startsWith(QLatin1String(word.text), Qt::CaseInsensitive)) {
                found = &word;
                break;
            }
        }
        if (found == nullptr) {
            return std::nullopt;
        }
        if (found->bold) {
            words.weight = 700;
        }
        words.italic = words.italic || found->italic;
        at += qsizetype(std::strlen(found->text));
    }
    return words;
}

// The slanted face of a family of the weight, when it has one.
const Face* slantedFaceOfFamily(const QString& family, int weight) {
    for (const Face* f : facesOfFamily(family)) {
        const bool slanted = f->italic || f->style.contains(QLatin1String("Oblique"), Qt::CaseInsensitive) ||
                             f->style.contains(QLatin1String("Italic"), Qt::CaseInsensitive);
        if (slanted && f->weight == weight &&
            !f->style.contains(QLatin1String("Condensed"), Qt::CaseInsensitive)) {
            return f;
        }
    }
    return nullptr;
}

// The face of a family that is bold, slanted or both as asked, when it has one.
const Face* faceOfFamilyInStyle(const QString& family, StyleWords words) {
    return words.italic ? slantedFaceOfFamily(family, words.weight)
                        : regularFaceOfFamily(family, words.weight);
}

const Face* findFace(const QString& name) {
    std::vector<const Face*> candidates;
    std::vector<QString> families;
    for (const QString& family : installedFamilies()) {
        if (mayNameFaceOfFamily(name, family)) {
            families.push_back(family);
            for (const Face& f : facesOfInstalledFamily(family)) {
                candidates.push_back(&f);
            }
        }
    }
    for (const Face* f : candidates) {
        if (sameName(f->fullName, name)) {
            return f;
        }
    }
    for (const Face* f : candidates) {
        if (sameName(f->postScriptName, name)) {
            return f;
        }
    }
    // A family with style words that are not in its faces' names: "DejaVu Serif Italic Bold" as a
    // family, style and weight read together name the face "DejaVu Serif Bold Italic".
    for (const QString& family : families) {
        const QString compact = QString(family).remove(QLatin1Char(' '));
        const qsizetype familyLength =
            name.startsWith(family, Qt::CaseInsensitive) ? family.size() : compact.size();
        if (familyLength == name.size()) {
            continue;
        }
        if (const std::optional<StyleWords> words = styleWords(QStringView(name).mid(familyLength))) {
            if (const Face* f = faceOfFamilyInStyle(family, *words)) {
                return f;
            }
        }
    }
    return regularFaceOfFamily(name);
}

enum class Generic { Serif, Sans, Mono };

// Families that the documents name and Linux does not have, each with the PostScript names of its
// regular, bold, italic (or oblique) and bold italic faces, none where the family has no such face. A name
// of one of them (family, full or PostScript name, or a family with style and weight words) is drawn in
// the substitute's face of its kind, weight and slant, and keeps the face's own PostScript name, so that
// the text is written back naming the font it came with.
struct MissingFamily {
    const char* family;
    Generic generic;
    std::array<const char*, 4> faces;
};

const MissingFamily kMissingFamilies[] = {
    {"Lucida Grande", Generic::Sans, {"LucidaGrande", "LucidaGrande-Bold", nullptr, nullptr}},
    {"Helvetica",
     Generic::Sans,
     {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Helvetica Neue",
     Generic::Sans,
     {"HelveticaNeue", "HelveticaNeue-Bold", "HelveticaNeue-Italic", "HelveticaNeue-BoldItalic"}},
    {"Arial", Generic::Sans, {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {"Verdana", Generic::Sans, {"Verdana", "Verdana-Bold", "Verdana-Italic", "Verdana-BoldItalic"}},
    {"Times", Generic::Serif, {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"Times New Roman",
     Generic::Serif,
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT",
      "TimesNewRomanPS-BoldItalicMT"}},
    {"Georgia", Generic::Serif, {"Georgia", "Georgia-Bold", "Georgia-Italic", "Georgia-BoldItalic"}},
    {"Palatino",
     Generic::Serif,
     {"Palatino-Roman", "Palatino-Bold", "Palatino-Italic", "Palatino-BoldItalic"}},
    {"Courier", Generic::Mono, {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
    {"Courier New",
     Generic::Mono,
     {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
    {"Menlo", Generic::Mono, {"Menlo-Regular", "Menlo-Bold", "Menlo-Italic", "Menlo-BoldItalic"}},
    {"Monaco", Generic::Mono, {"Monaco", nullptr, nullptr, nullptr}},
};

// The families that stand in for each kind, the first installed one with the face asked for drawing:
// the DejaVu families, which have all four faces and are installed with the program, then others that
// are commonly installed, so that a machine without them still draws serif as serif and italic as italic.
const std::vector<const char*>& substituteFamilies(Generic generic) {
    static const std::vector<const char*> serif = {"DejaVu Serif", "Liberation Serif", "Noto Serif",
                                                   "FreeSerif"};
    static const std::vector<const char*> sans = {"DejaVu Sans", "Liberation Sans", "Noto Sans", "FreeSans"};
    static const std::vector<const char*> mono = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                                  "FreeMono"};
    switch (generic) {
    case Generic::Serif:
        return serif;
    case Generic::Mono:
        return mono;
    case Generic::Sans:
        break;
    }
    return sans;
}

// The installed face that stands in for a face of the kind, weight and slant: the first substitute family
// with that face; failing all, the upright face of the weight, then the regular face, of the first family
// of the kind that is installed, then of a sans-serif one.
const Face* substituteFace(Generic generic, StyleWords words) {
    for (const char* family : substituteFamilies(generic)) {
        if (const Face* face = faceOfFamilyInStyle(QLatin1String(family), words)) {
            return face;
        }
    }
    for (Generic kind : {generic, Generic::Sans}) {
        for (const char* family : substituteFamilies(kind)) {
            if (const Face* face = regularFaceOfFamily(QLatin1String(family), words.weight)) {
                return face;
            }
            if (const Face* face = regularFaceOfFamily(QLatin1String(family))) {
                return face;
            }
        }
    }
    return nullptr;
}

struct Substitution {
    QString postScriptName;
    Generic generic;
    StyleWords words;
};

// The face of a missing family that a name asks for; nothing when the name is of no such family, or of a
// face the family does not have ("Lucida Grande Italic").
std::optional<Substitution> substitutionFor(const QString& name) {
    for (const MissingFamily& family : kMissingFamilies) {
        const QString spaced = QLatin1String(family.family);
        const QString compact = QString(spaced).remove(QLatin1Char(' '));
        for (const QString& prefix : {spaced, compact}) {
            if (!name.startsWith(prefix, Qt::CaseInsensitive)) {
                continue;
            }
            const std::optional<StyleWords> words = styleWords(QStringView(name).mid(prefix.size()));
            if (!words) {
                continue;
            }
            const std::size_t index = (words->weight == 700 ? 1 : 0) + (words->italic ? 2 : 0);
            if (family.faces[index] == nullptr) {
                return std::nullopt;
            }
            return Substitution{QLatin1String(family.faces[index]), family.generic, *words};
        }
    }
    return std::nullopt;
}

double usableSize(double size) {
    return (size > 0 && std::isfinite(size)) ? size : kDefaultSize;
}

QStringList linesOf(const QString& text) {
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalised.replace(QChar(0x2028), QLatin1Char('\n'));
    normalised.replace(QChar(0x2029), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast(); // a closing line break adds no line
    }
    return lines;
}

} // namespace

Font::Font() : Font(userFont(kDefaultSize)) {}

Font::Font(QString fontName, QString family, QString style, double size, bool substitute)
    : fontName_(std::move(fontName)), family_(std::move(family)), style_(std::move(style)), size_(size),
      substitute_(substitute) {
    qFont_ = QFont(family_);
    if (!style_.isEmpty()) {
        qFont_.setStyleName(style_);
    }
    qFont_.setPointSizeF(size_);
    // Unhinted outlines keep widths proportional to the size at every zoom.
    qFont_.setHintingPreference(QFont::PreferNoHinting);
}

namespace {

// What a name stands for, whatever the size: the name a font is written back with, its face, and whether it
// stands in for a face that is not installed.
struct Resolution {
    QString fontName;
    QString family;
    QString style;
    bool substitute = false;
};

std::optional<Resolution> resolve(const QString& trimmed) {
    if (const Face* face = findFace(trimmed)) {
        return Resolution{face->postScriptName, face->family, face->style, false};
    }
    if (const std::optional<Substitution> sub = substitutionFor(trimmed)) {
        if (const Face* face = substituteFace(sub->generic, sub->words)) {
            return Resolution{sub->postScriptName, face->family, face->style, true};
        }
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        return Resolution{sub->postScriptName, general.family(), QString(), true};
    }
    return std::nullopt;
}

} // namespace

std::optional<Font> Font::named(const QString& name, double size) {
    const double s = usableSize(size);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // Each name is resolved once: a song names the same few fonts again and again.
    static std::unordered_map<QString, std::optional<Resolution>> resolved;
    auto found = resolved.find(trimmed);
    if (found == resolved.end()) {
        found = resolved.emplace(trimmed, resolve(trimmed)).first;
    }
    if (!found->second) {
        return std::nullopt;
    }
    const Resolution& r = *found->second;
    return Font(r.fontName, r.family, r.style, s, r.substitute);
}

Font Font::userFont(double size) {
    // The face is found once: every text without a font of its own, and every default-made font, asks.
    static const Resolution user = [] {
        if (const Face* face = regularFaceOfFamily(QLatin1String(kUserFamily))) {
            return Resolution{face->postScriptName, face->family, face->style, false};
        }
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (const Face* face = regularFaceOfFamily(general.family())) {
            return Resolution{face->postScriptName, face->family, face->style, false};
        }
        return Resolution{QString(general.family()).remove(QLatin1Char(' ')), general.family(), QString(),
                          false};
    }();
    return Font(user.fontName, user.family, user.style, usableSize(size), false);
}

Font Font::namedOrUserFont(const QString& name, double size) {
    if (std::optional<Font> font = named(name, size)) {
        return *font;
    }
    return userFont(size);
}

const QImage& Font::measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = static_cast<int>(std::lround(72.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

namespace {

struct MeasuringKey {
    QString family;
    QString style;
    double size = 0;
    friend bool operator==(const MeasuringKey&, const MeasuringKey&) = default;
};

struct MeasuringKeyHash {
    std::size_t operator()(const MeasuringKey& key) const noexcept {
        return qHashMulti(0, key.family, key.style, key.size);
    }
};

// The metrics that measure a font on the measuring device. Each new Qt font that is measured has Qt look
// its face up again, which costs more than shaping a short line; the metrics of a face at a size are kept,
// so that the fonts made afresh for each text (a page's footer, a text field) are measured without it.
// Fonts of a face at one size measure alike. The store is never freed: freed at exit, it would let its
// faces go after the application that made them.
const QFontMetricsF& measuringMetrics(const Font& font) {
    // A document names a few faces at a few sizes; sizes made on the fly could grow the store without
    // bound, so past this many it starts again.
    constexpr std::size_t kMostKept = 64;
    static auto& kept = *new std::unordered_map<MeasuringKey, QFontMetricsF, MeasuringKeyHash>();
    MeasuringKey key{font.familyName(), font.styleName(), font.pointSize()};
    if (auto found = kept.find(key); found != kept.end()) {
        return found->second;
    }
    if (kept.size() >= kMostKept) {
        kept.clear();
    }
    return kept.emplace(std::move(key), QFontMetricsF(font.qFont(), &Font::measuringDevice())).first->second;
}

} // namespace

double Font::ascender() const {
    return measuringMetrics(*this).ascent();
}

double Font::descender() const {
    return measuringMetrics(*this).descent();
}

double Font::lineHeight() const {
    const QFontMetricsF& metrics = measuringMetrics(*this);
    return metrics.ascent() + metrics.descent() + std::max(metrics.leading(), 0.0);
}

double Font::underlinePosition() const {
    return measuringMetrics(*this).underlinePos();
}

double Font::strikeoutPosition() const {
    return measuringMetrics(*this).strikeOutPos();
}

double Font::lineThickness() const {
    return measuringMetrics(*this).lineWidth();
}

Font::Metrics Font::metrics() const {
    const QFontMetricsF& metrics = measuringMetrics(*this);
    return Metrics{metrics.ascent(),
                   metrics.descent(),
                   metrics.ascent() + metrics.descent() + std::max(metrics.leading(), 0.0),
                   metrics.underlinePos(),
                   metrics.strikeOutPos(),
                   metrics.lineWidth()};
}

namespace {

double widestLine(const QFontMetricsF& metrics, const QStringList& lines) {
    double width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    return width;
}

} // namespace

double Font::widthOfString(const QString& text) const {
    return widestLine(measuringMetrics(*this), linesOf(text));
}

Rect Font::inkBoundsOfString(const QString& text) const {
    if (text.isEmpty()) {
        return Rect();
    }
    // By the glyphs' outlines, unhinted: the metrics' tight box is rounded to the measuring device's pixels.
    // The outline is made at the default device's resolution: brought to points as the measuring device's.
    QPainterPath outline;
    outline.addText(0, 0, qFont_, text.section(QLatin1Char('\n'), 0, 0));
    const QRectF ink = outline.boundingRect();
    const double scale = ascender() / QFontMetricsF(qFont_).ascent();
    return Rect(ink.x() * scale, ascender() + ink.y() * scale, ink.width() * scale, ink.height() * scale);
}

Size Font::sizeOfString(const QString& text) const {
    if (text.isEmpty()) {
        return Size{0, 0};
    }
    const QStringList lines = linesOf(text);
    return Size{widestLine(measuringMetrics(*this), lines), lineHeight() * static_cast<double>(lines.size())};
}

QFont Font::qFontForDevice(int logicalDpi) const {
    QFont font = qFont_;
    if (logicalDpi > 0) {
        font.setPointSizeF(size_ * 72.0 / logicalDpi);
    }
    return font;
}

} // namespace platform
