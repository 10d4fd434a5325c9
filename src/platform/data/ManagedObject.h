#pragma once

#include "platform/data/Entity.h"
#include "platform/data/Observation.h"
#include "platform/data/Value.h"
#include "platform/foundation/Prefetch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ManagedObjectContext;

// What an undo or redo did to an object, as bits of the argument of `awakeFromSnapshotEvents`.
enum SnapshotEvent : unsigned {
    SnapshotEventReattached = 1u << 0, // the object came back into the graph (its deletion was undone)
    SnapshotEventChanged = 1u << 1,    // stored values or links of the object changed
};

// Handed by the context to the constructor of every managed object; nothing else can make one, so
// objects exist only inside a context.
class ObjectInit {
public:
    const Entity& entity() const { return entity_; }
    ManagedObjectContext& context() const { return context_; }

private:
    friend class ManagedObjectContext;
    friend class ManagedObject;
    ObjectInit(const Entity& entity, ManagedObjectContext& context, std::uint64_t id)
        : entity_(entity), context_(context), id_(id) {}

    const Entity& entity_;
    ManagedObjectContext& context_;
    std::uint64_t id_;
    std::byte* storage_ = nullptr; // room for the stored state made with the object, if any
};

// The base class of every entity class. An object belongs to its context and is handled by raw pointer;
// a deleted object stays valid memory (its attributes still read) for as long as an undo or redo action can
// bring it back, and at least until the event that deleted it, or that dropped the last such action, has
// returned (see ManagedObjectContext for when it is destroyed).
//
// Stored state: one value per attribute ("nothing stored" until set) and the links of each relationship,
// in one block sized by the entity.
// A to-many relationship is a set that keeps insertion order. Writing one side of a relationship writes
// the inverse at once, and every write registers its undo with the context's undo manager (unless
// registration is disabled). Undo and redo write the stored state directly, never through an entity's
// setters, and afterwards call `awakeFromSnapshotEvents` once on every object they touched, so entity
// classes cache attributes and re-read them there.
//
// Keys name attributes and relationships of the entity; an unknown key is a programming error (reported
// as a contract break, see ContractBreak.h; it reads as nothing and writes nothing). Readers of untrusted
// data check keys with the entity first.
//
// A typical entity class:
//
//     class Bar : public platform::ManagedObject {
//     public:
//         using ManagedObject::ManagedObject;
//         std::int64_t clefType() const { return clefType_; }
//         void setClefType(std::int64_t type) {
//             if (type == clefType_) return;
//             willChangeValueForKey("clefType");
//             setPrimitiveValue("clefType", type);
//             clefType_ = type;
//             didChangeValueForKey("clefType");
//         }
//     protected:
//         void awakeFromInsert() override { privateInit(); }
//         void awakeFromFetch() override { privateInit(); }
//         void awakeFromSnapshotEvents(unsigned) override { privateInit(); }
//     private:
//         void privateInit() { clefType_ = intValue("clefType", 0); }
//         std::int64_t clefType_ = 0;
//     };
class ManagedObject {
public:
    explicit ManagedObject(const ObjectInit& init);
    virtual ~ManagedObject();
    // Objects made by `makeWithStorage` hold their stored state in their own allocation.
    static void operator delete(void* object) { ::operator delete(object); }

    // A new T (a subclass constructible from `const ObjectInit&`) with the room for its entity's stored
    // state right behind it, in one allocation: what the model's factories make.
    template <class T>
    static std::unique_ptr<ManagedObject> makeWithStorage(const ObjectInit& init) {
        constexpr std::size_t head =
            (sizeof(T) + alignof(std::uint64_t) - 1) / alignof(std::uint64_t) * alignof(std::uint64_t);
        static_assert(alignof(T) <= alignof(std::max_align_t));
        void* raw = ::operator new(head + init.entity().storageSize());
        ObjectInit withStorage = init;
        withStorage.storage_ = static_cast<std::byte*>(raw) + head;
        try {
            return std::unique_ptr<ManagedObject>(::new (raw) T(withStorage));
        } catch (...) {
            ::operator delete(raw);
            throw;
        }
    }
    ManagedObject(const ManagedObject&) = delete;
    ManagedObject& operator=(const ManagedObject&) = delete;

    const Entity& entity() const { return entity_; }
    ManagedObjectContext* managedObjectContext() const { return context_; }
    // 1, 2, 3 ... in order of insertion into the context; never reused, also after deletion.
    std::uint64_t objectID() const { return id_; }
    // Deleted, or taken out again by undoing its insertion.
    bool isDeleted() const { return deleted_; }
    // Asks for the object's stored values and links ahead of a walk over thousands of objects that will read
    // them (see prefetch); the object itself should have been asked for a few steps before.
    void prefetchState() const { prefetch(storage_); }
    // The object that reacting to a change of this one reads next, the one holding it in the entity's tree
    // (a walk restoring thousands of values asks for it ahead, see OwnerChainPrefetch); none by default.
    virtual const ManagedObject* ownerForPrefetch() const { return nullptr; }
    // `willTurnIntoFault` has been called and the object has not come back since.
    bool isFault() const { return faulted_; }

    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }

    // Every reader and writer takes the key by name or as a Key (see Key.h), which finds its place once.

    // ---- Attributes ------------------------------------------------------------------------------------
    // The stored value, made on each call: an object keeps its values in the least room their attribute
    // types allow.
    Value primitiveValue(std::string_view key) const { return primitiveValueAt(attributeIndexOrReport(key)); }
    Value primitiveValue(const Key& key) const { return primitiveValueAt(attributeIndexOrReport(key)); }
    // Stores the value as the attribute's type stores it (integers wrap to their width, single precision
    // rounds through float) and registers the undo; no change notices. Storing an equal value does
    // nothing. A value of the wrong kind (a string for a number) is a programming error and stores nothing.
    void setPrimitiveValue(std::string_view key, const Value& value) {
        setPrimitiveValueAt(attributeIndexOrReport(key), value);
    }
    void setPrimitiveValue(const Key& key, const Value& value) {
        setPrimitiveValueAt(attributeIndexOrReport(key), value);
    }
    // Will-change notice, primitive value, did-change notice; nothing at all when the value is equal.
    void setValue(std::string_view key, const Value& value) {
        setValueAt(attributeIndexOrReport(key), value);
    }
    void setValue(const Key& key, const Value& value) { setValueAt(attributeIndexOrReport(key), value); }
    // The value as it stands is what an undo of the edit under way gives back, though the edit writes it only
    // later, where it is worked out off the undo stack (ManagedObjectContext::DerivedWrites). Nothing while
    // undo is not registered.
    void registerUndoOfValue(const Key& key);

    bool hasValue(std::string_view key) const { return hasValueAt(attributeIndexOrReport(key)); }
    bool hasValue(const Key& key) const { return hasValueAt(attributeIndexOrReport(key)); }
    // Typed readers: the stored value, or `fallback` when nothing is stored.
    std::int64_t intValue(std::string_view key, std::int64_t fallback = 0) const {
        return intValueAt(attributeIndexOrReport(key), fallback);
    }
    std::int64_t intValue(const Key& key, std::int64_t fallback = 0) const {
        return intValueAt(attributeIndexOrReport(key), fallback);
    }
    std::uint64_t unsignedValue(std::string_view key, std::uint64_t fallback = 0) const {
        return unsignedValueAt(attributeIndexOrReport(key), fallback);
    }
    std::uint64_t unsignedValue(const Key& key, std::uint64_t fallback = 0) const {
        return unsignedValueAt(attributeIndexOrReport(key), fallback);
    }
    double doubleValue(std::string_view key, double fallback = 0.0) const {
        return doubleValueAt(attributeIndexOrReport(key), fallback);
    }
    double doubleValue(const Key& key, double fallback = 0.0) const {
        return doubleValueAt(attributeIndexOrReport(key), fallback);
    }
    bool boolValue(std::string_view key, bool fallback = false) const {
        return boolValueAt(attributeIndexOrReport(key), fallback);
    }
    bool boolValue(const Key& key, bool fallback = false) const {
        return boolValueAt(attributeIndexOrReport(key), fallback);
    }
    // The stored string or bytes, or the empty one; the reference holds until the attribute is written.
    const std::string& stringValue(std::string_view key) const {
        return stringValueAt(attributeIndexOrReport(key));
    }
    const std::string& stringValue(const Key& key) const {
        return stringValueAt(attributeIndexOrReport(key));
    }
    const Bytes& bytesValue(std::string_view key) const { return bytesValueAt(attributeIndexOrReport(key)); }
    const Bytes& bytesValue(const Key& key) const { return bytesValueAt(attributeIndexOrReport(key)); }

    // ---- Relationships ---------------------------------------------------------------------------------
    // Each writer sends the change notices of every side it changes (do not bracket it with notices).
    ManagedObject* toOne(std::string_view key) const { return toOneAt(relationshipIndexOrReport(key)); }
    // Read along every walk of the song: the place the key knows is read here, the checks that report a
    // wrong key or kind stay out of line.
    ManagedObject* toOne(const Key& key) const {
        const int index = key.relationshipIndex(entity_);
        if (index >= 0 && !entity_.relationships()[static_cast<std::size_t>(index)].toMany) {
            return one(static_cast<std::size_t>(index));
        }
        return toOneAt(relationshipIndexOrReport(key));
    }
    template <class T>
    T* toOne(std::string_view key) const {
        return dynamic_cast<T*>(toOne(key));
    }
    template <class T>
    T* toOne(const Key& key) const {
        return dynamic_cast<T*>(toOne(key));
    }
    // The linked object as T, where T is the class of every object of the relationship's destination entity
    // (its entity class or a base of it), which settles the type without a check at run time. Debug builds
    // check it and report a break of the contract.
    template <class T>
    T* toOneOf(const Key& key) const {
        return ofDestinationClass<T>(toOne(key));
    }
    void setToOne(std::string_view key, ManagedObject* object) {
        setToOneAt(relationshipIndexOrReport(key), object);
    }
    void setToOne(const Key& key, ManagedObject* object) {
        setToOneAt(relationshipIndexOrReport(key), object);
    }

    // The members in insertion order. The reference changes with the relationship: copy it before
    // changing the relationship (or deleting its members) while walking it.
    const std::vector<ManagedObject*>& toMany(std::string_view key) const {
        return toManyAt(relationshipIndexOrReport(key));
    }
    const std::vector<ManagedObject*>& toMany(const Key& key) const {
        const int index = key.relationshipIndex(entity_);
        if (index >= 0 && entity_.relationships()[static_cast<std::size_t>(index)].toMany) {
            return many(static_cast<std::size_t>(index));
        }
        return toManyAt(relationshipIndexOrReport(key));
    }
    // The members of class T, in insertion order.
    template <class T>
    std::vector<T*> toManyAs(std::string_view key) const {
        return membersOfClass<T>(toMany(key));
    }
    template <class T>
    std::vector<T*> toManyAs(const Key& key) const {
        return membersOfClass<T>(toMany(key));
    }
    // Every member as T, where T is the class of every object of the destination entity (see toOneOf).
    template <class T>
    std::vector<T*> toManyOf(const Key& key) const {
        const std::vector<ManagedObject*>& members = toMany(key);
        std::vector<T*> result;
        result.reserve(members.size());
        for (ManagedObject* o : members) {
            result.push_back(ofDestinationClass<T>(o));
        }
        return result;
    }
    // An object read from a relationship as T, the class of every object of the destination entity (see
    // toOneOf), for the callers that walk `toMany` in place.
    template <class T>
    static T* ofDestinationClass(ManagedObject* object) {
#ifndef NDEBUG
        if (!(dynamic_cast<T*>(object) == static_cast<T*>(object))) {
            reportWrongClass();
            return dynamic_cast<T*>(object);
        }
#endif
        return static_cast<T*>(object);
    }
    std::size_t toManyCount(std::string_view key) const {
        return toMany(key).size();
    }
    std::size_t toManyCount(const Key& key) const {
        return toMany(key).size();
    }
    bool toManyContains(std::string_view key, const ManagedObject* object) const {
        return membersContain(toMany(key), object);
    }
    bool toManyContains(const Key& key, const ManagedObject* object) const {
        return membersContain(toMany(key), object);
    }
    // Adding a member already there, or removing one that is not, does nothing.
    void addToMany(std::string_view key, ManagedObject* object) {
        addToManyAt(relationshipIndexOrReport(key), object);
    }
    void addToMany(const Key& key, ManagedObject* object) {
        addToManyAt(relationshipIndexOrReport(key), object);
    }
    void removeFromMany(std::string_view key, ManagedObject* object) {
        removeFromManyAt(relationshipIndexOrReport(key), object);
    }
    void removeFromMany(const Key& key, ManagedObject* object) {
        removeFromManyAt(relationshipIndexOrReport(key), object);
    }

    // ---- Change notices --------------------------------------------------------------------------------
    // Sent around a primitive write by setters (the context sends them itself for relationship writes,
    // deletion, undo and redo). The will-notice reaches the entity's `willChange`; the did-notice its
    // `didChange` and then every observer of the key.
    void willChangeValueForKey(std::string_view key);
    void willChangeValueForKey(const Key& key);
    void didChangeValueForKey(std::string_view key);
    void didChangeValueForKey(const Key& key);

    // What a setter does, with one look-up of the key: the will-change notice, the primitive value stored,
    // `between()` (where the setter updates what it caches), the did-change notice.
    template <class F>
    void setValueWithNotices(const Key& key, const Value& value, F&& between) {
        const int index = key.attributeIndex(entity_);
        if (index < 0) {
            willChangeValueForKey(key);
            setPrimitiveValue(key, value);
            between();
            didChangeValueForKey(key);
            return;
        }
        const Change change{
            this, entity_.attributes()[static_cast<std::size_t>(index)].name, ChangeKind::Setting, {}};
        sendWillChange(change);
        setPrimitiveValueAt(index, value);
        between();
        sendDidChange(change);
    }

    // ---- Observation -----------------------------------------------------------------------------------
    // Calls `callback` synchronously after each change of the key (attribute, to-one or to-many
    // membership), also during undo and redo, until the observer is removed. Observers may add and remove
    // observers while called; one added then is first called at the next change.
    ObservationToken addObserver(std::string_view key, ObserverCallback callback);
    void removeObserver(const ObservationToken& token);

protected:
    // Life-cycle hooks, called by the context; the base versions do nothing.
    // Right after construction, once the object belongs to the context: for inserted and fetched objects.
    virtual void didInitialize() {}
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    // Once per object that an undo or redo touched and that is in the graph afterwards, when all stored
    // values and links are back; `events` is a set of SnapshotEvent bits.
    virtual void awakeFromSnapshotEvents(unsigned events) {}
    // When a deleted object leaves the graph (at processPendingChanges, at the end of the undo or redo
    // that took it out, or when the context goes); undo may bring it back.
    virtual void willTurnIntoFault() {}
    // Once per deletion, before any link is cut; may delete other objects and process pending changes.
    virtual void prepareForDeletion() {}
    // The entity's own change notices (see willChangeValueForKey).
    virtual void willChange(const Change& change) {}
    virtual void didChange(const Change& change) {}

private:
    friend class ManagedObjectContext;
    class ObserverList;

    using Members = std::vector<ManagedObject*>;

    int attributeIndexOrReport(std::string_view key) const;
    int attributeIndexOrReport(const Key& key) const;
    bool hasObservers() const;
    int relationshipIndexOrReport(std::string_view key) const;
    int relationshipIndexOrReport(const Key& key) const;

    // The readers and writers at a place found by the callers above (-1 for an unknown key, reported there).
    Value primitiveValueAt(int attribute) const;
    void setPrimitiveValueAt(int attribute, const Value& value);
    void setValueAt(int attribute, const Value& value);
    bool hasValueAt(int attribute) const;
    std::int64_t intValueAt(int attribute, std::int64_t fallback) const;
    std::uint64_t unsignedValueAt(int attribute, std::uint64_t fallback) const;
    double doubleValueAt(int attribute, double fallback) const;
    bool boolValueAt(int attribute, bool fallback) const;
    const std::string& stringValueAt(int attribute) const;
    const Bytes& bytesValueAt(int attribute) const;
    ManagedObject* toOneAt(int relationship) const;
    void setToOneAt(int relationship, ManagedObject* object);
    const std::vector<ManagedObject*>& toManyAt(int relationship) const;
    void addToManyAt(int relationship, ManagedObject* object);
    void removeFromManyAt(int relationship, ManagedObject* object);
    // The entity's own spelling of the key found at the places given (attribute first), or nothing.
    std::string_view keyNameAt(int attribute, int relationship) const;
    void sendWillChangeForKey(std::string_view name);
    void sendDidChangeForKey(std::string_view name);

    static void reportWrongClass();
    template <class T>
    static std::vector<T*> membersOfClass(const std::vector<ManagedObject*>& members) {
        std::vector<T*> result;
        result.reserve(members.size());
        for (ManagedObject* o : members) {
            if (T* t = dynamic_cast<T*>(o)) {
                result.push_back(t);
            }
        }
        return result;
    }
    static bool membersContain(const std::vector<ManagedObject*>& members, const ManagedObject* object);
    void sendWillChange(const Change& change);
    void sendDidChange(const Change& change);

    // The stored state lies in one block laid out by the entity (see Entity::storageSize): the bits of the
    // attributes that hold a value, a word per attribute whose meaning follows the attribute's type (an
    // integer, a boolean as 0 or 1, a double, or the string or bytes on the heap), then per relationship
    // the one linked object (to-one) or the members (to-many).
    union Word {
        std::int64_t i;
        double d;
        std::string* s;
        Bytes* b;
    };
    bool isStored(std::size_t attribute) const {
        return (presence()[attribute / 64] >> (attribute % 64) & 1u) != 0;
    }
    Value storedValue(std::size_t attribute) const;
    // Whether the value (as the attribute's type stores it) equals what is stored.
    bool storedEquals(std::size_t attribute, const Value& value) const;
    // Stores the value (as the attribute's type stores it), taking its string or bytes over.
    void store(std::size_t attribute, Value value);
    void release(std::size_t attribute);
    std::uint64_t* presence() const {
        return std::launder(reinterpret_cast<std::uint64_t*>(storage_));
    }
    Word& word(std::size_t attribute) const {
        return std::launder(
            reinterpret_cast<Word*>(storage_ + entity_.presenceWords() * sizeof(std::uint64_t)))[attribute];
    }
    std::byte* linkSlot(std::size_t relationship) const {
        return storage_ + entity_.relationships()[relationship].storageOffset;
    }
    ManagedObject*& one(std::size_t relationship) const {
        return *std::launder(reinterpret_cast<ManagedObject**>(linkSlot(relationship)));
    }
    Members& many(std::size_t relationship) const {
        return *std::launder(reinterpret_cast<Members*>(linkSlot(relationship)));
    }
    // Linked to anything by any relationship.
    bool isLinked() const;

    const Entity& entity_;
    ManagedObjectContext* context_;
    std::uint64_t id_;
    std::byte* storage_ = nullptr;
    std::unique_ptr<ObserverList> observers_;
    std::uint64_t touchStamp_ = 0; // the undo or redo that last touched the object
    unsigned snapshotEvents_ = 0;
    std::uint32_t undoHolds_ = 0; // undo and redo actions that can reach the object
    std::uint32_t slot_ = 0;      // its place in the context's list of objects
    std::uint16_t kind_ = 0;      // its entity's place in the context's index of objects in the graph
    bool deleted_ = false;
    bool faulted_ = false;
    bool reclaimQueued_ = false; // on the context's list of objects that may be destroyed
    bool listed_ = false;        // has an entry in the context's list of its entity's objects
    bool ownsStorage_ = false;   // the stored state has an allocation of its own
};

// Asks ahead for what a walk over thousands of objects reads at each: the object, and the chain of owners
// that reacting to its change reads after it (ownerForPrefetch), each link a fetch from memory that can
// only start once the one before has arrived. Each link of the chain is asked for a few steps after the
// link before it, so that the fetches of several objects overlap instead of waiting one after the other.
class OwnerChainPrefetch {
public:
    // The object and up to three owners above it.
    static constexpr std::size_t kLevels = 4;

    // At the walk's step `n` of `count`: asks for the parts of the objects ahead; `objectAt(k)` answers the
    // object of step k.
    template <class ObjectAt>
    void step(std::size_t n, std::size_t count, ObjectAt&& objectAt) {
        for (std::size_t level = 0; level < kLevels; ++level) {
            // A level's object is asked for kStride steps after the level below, its state half as many
            // steps later, and the level above reads that state another half later.
            const std::size_t ahead = n + kStride * (kLevels - level);
            if (ahead < count) {
                const ManagedObject*& link = slot(ahead)[level];
                const ManagedObject* below = level == 0 ? nullptr : slot(ahead)[level - 1];
                link = level == 0 ? objectAt(ahead) : below != nullptr ? below->ownerForPrefetch() : nullptr;
                if (link != nullptr) {
                    prefetch(link);
                }
            }
            const std::size_t stateAhead = ahead - kStride / 2;
            if (stateAhead < count) {
                if (const ManagedObject* link = slot(stateAhead)[level]) {
                    link->prefetchState();
                }
            }
        }
    }

private:
    static constexpr std::size_t kStride = 4;
    static constexpr std::size_t kRing = 32; // more than the steps an object is looked ahead at
    using Chain = std::array<const ManagedObject*, kLevels>;
    Chain& slot(std::size_t step) { return ring_[step % kRing]; }
    std::array<Chain, kRing> ring_{};
};

} // namespace platform
