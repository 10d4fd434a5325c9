#include "platform/graphics/PdfWriter.h"
#include "platform/graphics/CffFont.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Page streams are compressed at this zlib level: higher levels take twice the time and more for a tenth
// fewer bytes. What is written once for the whole document (forms, fonts) is packed as tight as zlib can.
constexpr int kPageCompressionLevel = 1;
constexpr int kSharedCompressionLevel = 9;
// A filled outline with at least this many elements is written once as a form and placed at each use;
// a shorter one costs less written where it is drawn.
constexpr std::size_t kFormElements = 6;
// An outline composed of parts apart from each other (the letters and figures of a chord symbol) is placed
// part by part until this use, and from then on as a form of its own placing its parts: the form's
// dictionary costs about what two uses save.
constexpr int kComposedFormUses = 3;
// Glyph outlines of the embedded fonts are kept at this many units per em.
constexpr double kFontUnits = 1000;
// Filled outlines become glyphs of fonts of their own, a unit to a hundredth of a point (the precision of
// the page's coordinates): shown at this size, an em of 1,000 units is 10 points.
constexpr double kShapeUnits = 100;
constexpr double kShapeFontSize = 10;
// The text laid unseen over outlines that read as text is shown in fonts of this name, every code this
// many thousandths of an em wide.
constexpr const char* kLayerFontName = "TovrinTextLayer";
constexpr int kLayerAdvance = 500;

// The nearest whole number, halves away from zero, as std::llround gives it, without a call to the
// library for each of the many coordinates a page writes.
inline long long roundToWhole(double value) {
    if (!(std::abs(value) < 1e18)) { // not a number, or beyond what any page holds
        return 0;
    }
    return value >= 0 ? static_cast<long long>(value + 0.5) : -static_cast<long long>(-value + 0.5);
}

// The fractions of hundredths 1 to 99 as written after the whole part (".05", ".5", ".25"), each at the
// end of its three characters.
struct Hundredths {
    struct Entry {
        char text[3];
        int length;
    };
    Entry entries[100] = {};
    constexpr Hundredths() {
        for (int i = 1; i < 100; ++i) {
            Entry& e = entries[i];
            if (i % 10 == 0) {
                e = Entry{{' ', '.', static_cast<char>('0' + i / 10)}, 2};
            } else {
                e = Entry{{'.', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)}, 3};
            }
        }
    }
};
constexpr Hundredths kHundredths;

// Writes the number rounded to `Decimals` places, without trailing zeros, so that it ends at `end`;
// returns where it starts. Takes at most 16 characters.
template <int Decimals>
char* formatFixed(char* end, double value) {
    constexpr std::uint32_t kScale = Decimals == 0   ? 1
                                     : Decimals == 1 ? 10
                                     : Decimals == 2 ? 100
                                     : Decimals == 3 ? 1000
                                                     : 10000;
    if (!std::isfinite(value)) {
        value = 0;
    }
    value = std::clamp(value, -1e9, 1e9);
    const long long n = roundToWhole(value * static_cast<double>(kScale));
    char* p = end;
    const bool negative = n < 0;
    // At most 1e9 whole and four places: both parts fit 32 bits, whose divisions by constants are cheap.
    const auto magnitude = static_cast<unsigned long long>(negative ? -n : n);
    auto whole = static_cast<std::uint32_t>(magnitude / kScale);
    auto fraction = static_cast<std::uint32_t>(magnitude - static_cast<unsigned long long>(whole) * kScale);
    if (fraction != 0) {
        if constexpr (Decimals == 2) {
            // Three characters copied whatever the length: those before the fraction are written over.
            const Hundredths::Entry& e = kHundredths.entries[fraction];
            std::memcpy(p - 3, e.text, 3);
            p -= e.length;
        } else {
            int places = Decimals;
            while (fraction % 10 == 0) {
                fraction /= 10;
                --places;
            }
            do {
                *--p = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            } while (--places > 0);
            *--p = '.';
        }
    }
    // The whole part two digits at a time.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536"
        "37383940414243444546474849505152535455565758596061626364656667686970717273"
        "7475767778798081828384858687888990919293949596979899";
    while (whole >= 100) {
        const std::uint32_t pair = whole % 100;
        whole /= 100;
        p -= 2;
        std::memcpy(p, kPairs + 2 * pair, 2);
    }
    if (whole >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * whole, 2);
    } else {
        *--p = static_cast<char>('0' + whole);
    }
    if (negative) {
        *--p = '-';
    }
    return p;
}

// Writes the number rounded to `decimals` places (at most 4), without trailing zeros, so that it ends
// at `end`; returns where it starts. Takes at most 16 characters.
char* formatNumber(char* end, double value, int decimals) {
    switch (std::clamp(decimals, 0, 4)) {
    case 0:
        return formatFixed<0>(end, value);
    case 1:
        return formatFixed<1>(end, value);
    case 2:
        return formatFixed<2>(end, value);
    case 3:
        return formatFixed<3>(end, value);
    default:
        return formatFixed<4>(end, value);
    }
}

// A page's content as it is drawn: the many small pieces each appended in place, without the calls and
// checks of a QByteArray append, into an array handed over whole when the page ends. The appends are
// always inlined: called from many places, the compiler would otherwise leave them out of line, and a
// page makes hundreds of thousands of them.
class ContentBuffer {
public:
    [[gnu::always_inline]] void append(const char* data, qsizetype size) {
        if (size > capacity_ - used_ || begin_ == nullptr) {
            grow(size);
        }
        std::memcpy(begin_ + used_, data, static_cast<std::size_t>(size));
        used_ += size;
    }
    [[gnu::always_inline]] void append(const char* text) {
        append(text, static_cast<qsizetype>(std::strlen(text)));
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    [[gnu::always_inline]] void append(char c) {
        if (used_ == capacity_) {
            grow(1);
        }
        begin_[used_++] = c;
    }

    // The content so far, leaving the buffer empty; the next starts with room for as much.
    QByteArray take() {
        bytes_.resize(used_);
        hint_ = std::max(hint_, used_);
        QByteArray content = std::move(bytes_);
        bytes_ = QByteArray();
        begin_ = nullptr;
        used_ = capacity_ = 0;
        return content;
    }

private:
    [[gnu::noinline]] void grow(qsizetype size) {
        capacity_ = std::max({capacity_ * 2, used_ + size, hint_, qsizetype{4096}});
        bytes_.resize(capacity_);
        begin_ = bytes_.data();
    }

    QByteArray bytes_; // its size is the capacity; what is written ends at used_
    char* begin_ = nullptr;
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype hint_ = 0; // the largest page so far
};

// Appends the whole number.
template <typename Out>
void appendInteger(Out& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Appends the number rounded to `decimals` places (at most 4), without trailing zeros.
template <typename Out>
void appendNumber(Out& out, double value, int decimals = 2) {
    char buffer[16];
    char* end = buffer + sizeof buffer;
    const char* start = formatNumber(end, value, decimals);
    out.append(start, end - start);
}

// Appends the numbers with a space between each two, in one append.
template <typename Out>
void appendNumbers(Out& out, std::initializer_list<double> values, int decimals = 2) {
    constexpr std::size_t kMost = 6; // a curve's points
    if (values.size() > kMost) {
        bool first = true;
        for (const double v : values) {
            if (!first) {
                out.append(' ');
            }
            appendNumber(out, v, decimals);
            first = false;
        }
        return;
    }
    char buffer[kMost * 17];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // Written from the last backwards, as each number is.
    for (auto v = values.end(); v != values.begin();) {
        --v;
        if (p != end) {
            *--p = ' ';
        }
        p = formatNumber(p, *v, decimals);
    }
    out.append(p, end - p);
}

// A transform as PDF matrix operands: the linear part to four places, the move to two.
template <typename Out>
void appendMatrix(Out& out, const AffineTransform& t) {
    appendNumbers(out, {t.m11, t.m12, t.m21, t.m22}, 4);
    out.append(' ');
    appendNumbers(out, {t.tX, t.tY});
}

QByteArray compressed(const QByteArray& data, int level) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                  level) != Z_OK) {
        return {};
    }
    out.resize(static_cast<qsizetype>(length));
    return out;
}

// The file's bytes, written in the order they are given: each object at the offset the cross-reference
// table gives it, each stream compressed when that makes it shorter. In the background the writing (and
// the compressing, most of its work) runs on a thread of its own while the next page is drawn; at most
// kPagesAhead ended pages wait for it, so that memory holds no more than those and the page being drawn.
class FileSink {
public:
    FileSink(QFile& file, bool background) : file_(file) {
        if (background) {
            thread_ = std::thread([this] { work(); });
        }
    }
    ~FileSink() { stop(); }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(QByteArray bytes) { put(Job{Job::Bytes, 0, {}, std::move(bytes), 0, false}); }

    // "number 0 obj", the body, "endobj".
    void writeObject(int number, QByteArray body) {
        put(Job{Job::Object, number, {}, std::move(body), 0, false});
    }

    // A stream object: the dictionary's entries besides its length and filter, then the data, compressed
    // at `level` when that makes it shorter. A page's stream counts against the pages that may wait.
    void writeStream(int number, QByteArray entries, QByteArray data, int level, bool page) {
        put(Job{Job::Stream, number, std::move(entries), std::move(data), level, page});
    }

    // Writes what waits and ends the thread; from then on each write is made in the call.
    void stop() {
        if (!thread_.joinable()) {
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // What was written; read once stopped.
    qint64 written() const { return written_; }
    bool failed() const { return failed_; }
    qint64 offset(int number) const {
        const auto n = static_cast<std::size_t>(number);
        return n < offsets_.size() ? offsets_[n] : 0;
    }

private:
    struct Job {
        enum Kind { Bytes, Object, Stream } kind;
        int number;
        QByteArray entries;
        QByteArray data;
        int level;
        bool page;
    };
    static constexpr int kPagesAhead = 2;

    void put(Job job) {
        if (!thread_.joinable()) {
            run(job);
            return;
        }
        {
            std::unique_lock lock(mutex_);
            if (job.page) {
                spaceForPage_.wait(lock, [this] { return pagesWaiting_ < kPagesAhead; });
                ++pagesWaiting_;
            }
            jobs_.push_back(std::move(job));
        }
        changed_.notify_one();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return; // stopping, and all written
            }
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            const bool page = job.page;
            lock.unlock();
            try {
                run(job);
            } catch (...) {
                failed_ = true; // memory ran out: the file is not written whole
            }
            job = Job{}; // its data freed outside the lock
            lock.lock();
            if (page) {
                --pagesWaiting_;
                spaceForPage_.notify_one();
            }
        }
    }

    // On the writing thread, or in the call once there is none.
    void run(const Job& job) {
        switch (job.kind) {
        case Job::Bytes:
            append(job.data);
            break;
        case Job::Object:
            beginObject(job.number);
            append(job.data);
            append("\nendobj\n");
            break;
        case Job::Stream: {
            if (failed_) {
                return; // the file is removed: spare the compressing
            }
            const QByteArray packed = compressed(job.data, job.level);
            const bool usePacked = !packed.isEmpty() && packed.size() + 20 < job.data.size();
            beginObject(job.number);
            QByteArray head = "<<" + job.entries + " /Length " +
                              QByteArray::number(usePacked ? packed.size() : job.data.size());
            if (usePacked) {
                head += " /Filter /FlateDecode";
            }
            head += ">>\nstream\n";
            append(head);
            append(usePacked ? packed : job.data);
            append("\nendstream\nendobj\n");
            break;
        }
        }
    }

    void beginObject(int number) {
        const auto n = static_cast<std::size_t>(number);
        if (n >= offsets_.size()) {
            offsets_.resize(n + 1, 0);
        }
        offsets_[n] = written_;
        append(QByteArray::number(number) + " 0 obj\n");
    }

    void append(const QByteArray& bytes) {
        if (failed_) {
            return;
        }
        if (file_.write(bytes) != bytes.size()) {
            failed_ = true;
        }
        written_ += bytes.size();
    }
    void append(const char* text) { append(QByteArray::fromRawData(text, qsizetype(std::strlen(text)))); }

    // Touched by the writing thread alone while there is one.
    QFile& file_;
    qint64 written_ = 0;
    bool failed_ = false;
    std::vector<qint64> offsets_;

    std::mutex mutex_;
    std::condition_variable changed_;      // a job given, or the end asked for
    std::condition_variable spaceForPage_; // a page's stream written
    std::deque<Job> jobs_;
    int pagesWaiting_ = 0; // the pages' streams given and not yet written
    bool stopping_ = false;
    std::thread thread_;
};

bool isAxisAligned(const AffineTransform& t) {
    return t.m12 == 0 && t.m21 == 0;
}

// The rectangle a path traces when it is one closed axis-aligned rectangle (four corners, the last line
// back to the start optional).
std::optional<Rect> rectangleOf(const BezierPath& path) {
    const auto& e = path.elements();
    if (e.size() < 4 || e.size() > 6 || e[0].type != PathElementType::MoveTo) {
        return std::nullopt;
    }
    std::array<Point, 5> corners{e[0].points[0]};
    std::size_t count = 1;
    std::size_t i = 1;
    for (; i < e.size() && count < corners.size() && e[i].type == PathElementType::LineTo; ++i) {
        corners[count++] = e[i].points[0];
    }
    if (i != e.size() - 1 || e[i].type != PathElementType::ClosePath) {
        return std::nullopt;
    }
    if (count == 5 && corners[4] == corners[0]) {
        --count;
    }
    if (count != 4) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < 4; ++k) {
        const Point a = corners[k];
        const Point b = corners[(k + 1) % 4];
        if (a.x != b.x && a.y != b.y) {
            return std::nullopt;
        }
    }
    const Rect r = boundingRectOfPoints({corners[0], corners[1], corners[2], corners[3]});
    // Four axis-aligned sides through three distinct corners: a rectangle, not a folded line.
    if (corners[0].x == corners[2].x || corners[0].y == corners[2].y) {
        return std::nullopt;
    }
    return r;
}

// The operators tracing the path, each point through the transform.
template <typename Out>
void appendPathOperators(Out& out, const BezierPath& path, const AffineTransform& t, int decimals = 2) {
    for (const PathElement& element : path.elements()) {
        switch (element.type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo: {
            const Point p = t.transformPoint(element.points[0]);
            appendNumbers(out, {p.x, p.y}, decimals);
            out.append(element.type == PathElementType::MoveTo ? " m\n" : " l\n");
            break;
        }
        case PathElementType::CurveTo: {
            const Point a = t.transformPoint(element.points[0]);
            const Point b = t.transformPoint(element.points[1]);
            const Point c = t.transformPoint(element.points[2]);
            appendNumbers(out, {a.x, a.y, b.x, b.y, c.x, c.y}, decimals);
            out.append(" c\n");
            break;
        }
        case PathElementType::ClosePath:
            out.append("h\n");
            break;
        }
    }
}

// The path's outlines that lie apart: its subpaths in groups whose bounds do not meet, each group in the
// order of its first subpath. Filling the groups one by one covers what filling the path covers, under
// either winding rule, as a subpath adds to the winding of points inside its bounds only.
std::vector<BezierPath> separateOutlines(const BezierPath& path) {
    const auto& elements = path.elements();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i == 0 || elements[i].type == PathElementType::MoveTo) {
            starts.push_back(i);
        }
    }
    const std::size_t count = starts.size();
    if (count <= 1 || count > 256) {
        return {path};
    }
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (std::size_t s = 0; s < count; ++s) {
        const std::size_t end = s + 1 < count ? starts[s + 1] : elements.size();
        Box box{1e300, 1e300, -1e300, -1e300};
        for (std::size_t i = starts[s]; i < end; ++i) {
            const int points = elements[i].type == PathElementType::CurveTo     ? 3
                               : elements[i].type == PathElementType::ClosePath ? 0
                                                                                : 1;
            for (int k = 0; k < points; ++k) {
                const Point p = elements[i].points[static_cast<std::size_t>(k)];
                box = Box{std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                          std::max(box.y1, p.y)};
            }
        }
        boxes.push_back(box);
    }
    std::vector<std::size_t> group(count);
    for (std::size_t s = 0; s < count; ++s) {
        group[s] = s;
    }
    const auto root = [&](std::size_t s) {
        while (group[s] != s) {
            s = group[s] = group[group[s]];
        }
        return s;
    };
    // Bounds closer than a hundredth of a unit count as meeting.
    constexpr double near = 0.01;
    for (std::size_t a = 0; a < count; ++a) {
        for (std::size_t b = a + 1; b < count; ++b) {
            const Box& p = boxes[a];
            const Box& q = boxes[b];
            if (p.x0 <= q.x1 + near && q.x0 <= p.x1 + near && p.y0 <= q.y1 + near && q.y0 <= p.y1 + near) {
                group[root(a)] = root(b);
            }
        }
    }
    std::vector<BezierPath> parts;
    std::vector<std::size_t> partOfRoot(count, count);
    for (std::size_t s = 0; s < count; ++s) {
        const std::size_t r = root(s);
        if (partOfRoot[r] == count) {
            partOfRoot[r] = parts.size();
            parts.emplace_back();
            parts.back().setWindingRule(path.windingRule());
        }
        BezierPath& part = parts[partOfRoot[r]];
        const std::size_t end = s + 1 < count ? starts[s + 1] : elements.size();
        for (std::size_t i = starts[s]; i < end; ++i) {
            const PathElement& e = elements[i];
            switch (e.type) {
            case PathElementType::MoveTo:
                part.moveTo(e.points[0]);
                break;
            case PathElementType::LineTo:
                part.lineTo(e.points[0]);
                break;
            case PathElementType::CurveTo:
                part.curveTo(e.points[0], e.points[1], e.points[2]);
                break;
            case PathElementType::ClosePath:
                part.closePath();
                break;
            }
        }
    }
    return parts;
}

template <typename Out>
void appendFormUse(Out& out, const AffineTransform& placed, int form) {
    out.append("q ");
    appendMatrix(out, placed);
    out.append(" cm /G");
    appendInteger(out, form);
    out.append(" Do Q\n");
}

template <typename Out>
void appendRect(Out& out, const Rect& r) {
    appendNumbers(out, {r.x(), r.y(), r.width(), r.height()});
    out.append(" re\n");
}

// Whether the transform keeps angles and scales both ways alike, so that a line width maps to one width.
bool isSimilarity(const AffineTransform& t, double& scale) {
    const double a = t.m11 * t.m11 + t.m12 * t.m12;
    const double b = t.m21 * t.m21 + t.m22 * t.m22;
    const double dot = t.m11 * t.m21 + t.m12 * t.m22;
    const double tolerance = 1e-9 * std::max(a, b);
    if (std::abs(a - b) > tolerance || std::abs(dot) > tolerance) {
        return false;
    }
    scale = std::sqrt(a);
    return true;
}

// A rectangle's edges, found once for the many times a clip is asked whether it holds a drawing.
struct Edges {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    Edges() = default;
    // As Rect::minX() and the others give them, without a call for each.
    explicit Edges(const Rect& r)
        : minX(std::min(r.origin.x, r.origin.x + r.size.width)),
          minY(std::min(r.origin.y, r.origin.y + r.size.height)),
          maxX(std::max(r.origin.x, r.origin.x + r.size.width)),
          maxY(std::max(r.origin.y, r.origin.y + r.size.height)) {}
};

// AffineTransform::transformRect worked out in place, term for term so that it gives the same bits: the
// bounds of the four corners, without the calls for each corner, edge and point of the many rectangles
// a page transforms.
Rect transformedRect(const AffineTransform& t, const Rect& r) {
    const Edges e(r);
    return boundingRectOfPoints(
        {{t.m11 * e.minX + t.m21 * e.minY + t.tX, t.m12 * e.minX + t.m22 * e.minY + t.tY},
         {t.m11 * e.maxX + t.m21 * e.minY + t.tX, t.m12 * e.maxX + t.m22 * e.minY + t.tY},
         {t.m11 * e.maxX + t.m21 * e.maxY + t.tX, t.m12 * e.maxX + t.m22 * e.maxY + t.tY},
         {t.m11 * e.minX + t.m21 * e.maxY + t.tX, t.m12 * e.minX + t.m22 * e.maxY + t.tY}});
}

// Whether the rectangle holds the other whole (to a millionth of a point).
bool holds(const Edges& outer, const Edges& inner) {
    constexpr double e = 1e-6;
    return inner.minX >= outer.minX - e && inner.maxX <= outer.maxX + e && inner.minY >= outer.minY - e &&
           inner.maxY <= outer.maxY + e;
}

int permille(double alpha) {
    return static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 1000));
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

QByteArray hex4(unsigned value) {
    const char digits[4] = {kHexDigits[(value >> 12) & 0xF], kHexDigits[(value >> 8) & 0xF],
                            kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
    return QByteArray(digits, 4);
}

// Appends the byte as two hex digits (a glyph's code in a text string).
template <typename Out>
void appendHex2(Out& out, unsigned value) {
    const char digits[2] = {kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
    out.append(digits, 2);
}

} // namespace

// Hashes an outline's key from its length and a few of its points spread over it, rather than from every
// byte: two keys alike there are told apart by comparing them whole, as a key found is compared anyway.
struct OutlineKeyHash {
    // Not noexcept, so that the maps keep each key's hash and compare keys only of the same hash.
    std::size_t operator()(const std::string& key) const {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        std::uint64_t hash = key.size() * kMultiplier;
        const auto mix = [&](std::uint64_t word) {
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        };
        constexpr std::size_t kWord = sizeof(std::uint64_t);
        if (key.size() < kWord) {
            std::uint64_t word = 0;
            std::memcpy(&word, key.data(), key.size());
            mix(word);
            return static_cast<std::size_t>(hash);
        }
        constexpr std::size_t kSamples = 8;
        const std::size_t step = std::max(kWord, key.size() / kSamples);
        for (std::size_t at = 0; at + kWord <= key.size(); at += step) {
            std::uint64_t word;
            std::memcpy(&word, key.data() + at, kWord);
            mix(word);
        }
        std::uint64_t last;
        std::memcpy(&last, key.data() + key.size() - kWord, kWord);
        mix(last);
        return static_cast<std::size_t>(hash);
    }
};

class PdfWriter::Impl {
public:
    Impl(const QString& path, bool background) : file_(path) {
        open_ = file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (open_) {
            sink_.emplace(file_, background);
            sink_->write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        }
    }

    bool open_ = false;
    QFile file_;
    // Writes the file, once open; ended (its thread joined) before the file is closed.
    std::optional<FileSink> sink_;
    int objects_ = 4; // 0 unused; 1 catalog, 2 page tree, 3 shared resources
    std::vector<int> pages_;
    std::unique_ptr<GraphicsContext> page_;
    Size pageSize_;
    ContentBuffer content_;

    // Forms: the outline (relative to its first point) to the form's number.
    std::unordered_map<std::string, int, OutlineKeyHash> formByOutline_;
    std::vector<int> formObjects_;
    // How often each outline without a form of its own has been drawn.
    std::unordered_map<std::string, int, OutlineKeyHash> composedUses_;
    // Images by their pixels' key.
    std::unordered_map<qint64, int> imageByKey_;
    std::vector<int> imageObjects_;
    // Opacities (permille) used for fills and for strokes.
    std::set<int> fillAlphas_;
    std::set<int> strokeAlphas_;

    // A face used for text, and the glyphs of it the document shows, 256 to an embedded font.
    struct Face {
        QRawFont font;                                                // at kFontUnits pixels
        std::unordered_map<quint32, std::pair<int, int>> codeOfGlyph; // glyph -> (font, code)
        // Each glyph's advance (in the face's units), asked of the font once: the font loads the glyph
        // for every question, and the runs that are laid out anew (a page's footer) use the same glyphs.
        std::unordered_map<quint32, double> advanceOfGlyph;
        struct Embedded {
            int object = 0;
            int name = 0;
            std::vector<quint32> glyphs;
            std::vector<QString> text; // what each code stands for
        };
        std::vector<Embedded> fonts;
    };
    std::map<QString, Face> faces_;
    int fontNames_ = 0;

    // The unseen text laid over outlines that read as text (a chord symbol, a tempo mark): characters
    // shown by codes of fonts of their own, 256 to a font, that are never drawn and so need glyphs that
    // draw nothing, the map back to the characters and one advance for every code.
    struct LayerFont {
        int object = 0;
        int name = 0;
        std::vector<QString> text; // the character of each code
    };
    std::vector<LayerFont> layerFonts_;
    // A character to its font's name and its code.
    std::unordered_map<char32_t, std::pair<int, int>> layerCodeOf_;

    // The document's title, as the file's information gives it (empty: none).
    QString title_;

    std::pair<int, int> layerCodeFor(char32_t character) {
        const auto found = layerCodeOf_.find(character);
        if (found != layerCodeOf_.end()) {
            return found->second;
        }
        if (layerFonts_.empty() || layerFonts_.back().text.size() >= 256) {
            LayerFont font;
            font.object = allocate();
            font.name = fontNames_++;
            layerFonts_.push_back(std::move(font));
        }
        LayerFont& font = layerFonts_.back();
        const std::pair<int, int> code{font.name, static_cast<int>(font.text.size())};
        font.text.push_back(QString::fromUcs4(&character, 1));
        layerCodeOf_.emplace(character, code);
        return code;
    }

    // Outlines filled under the nonzero rule, as the glyphs of fonts of shapes, 256 to a font: one
    // compact program holds them all, and a use shows a glyph where a form would need a placing of its own.
    struct ShapeFont {
        int object = 0;
        int name = 0;
        std::vector<QByteArray> charStrings;
        std::optional<Rect> box; // in font units
    };
    std::vector<ShapeFont> shapeFonts_;
    // The outline (relative to its first point) to its font's name and code; a code of -1 when no
    // charstring holds it.
    std::unordered_map<std::string, std::pair<int, int>, OutlineKeyHash> shapeByOutline_;
    // A glyph shown at an offset from an outline's first point.
    struct PlacedShape {
        int font;
        int code;
        Point offset;
    };
    // The outline (nonzero rule, relative to its first point) to the glyphs that show it: one, or for an
    // outline of parts that lie apart (the letters and figures of a chord symbol) a glyph for each part,
    // shared with the others, until it has been drawn often enough for a glyph of its own to cost less;
    // empty when a part cannot be a glyph.
    std::unordered_map<std::string, std::vector<PlacedShape>, OutlineKeyHash> shapesOfOutline_;

    // The outline is given as drawn with its first point; it is moved to the origin only when it is new.
    const std::vector<PlacedShape>& shapesFor(const BezierPath& path, Point origin, const std::string& key) {
        const auto relativeOutline = [&] {
            BezierPath relative = path;
            relative.translate(-origin.x, -origin.y);
            return relative;
        };
        auto found = shapesOfOutline_.find(key);
        if (found != shapesOfOutline_.end()) {
            if (found->second.size() > 1 && ++composedUses_[key] >= kComposedFormUses) {
                if (const auto whole = shapeFor(relativeOutline(), key)) {
                    found->second = {PlacedShape{whole->first, whole->second, Point{0, 0}}};
                }
            }
            return found->second;
        }
        const BezierPath relative = relativeOutline();
        std::vector<PlacedShape> shapes;
        std::vector<BezierPath> parts = separateOutlines(relative);
        for (BezierPath& part : parts) {
            const Point origin = part.elementAt(0).points[0];
            part.translate(-origin.x, -origin.y);
            const std::optional<std::pair<int, int>> shape = shapeFor(part, outlineKey(part));
            if (!shape) {
                shapes.clear();
                break;
            }
            shapes.push_back({shape->first, shape->second, origin});
        }
        if (shapes.size() > 1) {
            composedUses_[key] = 1;
        }
        return shapesOfOutline_.emplace(key, std::move(shapes)).first->second;
    }

    int allocate() { return objects_++; }

    // A stream object (see FileSink::writeStream).
    void writeStream(int number, QByteArray entries, QByteArray data, int level = kSharedCompressionLevel,
                     bool page = false) {
        if (sink_) {
            sink_->writeStream(number, std::move(entries), std::move(data), level, page);
        }
    }

    void writeObject(int number, QByteArray body) {
        if (sink_) {
            sink_->writeObject(number, std::move(body));
        }
    }

    // The form of a filled outline (given relative to its first point); its name's number.
    // The outline as a key: its winding rule, its elements and their points to a thousandth of a unit
    // (outlines that differ less draw the same).
    static std::string outlineKey(const BezierPath& relative) {
        std::string key;
        outlineKey(relative, Point{0, 0}, key);
        return key;
    }

    // The key of the outline moved by -origin, into `key` (whose memory is used again); answers the bounds
    // of the outline's points as it stands, as BezierPath::controlPointBounds gives them, found on the
    // same walk.
    static Rect outlineKey(const BezierPath& path, Point origin, std::string& key) {
        // Sized for the most an outline can take, written in place, then cut to what it took.
        key.resize(path.elementCount() * (1 + 3 * 2 * sizeof(std::int32_t)) + 1);
        char* out = key.data();
        *out++ = path.windingRule() == WindingRule::EvenOdd ? 'e' : 'n';
        // The bounds start at the first point, as BezierPath's do.
        Point first;
        bool any = false;
        for (const PathElement& element : path.elements()) {
            if (element.type != PathElementType::ClosePath) {
                first = element.points[0];
                any = true;
                break;
            }
        }
        if (!any) {
            for (const PathElement& element : path.elements()) {
                *out++ = static_cast<char>(element.type);
            }
            key.resize(static_cast<std::size_t>(out - key.data()));
            return Rect();
        }
#if defined(__SSE2__)
        Rect bounds;
        if (const char* end = packedOutlineKey(path, origin, first, out, bounds)) {
            key.resize(static_cast<std::size_t>(end - key.data()));
            return bounds;
        }
#endif
        double minX = first.x;
        double minY = first.y;
        double maxX = first.x;
        double maxY = first.y;
        for (const PathElement& element : path.elements()) {
            *out++ = static_cast<char>(element.type);
            const int points = element.type == PathElementType::CurveTo     ? 3
                               : element.type == PathElementType::ClosePath ? 0
                                                                            : 1;
            for (int i = 0; i < points; ++i) {
                const Point p = element.points[static_cast<std::size_t>(i)];
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
                // As BezierPath::translate moves a point, so that the key is that of the moved outline.
                const std::int32_t xy[2] = {
                    static_cast<std::int32_t>(roundToWhole((p.x + -origin.x) * 1000)),
                    static_cast<std::int32_t>(roundToWhole((p.y + -origin.y) * 1000))};
                std::memcpy(out, xy, sizeof xy);
                out += sizeof xy;
            }
        }
        key.resize(static_cast<std::size_t>(out - key.data()));
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }

#if defined(__SSE2__)
    // The key's points and the bounds as outlineKey works them out, a point's two coordinates at a time:
    // where the key ends, or null when a coordinate is not finite or its key would not fit 32 bits, where
    // converting two at a time would not round as roundToWhole does (outlineKey then works them out one by
    // one). Within those, adding a half with the value's sign and cutting off the fraction is rounding half
    // away from zero, as roundToWhole rounds.
    static const char* packedOutlineKey(const BezierPath& path, Point origin, Point first, char* out,
                                        Rect& bounds) {
        const __m128d signBit = _mm_set1_pd(-0.0);
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d thousand = _mm_set1_pd(1000);
        const __m128d back = _mm_xor_pd(_mm_set_pd(origin.y, origin.x), signBit); // -origin
        __m128d low = _mm_set_pd(first.y, first.x);
        __m128d high = low;
        __m128d sum = _mm_setzero_pd();
        for (const PathElement& element : path.elements()) {
            *out++ = static_cast<char>(element.type);
            const int points = element.type == PathElementType::CurveTo     ? 3
                               : element.type == PathElementType::ClosePath ? 0
                                                                            : 1;
            for (int i = 0; i < points; ++i) {
                const __m128d p = _mm_loadu_pd(&element.points[static_cast<std::size_t>(i)].x);
                // (p < low ? p : low) and (p > high ? p : high), as std::min and std::max take them.
                low = _mm_min_pd(p, low);
                high = _mm_max_pd(p, high);
                sum = _mm_add_pd(sum, p);
                const __m128d v = _mm_mul_pd(_mm_add_pd(p, back), thousand);
                const __m128d rounded = _mm_add_pd(v, _mm_or_pd(_mm_and_pd(v, signBit), half));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(rounded));
                out += 2 * sizeof(std::int32_t);
            }
        }
        double sums[2];
        double lows[2];
        double highs[2];
        _mm_storeu_pd(sums, sum);
        _mm_storeu_pd(lows, low);
        _mm_storeu_pd(highs, high);
        // A sum that is finite has no coordinate that is not; the key's coordinates grow with the outline's,
        // so that the bounds' keys bound them all.
        constexpr double kMost = 2147483647.0;
        const double o[2] = {origin.x, origin.y};
        for (int axis = 0; axis < 2; ++axis) {
            if (!std::isfinite(sums[axis]) || !(std::abs((lows[axis] + -o[axis]) * 1000) < kMost) ||
                !(std::abs((highs[axis] + -o[axis]) * 1000) < kMost)) {
                return nullptr;
            }
        }
        bounds = Rect(lows[0], lows[1], highs[0] - lows[0], highs[1] - lows[1]);
        return out;
    }
#endif

    // Draws the parts of a composed outline, placed by `placed`: each part large enough for a form through
    // its shared form, the small ones filled together in place.
    template <typename Out>
    void appendParts(Out& out, std::vector<BezierPath>& parts, WindingRule rule,
                     const AffineTransform& placed) {
        BezierPath small;
        small.setWindingRule(rule);
        for (BezierPath& part : parts) {
            if (part.elementCount() < kFormElements) {
                small.appendPath(part);
                continue;
            }
            const Point origin = part.elementAt(0).points[0];
            part.translate(-origin.x, -origin.y);
            AffineTransform partPlaced = AffineTransform::translation(origin.x, origin.y);
            partPlaced.appendTransform(placed);
            appendFormUse(out, partPlaced, formFor(part));
        }
        if (!small.isEmpty()) {
            appendPathOperators(out, small, placed);
            out.append(rule == WindingRule::EvenOdd ? "f*\n" : "f\n");
        }
    }

    int formFor(const BezierPath& relative) {
        return formFor(relative, outlineKey(relative));
    }

    int formFor(const BezierPath& relative, std::string key) {
        const auto found = formByOutline_.find(key);
        if (found != formByOutline_.end()) {
            return found->second;
        }
        const int number = allocate();
        const int name = static_cast<int>(formObjects_.size());
        formObjects_.push_back(number);
        formByOutline_.emplace(std::move(key), name);
        QByteArray data;
        const char* fill = relative.windingRule() == WindingRule::EvenOdd ? "f*\n" : "f\n";
        // A composed outline (a chord symbol's letters and figures) places the forms of its parts, which
        // it shares with the others.
        std::vector<BezierPath> parts = separateOutlines(relative);
        const bool composed = parts.size() > 1;
        if (composed) {
            appendParts(data, parts, relative.windingRule(), AffineTransform());
        } else {
            appendPathOperators(data, relative, AffineTransform());
            data.append(fill);
        }
        const Rect box = relative.controlPointBounds().insetBy(-1, -1);
        QByteArray entries = "/Subtype /Form /BBox [";
        appendNumbers(entries, {box.minX(), box.minY(), box.maxX(), box.maxY()});
        entries += "]";
        if (composed) {
            entries += " /Resources 3 0 R";
        }
        writeStream(number, entries, data);
        return name;
    }

    // The glyph filling the outline (relative to its first point, nonzero rule): its font's name and its
    // code; none when a charstring cannot hold it.
    std::optional<std::pair<int, int>> shapeFor(const BezierPath& relative, std::string key) {
        auto found = shapeByOutline_.find(key);
        if (found == shapeByOutline_.end()) {
            BezierPath glyph = relative;
            glyph.transformUsingAffineTransform(AffineTransform::scaling(kShapeUnits, kShapeUnits));
            std::optional<QByteArray> charString = cffCharString(glyph);
            std::pair<int, int> shape{-1, -1};
            if (charString) {
                if (shapeFonts_.empty() || shapeFonts_.back().charStrings.size() >= 256) {
                    ShapeFont font;
                    font.object = allocate();
                    font.name = fontNames_++;
                    shapeFonts_.push_back(std::move(font));
                }
                ShapeFont& font = shapeFonts_.back();
                shape = {font.name, static_cast<int>(font.charStrings.size())};
                font.charStrings.push_back(std::move(*charString));
                const Rect box = glyph.controlPointBounds();
                font.box = font.box ? font.box->unionWith(box) : box;
            }
            found = shapeByOutline_.emplace(std::move(key), shape).first;
        }
        if (found->second.second < 0) {
            return std::nullopt;
        }
        return found->second;
    }

    // The dictionaries and program of an embedded font of glyphs `g0`, `g1`, ... that are shown by code.
    // A charstring that gives no width is `defaultWidth` wide.
    void writeFont(int object, const QByteArray& name, const std::vector<QByteArray>& charStrings,
                   const QByteArray& widths, const std::array<int, 4>& bbox, int toUnicode,
                   int defaultWidth = 0) {
        const int program = allocate();
        writeStream(program, "/Subtype /Type1C", cffFont(name, charStrings, bbox, defaultWidth));
        QByteArray differences = "[0";
        for (std::size_t code = 0; code < charStrings.size(); ++code) {
            differences += " /g" + QByteArray::number(static_cast<qulonglong>(code));
        }
        differences += ']';
        const int descriptor = allocate();
        QByteArray boxOperands;
        appendNumbers(boxOperands,
                      {static_cast<double>(bbox[0]), static_cast<double>(bbox[1]),
                       static_cast<double>(bbox[2]), static_cast<double>(bbox[3])},
                      0);
        // Flags 4: the glyphs are not those of the standard Latin set, and are found by the font's own
        // names.
        writeObject(descriptor, "<</Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" +
                                    boxOperands + "] /ItalicAngle 0 /Ascent " + QByteArray::number(bbox[3]) +
                                    " /Descent " + QByteArray::number(bbox[1]) + " /CapHeight " +
                                    QByteArray::number(bbox[3]) + " /StemV 80 /FontFile3 " +
                                    QByteArray::number(program) + " 0 R>>");
        QByteArray font = "<</Type /Font /Subtype /Type1 /BaseFont /" + name + " /FirstChar 0 /LastChar " +
                          QByteArray::number(static_cast<qulonglong>(charStrings.size() - 1)) + " /Widths [" +
                          widths + "] /Encoding <</Type /Encoding /Differences " + differences +
                          ">> /FontDescriptor " + QByteArray::number(descriptor) + " 0 R";
        if (toUnicode > 0) {
            font += " /ToUnicode " + QByteArray::number(toUnicode) + " 0 R";
        }
        writeObject(object, font + ">>");
    }

    static std::array<int, 4> wholeBox(const std::optional<Rect>& box) {
        if (!box) {
            return {0, 0, 0, 0};
        }
        return {static_cast<int>(std::floor(box->minX())), static_cast<int>(std::floor(box->minY())),
                static_cast<int>(std::ceil(box->maxX())), static_cast<int>(std::ceil(box->maxY()))};
    }

    void writeShapeFonts() {
        if (shapeFonts_.empty()) {
            return;
        }
        // Shapes are not text: their codes map to no characters, so that a reader that extracts the page's
        // text takes nothing for them (without a map it would make letters of the glyphs' names). One map
        // serves every font of shapes: the first is the fullest.
        const int toUnicode = allocate();
        writeStream(toUnicode, QByteArray(),
                    unicodeMap(std::vector<QString>(shapeFonts_.front().charStrings.size()),
                               /*emptyToNothing=*/true));
        for (const ShapeFont& font : shapeFonts_) {
            // Each use places its glyph itself: the advances are never used.
            QByteArray widths;
            for (std::size_t i = 0; i < font.charStrings.size(); ++i) {
                widths += "0 ";
            }
            writeFont(font.object, subsetTag(font.name) + "+Shapes", font.charStrings, widths,
                      wholeBox(font.box), toUnicode);
        }
    }

    // The image's object name's number; written once per distinct image.
    int imageFor(const QImage& source) {
        const auto found = imageByKey_.find(source.cacheKey());
        if (found != imageByKey_.end()) {
            return found->second;
        }
        const QImage image = source.convertToFormat(QImage::Format_ARGB32);
        QByteArray rgb;
        QByteArray alpha;
        rgb.reserve(image.width() * image.height() * 3);
        alpha.reserve(image.width() * image.height());
        bool opaque = true;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                rgb.append(static_cast<char>(qRed(line[x])));
                rgb.append(static_cast<char>(qGreen(line[x])));
                rgb.append(static_cast<char>(qBlue(line[x])));
                alpha.append(static_cast<char>(qAlpha(line[x])));
                opaque = opaque && qAlpha(line[x]) == 255;
            }
        }
        const QByteArray size =
            " /Width " + QByteArray::number(image.width()) + " /Height " + QByteArray::number(image.height());
        const int number = allocate();
        QByteArray entries =
            "/Type /XObject /Subtype /Image" + size + " /BitsPerComponent 8 /ColorSpace /DeviceRGB";
        if (!opaque) {
            const int mask = allocate();
            writeStream(mask,
                        "/Type /XObject /Subtype /Image" + size +
                            " /BitsPerComponent 8 /ColorSpace /DeviceGray",
                        alpha);
            entries += " /SMask " + QByteArray::number(mask) + " 0 R";
        }
        writeStream(number, entries, rgb);
        const int name = static_cast<int>(imageObjects_.size());
        imageObjects_.push_back(number);
        imageByKey_.emplace(source.cacheKey(), name);
        return name;
    }

    Face& faceFor(const QRawFont& font) {
        const QString key = font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|') +
                            QString::number(font.weight()) + QLatin1Char('|') +
                            QString::number(static_cast<int>(font.style()));
        auto found = faces_.find(key);
        if (found == faces_.end()) {
            Face face;
            face.font = font;
            face.font.setPixelSize(kFontUnits);
            found = faces_.emplace(key, std::move(face)).first;
        }
        return found->second;
    }

    // The embedded font and code that show the glyph.
    std::pair<int, int> codeFor(Face& face, quint32 glyph, const QString& text) {
        const auto found = face.codeOfGlyph.find(glyph);
        if (found != face.codeOfGlyph.end()) {
            auto& [font, code] = found->second;
            Face::Embedded& embedded = face.fonts[static_cast<std::size_t>(font)];
            if (embedded.text[static_cast<std::size_t>(code)].isEmpty()) {
                embedded.text[static_cast<std::size_t>(code)] = text;
            }
            return {embedded.name, code};
        }
        if (face.fonts.empty() || face.fonts.back().glyphs.size() >= 256) {
            Face::Embedded embedded;
            embedded.object = allocate();
            embedded.name = fontNames_++;
            face.fonts.push_back(std::move(embedded));
        }
        Face::Embedded& embedded = face.fonts.back();
        const int code = static_cast<int>(embedded.glyphs.size());
        embedded.glyphs.push_back(glyph);
        embedded.text.push_back(text);
        face.codeOfGlyph.emplace(glyph, std::make_pair(static_cast<int>(face.fonts.size()) - 1, code));
        return {embedded.name, code};
    }

    // A subset's tag: six capitals of its own, as a font made from part of a face is named.
    static QByteArray subsetTag(int number) {
        QByteArray tag(6, 'A');
        for (int i = 5; i >= 0 && number > 0; --i, number /= 26) {
            tag[i] = static_cast<char>('A' + number % 26);
        }
        return tag;
    }

    // The face's name as a PDF name: its family and style, letters and digits only.
    static QByteArray postScriptName(const QRawFont& font) {
        QByteArray name;
        for (const QChar c : font.familyName() + QLatin1Char('-') + font.styleName()) {
            if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-'))) {
                name.append(static_cast<char>(c.unicode()));
            }
        }
        return name.isEmpty() || name == "-" ? QByteArray("Face") : name;
    }

    // Each embedded font as a compact font program of the outlines its glyphs have in the face, with
    // the advances the text was laid out with.
    void writeFonts() {
        for (auto& [key, face] : faces_) {
            for (const Face::Embedded& embedded : face.fonts) {
                std::vector<QByteArray> charStrings;
                QByteArray widths;
                Rect box;
                bool anyBox = false;
                for (std::size_t code = 0; code < embedded.glyphs.size(); ++code) {
                    const quint32 glyph = embedded.glyphs[code];
                    const QList<QPointF> advance = face.font.advancesForGlyphIndexes(QList<quint32>{glyph});
                    const double width = advance.isEmpty() ? 0 : advance.first().x();
                    // Outlines come y down; a font's space is y up.
                    const QPainterPath outline = face.font.pathForGlyph(glyph);
                    BezierPath path;
                    for (int i = 0; i < outline.elementCount(); ++i) {
                        const QPainterPath::Element e = outline.elementAt(i);
                        if (e.type == QPainterPath::CurveToElement && i + 2 < outline.elementCount()) {
                            const QPainterPath::Element b = outline.elementAt(i + 1);
                            const QPainterPath::Element c = outline.elementAt(i + 2);
                            path.curveTo({e.x, -e.y}, {b.x, -b.y}, {c.x, -c.y});
                            i += 2;
                        } else if (e.type == QPainterPath::MoveToElement) {
                            path.moveTo({e.x, -e.y});
                        } else {
                            path.lineTo({e.x, -e.y});
                        }
                    }
                    // An outline too large for a charstring is left out (it would fill a thousand ems).
                    charStrings.push_back(cffCharString(path).value_or(QByteArray(1, '\x0e')));
                    appendNumber(widths, width, 0);
                    widths += ' ';
                    const QRectF bounds = outline.boundingRect();
                    if (!bounds.isEmpty()) {
                        const Rect glyphBox(bounds.left(), -bounds.bottom(), bounds.width(), bounds.height());
                        box = anyBox ? box.unionWith(glyphBox) : glyphBox;
                        anyBox = true;
                    }
                }
                const int toUnicode = allocate();
                writeStream(toUnicode, QByteArray(), unicodeMap(embedded));
                writeFont(embedded.object, subsetTag(embedded.name) + '+' + postScriptName(face.font),
                          charStrings, widths, wholeBox(anyBox ? std::optional<Rect>(box) : std::nullopt),
                          toUnicode);
            }
        }
    }

    static QByteArray unicodeMap(const Face::Embedded& embedded) {
        return unicodeMap(embedded.text);
    }

    // The map of codes to the characters they stand for; a code without characters is left out of it, or,
    // with `emptyToNothing`, mapped to none.
    static QByteArray unicodeMap(const std::vector<QString>& textOfCode, bool emptyToNothing = false) {
        QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
        std::vector<std::pair<int, QString>> entries;
        for (std::size_t code = 0; code < textOfCode.size(); ++code) {
            if (emptyToNothing || !textOfCode[code].isEmpty()) {
                entries.emplace_back(static_cast<int>(code), textOfCode[code]);
            }
        }
        for (std::size_t start = 0; start < entries.size(); start += 100) {
            const std::size_t end = std::min(entries.size(), start + 100);
            map += QByteArray::number(static_cast<qulonglong>(end - start)) + " beginbfchar\n";
            for (std::size_t i = start; i < end; ++i) {
                map += '<';
                appendHex2(map, static_cast<unsigned>(entries[i].first));
                map += "> <";
                for (const QChar c : entries[i].second) {
                    map += hex4(c.unicode());
                }
                map += ">\n";
            }
            map += "endbfchar\n";
        }
        map += "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
        return map;
    }

    // The fonts of the text laid over outlines: each code as wide as the others, a line from the baseline
    // to one em above, so that a run set to its outline's width and height covers it. What they show is
    // never drawn (render mode 3), yet a font a file does not carry is refused by print shops and archives:
    // each carries a program of glyphs that draw nothing, a few bytes a code.
    void writeLayerFonts() {
        for (const LayerFont& font : layerFonts_) {
            // Each charstring only ends (endchar): the glyph draws nothing and is as wide as the font's
            // default.
            const std::vector<QByteArray> empty(font.text.size(), QByteArray(1, static_cast<char>(14)));
            QByteArray widths;
            for (std::size_t i = 0; i < font.text.size(); ++i) {
                widths += QByteArray::number(kLayerAdvance) + ' ';
            }
            const int toUnicode = allocate();
            writeStream(toUnicode, QByteArray(), unicodeMap(font.text));
            writeFont(font.object, subsetTag(font.name) + '+' + kLayerFontName, empty, widths,
                      {0, 0, kLayerAdvance, 1000}, toUnicode, kLayerAdvance);
        }
    }

    // The document information: the title, and the program that made the file. Its object's number.
    int writeInformation() {
        const int number = allocate();
        QByteArray info = "<<";
        if (!title_.isEmpty()) {
            info += " /Title " + textString(title_);
        }
        info += " /Creator (Tovrin) /Producer (Tovrin) >>";
        writeObject(number, info);
        return number;
    }

    // The text as a PDF text string: printable ASCII as a literal string, its parentheses and backslashes
    // escaped; anything else as UTF-16BE behind its byte order mark, in hex.
    static QByteArray textString(const QString& text) {
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
        if (plain) {
            QByteArray literal = "(";
            for (const QChar c : text) {
                const char byte = static_cast<char>(c.unicode());
                if (byte == '(' || byte == ')' || byte == '\\') {
                    literal += '\\';
                }
                literal += byte;
            }
            return literal + ')';
        }
        QByteArray hex = "<FEFF";
        for (const QChar c : text) {
            hex += hex4(c.unicode());
        }
        return hex + '>';
    }

    void writeResources() {
        QByteArray resources = "<<";
        if (!formObjects_.empty() || !imageObjects_.empty()) {
            resources += " /XObject <<";
            for (std::size_t i = 0; i < formObjects_.size(); ++i) {
                resources += " /G" + QByteArray::number(static_cast<qulonglong>(i)) + ' ' +
                             QByteArray::number(formObjects_[i]) + " 0 R";
            }
            for (std::size_t i = 0; i < imageObjects_.size(); ++i) {
                resources += " /I" + QByteArray::number(static_cast<qulonglong>(i)) + ' ' +
                             QByteArray::number(imageObjects_[i]) + " 0 R";
            }
            resources += ">>";
        }
        if (!faces_.empty() || !shapeFonts_.empty() || !layerFonts_.empty()) {
            resources += " /Font <<";
            for (const auto& [key, face] : faces_) {
                for (const Face::Embedded& embedded : face.fonts) {
                    resources += " /T" + QByteArray::number(embedded.name) + ' ' +
                                 QByteArray::number(embedded.object) + " 0 R";
                }
            }
            for (const ShapeFont& font : shapeFonts_) {
                resources +=
                    " /T" + QByteArray::number(font.name) + ' ' + QByteArray::number(font.object) + " 0 R";
            }
            for (const LayerFont& font : layerFonts_) {
                resources +=
                    " /T" + QByteArray::number(font.name) + ' ' + QByteArray::number(font.object) + " 0 R";
            }
            resources += ">>";
        }
        if (!fillAlphas_.empty() || !strokeAlphas_.empty()) {
            resources += " /ExtGState <<";
            for (const int a : fillAlphas_) {
                QByteArray value;
                appendNumber(value, a / 1000.0, 3);
                resources += " /f" + QByteArray::number(a) + " <</ca " + value + ">>";
            }
            for (const int a : strokeAlphas_) {
                QByteArray value;
                appendNumber(value, a / 1000.0, 3);
                resources += " /s" + QByteArray::number(a) + " <</CA " + value + ">>";
            }
            resources += ">>";
        }
        resources += " >>";
        writeObject(3, resources);
    }

    // A run of text as Qt lays it out on one line, with what the drawing takes of its font: kept for every
    // run drawn again (a header on each page, a word in many bars), as it depends on the text and the
    // font alone and laying it out costs much more than writing it.
    struct LaidOutText {
        struct Glyphs {
            Face* face = nullptr;
            double pixelSize = 0;
            std::vector<quint32> glyphs;
            std::vector<QPointF> positions;
            std::vector<QString> text;    // what each glyph stands for, as far as one character gives it
            std::vector<double> advances; // in the face's units
        };
        bool hasLine = false;
        double ascent = 0; // the line's
        std::vector<Glyphs> runs;
        double ascender = 0;
        double descender = 0;
        double lineThickness = 0;
        double underlinePosition = 0;
        double strikeoutPosition = 0;
    };
    struct TextKey {
        QString text;
        QString fontName;
        QString family;
        QString style;
        double size = 0;
        bool substitute = false;
        friend bool operator==(const TextKey&, const TextKey&) = default;
    };
    struct TextKeyHash {
        std::size_t operator()(const TextKey& key) const noexcept {
            return qHashMulti(0, key.text, key.fontName, key.family, key.style, key.size, key.substitute);
        }
    };
    std::unordered_map<TextKey, LaidOutText, TextKeyHash> laidOutText_;

    const LaidOutText& laidOut(const TextRun& run) {
        TextKey key{run.text,
                    run.font.fontName(),
                    run.font.familyName(),
                    run.font.styleName(),
                    run.font.pointSize(),
                    run.font.isSubstitute()};
        const auto found = laidOutText_.find(key);
        if (found != laidOutText_.end()) {
            return found->second;
        }
        LaidOutText laid;
        QTextLayout layout(run.text, run.font.qFontForDevice(72), &Font::measuringDevice());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(1e7);
        }
        layout.endLayout();
        if (line.isValid()) {
            laid.hasLine = true;
            laid.ascent = line.ascent();
            const Font::Metrics metrics = run.font.metrics();
            laid.ascender = metrics.ascender;
            laid.descender = metrics.descender;
            laid.lineThickness = metrics.lineThickness;
            laid.underlinePosition = metrics.underlinePosition;
            laid.strikeoutPosition = metrics.strikeoutPosition;
            const QList<QGlyphRun> glyphRuns = line.glyphRuns();
            for (const QGlyphRun& glyphRun : glyphRuns) {
                const QList<quint32> glyphs = glyphRun.glyphIndexes();
                const QList<QPointF> positions = glyphRun.positions();
                if (glyphs.isEmpty() || glyphs.size() != positions.size()) {
                    continue;
                }
                const QRawFont rawFont = glyphRun.rawFont();
                LaidOutText::Glyphs out;
                out.face = &faceFor(rawFont);
                out.pixelSize = rawFont.pixelSize();
                QHash<quint32, QString> textOfGlyph;
                for (const uint ucs : run.text.toUcs4()) {
                    const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ucs), 1);
                    const QList<quint32> indexes = rawFont.glyphIndexesForString(character);
                    if (indexes.size() == 1 && !textOfGlyph.contains(indexes.first())) {
                        textOfGlyph.insert(indexes.first(), character);
                    }
                }
                // Each glyph's own advance, none kerned against its neighbour: those the face does not know
                // yet are asked for at once.
                QList<quint32> unknown;
                for (const quint32 glyph : glyphs) {
                    if (!out.face->advanceOfGlyph.contains(glyph)) {
                        unknown.push_back(glyph);
                    }
                }
                if (!unknown.isEmpty()) {
                    const QList<QPointF> advances = out.face->font.advancesForGlyphIndexes(unknown);
                    if (advances.size() == unknown.size()) {
                        for (qsizetype i = 0; i < unknown.size(); ++i) {
                            out.face->advanceOfGlyph.emplace(unknown[i], advances[i].x());
                        }
                    }
                }
                for (qsizetype i = 0; i < glyphs.size(); ++i) {
                    out.glyphs.push_back(glyphs[i]);
                    out.positions.push_back(positions[i]);
                    out.text.push_back(textOfGlyph.value(glyphs[i]));
                    const auto advance = out.face->advanceOfGlyph.find(glyphs[i]);
                    out.advances.push_back(advance != out.face->advanceOfGlyph.end() ? advance->second : 0);
                }
                laid.runs.push_back(std::move(out));
            }
        }
        return laidOutText_.emplace(std::move(key), std::move(laid)).first->second;
    }

    GraphicsContext* beginPage(Size size);
    void endPage();
};

namespace {

// Draws one page into its content stream, in the page's y-down space (the stream starts by turning the
// PDF's y-up space over).
class PdfPageContext final : public GraphicsContext {
public:
    PdfPageContext(PdfWriter::Impl& document, ContentBuffer& out, Size size)
        : GraphicsContext(/*drawingToScreen=*/false), document_(document), out_(out), pageSize_(size) {
        out_.append("1 0 0 -1 0 ");
        appendNumber(out_, size.height);
        out_.append(" cm\n");
    }

    // Closes what is open and lays the text of the page's outlines over them, so that the stream is
    // complete.
    void finishPage() {
        closeClipGroup();
        if (!layer_.empty()) {
            // Outside every clip, after all that is drawn: unseen text neither needs a clip nor covers ink.
            writeLayer();
        }
    }

protected:
    void didSaveGraphicsState() override { savedClipCounts_.push_back(clips_.size()); }

    void didRestoreGraphicsState() override {
        if (!savedClipCounts_.empty()) {
            clips_.resize(savedClipCounts_.back());
            savedClipCounts_.pop_back();
        }
    }

    void renderClipToPath(const BezierPath& path) override {
        const AffineTransform& t = currentTransform();
        Clip clip;
        clip.id = nextClipId_++;
        if (auto rect = rectangleOf(path); rect && isAxisAligned(t)) {
            clip.rect = transformedRect(t, *rect);
            clip.edges = Edges(*clip.rect);
        } else {
            auto placed = std::make_unique<BezierPath>(t.transformBezierPath(path));
            placed->setWindingRule(path.windingRule());
            clip.path = std::move(placed);
        }
        clips_.push_back(std::move(clip));
    }

    void renderClipToRect(const Rect& rect) override {
        const AffineTransform& t = currentTransform();
        if (!isAxisAligned(t)) {
            renderClipToPath(BezierPath::withRect(rect));
            return;
        }
        const Rect r = transformedRect(t, rect);
        clips_.push_back(Clip{nextClipId_++, r, nullptr, Edges(r)});
    }

    void renderFillPath(const BezierPath& path) override {
        const AffineTransform& t = currentTransform();
        if (auto rect = rectangleOf(path); rect && isAxisAligned(t)) {
            renderFillRect(*rect);
            return;
        }
        // An outline long enough to share is shown as glyphs, inside the text object that may be open.
        if (path.elementCount() < kFormElements) {
            prepareToDraw(transformedRect(t, path.controlPointBounds()));
            setFill(fillColor());
            appendPathOperators(out_, path, t);
            out_.append(path.windingRule() == WindingRule::EvenOdd ? "f*\n" : "f\n");
            return;
        }
        const Point origin = path.elementAt(0).points[0];
        std::string& key = key_;
        const Rect bounds = PdfWriter::Impl::outlineKey(path, origin, key);
        prepareToDraw(transformedRect(t, bounds), /*inText=*/true);
        setFill(fillColor());
        AffineTransform placed = AffineTransform::translation(origin.x, origin.y);
        placed.appendTransform(t);
        if (path.windingRule() == WindingRule::NonZero) {
            const auto& shapes = document_.shapesFor(path, origin, key);
            if (!shapes.empty()) {
                for (const PdfWriter::Impl::PlacedShape& shape : shapes) {
                    AffineTransform at = AffineTransform::translation(shape.offset.x, shape.offset.y);
                    at.appendTransform(placed);
                    showShape(shape.font, shape.code, at);
                }
                return;
            }
        }
        BezierPath relative = path;
        relative.translate(-origin.x, -origin.y);
        if (document_.formByOutline_.count(key) == 0 && ++document_.composedUses_[key] < kComposedFormUses) {
            // A composed outline (a chord symbol) places its parts' forms until it has been drawn often
            // enough for a form of its own to cost less.
            std::vector<BezierPath> parts = separateOutlines(relative);
            if (parts.size() > 1) {
                document_.appendParts(out_, parts, relative.windingRule(), placed);
                return;
            }
        }
        appendFormUse(out_, placed, document_.formFor(relative, key));
    }

    void renderStrokePath(const BezierPath& path) override {
        const AffineTransform& t = currentTransform();
        double scale = 1;
        const bool similar = isSimilarity(t, scale);
        const double width = std::max(path.lineWidth(), 0.0);
        const double reach =
            width / 2 * (path.lineJoinStyle() == LineJoin::Miter ? std::max(path.miterLimit(), 1.5) : 1.5);
        const Rect reached = transformedRect(t, path.controlPointBounds().insetBy(-reach - 1, -reach - 1));
        // An outline shown as glyphs (a chord symbol, a sign) is stroked as those glyphs: a knockout's rim
        // round it adds a use of them to the page, not its outline written out again.
        if (similar && path.windingRule() == WindingRule::NonZero && path.elementCount() >= kFormElements &&
            path.lineDashPattern().empty()) {
            const Point origin = path.elementAt(0).points[0];
            std::string& key = key_;
            PdfWriter::Impl::outlineKey(path, origin, key);
            const auto& shapes = document_.shapesFor(path, origin, key);
            if (!shapes.empty()) {
                prepareToDraw(reached, /*inText=*/true);
                setStroke(strokeColor());
                setLine(path, scale);
                AffineTransform placed = AffineTransform::translation(origin.x, origin.y);
                placed.appendTransform(t);
                // Stroked, then back to filled for every glyph shown after them.
                out_.append("1 Tr\n");
                for (const PdfWriter::Impl::PlacedShape& shape : shapes) {
                    AffineTransform at = AffineTransform::translation(shape.offset.x, shape.offset.y);
                    at.appendTransform(placed);
                    showShape(shape.font, shape.code, at);
                }
                out_.append("0 Tr\n");
                return;
            }
        }
        prepareToDraw(reached);
        setStroke(strokeColor());
        if (similar) {
            setLine(path, scale);
            appendPathOperators(out_, path, t);
            out_.append("S\n");
            return;
        }
        // A skewed or stretched stroke: drawn in user space under the transform.
        const Emitted outside = emitted_;
        out_.append("q ");
        appendMatrix(out_, t);
        out_.append(" cm\n");
        setLine(path, 1);
        appendPathOperators(out_, path, AffineTransform());
        out_.append("S Q\n");
        emitted_ = outside;
    }

    void renderFillRect(const Rect& rect) override {
        const AffineTransform& t = currentTransform();
        if (!isAxisAligned(t)) {
            GraphicsContext::renderFillRect(rect);
            return;
        }
        const Rect r = transformedRect(t, rect);
        prepareToDraw(r);
        setFill(fillColor());
        appendRect(out_, r);
        out_.append("f\n");
    }

    void renderStrokeRect(const Rect& rect) override {
        const AffineTransform& t = currentTransform();
        double scale = 1;
        if (!isAxisAligned(t) || !isSimilarity(t, scale)) {
            GraphicsContext::renderStrokeRect(rect);
            return;
        }
        const Rect r = transformedRect(t, rect);
        const double width = std::max(lineWidth(), 0.0) * scale;
        prepareToDraw(r.insetBy(-width - 1, -width - 1));
        setStroke(strokeColor());
        BezierPath line;
        line.setLineWidth(lineWidth());
        setLine(line, scale);
        appendRect(out_, r);
        out_.append("S\n");
    }

    void renderFrameRect(const Rect& rect, double width) override {
        const AffineTransform& t = currentTransform();
        if (!isAxisAligned(t)) {
            GraphicsContext::renderFrameRect(rect, width);
            return;
        }
        const double wx = std::min(width, rect.width() / 2);
        const double wy = std::min(width, rect.height() / 2);
        const Rect outer = transformedRect(t, rect);
        prepareToDraw(outer);
        setFill(fillColor());
        appendRect(out_, outer);
        appendRect(out_, transformedRect(t, rect.insetBy(wx, wy)));
        out_.append("f*\n");
    }

    void renderTextRun(const PlacedTextRun& placed) override;
    void renderImage(const Image& image, const Rect& destination, double opacity) override;

    // The text is shown unseen, its codes spread evenly over the outline's width and each as high as the
    // outline, so that a viewer selects the outline with it. Kept until the page ends, to be written
    // there in one text object.
    void renderTextOfOutline(const QString& text, const Rect& bounds,
                             const std::optional<ReadingPlace>& place) override {
        const AffineTransform& t = currentTransform();
        const Rect onPage = transformedRect(t, bounds);
        if (!(bounds.width() > 0) || !(bounds.height() > 0) || !(onPage.maxX() > 0) || !(onPage.maxY() > 0) ||
            !(onPage.minX() < pageSize_.width) || !(onPage.minY() < pageSize_.height)) {
            return; // nothing to cover, or off the page
        }
        const QList<uint> characters = text.toUcs4();
        // The text's x axis along the outline's bottom edge, its y axis (up) to its top.
        const double advance = kLayerAdvance / 1000.0;
        AffineTransform matrix(bounds.width() / (advance * static_cast<double>(characters.size())), 0, 0,
                               -bounds.height(), bounds.minX(), bounds.maxY());
        matrix.appendTransform(t);
        LayerText laid;
        laid.place = place;
        // Put together on the stack and stored once: the text is a few dozen bytes, and growing a byte
        // array a few bytes at a time asked the allocator again and again, for every chord of a song.
        struct StackText {
            char data[128]; // four numbers of at most 16 characters, two more, the spaces and " Tm"
            std::size_t size = 0;
            void append(const char* bytes, std::size_t count) {
                std::memcpy(data + size, bytes, count);
                size += count;
            }
            void append(char c) { data[size++] = c; }
        } placing;
        // The scale to a thousandth, so that a long run stays as wide as its outline.
        appendNumbers(placing, {matrix.m11, matrix.m12, matrix.m21, matrix.m22}, 3);
        placing.append(' ');
        appendNumbers(placing, {matrix.tX, matrix.tY});
        placing.append(" Tm", 3);
        laid.matrix.assign(placing.data, placing.size);
        for (const uint character : characters) {
            const auto [font, code] = document_.layerCodeFor(static_cast<char32_t>(character));
            if (laid.shown.empty() || laid.shown.back().first != font) {
                laid.shown.emplace_back(font, std::string());
            }
            appendHex2(laid.shown.back().second, static_cast<unsigned>(code));
        }
        layer_.push_back(std::move(laid));
    }

private:
    struct Clip {
        int id = 0;
        std::optional<Rect> rect; // in page space; else the path
        // Held apart: most clips are rectangles, and a clip is made and dropped for every view drawn.
        std::shared_ptr<const BezierPath> path;
        Edges edges; // the rectangle's
    };

    // What the stream has set, so that nothing is set twice.
    struct Emitted {
        Color fill{0, 0, 0, 1};
        Color stroke{0, 0, 0, 1};
        double lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
        double miterLimit = 10;
        std::vector<double> dashes;
        double phase = 0;
        int font = -1; // the name's number of the font text is shown in
    };

    // Brings the stream's clip to the clips that may change a drawing with these page-space bounds: a
    // clip rectangle that holds the drawing whole is left out.
    void prepareToDraw(const Rect& bounds, bool inText = false) {
        if (!inText) {
            endText();
        }
        const Edges edges(bounds);
        // Most drawings need the clips already open: that is found without building the list.
        std::size_t open = 0;
        bool same = true;
        for (const Clip& clip : clips_) {
            if (clip.rect && holds(clip.edges, edges)) {
                continue;
            }
            if (open == openClips_.size() || openClips_[open] != clip.id) {
                same = false;
                break;
            }
            ++open;
        }
        if (same && open == openClips_.size()) {
            return;
        }
        std::vector<const Clip*> needed;
        for (const Clip& clip : clips_) {
            if (!clip.rect || !holds(clip.edges, edges)) {
                needed.push_back(&clip);
            }
        }
        closeClipGroup();
        if (needed.empty()) {
            return;
        }
        out_.append("q\n");
        outsideGroup_ = emitted_;
        for (const Clip* clip : needed) {
            if (clip->rect) {
                appendRect(out_, *clip->rect);
                out_.append("W n\n");
            } else {
                appendPathOperators(out_, *clip->path, AffineTransform());
                out_.append(clip->path->windingRule() == WindingRule::EvenOdd ? "W* n\n" : "W n\n");
            }
            openClips_.push_back(clip->id);
        }
    }

    void closeClipGroup() {
        endText();
        if (openClips_.empty()) {
            return;
        }
        out_.append("Q\n");
        emitted_ = outsideGroup_;
        openClips_.clear();
    }

    // Shows a glyph of a font of shapes, its outline's space placed by `placed`: in one text object with
    // the glyphs before it, moved from the last one when only the place changed.
    void showShape(int font, int code, const AffineTransform& placed) {
        AffineTransform m = placed;
        // The place as it is written, to a hundredth of a point.
        m.tX = std::round(m.tX * 100) / 100;
        m.tY = std::round(m.tY * 100) / 100;
        if (!inText_) {
            out_.append("BT\n");
            inText_ = true;
            // A text object starts at the user space's origin.
            line_ = AffineTransform();
        }
        if (emitted_.font != font) {
            out_.append("/T");
            appendInteger(out_, font);
            out_.append(' ');
            appendNumber(out_, kShapeFontSize);
            out_.append(" Tf\n");
            emitted_.font = font;
        }
        const bool move = m.m11 == line_.m11 && m.m12 == 0 && m.m21 == 0 && m.m22 == line_.m22 &&
                          line_.m12 == 0 && line_.m21 == 0 && std::abs(m.m11) == 1 && std::abs(m.m22) == 1;
        if (move) {
            appendNumbers(out_, {(m.tX - line_.tX) * m.m11, (m.tY - line_.tY) * m.m22});
            out_.append(" Td <");
        } else {
            appendMatrix(out_, m);
            out_.append(" Tm <");
        }
        appendHex2(out_, static_cast<unsigned>(code));
        out_.append("> Tj\n");
        line_ = m;
    }

    void endText() {
        if (inText_) {
            out_.append("ET\n");
            inText_ = false;
        }
    }

    void appendColor(const Color& c, const char* grayOperator, const char* rgbOperator) {
        if (c.r == c.g && c.g == c.b) {
            appendNumber(out_, c.r, 3);
            out_.append(grayOperator);
        } else {
            appendNumbers(out_, {c.r, c.g, c.b}, 3);
            out_.append(rgbOperator);
        }
    }

    void setFill(const Color& c) { setColor(c, emitted_.fill, " g\n", " rg\n", document_.fillAlphas_, "/f"); }

    void setStroke(const Color& c) {
        setColor(c, emitted_.stroke, " G\n", " RG\n", document_.strokeAlphas_, "/s");
    }

    // Writes what changed of a fill or stroke colour: its components, and its opacity as a named state.
    void setColor(const Color& c, Color& emitted, const char* grayOperator, const char* rgbOperator,
                  std::set<int>& alphas, const char* statePrefix) {
        if (c.r != emitted.r || c.g != emitted.g || c.b != emitted.b) {
            appendColor(c, grayOperator, rgbOperator);
        }
        if (c.a != emitted.a && permille(c.a) != permille(emitted.a)) {
            const int a = permille(c.a);
            alphas.insert(a);
            out_.append(statePrefix);
            appendInteger(out_, a);
            out_.append(" gs\n");
        }
        emitted = c;
    }

    void setLine(const BezierPath& path, double scale) {
        const double width = std::max(path.lineWidth(), 0.0) * scale;
        if (width != emitted_.lineWidth) {
            appendNumber(out_, width, 3);
            out_.append(" w\n");
            emitted_.lineWidth = width;
        }
        if (path.lineCapStyle() != emitted_.cap) {
            emitted_.cap = path.lineCapStyle();
            out_.append(emitted_.cap == LineCap::Butt    ? "0 J\n"
                        : emitted_.cap == LineCap::Round ? "1 J\n"
                                                         : "2 J\n");
        }
        if (path.lineJoinStyle() != emitted_.join) {
            emitted_.join = path.lineJoinStyle();
            out_.append(emitted_.join == LineJoin::Miter   ? "0 j\n"
                        : emitted_.join == LineJoin::Round ? "1 j\n"
                                                           : "2 j\n");
        }
        const double miter = std::max(path.miterLimit(), 1.0);
        if (miter != emitted_.miterLimit) {
            appendNumber(out_, miter, 3);
            out_.append(" M\n");
            emitted_.miterLimit = miter;
        }
        std::vector<double> dashes = path.lineDashPattern();
        for (double& d : dashes) {
            d = std::max(d, 0.0) * scale;
        }
        // A pattern without any length draws a solid line.
        if (std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; })) {
            dashes.clear();
        }
        const double phase = dashes.empty() ? 0 : path.lineDashPhase() * scale;
        if (dashes != emitted_.dashes || phase != emitted_.phase) {
            out_.append('[');
            for (std::size_t i = 0; i < dashes.size(); ++i) {
                if (i > 0) {
                    out_.append(' ');
                }
                appendNumber(out_, dashes[i], 3);
            }
            out_.append("] ");
            appendNumber(out_, phase, 3);
            out_.append(" d\n");
            emitted_.dashes = std::move(dashes);
            emitted_.phase = phase;
        }
    }

    PdfWriter::Impl& document_;
    ContentBuffer& out_;
    std::vector<Clip> clips_;
    std::vector<std::size_t> savedClipCounts_;
    int nextClipId_ = 1;
    std::vector<int> openClips_;
    Emitted emitted_;
    Emitted outsideGroup_;
    // A text object of glyphs of shapes is open; the matrix of the last glyph's place.
    bool inText_ = false;
    // The key of the outline being filled, its memory kept from one to the next.
    std::string key_;
    AffineTransform line_;
    Size pageSize_;
    // The text laid over the page's outlines, as it is drawn.
    struct LayerText {
        std::optional<ReadingPlace> place;
        std::string matrix;                             // the operator placing it
        std::vector<std::pair<int, std::string>> shown; // the codes (in hex) shown in each font, in turn
    };
    std::vector<LayerText> layer_;

    // Writes the laid text in reading order: the texts with a place, in the order of their places, take
    // the turns in which texts with one were drawn; the others keep theirs.
    void writeLayer() {
        std::vector<std::size_t> placed;
        for (std::size_t i = 0; i < layer_.size(); ++i) {
            if (layer_[i].place) {
                placed.push_back(i);
            }
        }
        std::vector<std::size_t> inPlaceOrder = placed;
        std::stable_sort(inPlaceOrder.begin(), inPlaceOrder.end(),
                         [&](std::size_t a, std::size_t b) { return *layer_[a].place < *layer_[b].place; });
        std::vector<std::size_t> order(layer_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        for (std::size_t i = 0; i < placed.size(); ++i) {
            order[placed[i]] = inPlaceOrder[i];
        }
        out_.append("BT 3 Tr\n");
        int font = -1;
        for (const std::size_t i : order) {
            const LayerText& laid = layer_[i];
            out_.append(laid.matrix.data(), static_cast<qsizetype>(laid.matrix.size()));
            for (const auto& [shownFont, codes] : laid.shown) {
                if (shownFont != font) {
                    out_.append(" /T");
                    appendInteger(out_, shownFont);
                    out_.append(" 1 Tf");
                    font = shownFont;
                }
                out_.append(" <");
                out_.append(codes.data(), static_cast<qsizetype>(codes.size()));
                out_.append("> Tj");
            }
            out_.append("\n");
        }
        out_.append("ET\n");
    }
};

void PdfPageContext::renderTextRun(const PlacedTextRun& placed) {
    const TextRun& run = placed.run;
    const AffineTransform& t = currentTransform();
    const PdfWriter::Impl::LaidOutText& laid = document_.laidOut(run);
    if (!laid.hasLine) {
        return;
    }
    const double size = run.font.pointSize();
    // The run's box, wide enough for glyphs that reach out of their advance.
    const Rect box(placed.topLeft.x - size, placed.baseline - laid.ascender - size, placed.width + 2 * size,
                   laid.ascender + laid.descender + 2 * size);
    prepareToDraw(transformedRect(t, box));
    setFill(run.color);
    for (const PdfWriter::Impl::LaidOutText::Glyphs& glyphRun : laid.runs) {
        PdfWriter::Impl::Face& face = *glyphRun.face;
        const double pixelSize = glyphRun.pixelSize;
        int currentFont = -1;
        double penX = 0; // where the last glyph shown leaves the pen, in text space
        double lineY = 0;
        bool inArray = false;
        out_.append("BT\n");
        for (std::size_t i = 0; i < glyphRun.glyphs.size(); ++i) {
            const auto [font, code] = document_.codeFor(face, glyphRun.glyphs[i], glyphRun.text[i]);
            const QPointF at = glyphRun.positions[i];
            const double y = placed.baseline + at.y() - laid.ascent;
            const double x = placed.topLeft.x + at.x();
            if (font != currentFont || y != lineY) {
                if (inArray) {
                    out_.append("] TJ\n");
                    inArray = false;
                }
                if (font != currentFont) {
                    out_.append("/T");
                    appendInteger(out_, font);
                    out_.append(' ');
                    appendNumber(out_, pixelSize, 3);
                    out_.append(" Tf\n");
                    currentFont = font;
                    // The size differs from a shape's: the next shape sets its font again.
                    emitted_.font = -1;
                }
                AffineTransform matrix(1, 0, 0, -1, x, y);
                matrix.appendTransform(t);
                appendMatrix(out_, matrix);
                out_.append(" Tm\n");
                penX = x;
                lineY = y;
            }
            if (!inArray) {
                out_.append('[');
                inArray = true;
            }
            // Kerning and the layout's own spacing: the distance from where the pen is to the glyph.
            const double gap = x - penX;
            if (std::abs(gap) > 1e-4) {
                appendNumber(out_, -gap * kFontUnits / pixelSize, 1);
            }
            out_.append('<');
            appendHex2(out_, static_cast<unsigned>(code));
            out_.append('>');
            penX = x + glyphRun.advances[i] * pixelSize / kFontUnits;
        }
        if (inArray) {
            out_.append("] TJ\n");
        }
        out_.append("ET\n");
    }

    const double thickness = laid.lineThickness;
    auto drawLine = [&](TextLineStyle style, double y) {
        if (style == TextLineStyle::None) {
            return;
        }
        const double h = style == TextLineStyle::Thick ? thickness * 2 : thickness;
        const Color previous = fillColor();
        setFillColor(run.color);
        renderFillRect(Rect(placed.topLeft.x, y - h / 2, placed.width, h));
        setFillColor(previous);
    };
    drawLine(run.underline, placed.baseline + laid.underlinePosition);
    drawLine(run.strikethrough, placed.baseline - laid.strikeoutPosition);
}

void PdfPageContext::renderImage(const Image& image, const Rect& destination, double opacity) {
    const AffineTransform& t = currentTransform();
    prepareToDraw(transformedRect(t, destination));
    const int name = document_.imageFor(image.qImage());
    const Emitted outside = emitted_;
    out_.append("q\n");
    if (opacity < 1) {
        const int a = permille(opacity);
        document_.fillAlphas_.insert(a);
        out_.append("/f");
        appendInteger(out_, a);
        out_.append(" gs\n");
    }
    // The image's unit square, its first row at the top of the destination.
    AffineTransform matrix(destination.width(), 0, 0, -destination.height(), destination.x(),
                           destination.maxY());
    matrix.appendTransform(t);
    appendMatrix(out_, matrix);
    out_.append(" cm /I");
    appendInteger(out_, name);
    out_.append(" Do Q\n");
    emitted_ = outside;
}

} // namespace

GraphicsContext* PdfWriter::Impl::beginPage(Size size) {
    if (!open_) {
        return nullptr;
    }
    endPage();
    pageSize_ = size;
    page_ = std::make_unique<PdfPageContext>(*this, content_, size);
    return page_.get();
}

void PdfWriter::Impl::endPage() {
    if (!page_) {
        return;
    }
    static_cast<PdfPageContext&>(*page_).finishPage();
    page_.reset();
    const int contents = allocate();
    // The page's content goes to be compressed and written while the next one is drawn.
    writeStream(contents, QByteArray(), content_.take(), kPageCompressionLevel,
                /*page=*/true);
    const int page = allocate();
    QByteArray body = "<</Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNumbers(body, {pageSize_.width, pageSize_.height}, 3);
    body += "] /Resources 3 0 R /Contents " + QByteArray::number(contents) + " 0 R>>";
    writeObject(page, body);
    pages_.push_back(page);
}

PdfWriter::PdfWriter(const QString& path, Threading threading)
    : impl_(std::make_unique<Impl>(path, threading == Threading::Background)) {}

PdfWriter::~PdfWriter() {
    if (impl_->open_) {
        finish();
    }
}

bool PdfWriter::isOpen() const {
    return impl_->open_;
}

GraphicsContext* PdfWriter::beginPage(Size size) {
    return impl_->beginPage(size);
}

void PdfWriter::endPage() {
    impl_->endPage();
}

void PdfWriter::setTitle(const QString& title) {
    impl_->title_ = title.simplified();
}

long PdfWriter::pageCount() const {
    return static_cast<long>(impl_->pages_.size());
}

bool PdfWriter::finish() {
    Impl& d = *impl_;
    if (!d.open_) {
        return false;
    }
    d.endPage();
    d.writeFonts();
    d.writeShapeFonts();
    d.writeLayerFonts();
    d.writeResources();
    QByteArray kids;
    for (const int page : d.pages_) {
        kids += QByteArray::number(page) + " 0 R ";
    }
    d.writeObject(2, "<</Type /Pages /Kids [" + kids + "] /Count " +
                         QByteArray::number(static_cast<qulonglong>(d.pages_.size())) + ">>");
    d.writeObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    const int information = d.writeInformation();
    // The cross-reference table is made from where the objects went: all written first.
    FileSink& sink = *d.sink_;
    sink.stop();
    const qint64 xref = sink.written();
    QByteArray table = "xref\n0 " + QByteArray::number(d.objects_) + "\n0000000000 65535 f \n";
    for (int i = 1; i < d.objects_; ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(sink.offset(i)));
        table += entry;
    }
    table += "trailer\n<</Size " + QByteArray::number(d.objects_) + " /Root 1 0 R /Info " +
             QByteArray::number(information) + " 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    sink.write(table);
    d.open_ = false;
    const bool written = !sink.failed() && d.file_.flush() && !d.pages_.empty();
    d.sink_.reset();
    d.file_.close();
    if (!written) {
        d.file_.remove();
    }
    return written;
}

} // namespace platform
