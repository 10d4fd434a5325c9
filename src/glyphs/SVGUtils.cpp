/*
 * Turns SVG data into one bezier outline. The text is parsed as XML, and every path, ellipse,
 * circle, line and rect element below the root is collected and decoded into a path, with that
 * element's own transform attribute applied. The pieces are appended in that order of kinds. Path
 * data is split into tokens that view into the attribute text (pathTokensOf with numbersOfRun),
 * and PathDataInterpreter walks them once, keeping the current command across operands. An outline
 * with any non-finite point becomes an empty path; any other outline is moved so its bounds start
 * at the origin.
 */
#include "glyphs/SVGUtils.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Numbers.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/foundation/XmlElement.h"

#include <array>
#include <cmath>
#include <filesystem>

namespace {

// Tabs are not separators: in path data a tab becomes a one-character token that counts as a
// command letter and leaves the current command as it is.
bool isSeparator(char c) {
    return c == ' ' || c == '\n' || c == '\r';
}

// Exponent letters and plus signs are not number characters, so "1e5" reads as the number 1, a
// token "e" that changes nothing, and the number 5.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.';
}

// The leading number of a text as a single-precision value, 0 when there is none. A value too large
// for the type reads 0 as well, so that no infinity enters a glyph.
double numberValue(std::string_view text) {
    const float value = platform::floatValue(text);
    return std::isfinite(value) ? static_cast<double>(value) : 0.0;
}

double attributeNumber(const platform::XmlElement& element, std::string_view name) {
    auto value = element.attribute(name);
    return value ? numberValue(*value) : 0.0;
}

void applyElementTransform(const platform::XmlElement& element, platform::BezierPath& path) {
    // When the attribute is missing or holds none of matrix, translate, scale and rotate,
    // transformWithString answers nothing and the path stays as drawn.
    if (auto transform = SVGUtils::transformWithString(element.attribute("transform"))) {
        path.transformUsingAffineTransform(*transform);
    }
}

bool isFinitePoint(platform::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool hasOnlyFinitePoints(const platform::BezierPath& path) {
    for (const auto& element : path.elements()) {
        // Only the points an element uses are checked: three for a curve, none for a close, one
        // for a move or a line.
        const int used = element.type == platform::PathElementType::CurveTo     ? 3
                         : element.type == platform::PathElementType::ClosePath ? 0
                                                                                : 1;
        for (int i = 0; i < used; ++i) {
            if (!isFinitePoint(element.points[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
    }
    return true;
}

// None stands for no command yet or the state after a close; takeOperand skips operands while it
// holds.
enum class Command { None, M, m, L, l, H, h, V, v, C, c, S, s };

Command commandOf(char letter) {
    switch (letter) {
    case 'M':
        return Command::M;
    case 'm':
        return Command::m;
    case 'L':
        return Command::L;
    case 'l':
        return Command::l;
    case 'H':
        return Command::H;
    case 'h':
        return Command::h;
    case 'V':
        return Command::V;
    case 'v':
        return Command::v;
    case 'C':
        return Command::C;
    case 'c':
        return Command::c;
    case 'S':
        return Command::S;
    case 's':
        return Command::s;
    default:
        return Command::None;
    }
}

platform::Point add(platform::Point a, platform::Point b) {
    return {a.x + b.x, a.y + b.y};
}

// A token of path data as views into the data: a one-character token, a single number, or the two numbers
// of a point token ("x,y" in its written form). The glyphs hold thousands of them: neither they nor the
// joined point texts are copied out.
struct PathToken {
    std::string_view first;
    std::string_view second;
    bool isPoint = false;

    // Rebuilds the written form, so a point token from "10-20" comes back as "10,-20".
    std::string text() const {
        std::string joined(first);
        if (isPoint) {
            joined += ',';
            joined += second;
        }
        return joined;
    }
    // A lone "-", "." or "," left from a one-character run also counts as a command, and
    // takeCommand then ignores it.
    bool isCommand() const { return !isPoint && SVGUtils::isSVGCommandStr(first); }
    // As pointFromString reads the written form: the numbers hold no comma of their own.
    platform::Point point() const { return {numberValue(first), isPoint ? numberValue(second) : 0.0}; }
    // The leading number of the written form, which ends where the first number does.
    double number() const { return numberValue(first); }
};

// The numbers of one run of number characters, split at commas and blanks and before every minus sign
// that does not start the piece.
void numbersOfRun(std::string_view run, std::vector<std::string_view>& numbers) {
    // The buffer is cleared here so pathTokensOf can reuse one vector across all runs.
    numbers.clear();
    // The scan starts at 1, so a leading minus stays with its number: "3-4-5" gives "3", "-4",
    // "-5", and "--2" gives "-" and "-2".
    auto splitAtMinus = [&](std::string_view piece) {
        std::size_t from = 0;
        for (std::size_t i = 1; i < piece.size(); ++i) {
            if (piece[i] == '-') {
                numbers.push_back(piece.substr(from, i - from));
                from = i;
            }
        }
        numbers.push_back(piece.substr(from));
    };
    std::size_t start = 0;
    // The extra step at run.size() flushes the last piece, and the i > start test drops the empty
    // pieces that doubled separators would give, so "10,,20" yields "10" and "20".
    for (std::size_t i = 0; i <= run.size(); ++i) {
        if (i == run.size() || run[i] == ',' || isSeparator(run[i])) {
            if (i > start) {
                splitAtMinus(run.substr(start, i - start));
            }
            start = i + 1;
        }
    }
}

// Path data as tokens (see divideStringIntoNumAndStr), viewing into the text.
std::vector<PathToken> pathTokensOf(std::string_view text) {
    std::vector<PathToken> tokens;
    std::vector<std::string_view> numbers;
    std::size_t runStart = 0;
    bool inRun = false;
    auto endRun = [&](std::size_t end) {
        if (!inRun) {
            return;
        }
        inRun = false;
        const std::string_view run = text.substr(runStart, end - runStart);
        // A one-character run such as "5" or "-" is kept whole and is never split or paired.
        if (run.size() == 1) {
            tokens.push_back(PathToken{run, {}, false});
            return;
        }
        numbersOfRun(run, numbers);
        // Numbers pair up in order within one run, and an odd one out stays a single number:
        // "10,20-5" gives the point (10,20) and the number -5.
        for (std::size_t i = 0; i < numbers.size(); i += 2) {
            if (i + 1 < numbers.size()) {
                tokens.push_back(PathToken{numbers[i], numbers[i + 1], true});
            } else {
                tokens.push_back(PathToken{numbers[i], {}, false});
            }
        }
    };
    // Any other character ends the current run and becomes its own token, so "M10,20L30,40" gives
    // M, (10,20), L, (30,40).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isNumberChar(c)) {
            if (!inRun) {
                inRun = true;
                runStart = i;
            }
            continue;
        }
        endRun(i);
        if (!isSeparator(c)) {
            tokens.push_back(PathToken{text.substr(i, 1), {}, false});
        }
    }
    // Flushes a run that reaches the end of the text.
    endRun(text.size());
    return tokens;
}

// Draws path data into a path. Every token is looked at once; a curve consumes the tokens of its
// further points.
class PathDataInterpreter {
public:
    explicit PathDataInterpreter(const std::vector<PathToken>& tokens) : tokens_(tokens) {}

    platform::BezierPath run() {
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            const PathToken& token = tokens_[i];
            if (token.isCommand()) {
                takeCommand(token.first[0]);
            } else {
                // takeOperand answers how many following tokens a curve used, and adding that
                // count skips them.
                i += takeOperand(i);
            }
        }
        return std::move(path_);
    }

private:
    void takeCommand(char letter) {
        // closePath is called only on a non-empty path; the command is reset either way, so
        // operands that follow are dropped until the next command letter.
        if (letter == 'Z' || letter == 'z') {
            if (!path_.isEmpty()) {
                path_.closePath();
            }
            command_ = Command::None;
            return;
        }
        // Letters that are no command of ours leave the current command as it is.
        if (Command command = commandOf(letter); command != Command::None) {
            command_ = command;
        }
    }

    // This is false past the end of the tokens, so a curve whose points run out at the end of the
    // data draws nothing.
    bool isOperand(std::size_t index) const { return index < tokens_.size() && !tokens_[index].isCommand(); }

    platform::Point point(std::size_t index) const { return tokens_[index].point(); }
    double number(std::size_t index) const { return tokens_[index].number(); }

    // The first control point of a smooth curve: the reflection of the last curve's second control
    // point about the current point, or the current point when the last element is no curve.
    platform::Point reflectedControlPoint() const {
        const platform::Point current = path_.currentPoint();
        if (path_.isEmpty()) {
            return current;
        }
        const platform::PathElement& last = path_.elementAt(path_.elementCount() - 1);
        if (last.type != platform::PathElementType::CurveTo) {
            return current;
        }
        // Example: a last curve with second control point (4,6) ending at (5,5) gives (2*5-4,
        // 2*5-6) = (6,4).
        const platform::Point end = last.points[2];
        const platform::Point control2 = last.points[1];
        return {2 * end.x - control2.x, 2 * end.y - control2.y};
    }

    // Answers how many further tokens were consumed.
    std::size_t takeOperand(std::size_t i) {
        if (command_ == Command::None) { // an operand after a close or before any command is skipped
            return 0;
        }
        // Read before drawing, so a relative command offsets from the point as it was before this
        // operand.
        const platform::Point current = path_.currentPoint();
        switch (command_) {
        case Command::None:
            return 0;
        case Command::M:
            path_.moveTo(point(i));
            return 0;
        case Command::m:
            // Under m every further operand is again a relative move, not a line.
            path_.moveTo(add(current, point(i)));
            return 0;
        case Command::L:
            path_.lineTo(point(i));
            return 0;
        case Command::l:
            path_.lineTo(add(current, point(i)));
            return 0;
        case Command::H:
            // number() reads only the first number, so under H a point token "5,7" draws to x 5
            // and 7 is dropped.
            path_.lineTo({number(i), current.y});
            return 0;
        case Command::h:
            path_.lineTo({current.x + number(i), current.y});
            return 0;
        case Command::V:
            path_.lineTo({current.x, number(i)});
            return 0;
        case Command::v:
            path_.lineTo({current.x, current.y + number(i)});
            return 0;
        case Command::C:
        case Command::c: {
            // With fewer than three operands left before the next command, nothing is drawn or
            // consumed; the next operand is tried as the start of a curve in turn, and it fails
            // the same way.
            if (!isOperand(i + 1) || !isOperand(i + 2)) {
                return 0;
            }
            // All three points of a relative curve are offset from the same start point. Example:
            // from (10,10), "c1,1 2,2 3,3" gives (11,11), (12,12), (13,13).
            const platform::Point origin = command_ == Command::c ? current : platform::Point{};
            path_.curveTo(add(origin, point(i)), add(origin, point(i + 1)), add(origin, point(i + 2)));
            return 2;
        }
        case Command::S:
        case Command::s: {
            if (!isOperand(i + 1)) {
                return 0;
            }
            const platform::Point origin = command_ == Command::s ? current : platform::Point{};
            // The reflected point comes from the path in absolute coordinates, so it is not offset
            // by origin even under s.
            const platform::Point control1 = reflectedControlPoint();
            path_.curveTo(control1, add(origin, point(i)), add(origin, point(i + 1)));
            return 1;
        }
        }
        return 0;
    }

    // This is a reference: the tokens, and the text they view into, must outlive the interpreter.
    const std::vector<PathToken>& tokens_;
    platform::BezierPath path_;
    Command command_ = Command::None;
};

} // namespace

std::optional<platform::BezierPath> SVGUtils::bezierPathFromSVGFile(const std::string& path) {
    std::error_code error;
    // The error_code overload of exists does not throw, and when it fails it answers false. An
    // empty or missing path gives no value at all, while a file that exists but cannot be read
    // gives an empty outline.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        return std::nullopt;
    }
    auto bytes = platform::readFile(path, maxFileBytes);
    if (!bytes) {
        return platform::BezierPath();
    }
    return bezierPathFromSVGData(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

platform::BezierPath SVGUtils::bezierPathFromSVGData(std::string_view bytes) {
    platform::BezierPath result;
    auto document = platform::XmlDocument::parse(bytes);
    if (!document) {
        return result;
    }
    using Decoder = platform::BezierPath (*)(const platform::XmlElement&);
    // This order fixes the order of subpaths: all path elements come first, then ellipses,
    // circles, lines and rects, whatever their order in the document.
    static const std::array<std::pair<const char*, Decoder>, 5> kinds = {{
        {"path", &SVGUtils::decodeSVGPathElement},
        {"ellipse", &SVGUtils::decodeSVGEllipseElement},
        {"circle", &SVGUtils::decodeSVGCircleElement},
        {"line", &SVGUtils::decodeSVGLineElement},
        {"rect", &SVGUtils::decodeSVGRectElement},
    }};
    for (const auto& [name, decode] : kinds) {
        std::vector<const platform::XmlElement*> elements;
        collectElementIntoFrom(name, elements, document->rootElement());
        for (const auto* element : elements) {
            result.appendPath(decode(*element));
        }
    }
    // Numbers near the limits of the type can still overflow in sums and transforms; such an outline
    // cannot be drawn or measured, so the file counts as unreadable.
    if (!hasOnlyFinitePoints(result)) {
        return platform::BezierPath();
    }
    // Example: an outline whose bounds start at (12,-3) is translated by (-12,3).
    normalizeOriginOfBezierPath(&result);
    return result;
}

// Collects matches below from, not from itself. The direct children of a node come before deeper
// matches, and each match is collected once, through its parent.
void SVGUtils::collectElementIntoFrom(std::string_view name, std::vector<const platform::XmlElement*>& into,
                                      const platform::XmlElement& from) {
    for (const auto* child : from.children(name)) {
        into.push_back(child);
    }
    for (const auto* child : from.childElements()) {
        collectElementIntoFrom(name, into, *child);
    }
}

platform::BezierPath SVGUtils::decodeSVGPathElement(const platform::XmlElement& element) {
    auto data = element.attribute("d");
    // A missing "d" gives no tokens and so an empty path.
    const std::vector<PathToken> tokens = pathTokensOf(data ? std::string_view(*data) : std::string_view());
    platform::BezierPath path = PathDataInterpreter(tokens).run();
    applyElementTransform(element, path);
    return path;
}

platform::BezierPath SVGUtils::decodeSVGEllipseElement(const platform::XmlElement& element) {
    // Missing attributes read 0, so an ellipse without "rx" sits in a rect of width 0.
    const double cx = attributeNumber(element, "cx");
    const double cy = attributeNumber(element, "cy");
    const double rx = attributeNumber(element, "rx");
    const double ry = attributeNumber(element, "ry");
    platform::BezierPath path =
        platform::BezierPath::withOvalInRect(platform::Rect(cx - rx, cy - ry, 2 * rx, 2 * ry));
    applyElementTransform(element, path);
    return path;
}

platform::BezierPath SVGUtils::decodeSVGCircleElement(const platform::XmlElement& element) {
    const double cx = attributeNumber(element, "cx");
    const double cy = attributeNumber(element, "cy");
    const double r = attributeNumber(element, "r");
    platform::BezierPath path =
        platform::BezierPath::withOvalInRect(platform::Rect(cx - r, cy - r, 2 * r, 2 * r));
    applyElementTransform(element, path);
    return path;
}

platform::BezierPath SVGUtils::decodeSVGLineElement(const platform::XmlElement& element) {
    platform::BezierPath path;
    path.moveTo({attributeNumber(element, "x1"), attributeNumber(element, "y1")});
    path.lineTo({attributeNumber(element, "x2"), attributeNumber(element, "y2")});
    applyElementTransform(element, path);
    return path;
}

platform::BezierPath SVGUtils::decodeSVGRectElement(const platform::XmlElement& element) {
    const platform::Rect rect(attributeNumber(element, "x"), attributeNumber(element, "y"),
                              attributeNumber(element, "width"), attributeNumber(element, "height"));
    // A missing "ry" is 0, not the value of "rx".
    platform::BezierPath path;
    path.appendRoundedRect(rect, attributeNumber(element, "rx"), attributeNumber(element, "ry"));
    applyElementTransform(element, path);
    return path;
}

// Answers the token texts with each point rejoined, so "M10-20L5" gives "M", "10,-20", "L", "5".
std::vector<std::string> SVGUtils::divideStringIntoNumAndStr(std::string_view text) {
    std::vector<std::string> tokens;
    for (const PathToken& token : pathTokensOf(text)) {
        tokens.push_back(token.text());
    }
    return tokens;
}

// Example: "1,2-3" gives the numbers 1, 2 and -3, answered as "1,2" and "-3"; "1 2" answers "1,2".
std::vector<std::string> SVGUtils::divideStringIntoPoints(std::string_view run) {
    // Numbers are separated by commas (and blanks) or by the minus sign that starts the next number.
    std::vector<std::string_view> numbers;
    numbersOfRun(run, numbers);
    std::vector<std::string> tokens;
    tokens.reserve((numbers.size() + 1) / 2);
    for (std::size_t i = 0; i < numbers.size(); i += 2) {
        tokens.push_back(PathToken{numbers[i], i + 1 < numbers.size() ? numbers[i + 1] : std::string_view(),
                                   i + 1 < numbers.size()}
                             .text());
    }
    return tokens;
}

bool SVGUtils::isSVGCommandStr(std::string_view token) {
    // Any single character that is not a digit counts, including letters that draw nothing.
    return token.size() == 1 && !(token[0] >= '0' && token[0] <= '9');
}

platform::Point SVGUtils::pointFromString(std::string_view token) {
    const std::size_t comma = token.find(',');
    if (comma == std::string_view::npos) {
        // Without a comma the y value is 0; with more than one, y is the leading number of
        // everything after the first comma.
        return {numberValue(token), 0.0};
    }
    return {numberValue(token.substr(0, comma)), numberValue(token.substr(comma + 1))};
}

std::optional<std::vector<std::string>>
SVGUtils::attributeNumberArrayWithinBraceDefine(std::string_view text, std::string_view keyword) {
    // Matches the first occurrence of the keyword anywhere in the text, and then takes the text
    // from the first "(" after it to the first ")" after that.
    const std::size_t at = text.find(keyword);
    if (keyword.empty() || at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t open = text.find('(', at + keyword.size());
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // Split at every single space: two spaces in a row give an empty value, which reads 0.
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= inside.size(); ++i) {
        if (i == inside.size() || inside[i] == ' ') {
            // Values are split only at spaces, so "translate(10,20)" gives the single value
            // "10,20".
            values.emplace_back(inside.substr(start, i - start));
            start = i + 1;
        }
    }
    return values;
}

std::optional<platform::AffineTransform>
SVGUtils::transformWithString(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    // This stays empty until a keyword is found, so text with no known keyword answers no
    // transform rather than an identity.
    std::optional<platform::AffineTransform> transform;
    auto values = [&](std::string_view keyword) {
        std::vector<double> numbers;
        auto strings = attributeNumberArrayWithinBraceDefine(*text, keyword);
        if (!strings) {
            return std::optional<std::vector<double>>();
        }
        for (const auto& s : *strings) {
            numbers.push_back(numberValue(s));
        }
        return std::optional<std::vector<double>>(std::move(numbers));
    };
    auto current = [&]() -> platform::AffineTransform& {
        if (!transform) {
            transform = platform::AffineTransform();
        }
        return *transform;
    };

    // Each keyword is read once. Every step acts on points before the steps already taken, so a point
    // is rotated, then scaled, then translated, then put through the matrix, whatever the order of
    // the keywords in the text.
    if (auto m = values("matrix"); m && m->size() == 6) {
        // A matrix with any count other than six values is ignored.
        transform = platform::AffineTransform((*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]);
    }
    if (auto t = values("translate")) {
        // One value moves along x only; any count other than one or two gives no move at all.
        const double tx = t->size() == 1 || t->size() == 2 ? (*t)[0] : 0.0;
        const double ty = t->size() == 2 ? (*t)[1] : 0.0;
        current().translate(tx, ty);
    }
    if (auto s = values("scale")) {
        // One value scales both axes alike and two scale each axis on its own; any other count
        // gives 0 for both.
        const double sx = s->size() == 1 || s->size() == 2 ? (*s)[0] : 0.0;
        const double sy = s->size() == 2 ? (*s)[1] : (s->size() == 1 ? (*s)[0] : 0.0);
        current().scale(sx, sy);
    }
    if (auto r = values("rotate")) {
        // Any count other than one or three gives an angle of 0.
        const double angle = r->size() == 1 || r->size() == 3 ? (*r)[0] : 0.0;
        if (r->size() == 3) {
            const double cx = (*r)[1];
            const double cy = (*r)[2];
            // Since each step acts before those already taken, a point is moved by (-cx,-cy),
            // rotated, and then moved back, which turns it about (cx,cy).
            current().translate(cx, cy);
            current().rotateByDegrees(angle);
            current().translate(-cx, -cy);
        } else {
            current().rotateByDegrees(angle);
        }
    }
    return transform;
}

void SVGUtils::moveBezierPathXByYBy(platform::BezierPath* path, double dx, double dy) {
    // A null path is ignored.
    if (path) {
        path->translate(dx, dy);
    }
}

void SVGUtils::scaleBezierPathXByYBy(platform::BezierPath* path, double sx, double sy) {
    if (path) {
        path->scale(sx, sy);
    }
}

void SVGUtils::flipBezierPath(platform::BezierPath* path) {
    if (!path) {
        return;
    }
    // Taken before the scale, which mirrors the bounds' y range to negative values.
    const double height = path->bounds().height();
    path->scale(1.0, -1.0);
    // Example: bounds with y from 0 to 10 become -10 to 0 after the scale and 0 to 10 after the
    // move. Bounds that do not start at y 0 land somewhere else, so a normalized path keeps its
    // place.
    path->translate(0.0, height);
}

void SVGUtils::defaultScaleBezierPath(platform::BezierPath* path) {
    // Both axes use the same ratio, so the outline keeps its proportions.
    scaleBezierPathXByYBy(path, defaultScaleRatio(), defaultScaleRatio());
}

void SVGUtils::defaultScaleBezierPathForChord(platform::BezierPath* path) {
    scaleBezierPathXByYBy(path, defaultScaleRatioForChord(), defaultScaleRatioForChord());
}

void SVGUtils::normalizeOriginOfBezierPath(platform::BezierPath* path) {
    // Null and empty paths are left as they are.
    if (!path || path->isEmpty()) {
        return;
    }
    const platform::Rect bounds = path->bounds();
    path->translate(-bounds.x(), -bounds.y());
}
