#pragma once

#include "platform/data/ManagedObject.h"
#include "platform/data/ManagedObjectModel.h"
#include "platform/foundation/UndoManager.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// Owns the managed objects of one document and their undo manager.
//
// Deletion: `deleteObject` marks the object deleted, calls its `prepareForDeletion` once, deletes what its
// cascading relationships reach, then cuts every remaining link (nullify). It is idempotent and may be
// re-entered from `prepareForDeletion`. The deleted object keeps its attributes; `processPendingChanges`
// then calls its `willTurnIntoFault`.
//
// Undo: every stored change, insertion and deletion registers with the undo manager. Undo and redo write
// stored values and links directly and send the change notices (observers see `isUndoing` / `isRedoing`);
// after the last action and before any other observer of the did-undo or did-redo notification runs, every
// touched object still in the graph gets `awakeFromSnapshotEvents` once, and every one taken out gets
// `willTurnIntoFault`.
//
// Reclaiming: a deleted object (or one whose insertion was undone) stays in memory while any undo or redo
// action can reach it, so undo brings back the very same object. Once none can (the undo stack was
// cleared, a new edit dropped the redo steps, the object was deleted with registration disabled) and no
// observer is left on it, it is destroyed, but never inside the call that made it unreachable: callers in
// the event being handled may still hold raw pointers to it (to read what they just deleted, or to remove
// their observers). The context destroys such objects in a call deferred to the main loop
// (`MainLoop::defer`), which runs once the event has returned; there it first processes pending changes,
// so every object hears `willTurnIntoFault` before it goes. Inside a nested (modal) event loop, or while
// undoing or redoing, the call leaves them for the next one, which the next edit schedules. Without an
// event loop (tools, a test that does not run one) nothing is reclaimed before the context goes.
// `processPendingChanges` is no such point: the model calls it in the middle of its operations, and hooks
// call it re-entrantly, while they still work on deleted objects.
//
// Main thread only.
class ManagedObjectContext {
public:
    // The model must be finalised.
    explicit ManagedObjectContext(std::shared_ptr<const ManagedObjectModel> model);
    ~ManagedObjectContext();
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    const ManagedObjectModel& model() const { return *model_; }
    UndoManager& undoManager() { return undoManager_; }
    const UndoManager& undoManager() const { return undoManager_; }
    bool isUndoingOrRedoing() const { return undoManager_.isUndoing() || undoManager_.isRedoing(); }

    // Values the model works out from the rest of itself (sizes measured where it is drawn) are written
    // within a DerivedWrites: off the undo stack, and even while an undo or redo finishes, as they follow
    // from whatever state it restored. Nests.
    class DerivedWrites {
    public:
        explicit DerivedWrites(ManagedObjectContext* context) : context_(context) {
            if (context_ != nullptr) {
                context_->undoManager_.disableUndoRegistration();
                ++context_->derivedWrites_;
            }
        }
        ~DerivedWrites() {
            if (context_ != nullptr) {
                --context_->derivedWrites_;
                context_->undoManager_.enableUndoRegistration();
            }
        }
        DerivedWrites(const DerivedWrites&) = delete;
        DerivedWrites& operator=(const DerivedWrites&) = delete;

    private:
        ManagedObjectContext* context_;
    };
    bool writesDerivedValues() const { return derivedWrites_ > 0; }

    // A new object of the entity, made by the entity's registered class: initialiser hook, then
    // `awakeFromInsert`. Nothing for an unknown entity name.
    ManagedObject* insertNewObject(std::string_view entityName);
    template <class T>
    T* insertNewObject(std::string_view entityName) {
        return dynamic_cast<T*>(insertNewObject(entityName));
    }

    // For loaders that build a graph from a file: the object gets the initialiser hook now and
    // `awakeFromFetch` (instead of `awakeFromInsert`) at the next `awakeFetchedObjects`, once the loader
    // has stored its values and links.
    ManagedObject* insertFetchedObject(std::string_view entityName);
    void awakeFetchedObjects();

    void deleteObject(ManagedObject* object);

    // Lets deleted objects leave the graph (`willTurnIntoFault`). Links and observers are always current,
    // so this costs only the deletions since the last call; it may be re-entered from the hooks it calls.
    void processPendingChanges();

    // Every object of the entity or of its sub-entities that is in the graph, in insertion order. The cost
    // follows the objects returned: the deleted objects walked past are never more than those returned.
    std::vector<ManagedObject*> fetchObjects(std::string_view entityName) const;
    // Every object in the graph, in insertion order.
    std::vector<ManagedObject*> allObjects() const;

    // Objects in memory: those in the graph and the deleted ones not yet destroyed (see Reclaiming above).
    std::size_t heldObjectCount() const { return objects_.size() - freeSlots_; }

    // Advances with every write of a value or link, every change notice, every deletion and every
    // life-cycle hook (which re-read cached values): something worked out from the graph and stamped with
    // the count is current for as long as the count stays the same. Never 0.
    std::uint64_t changeCount() const { return changeCount_; }
    // Advances as changeCount does but for the writes of values and their change notices: something worked
    // out from the links between objects, and from cached values that are read again only in life-cycle
    // hooks or whose setters call noteChange, is current for as long as this count stays the same. Never 0.
    std::uint64_t linkChangeCount() const { return linkChangeCount_; }
    void noteChange() {
        ++changeCount_;
        ++linkChangeCount_;
    }
    void noteValueChange() { ++changeCount_; }

private:
    friend class ManagedObject;

    // Adds or cuts one link between `a` (by its relationship `relationship`) and `b` (by the inverse). The
    // positions in to-many sides are filled in when applied, so that the inverse edit puts members back
    // exactly where they were.
    struct LinkEdit {
        ManagedObject* a = nullptr;
        int relationship = -1;
        ManagedObject* b = nullptr;
        bool link = true;
        std::size_t positionInA = kAppend;
        std::size_t positionInB = kAppend;
    };
    static constexpr std::size_t kAppend = static_cast<std::size_t>(-1);

    // One undo or redo action's hold on an object; a deleted object stays in memory while it has any.
    class UndoHold {
    public:
        explicit UndoHold(ManagedObject* object) noexcept : object_(object) {
            ManagedObjectContext::hold(object_);
        }
        UndoHold(const UndoHold& other) noexcept : UndoHold(other.object_) {}
        UndoHold(UndoHold&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
        UndoHold& operator=(UndoHold other) noexcept {
            std::swap(object_, other.object_);
            return *this;
        }
        ~UndoHold() { ManagedObjectContext::release(object_); }
        ManagedObject& operator*() const { return *object_; }

    private:
        ManagedObject* object_;
    };

    // The old values of stored values written one after another, undone by one action in reverse order:
    // an edit of a whole song writes thousands of values in a row, and an action of its own for each
    // would cost an allocation and a hold to take and drop for each. Each write holds its object until it
    // has been undone (or the batch is dropped).
    class ValueUndoBatch {
    public:
        ValueUndoBatch() = default;
        ValueUndoBatch(const ValueUndoBatch&) = delete;
        ValueUndoBatch& operator=(const ValueUndoBatch&) = delete;
        ~ValueUndoBatch() {
            for (const Write& write : writes_) {
                ManagedObjectContext::release(write.object);
            }
        }
        void add(ManagedObject& object, int attribute, Value old) {
            ManagedObjectContext::hold(&object);
            writes_.push_back({&object, attribute, std::move(old)});
        }
        // Restores the old values, the last written first. Runs once: each write lets its object go as
        // soon as it has been undone, while the object is at hand.
        void undo(ManagedObjectContext& context) {
            const std::size_t count = writes_.size();
            // The objects written lie all over the song, and each change is reported through its owners:
            // asked for ahead, their fetches overlap.
            OwnerChainPrefetch ahead;
            for (std::size_t n = 0; n < count; ++n) {
                Write* it = &writes_[count - 1 - n];
                ahead.step(n, count, [this, count](std::size_t k) { return writes_[count - 1 - k].object; });
                ManagedObject* object = std::exchange(it->object, nullptr);
                context.restoreValue(*object, it->attribute, std::move(it->old));
                ManagedObjectContext::release(object);
            }
        }

    private:
        struct Write {
            ManagedObject* object;
            int attribute;
            Value old;
        };
        std::vector<Write> writes_;
    };

    // Objects in the graph ordered by insertion.
    struct ByObjectID {
        bool operator()(const ManagedObject* a, const ManagedObject* b) const {
            return a->objectID() < b->objectID();
        }
    };
    // The objects of one entity in the graph, by insertion. A deletion only counts its object's entry as
    // gone (readers skip it) until such entries are as many as the others and the list is compacted, so
    // that deleting and undoing cost no search; an object coming back without an entry is appended and the
    // list sorted again at the next read.
    struct LiveObjects {
        std::deque<ManagedObject*> entries;
        std::size_t deleted = 0; // entries of deleted objects
        bool sorted = true;
    };

    ManagedObject* insertObject(std::string_view entityName, bool fetched);
    void writeValue(ManagedObject& object, int attribute, Value value);
    // Registers the undo of a write: added to the batch of the writes just before it when nothing else
    // was registered in between, else a new batch.
    void registerValueUndo(ManagedObject& object, int attribute, Value old);
    void restoreValue(ManagedObject& object, int attribute, Value value);
    void setToOne(ManagedObject& a, int relationship, ManagedObject* b);
    void addToMany(ManagedObject& a, int relationship, ManagedObject* b);
    void removeFromMany(ManagedObject& a, int relationship, ManagedObject* b);
    bool mayLink(const ManagedObject& a, int relationship, const ManagedObject& b) const;
    void cutLinks(ManagedObject& object, int relationship);
    static std::size_t insertIntoSide(ManagedObject& object, int relationship, bool toMany,
                                      ManagedObject* member, std::size_t position);
    static std::size_t removeFromSide(ManagedObject& object, int relationship, bool toMany,
                                      ManagedObject* member);
    // Applies the edits in order, filling in their positions.
    void changeLinks(std::span<LinkEdit> edits);
    void setDeleted(ManagedObject& object, bool deleted);
    void detach(ManagedObject& object);
    void reattach(ManagedObject& object);
    // Notes the object for its wake-up at the end of the undo or redo under way; nothing otherwise.
    void touch(ManagedObject& object, unsigned events) {
        if (isUndoingOrRedoing()) {
            touchWhileUndoingOrRedoing(object, events);
        }
    }
    void touchWhileUndoingOrRedoing(ManagedObject& object, unsigned events);
    void undoRedoWillStart();
    void undoRedoDidEnd();
    bool registersUndo() const { return undoManager_.isUndoRegistrationEnabled(); }
    static void hold(ManagedObject* object);
    static void release(ManagedObject* object);
    static bool isUnreachable(const ManagedObject& object);
    void objectMayBeUnreachable(ManagedObject& object);
    void scheduleReclaim();
    void reclaimUnreachableObjects();
    void collectLive(std::size_t kind, std::vector<ManagedObject*>& into) const;
    void compactLive(std::size_t kind);

    std::shared_ptr<const ManagedObjectModel> model_;
    UndoManager undoManager_; // declared before the objects, so it outlives them
    // Owns every object in memory in insertion order; a destroyed object leaves an empty slot until the
    // list is compacted. Lists of objects are deques: they grow by blocks, not by doubling their size.
    std::deque<std::unique_ptr<ManagedObject>> objects_;
    std::size_t freeSlots_ = 0;
    // By entity (in the model's order): the objects of exactly that entity in the graph.
    mutable std::vector<LiveObjects> live_; // sorted when read
    // By entity: itself and every entity derived from it.
    std::vector<std::vector<std::size_t>> kinds_;
    std::unordered_map<const Entity*, std::size_t> entityIndex_;
    std::vector<ManagedObject*> unreachable_; // may be destroyed at the next reclaim
    bool reclaimScheduled_ = false;
    // Lets a deferred reclaim find out whether the context still exists.
    std::shared_ptr<ManagedObjectContext*> self_;
    std::vector<ManagedObject*> awaitingFetch_;
    std::vector<ManagedObject*> pendingDeletions_;
    std::size_t pendingHead_ = 0;
    std::vector<ManagedObject*> touched_;
    // The batch of value undos registered last, valid while the undo manager's registration serial is
    // still the one its registration answered.
    ValueUndoBatch* valueBatch_ = nullptr;
    std::uint64_t valueBatchSerial_ = 0;
    std::uint64_t touchStamp_ = 0;
    std::uint64_t lastObjectID_ = 0;
    std::uint64_t changeCount_ = 1;
    int derivedWrites_ = 0;
    std::uint64_t linkChangeCount_ = 1;
    bool tearingDown_ = false;
};

} // namespace platform
