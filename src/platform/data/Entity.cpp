#include "platform/data/Entity.h"

#include "platform/data/ManagedObject.h"

#include <atomic>

namespace platform {

Entity::Entity(EntityDescription description, Factory factory)
    : description_(std::move(description)), factory_(std::move(factory)) {}

std::uint32_t Entity::newSerial() {
    static std::atomic<std::uint32_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Entity::layOutStorage() {
    static_assert(alignof(std::vector<ManagedObject*>) <= alignof(std::uint64_t) &&
                  sizeof(ManagedObject*) == sizeof(std::uint64_t));
    std::size_t offset = (presenceWords() + attributes_.size()) * sizeof(std::uint64_t);
    for (Relationship& r : relationships_) {
        r.storageOffset = static_cast<std::uint32_t>(offset);
        offset += r.toMany ? sizeof(std::vector<ManagedObject*>) : sizeof(ManagedObject*);
    }
    storageSize_ = offset;
}

bool Entity::isKindOfEntity(const Entity& other) const {
    for (const Entity* e = this; e != nullptr; e = e->parent_) {
        if (e == &other) {
            return true;
        }
    }
    return false;
}

namespace {

// Names are looked up on every read and write of a value: most names of an entity differ from the key in
// length or in their last letter, which settles them without comparing the whole name.
bool sameName(const std::string& name, std::string_view key) {
    return name.size() == key.size() && (key.empty() || name.back() == key.back()) && name == key;
}

} // namespace

int Entity::attributeIndex(std::string_view key) const {
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
        if (sameName(attributes_[i].name, key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Entity::relationshipIndex(std::string_view key) const {
    for (std::size_t i = 0; i < relationships_.size(); ++i) {
        if (sameName(relationships_[i].name, key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int Key::resolve(const Entity& entity, std::atomic<std::uint64_t>& cache, bool relationship) const {
    // The place kept for a parent holds in every sub-entity, as inherited properties keep their places.
    const std::uint64_t word = cache.load(std::memory_order_relaxed);
    const int kept = unpackIndex(word);
    if (kept >= 0) {
        for (const Entity* e = entity.parent(); e != nullptr; e = e->parent()) {
            if (e->serial() == word >> 32) {
                return kept;
            }
        }
    }
    const int index = relationship ? entity.relationshipIndex(name_) : entity.attributeIndex(name_);
    // Kept for the highest entity that has the property at that place, so that its sub-entities share it.
    const Entity* holder = &entity;
    if (index >= 0) {
        const auto place = static_cast<std::size_t>(index);
        for (const Entity* e = entity.parent(); e != nullptr; e = e->parent()) {
            const bool has =
                relationship ? place < e->relationships().size() && e->relationships()[place].name == name_
                             : place < e->attributes().size() && e->attributes()[place].name == name_;
            if (!has) {
                break;
            }
            holder = e;
        }
    }
    cache.store(pack(holder->serial(), index), std::memory_order_relaxed);
    return index;
}

} // namespace platform
