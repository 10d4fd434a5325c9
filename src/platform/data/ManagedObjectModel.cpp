/*
 * Builds and checks a model's entity tables. Entities are appended with their factories and
 * indexed by name. `finalize` then resolves them in passes: name checks, parent links, cycle
 * detection, folding inherited properties into each entity, inverse checks, and finally inverse
 * indices and storage layout. Any pass that finds a fault returns through `fail`, which records
 * the reason and wipes the resolved parents and property lists, so a failed finalise leaves
 * `finalized_` false and the tables unresolved. Lookups go through a hash index built as entities
 * are added, while `entityNamed` scans the list.
 */
#include "platform/data/ManagedObjectModel.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>

namespace platform {

void ManagedObjectModel::addEntityWithFactory(EntityDescription description, Entity::Factory factory) {
    // Adding after finalising trips the assertion in debug builds and is silently ignored
    // otherwise, so a finalised entity list never changes.
    assert(!finalized_ && "entities are added before the model is finalised");
    if (finalized_) {
        return;
    }
    entities_.push_back(std::make_unique<Entity>(std::move(description), std::move(factory)));
    // try_emplace keeps the first place of a repeated name, and `finalize` rejects repeats later
    // anyway; the key views the name held by the entity, which the unique_ptr keeps at a fixed
    // address.
    indexByName_.try_emplace(entities_.back()->name(), static_cast<int>(entities_.size() - 1));
}

const Entity* ManagedObjectModel::entityNamed(std::string_view name) const {
    // A linear scan returning the first match; `finalize` calls it only after names are known to
    // be unique.
    for (const auto& entity : entities_) {
        if (entity->name() == name) {
            return entity.get();
        }
    }
    return nullptr;
}

int ManagedObjectModel::entityIndexNamed(std::string_view name) const {
    const auto found = indexByName_.find(name);
    return found != indexByName_.end() ? found->second : -1;
}

std::vector<const Entity*> ManagedObjectModel::entities() const {
    std::vector<const Entity*> result;
    result.reserve(entities_.size());
    for (const auto& entity : entities_) {
        result.push_back(entity.get());
    }
    return result;
}

bool ManagedObjectModel::fail(std::string* error, const std::string& message) {
    if (error != nullptr) {
        *error = message;
    }
    // Clears what earlier passes resolved, so a later `finalize` starts again from the
    // descriptions alone.
    for (auto& entity : entities_) {
        entity->parent_ = nullptr;
        entity->attributes_.clear();
        entity->relationships_.clear();
        entity->storageSize_ = 0;
    }
    return false;
}

bool ManagedObjectModel::finalize(std::string* error) {
    // A call after success does nothing, while a call after a failure re-runs every pass.
    if (finalized_) {
        return true;
    }
    // Objects keep their entity's place in 16 bits.
    if (entities_.size() > std::numeric_limits<std::uint16_t>::max()) {
        return fail(error, "too many entities");
    }
    // The transparent comparator lets the set take the name directly; insert reports false for a
    // name already seen.
    std::set<std::string, std::less<>> names;
    for (const auto& entity : entities_) {
        if (entity->name().empty() || !names.insert(entity->name()).second) {
            return fail(error, "entity name empty or used twice: \"" + entity->name() + "\"");
        }
    }

    for (const auto& entity : entities_) {
        const std::string& parentName = entity->description_.parentEntity;
        if (parentName.empty()) {
            continue;
        }
        entity->parent_ = entityNamed(parentName);
        if (entity->parent_ == nullptr) {
            return fail(error, entity->name() + ": unknown parent entity " + parentName);
        }
    }
    for (const auto& entity : entities_) {
        // A parent chain longer than the entity count must revisit an entity. With A's parent B
        // and B's parent A among two entities, the walk from A reaches depth 3 and fails. This
        // pass must come before folding, whose recursion would otherwise never end on a cycle.
        std::size_t depth = 0;
        for (const Entity* e = entity->parent_; e != nullptr; e = e->parent_) {
            if (++depth > entities_.size()) {
                return fail(error, entity->name() + ": its parents form a cycle");
            }
        }
    }

    // Fold the parents' properties in, parents before their children.
    auto mutableEntity = [this](const Entity* e) -> Entity& {
        // Maps the const parent pointer back to the owned entity so that folding can write into
        // it.
        for (auto& entity : entities_) {
            if (entity.get() == e) {
                return *entity;
            }
        }
        assert(false && "entity of another model");
        return *entities_.front();
    };
    std::set<const Entity*> folded;
    // The fold recurses and is memoised in `folded`. A child first copies its parent's
    // already-folded lists, so inherited properties keep the parent's order and indices, and its
    // own properties follow them.
    std::function<bool(Entity&)> fold = [&](Entity& entity) {
        if (folded.contains(&entity)) {
            return true;
        }
        if (entity.parent_ != nullptr) {
            Entity& parent = mutableEntity(entity.parent_);
            if (!fold(parent)) {
                return false;
            }
            entity.attributes_ = parent.attributes_;
            entity.relationships_ = parent.relationships_;
        }
        // Inherited and own names share one set, so an attribute and a relationship may not share
        // a name, and a child may not redeclare a parent's property.
        std::set<std::string, std::less<>> keys;
        for (const auto& a : entity.attributes_) {
            keys.insert(a.name);
        }
        for (const auto& r : entity.relationships_) {
            keys.insert(r.name);
        }
        for (const auto& a : entity.description_.attributes) {
            if (a.name.empty() || !keys.insert(a.name).second) {
                return fail(error, entity.name() + ": property empty or named twice: " + a.name);
            }
            entity.attributes_.push_back({a.name, a.type});
        }
        for (const auto& r : entity.description_.relationships) {
            if (r.name.empty() || !keys.insert(r.name).second) {
                return fail(error, entity.name() + ": property empty or named twice: " + r.name);
            }
            const Entity* destination = entityNamed(r.destinationEntity);
            if (destination == nullptr) {
                return fail(error,
                            entity.name() + "." + r.name + ": unknown destination " + r.destinationEntity);
            }
            // The inverse index stays -1 here because the destination's relationships may not be
            // folded yet; it is resolved after all entities are folded.
            entity.relationships_.push_back(
                {r.name, destination, r.cardinality == Cardinality::ToMany, r.deleteRule, r.inverse, -1});
        }
        folded.insert(&entity);
        return true;
    };
    for (const auto& entity : entities_) {
        if (!fold(*entity)) {
            return false;
        }
    }

    // Check each declared relationship against its inverse, then resolve every relationship (inherited
    // ones are copies of their parent's and resolve alike).
    for (const auto& entity : entities_) {
        for (const RelationshipDescription& r : entity->description_.relationships) {
            const std::string where = entity->name() + "." + r.name;
            // The dereference relies on folding having already failed on any unknown destination.
            const Entity& destination = *entityNamed(r.destinationEntity);
            const RelationshipDescription* back = nullptr;
            // The inverse may be declared on the destination or on any of its parents; the walk
            // stops at the nearest declaration.
            for (const Entity* e = &destination; e != nullptr && back == nullptr; e = e->parent_) {
                for (const auto& candidate : e->description_.relationships) {
                    if (candidate.name == r.inverse) {
                        back = &candidate;
                    }
                }
            }
            if (back == nullptr) {
                return fail(error, where + ": no inverse " + r.inverse + " in " + r.destinationEntity);
            }
            if (back == &r) {
                return fail(error, where + ": a relationship cannot be its own inverse");
            }
            const Entity* backDestination = entityNamed(back->destinationEntity);
            // The inverse must name this relationship back, and this entity must be a kind of the
            // inverse's destination, so that both ends agree.
            if (back->inverse != r.name || !entity->isKindOfEntity(*backDestination)) {
                return fail(error, where + ": inverse " + r.inverse + " does not point back");
            }
        }
    }
    for (const auto& entity : entities_) {
        // Covers every relationship, inherited copies included, now that all entities are folded
        // and the lookup by name can succeed.
        for (auto& r : entity->relationships_) {
            r.inverseIndex = r.destination->relationshipIndex(r.inverseName);
        }
        entity->layOutStorage();
        entity->serial_ = Entity::newSerial();
    }
    finalized_ = true;
    return true;
}

} // namespace platform
