#include "platform/data/Entity.h"

#include "platform/data/ManagedObject.h"

namespace platform {

Entity::Entity(EntityDescription description, Factory factory)
    : description_(std::move(description)), factory_(std::move(factory)) {}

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

} // namespace platform
