#pragma once

#include "platform/graphics/BezierPath.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace platform {

// Keeps one of each outline it is shown, so that outlines made apart but alike (a head of one shape at
// one place in each of a thousand note views) end as copies of one and hold their elements once. Only
// paths alike to the bit are taken for one another (a negative zero stays apart from a zero), so that a
// shared path draws exactly as the one it stands for. Once the pool holds its capacity it starts again empty,
// so what it keeps stays bounded whatever it is shown.
class BezierPathPool {
public:
    explicit BezierPathPool(std::size_t capacity) : capacity_(capacity) {}

    // Makes the path a copy of the pool's path alike to it, or keeps a copy of it in the pool.
    void share(BezierPath& path);
    std::size_t size() const { return paths_.size(); }

private:
    std::unordered_multimap<std::uint64_t, BezierPath> paths_;
    std::size_t capacity_;
};

} // namespace platform
