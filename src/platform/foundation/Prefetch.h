#pragma once

#include <cstddef>

namespace platform {

// How far ahead the walks over thousands of objects ask for the objects they will read next. A whole song
// is far larger than the caches, and its objects lie wherever the allocator put them: a walk that reads one
// object after the other waits for memory at each. Asking a few steps ahead lets those fetches overlap.
inline constexpr std::size_t kPrefetchDistance = 8;

// Asks the processor to bring the memory at `address` into the cache; no effect on what the program does.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Prefetches the object `distance` places after index `i` in `list` (a vector of pointers), if there is
// one.
template <class List>
inline void prefetchAhead(const List& list, std::size_t i, std::size_t distance = kPrefetchDistance) {
    if (i + distance < list.size()) {
        prefetch(&*list[i + distance]);
    }
}

// For a walk over a list of managed objects: the object `distance` places ahead and the stored state of the
// one half as far ahead, which was asked for itself a few steps before.
template <class List>
inline void prefetchObjectsAhead(const List& list, std::size_t i, std::size_t distance = kPrefetchDistance) {
    prefetchAhead(list, i, distance);
    if (i + distance / 2 < list.size()) {
        list[i + distance / 2]->prefetchState();
    }
}

} // namespace platform
