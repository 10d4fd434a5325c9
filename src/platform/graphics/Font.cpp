#include "platform/graphics/Font.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QStringList>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

constexpr double kDefaultSize = 12.0;
const char* const kSubstituteFamily = "DejaVu Sans";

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

const Face* findFace(const QString& name) {
    std::vector<const Face*> candidates;
    for (const QString& family : installedFamilies()) {
        if (mayNameFaceOfFamily(name, family)) {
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
    return regularFaceOfFamily(name);
}

struct Substitution {
    const char* name;
    const char* postScriptName;
    int weight;
    bool italic;
};

// Names of fonts the documents use that Linux does not have: the PostScript names and the full names
// ("Helvetica Oblique Bold" is how a stored family, style and weight read together). The substitute
// keeps the asked name, so the text is written back as it came, and keeps its weight and slant.
const Substitution kSubstitutions[] = {
    {"Lucida Grande", "LucidaGrande", 400, false},
    {"LucidaGrande", "LucidaGrande", 400, false},
    {"Lucida Grande Bold", "LucidaGrande-Bold", 700, false},
    {"LucidaGrande-Bold", "LucidaGrande-Bold", 700, false},
    {"Helvetica", "Helvetica", 400, false},
    {"Helvetica-Bold", "Helvetica-Bold", 700, false},
    {"Helvetica Bold", "Helvetica-Bold", 700, false},
    {"Helvetica-Oblique", "Helvetica-Oblique", 400, true},
    {"Helvetica Oblique", "Helvetica-Oblique", 400, true},
    {"Helvetica-BoldOblique", "Helvetica-BoldOblique", 700, true},
    {"Helvetica Bold Oblique", "Helvetica-BoldOblique", 700, true},
    {"Helvetica Oblique Bold", "Helvetica-BoldOblique", 700, true},
};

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
    for (const Substitution& sub : kSubstitutions) {
        if (sameName(trimmed, QLatin1String(sub.name))) {
            const Face* face =
                sub.italic ? slantedFaceOfFamily(QLatin1String(kSubstituteFamily), sub.weight) : nullptr;
            if (face == nullptr) {
                face = regularFaceOfFamily(QLatin1String(kSubstituteFamily), sub.weight);
            }
            if (face == nullptr) {
                face = regularFaceOfFamily(QLatin1String(kSubstituteFamily));
            }
            if (face != nullptr) {
                return Resolution{QLatin1String(sub.postScriptName), face->family, face->style, true};
            }
            const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            return Resolution{QLatin1String(sub.postScriptName), general.family(), QString(), true};
        }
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
        if (const Face* face = regularFaceOfFamily(QLatin1String(kSubstituteFamily))) {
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
