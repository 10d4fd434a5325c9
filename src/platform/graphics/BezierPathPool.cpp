/*
 * Deduplicates paths so that alike ones share one data block. `share` hashes the element count,
 * every element's type and all three point slots, and the line width. It then checks each entry
 * under that hash for one alike to the bit, and on a match assigns the pooled path to the
 * argument. Attributes outside the hash are told apart by `alike`. Otherwise a copy is stored,
 * after emptying the whole map once it holds `capacity_` entries.
 */
#include "platform/graphics/BezierPathPool.h"

#include <bit>

namespace platform {

namespace {

// Comparing bits rather than values keeps 0.0 and -0.0 apart and lets a NaN match itself.
std::uint64_t bitsOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

void mix(std::uint64_t& hash, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
}

// What the attributes and the elements come to, every coordinate by its bits.
std::uint64_t hashOf(const BezierPath& path) {
    // Seeding with the element count starts paths of different lengths from different values.
    std::uint64_t hash = path.elementCount();
    for (const PathElement& e : path.elements()) {
        mix(hash, static_cast<std::uint64_t>(e.type));
        for (const Point& p : e.points) {
            mix(hash, bitsOf(p.x));
            mix(hash, bitsOf(p.y));
        }
    }
    mix(hash, bitsOf(path.lineWidth()));
    return hash;
}

bool sameBits(double a, double b) {
    return bitsOf(a) == bitsOf(b);
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

// Alike to the bit: the same elements (unused points included) and the same attributes.
bool alike(const BezierPath& a, const BezierPath& b) {
    // The same vector means the same shared block, such as copies or two paths without data.
    if (&a.elements() == &b.elements()) {
        return true;
    }
    if (a.elementCount() != b.elementCount() || !sameBits(a.lineWidth(), b.lineWidth()) ||
        a.lineCapStyle() != b.lineCapStyle() || a.lineJoinStyle() != b.lineJoinStyle() ||
        !sameBits(a.miterLimit(), b.miterLimit()) || !sameBits(a.lineDashPattern(), b.lineDashPattern()) ||
        !sameBits(a.lineDashPhase(), b.lineDashPhase()) || a.windingRule() != b.windingRule()) {
        return false;
    }
    const std::vector<PathElement>& x = a.elements();
    const std::vector<PathElement>& y = b.elements();
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].type != y[i].type) {
            return false;
        }
        for (std::size_t k = 0; k < x[i].points.size(); ++k) {
            if (!sameBits(x[i].points[k].x, y[i].points[k].x) ||
                !sameBits(x[i].points[k].y, y[i].points[k].y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void BezierPathPool::share(BezierPath& path) {
    if (path.isEmpty()) {
        return;
    }
    // The hash is computed once for both the lookup and the insert.
    const std::uint64_t hash = hashOf(path);
    const auto [first, last] = paths_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (alike(it->second, path)) {
            path = it->second;
            return;
        }
    }
    if (paths_.size() >= capacity_) {
        // Paths already handed out keep their shared data after the clear. With a capacity of 0,
        // every call clears the map and then stores one entry.
        paths_.clear();
    }
    paths_.emplace(hash, path);
}

} // namespace platform
