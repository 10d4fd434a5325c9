#include "platform/foundation/Geometry.h"

#include "platform/foundation/Numbers.h"

#include <algorithm>
#include <charconv>

namespace platform {

bool Rect::containsPoint(Point p) const {
    return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& other) const {
    return !intersection(other).isEmpty();
}

Rect Rect::intersection(const Rect& other) const {
    const double x0 = std::max(minX(), other.minX());
    const double y0 = std::max(minY(), other.minY());
    const double x1 = std::min(maxX(), other.maxX());
    const double y1 = std::min(maxY(), other.maxY());
    if (x1 <= x0 || y1 <= y0) {
        return Rect();
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const {
    if (isEmpty()) {
        return other;
    }
    if (other.isEmpty()) {
        return *this;
    }
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::insetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
}

} // namespace platform

// Text form. Numbers are written in their shortest exact form, so "{{0.1, 1e-07}, {-3.25, 1e+20}}" reads
// back bit for bit. Reading takes the numbers in order wherever they stand, skipping everything else
// (braces, commas, blanks or garbage); numbers that are not there read 0.

namespace platform {

namespace {

// A number starts with a sign, a digit or a point. Any other character is skipped without asking the
// reader: white space would only be skipped by it too, on to the same number.
bool mayStartNumber(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

template <std::size_t N>
void scanNumbers(std::string_view text, double (&values)[N]) {
    std::size_t pos = 0;
    for (std::size_t k = 0; k < N && pos < text.size(); ++k) {
        while (pos < text.size()) {
            if (!mayStartNumber(text[pos])) {
                ++pos;
                continue;
            }
            const std::size_t used = scanDouble(text.substr(pos), values[k]);
            if (used > 0) {
                pos += used;
                break;
            }
            ++pos;
        }
    }
}

} // namespace

namespace {

// The text forms are written into one buffer of their own: every stored frame of a song is written as
// text, and joining the pieces as strings cost several times what writing the numbers does. The shortest
// form of a double takes at most 24 characters.
class PairWriter {
public:
    void put(char c) { *end_++ = c; }
    void put(double value) { end_ = std::to_chars(end_, buffer_ + sizeof buffer_, value).ptr; }
    void pair(double a, double b) {
        put('{');
        put(a);
        put(',');
        put(' ');
        put(b);
        put('}');
    }
    std::string text() const { return std::string(buffer_, static_cast<std::size_t>(end_ - buffer_)); }

private:
    char buffer_[128];
    char* end_ = buffer_;
};

} // namespace

std::string stringFromPoint(Point p) {
    PairWriter out;
    out.pair(p.x, p.y);
    return out.text();
}

std::string stringFromSize(Size s) {
    PairWriter out;
    out.pair(s.width, s.height);
    return out.text();
}

std::string stringFromRect(const Rect& r) {
    PairWriter out;
    out.put('{');
    out.pair(r.origin.x, r.origin.y);
    out.put(',');
    out.put(' ');
    out.pair(r.size.width, r.size.height);
    out.put('}');
    return out.text();
}

Point pointFromString(std::string_view text) {
    double v[2] = {0, 0};
    scanNumbers(text, v);
    return Point{v[0], v[1]};
}

Size sizeFromString(std::string_view text) {
    double v[2] = {0, 0};
    scanNumbers(text, v);
    return Size{v[0], v[1]};
}

Rect rectFromString(std::string_view text) {
    double v[4] = {0, 0, 0, 0};
    scanNumbers(text, v);
    return Rect(v[0], v[1], v[2], v[3]);
}

} // namespace platform
