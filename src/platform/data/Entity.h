#pragma once

#include "platform/data/EntityDescription.h"
#include "platform/data/Key.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ManagedObject;
class ObjectInit;

// An entity of a finished model: its table with the parent's properties folded in and every relationship
// resolved to its destination and inverse. Made and owned by ManagedObjectModel; immutable once the model
// is finalised.
class Entity {
public:
    using Factory = std::function<std::unique_ptr<ManagedObject>(const ObjectInit&)>;

    struct Attribute {
        std::string name;
        AttributeType type;
    };

    struct Relationship {
        std::string name;
        const Entity* destination = nullptr;
        bool toMany = false;
        DeleteRule deleteRule = DeleteRule::Nullify;
        std::string inverseName;
        // The inverse's index in the destination's relationships; the same in every sub-entity of the
        // destination, as inherited properties keep their places.
        int inverseIndex = -1;
        // Where the relationship's links lie in an object's stored state (see ManagedObject).
        std::uint32_t storageOffset = 0;
    };

    Entity(EntityDescription description, Factory factory);

    const std::string& name() const { return description_.name; }
    const Entity* parent() const { return parent_; }
    // True for this entity and every entity derived from it.
    bool isKindOfEntity(const Entity& other) const;

    // Inherited properties first, in the parent's order.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    const std::vector<Relationship>& relationships() const { return relationships_; }
    // -1 when the entity has no such property.
    int attributeIndex(std::string_view key) const;
    int relationshipIndex(std::string_view key) const;
    int attributeIndex(const Key& key) const { return key.attributeIndex(*this); }
    int relationshipIndex(const Key& key) const { return key.relationshipIndex(*this); }

    // Tells this finalised entity from every other one in the program, also one made later at the same
    // address: 1, 2, 3 ... in order of finalising; 0 until the model is finalised.
    std::uint32_t serial() const { return serial_; }

    // The bytes of an object's stored state: a bit per attribute (set when a value is stored) in words of
    // 64, a word per attribute, then per relationship one pointer (to-one) or one vector (to-many).
    std::size_t storageSize() const { return storageSize_; }
    std::size_t presenceWords() const { return (attributes_.size() + 63) / 64; }

    const EntityDescription& description() const { return description_; }
    const Factory& factory() const { return factory_; }

private:
    friend class ManagedObjectModel;

    void layOutStorage();
    static std::uint32_t newSerial();

    EntityDescription description_;
    Factory factory_;
    const Entity* parent_ = nullptr;
    std::vector<Attribute> attributes_;
    std::vector<Relationship> relationships_;
    std::size_t storageSize_ = 0;
    std::uint32_t serial_ = 0;
};

inline int Key::cachedIndex(const Entity& entity, std::atomic<std::uint64_t>& cache,
                            bool relationship) const {
    const std::uint64_t word = cache.load(std::memory_order_relaxed);
    if (word >> 32 == entity.serial()) {
        return unpackIndex(word);
    }
    // An inherited property is kept for the entity that declares it, most often the parent: a chord's or a
    // note's read of what every symbol has is answered here, without a call.
    if (const Entity* parent = entity.parent();
        parent != nullptr && word >> 32 == parent->serial() && unpackIndex(word) >= 0) {
        return unpackIndex(word);
    }
    return resolve(entity, cache, relationship);
}

} // namespace platform
