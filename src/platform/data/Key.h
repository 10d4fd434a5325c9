#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace platform {

class Entity;

// A property name written once in code, for the readers and writers that name the same key over and over.
// The key keeps the place it found in the entity it was last used with (and, for an inherited property, in
// every sub-entity of the entity that declares it), so a read or write through it looks nothing up by name.
// What a key answers is always what Entity::attributeIndex / relationshipIndex answers: the place is found
// again for an entity of another kind or of another model.
//
// Keys live as long as the program (constants at namespace scope) and may be used from several threads.
class Key {
public:
    explicit constexpr Key(std::string_view name) : name_(name) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    std::string_view name() const { return name_; }

    // -1 when the entity has no such property.
    int attributeIndex(const Entity& entity) const { return cachedIndex(entity, attribute_, false); }
    int relationshipIndex(const Entity& entity) const { return cachedIndex(entity, relationship_, true); }

private:
    // A cache word: the serial of the entity (high half) and the place plus one (low half; 0 for none).
    static std::uint64_t pack(std::uint32_t serial, int index) {
        return std::uint64_t{serial} << 32 | static_cast<std::uint32_t>(index + 1);
    }
    static int unpackIndex(std::uint64_t word) {
        return static_cast<int>(static_cast<std::uint32_t>(word)) - 1;
    }

    inline int cachedIndex(const Entity& entity, std::atomic<std::uint64_t>& cache, bool relationship) const;
    int resolve(const Entity& entity, std::atomic<std::uint64_t>& cache, bool relationship) const;

    std::string_view name_;
    mutable std::atomic<std::uint64_t> attribute_{0};
    mutable std::atomic<std::uint64_t> relationship_{0};
};

} // namespace platform
