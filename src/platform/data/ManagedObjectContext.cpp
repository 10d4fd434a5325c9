/*
 * Owns every object it creates, lists them per entity for fetching, and routes every attribute and
 * relationship write through its undo manager so each write registers the action that reverses it.
 * Writes go through writeValue or changeLinks, which send will-change and did-change notices,
 * register undo and touch the objects they change. A deletion marks the object deleted, cascades,
 * cuts its links and queues it; the close of the outermost undo group, or the start of an undo or
 * redo, then turns queued objects into faults through processPendingChanges. Objects that are
 * deleted, held by no undo action and unobserved are destroyed later from the main loop, never
 * during undo, redo or a nested event loop. Objects touched while undoing or redoing are gathered
 * once each and woken together when the undo or redo ends.
 */
#include "platform/data/ManagedObjectContext.h"

#include "platform/data/ContractBreak.h"
#include "platform/foundation/MainLoop.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>

namespace platform {

namespace {

// Control is inside a nested (modal) event loop, run from an event whose handler is still under way.
bool insideNestedEventLoop() {
    // Either count is enough: the undo manager's own depth of nested loops, or a Qt loop level
    // above the thread's one outer loop.
    return UndoManager::nestedEventLoopDepth() > 0 || QThread::currentThread()->loopLevel() > 1;
}

} // namespace

// For each entity i, kinds_[i] lists the positions of every entity that is a kind of i; if Circle
// (1) is a kind of Shape (0), kinds_[0] holds 1, so fetching Shape also collects Circle's objects.
ManagedObjectContext::ManagedObjectContext(std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)), self_(std::make_shared<ManagedObjectContext*>(this)) {
    // If reportContractBreak returns, a null model leaves every index empty and every insertion
    // returns nullptr.
    if (!(model_ != nullptr && model_->isFinalized())) {
        reportContractBreak("a context needs a finalised model");
    }
    if (model_ != nullptr) {
        const std::vector<const Entity*> entities = model_->entities();
        for (std::size_t i = 0; i < entities.size(); ++i) {
            entityIndex_.emplace(entities[i], i);
        }
        // live_ and kinds_ are indexed by an entity's place in the model, as is each object's
        // kind_.
        live_.resize(entities.size());
        kinds_.resize(entities.size());
        for (std::size_t i = 0; i < entities.size(); ++i) {
            for (std::size_t j = 0; j < entities.size(); ++j) {
                if (entities[j]->isKindOfEntity(*entities[i])) {
                    kinds_[i].push_back(j);
                }
            }
        }
    }
    // Added before anyone else can observe this undo manager, so the objects are awake again before the
    // other did-undo and did-redo observers run.
    using N = UndoManager::Notification;
    undoManager_.addObserver(N::WillUndo, [this] { undoRedoWillStart(); });
    undoManager_.addObserver(N::WillRedo, [this] { undoRedoWillStart(); });
    undoManager_.addObserver(N::DidUndo, [this] { undoRedoDidEnd(); });
    undoManager_.addObserver(N::DidRedo, [this] { undoRedoDidEnd(); });
    // The close of the outermost undo group ends an edit: what it deleted leaves the graph at once, so it
    // stops observing and reporting now rather than at the next undo. An edit also retries a reclaim that
    // had to wait for a nested event loop to end.
    undoManager_.addObserver(N::ChangeCountDidChange, [this] {
        // Grouping level zero outside undo and redo means the outermost group has just closed.
        if (!isUndoingOrRedoing() && undoManager_.groupingLevel() == 0) {
            processPendingChanges();
        }
        if (!unreachable_.empty()) {
            scheduleReclaim();
        }
    });
}

// tearingDown_ is set first so hooks run from here cannot insert, delete or queue a reclaim;
// resetting self_ makes any reclaim still deferred on the main loop do nothing.
ManagedObjectContext::~ManagedObjectContext() {
    tearingDown_ = true;
    self_.reset();
    // Undo is disabled and its actions removed before any object becomes a fault, so no action
    // replays against objects that are about to be destroyed.
    undoManager_.disableUndoRegistration();
    undoManager_.removeAllActions();
    for (const auto& object : objects_) {
        // Objects already turned into faults by processPendingChanges or an undo are not told a
        // second time.
        if (object != nullptr && !object->faulted_) {
            object->faulted_ = true;
            object->willTurnIntoFault();
        }
    }
    objects_.clear();
}

ManagedObject* ManagedObjectContext::insertNewObject(std::string_view entityName) {
    // A new object is woken with awakeFromInsert at once.
    return insertObject(entityName, false);
}

ManagedObject* ManagedObjectContext::insertFetchedObject(std::string_view entityName) {
    // A fetched object waits in awaitingFetch_ until awakeFetchedObjects wakes it with
    // awakeFromFetch.
    return insertObject(entityName, true);
}

ManagedObject* ManagedObjectContext::insertObject(std::string_view entityName, bool fetched) {
    // Reported, then refused below through the same flag.
    if (!(!tearingDown_)) {
        reportContractBreak("insertion into a context that is being destroyed");
    }
    // The entity's place in the model is its place in the index of objects in the graph.
    const int kind = model_ != nullptr ? model_->entityIndexNamed(entityName) : -1;
    if (kind < 0 || tearingDown_) {
        return nullptr;
    }
    const Entity* entity = &model_->entityAt(static_cast<std::size_t>(kind));
    // The factory is handed the next ID, but lastObjectID_ only moves once it returns an object,
    // so a failed factory uses up no ID.
    std::unique_ptr<ManagedObject> made = entity->factory()(ObjectInit(*entity, *this, lastObjectID_ + 1));
    if (made == nullptr) {
        return nullptr;
    }
    ++lastObjectID_;
    ManagedObject* object = made.get();
    // slot_ is the object's place in objects_; reclaimUnreachableObjects renumbers it when it
    // compacts that list.
    object->slot_ = static_cast<std::uint32_t>(objects_.size());
    object->kind_ = static_cast<std::uint16_t>(kind);
    objects_.push_back(std::move(made));
    live_[object->kind_].entries.push_back(object); // the newest, so the list stays in order
    object->listed_ = true;
    if (registersUndo()) {
        // Undoing an insertion detaches the object; detach in turn registers reattach, so redo
        // brings it back.
        undoManager_.registerUndo([this, o = UndoHold(object)] { detach(*o); });
    }
    // didInitialize runs after the object is listed and its undo is registered, and before either
    // awake hook.
    object->didInitialize();
    if (fetched) {
        awaitingFetch_.push_back(object);
    } else {
        object->awakeFromInsert();
    }
    // noteChange is called after the awake hook so that values the hook sets are counted too.
    noteChange();
    return object;
}

void ManagedObjectContext::awakeFetchedObjects() {
    // Loops until the list stays empty, since a hook may insert further fetched objects; swapping
    // hands each pass its own batch while new ones gather in the emptied list.
    while (!awaitingFetch_.empty()) {
        std::vector<ManagedObject*> batch;
        batch.swap(awaitingFetch_);
        for (ManagedObject* object : batch) {
            // A deleted object leaves the list without ever being woken.
            if (!object->deleted_) {
                object->awakeFromFetch();
                noteChange();
            }
        }
    }
}

// A const method that still sorts the entity's list on demand; it is sorted only after a reattach
// has appended an object older than the list's last one.
void ManagedObjectContext::collectLive(std::size_t kind, std::vector<ManagedObject*>& into) const {
    LiveObjects& live = live_[kind];
    if (!live.sorted) {
        std::sort(live.entries.begin(), live.entries.end(), ByObjectID());
        live.sorted = true;
    }
    // Each entity's objects are in insertion order already; objects of several entities are merged.
    const auto middle = static_cast<std::ptrdiff_t>(into.size());
    // live.deleted counts the deleted entries still in the list, so this reserves exactly the
    // number of live ones.
    into.reserve(into.size() + live.entries.size() - live.deleted);
    for (ManagedObject* object : live.entries) {
        if (!object->deleted_) {
            into.push_back(object);
        }
    }
    std::inplace_merge(into.begin(), into.begin() + middle, into.end(), ByObjectID());
}

// Drops deleted entries and clears their listed_, so a later reattach appends them again through
// setDeleted.
void ManagedObjectContext::compactLive(std::size_t kind) {
    LiveObjects& live = live_[kind];
    std::erase_if(live.entries, [](ManagedObject* object) {
        if (!object->deleted_) {
            return false;
        }
        object->listed_ = false;
        return true;
    });
    live.deleted = 0;
}

// An unknown entity gives an empty list; otherwise its own objects and those of every kind of it
// come back merged in ID order.
std::vector<ManagedObject*> ManagedObjectContext::fetchObjects(std::string_view entityName) const {
    std::vector<ManagedObject*> result;
    const Entity* entity = model_ != nullptr ? model_->entityNamed(entityName) : nullptr;
    if (entity == nullptr) {
        return result;
    }
    for (std::size_t kind : kinds_[entityIndex_.at(entity)]) {
        collectLive(kind, result);
    }
    return result;
}

std::vector<ManagedObject*> ManagedObjectContext::allObjects() const {
    std::vector<ManagedObject*> result;
    // Every entity once, so every live object once, in ID order.
    for (std::size_t kind = 0; kind < live_.size(); ++kind) {
        collectLive(kind, result);
    }
    return result;
}

// ---- Attributes ----------------------------------------------------------------------------------------

void ManagedObjectContext::writeValue(ManagedObject& object, int attribute, Value value) {
    const auto index = static_cast<std::size_t>(attribute);
    // Writing an equal value is a no-op: no undo, no change noted, no touch.
    if (object.storedEquals(index, value)) {
        return;
    }
    if (registersUndo()) {
        // The old value is read before store replaces it.
        registerValueUndo(object, attribute, object.storedValue(index));
    }
    object.store(index, std::move(value));
    noteValueChange();
    touch(object, SnapshotEventChanged);
}

// Successive value writes share one undo action while nothing else has been registered since it:
// registrationSerial still equals the serial that registerUndo returned for the batch.
void ManagedObjectContext::registerValueUndo(ManagedObject& object, int attribute, Value old) {
    // Writing x and then y with no other registration in between adds both old values to one
    // batch, so a single undo restores both.
    if (valueBatch_ != nullptr && valueBatchSerial_ != 0 &&
        undoManager_.registrationSerial() == valueBatchSerial_) {
        valueBatch_->add(object, attribute, std::move(old));
        return;
    }
    auto batch = std::make_shared<ValueUndoBatch>();
    batch->add(object, attribute, std::move(old));
    ValueUndoBatch* added = batch.get();
    valueBatchSerial_ = undoManager_.registerUndo([this, batch = std::move(batch)] { batch->undo(*this); });
    // A serial of zero means registerUndo recorded nothing, so there is no batch to add to.
    valueBatch_ = valueBatchSerial_ != 0 ? added : nullptr;
}

// Wraps writeValue in will-change and did-change notices for the attribute, as a Setting change;
// writeValue itself registers the reverse write.
void ManagedObjectContext::restoreValue(ManagedObject& object, int attribute, Value value) {
    const Change change{&object,
                        object.entity().attributes()[static_cast<std::size_t>(attribute)].name,
                        ChangeKind::Setting,
                        {}};
    object.sendWillChange(change);
    writeValue(object, attribute, std::move(value));
    object.sendDidChange(change);
}

// ---- Relationships -------------------------------------------------------------------------------------

bool ManagedObjectContext::mayLink(const ManagedObject& a, int relationship, const ManagedObject& b) const {
    const Entity::Relationship& r = a.entity().relationships()[static_cast<std::size_t>(relationship)];
    // Both ends must belong to this context, and b must be a kind of the relationship's
    // destination entity.
    if (b.context_ != this || !b.entity().isKindOfEntity(*r.destination)) {
        reportContractBreak("object of another context or entity for the relationship");
        return false;
    }
    if (a.deleted_ || b.deleted_) {
        reportContractBreak("link to a deleted object");
        return false;
    }
    return true;
}

// Builds up to three edits, applied in order: a leaves its present target, b leaves its one-to-one
// partner, and a and b are linked.
void ManagedObjectContext::setToOne(ManagedObject& a, int relationship, ManagedObject* b) {
    const Entity::Relationship& r = a.entity().relationships()[static_cast<std::size_t>(relationship)];
    if (!(!r.toMany)) {
        reportContractBreak("to-one write of a to-many key");
    }
    if (r.toMany) {
        return;
    }
    ManagedObject* current = a.one(static_cast<std::size_t>(relationship));
    // Setting the present target, or a target that mayLink refuses, changes nothing.
    if (current == b || (b != nullptr && !mayLink(a, relationship, *b))) {
        return;
    }
    // With a linked to X, and b linked one-to-one to Y, setting b yields a–X cut, b–Y cut, a–b
    // linked.
    std::array<LinkEdit, 3> edits;
    std::size_t count = 0;
    if (current != nullptr) {
        edits[count++] = {&a, relationship, current, false};
    }
    if (b != nullptr) {
        // One-to-one: b leaves its present partner.
        const int inverse = r.inverseIndex;
        if (!b->entity().relationships()[static_cast<std::size_t>(inverse)].toMany) {
            ManagedObject* partner = b->one(static_cast<std::size_t>(inverse));
            if (partner != nullptr) {
                edits[count++] = {b, inverse, partner, false};
            }
        }
        edits[count++] = {&a, relationship, b, true};
    }
    changeLinks(std::span<LinkEdit>(edits.data(), count));
}

// When the inverse is to-one, b first leaves its present owner; when it is to-many, b is added
// only if a does not hold it already.
void ManagedObjectContext::addToMany(ManagedObject& a, int relationship, ManagedObject* b) {
    const Entity::Relationship& r = a.entity().relationships()[static_cast<std::size_t>(relationship)];
    if (!(r.toMany)) {
        reportContractBreak("to-many write of a to-one key");
    }
    if (!r.toMany || b == nullptr || !mayLink(a, relationship, *b)) {
        return;
    }
    std::array<LinkEdit, 2> edits;
    std::size_t count = 0;
    const int inverse = r.inverseIndex;
    if (!b->entity().relationships()[static_cast<std::size_t>(inverse)].toMany) {
        // b leaves its present owner.
        ManagedObject* owner = b->one(static_cast<std::size_t>(inverse));
        // b already belongs to a, so nothing changes.
        if (owner == &a) {
            return;
        }
        if (owner != nullptr) {
            edits[count++] = {b, inverse, owner, false};
        }
    } else if (a.toManyContains(r.name, b)) {
        return;
    }
    edits[count++] = {&a, relationship, b, true};
    changeLinks(std::span<LinkEdit>(edits.data(), count));
}

void ManagedObjectContext::removeFromMany(ManagedObject& a, int relationship, ManagedObject* b) {
    const Entity::Relationship& r = a.entity().relationships()[static_cast<std::size_t>(relationship)];
    if (!(r.toMany)) {
        reportContractBreak("to-many write of a to-one key");
    }
    // Removing a member that a does not hold changes nothing.
    if (!r.toMany || b == nullptr || !a.toManyContains(r.name, b)) {
        return;
    }
    LinkEdit edit{&a, relationship, b, false};
    changeLinks(std::span<LinkEdit>(&edit, 1));
}

// Cuts every link of one relationship of the object as a single batch, so observers get one notice
// per side.
void ManagedObjectContext::cutLinks(ManagedObject& object, int relationship) {
    const auto r = static_cast<std::size_t>(relationship);
    std::vector<LinkEdit> edits;
    if (!object.entity().relationships()[r].toMany) {
        if (object.one(r) != nullptr) {
            edits.push_back({&object, relationship, object.one(r), false});
        }
    } else {
        // From the back, so that each member is the last one when it goes.
        const ManagedObject::Members& members = object.many(r);
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            edits.push_back({&object, relationship, *it, false});
        }
    }
    changeLinks(edits);
}

// Puts member into one side and returns the position it got, which undo uses to put it back in the
// same place; a position past the end appends.
std::size_t ManagedObjectContext::insertIntoSide(ManagedObject& object, int relationship, bool toMany,
                                                 ManagedObject* member, std::size_t position) {
    const auto r = static_cast<std::size_t>(relationship);
    if (!toMany) {
        // A to-one side must already be empty, which is why every caller cuts the old link before
        // making a new one.
        assert(object.one(r) == nullptr);
        object.one(r) = member;
        return 0;
    }
    ManagedObject::Members& members = object.many(r);
    position = std::min(position, members.size());
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(position), member);
    return position;
}

// Takes member out of one side and returns the position it had, so the reverse edit can insert it
// there again.
std::size_t ManagedObjectContext::removeFromSide(ManagedObject& object, int relationship, bool toMany,
                                                 ManagedObject* member) {
    const auto r = static_cast<std::size_t>(relationship);
    if (!toMany) {
        assert(object.one(r) == member);
        object.one(r) = nullptr;
        return 0;
    }
    ManagedObject::Members& members = object.many(r);
    // Searched from the back: cutLinks removes members last to first, so each search stops at
    // once.
    auto found = std::find(members.rbegin(), members.rend(), member);
    assert(found != members.rend());
    if (found == members.rend()) {
        // Only reached when asserts are off; the size stands for a position past the end.
        return members.size();
    }
    // For members A, B, C, removing B finds an iterator whose base points at C, index 2, so the
    // position is 1.
    const auto position = static_cast<std::size_t>(std::distance(members.begin(), found.base()) - 1);
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(position));
    if (members.empty()) {
        members.shrink_to_fit(); // a relationship emptied for good holds no memory
    }
    return position;
}

namespace {

// A list that keeps its first few entries in place and moves to the heap only beyond them: the sides of a
// link change and what each gains or loses are made on every write of a relationship, and nearly always
// fit.
template <class T, std::size_t N>
class InlineList {
public:
    InlineList() = default;
    InlineList(const InlineList&) = delete;
    InlineList& operator=(const InlineList&) = delete;
    ~InlineList() {
        // Once size_ has passed N, the inline entries were moved and destroyed when the list
        // spilled.
        if (size_ <= N) { // beyond, the entries live in the spilled list only
            for (std::size_t i = 0; i < size_; ++i) {
                std::destroy_at(inlineAt(i));
            }
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // No bounds check; i must be below size().
    T& operator[](std::size_t i) { return size_ <= N ? *inlineAt(i) : spilled_[i]; }
    const T& operator[](std::size_t i) const { return size_ <= N ? *inlineAt(i) : spilled_[i]; }
    std::span<T> items() { return size_ <= N ? std::span<T>(inlineAt(0), size_) : std::span<T>(spilled_); }
    std::span<const T> items() const {
        return size_ <= N ? std::span<const T>(inlineAt(0), size_) : std::span<const T>(spilled_);
    }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ < N) {
            T* made = std::construct_at(inlineAt(size_), std::forward<Args>(args)...);
            ++size_;
            return *made;
        }
        // On the (N+1)th entry all N inline entries move to spilled_, so from then on every entry
        // lives there; the list never shrinks back.
        if (size_ == N) {
            spilled_.reserve(2 * N);
            for (std::size_t i = 0; i < N; ++i) {
                spilled_.push_back(std::move(*inlineAt(i)));
                std::destroy_at(inlineAt(i));
            }
        }
        ++size_;
        return spilled_.emplace_back(std::forward<Args>(args)...);
    }

private:
    // std::launder is needed to reach objects built with construct_at inside raw byte storage.
    T* inlineAt(std::size_t i) { return std::launder(reinterpret_cast<T*>(storage_)) + i; }
    const T* inlineAt(std::size_t i) const { return std::launder(reinterpret_cast<const T*>(storage_)) + i; }

    // Only the first size_ slots hold constructed objects, and only while size_ is at most N.
    alignas(T) std::byte storage_[N * sizeof(T)];
    std::size_t size_ = 0;
    std::vector<T> spilled_;
};

} // namespace

// Applies a batch of link and unlink edits to both ends of each link, with one pair of notices per
// changed side and one undo action for the whole batch.
void ManagedObjectContext::changeLinks(std::span<LinkEdit> edits) {
    if (edits.empty()) {
        return;
    }
    // The reverse of a batch is the same edits, last first, with each link and unlink swapped; the
    // holds keep both ends of every edit held by the undo action.
    const auto registerUndo = [this](std::span<const LinkEdit> done) {
        if (!registersUndo()) {
            return;
        }
        // Made after the edits are applied, so the copies carry the positions the edits filled in.
        std::vector<LinkEdit> undo(done.rbegin(), done.rend());
        std::vector<UndoHold> holds;
        holds.reserve(2 * undo.size());
        for (LinkEdit& e : undo) {
            e.link = !e.link;
            holds.emplace_back(e.a);
            holds.emplace_back(e.b);
        }
        // Applied to a copy: the edits fill in their positions as they are applied.
        undoManager_.registerUndo([this, undo = std::move(undo), holds = std::move(holds)] {
            std::vector<LinkEdit> edits = undo;
            changeLinks(edits);
        });
    };
    // One new link between two sides that are not the same (an object given its owner, the commonest change
    // of all) takes the steps below without gathering its sides first: each side gains the other.
    if (edits.size() == 1 && edits[0].link) {
        LinkEdit& e = edits[0];
        const auto relationship = static_cast<std::size_t>(e.relationship);
        const Entity::Relationship& r = e.a->entity().relationships()[relationship];
        const auto inverseIndex = static_cast<std::size_t>(r.inverseIndex);
        const Entity::Relationship& inverse = e.b->entity().relationships()[inverseIndex];
        // Equal slots mean both ends are the same list (an object linked to itself through a
        // relationship that is its own inverse); that case takes the general path, so the side is
        // noted once.
        if (e.a->linkSlot(relationship) != e.b->linkSlot(inverseIndex)) {
            ManagedObject* const gainedByA = e.b;
            ManagedObject* const gainedByB = e.a;
            // A to-many side reports the one member it gained; a to-one side reports a Setting
            // with no members.
            const auto change = [](ManagedObject* side, const Entity::Relationship& of,
                                   ManagedObject* const& gained) {
                return of.toMany ? Change{side, of.name, ChangeKind::Insertion, std::span(&gained, 1)}
                                 : Change{side, of.name, ChangeKind::Setting, {}};
            };
            const Change onA = change(e.a, r, gainedByA);
            const Change onB = change(e.b, inverse, gainedByB);
            e.a->sendWillChange(onA);
            e.b->sendWillChange(onB);
            // Both sides change only after both will-change notices have gone out, so no observer
            // sees half a link.
            e.positionInA = insertIntoSide(*e.a, e.relationship, r.toMany, e.b, e.positionInA);
            e.positionInB = insertIntoSide(*e.b, r.inverseIndex, inverse.toMany, e.a, e.positionInB);
            registerUndo(edits);
            noteChange();
            touch(*e.a, SnapshotEventChanged);
            touch(*e.b, SnapshotEventChanged);
            e.a->sendDidChange(onA);
            e.b->sendDidChange(onB);
            return;
        }
    }
    // Every side that changes, once, with what it gains and loses.
    struct Side {
        Side(ManagedObject* o, int r) : object(o), relationship(r) {}
        Side(Side&& other) noexcept : object(other.object), relationship(other.relationship) {
            for (ManagedObject* m : other.inserted.items()) {
                inserted.emplace_back(m);
            }
            for (ManagedObject* m : other.removed.items()) {
                removed.emplace_back(m);
            }
        }
        ManagedObject* object;
        int relationship;
        InlineList<ManagedObject*, 2> inserted;
        InlineList<ManagedObject*, 2> removed;
    };
    // Most changes touch two to four sides; cutting many links at once gets an index of the sides.
    constexpr std::size_t kIndexFrom = 8;
    InlineList<Side, kIndexFrom> sides;
    std::unordered_map<const std::byte*, std::size_t> sideIndex;
    auto noteSide = [&](ManagedObject* object, int relationship, ManagedObject* other, bool link) {
        const std::byte* key = object->linkSlot(static_cast<std::size_t>(relationship));
        std::size_t index = sides.size();
        if (sides.size() < kIndexFrom) {
            for (std::size_t i = 0; i < sides.size(); ++i) {
                if (sides[i].object->linkSlot(static_cast<std::size_t>(sides[i].relationship)) == key) {
                    index = i;
                }
            }
        } else {
            if (sideIndex.empty()) {
                for (std::size_t i = 0; i < sides.size(); ++i) {
                    sideIndex.emplace(
                        sides[i].object->linkSlot(static_cast<std::size_t>(sides[i].relationship)), i);
                }
            }
            // A new key maps to the next free index, which the check below then fills with a new
            // side.
            index = sideIndex.try_emplace(key, sides.size()).first->second;
        }
        if (index == sides.size()) {
            sides.emplace_back(object, relationship);
        }
        Side& side = sides[index];
        (link ? side.inserted : side.removed).emplace_back(other);
    };
    // Every edit changes two sides, a's relationship and b's inverse, and one side may gain and
    // lose members over several edits.
    for (const LinkEdit& e : edits) {
        const int inverse =
            e.a->entity().relationships()[static_cast<std::size_t>(e.relationship)].inverseIndex;
        noteSide(e.a, e.relationship, e.b, e.link);
        noteSide(e.b, inverse, e.a, e.link);
    }
    // A to-one side sends a single Setting; a to-many side sends its removals before its
    // insertions.
    auto forEachChange = [](const Side& side, auto&& send) {
        const Entity::Relationship& r =
            side.object->entity().relationships()[static_cast<std::size_t>(side.relationship)];
        if (!r.toMany) {
            send(Change{side.object, r.name, ChangeKind::Setting, {}});
            return;
        }
        if (!side.removed.empty()) {
            send(Change{side.object, r.name, ChangeKind::Removal, side.removed.items()});
        }
        if (!side.inserted.empty()) {
            send(Change{side.object, r.name, ChangeKind::Insertion, side.inserted.items()});
        }
    };

    // Every will-change goes out before any side changes, and every did-change after all have
    // changed, so observers see only the graph before and after the whole batch.
    for (const Side& side : sides.items()) {
        forEachChange(side, [](const Change& c) { c.object->sendWillChange(c); });
    }
    // Edits are applied in their given order: a to-one side must be cut before it is linked again,
    // as insertIntoSide asserts.
    for (LinkEdit& e : edits) {
        const Entity::Relationship& r =
            e.a->entity().relationships()[static_cast<std::size_t>(e.relationship)];
        const Entity::Relationship& inverse =
            e.b->entity().relationships()[static_cast<std::size_t>(r.inverseIndex)];
        if (e.link) {
            e.positionInA = insertIntoSide(*e.a, e.relationship, r.toMany, e.b, e.positionInA);
            e.positionInB = insertIntoSide(*e.b, r.inverseIndex, inverse.toMany, e.a, e.positionInB);
        } else {
            e.positionInA = removeFromSide(*e.a, e.relationship, r.toMany, e.b);
            e.positionInB = removeFromSide(*e.b, r.inverseIndex, inverse.toMany, e.a);
        }
    }
    registerUndo(edits);
    noteChange();
    for (const Side& side : sides.items()) {
        touch(*side.object, SnapshotEventChanged);
    }
    for (const Side& side : sides.items()) {
        forEachChange(side, [](const Change& c) { c.object->sendDidChange(c); });
    }
}

// ---- Insertion and deletion ----------------------------------------------------------------------------

void ManagedObjectContext::deleteObject(ManagedObject* object) {
    // A deleted object, a null one, or any call during destruction does nothing, which ends
    // cascades that loop back.
    if (object == nullptr || object->deleted_ || tearingDown_) {
        return;
    }
    if (object->context_ != this) {
        reportContractBreak("deletion of an object of another context");
        return;
    }
    setDeleted(*object, true); // first, so that deletions reaching it again from here do nothing
    object->prepareForDeletion();
    const auto& relationships = object->entity().relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        // Only Cascade relationships spread the deletion; the rest are cut below.
        if (relationships[i].deleteRule != DeleteRule::Cascade) {
            continue;
        }
        std::vector<ManagedObject*> targets;
        if (relationships[i].toMany) {
            // Copied, because each nested deletion cuts links and so changes the list being
            // walked.
            targets = object->many(i);
        } else if (object->one(i) != nullptr) {
            targets.push_back(object->one(i));
        }
        for (ManagedObject* target : targets) {
            deleteObject(target);
        }
    }
    // Every relationship is cut, each as its own batch with its own undo action.
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        cutLinks(*object, static_cast<int>(i));
    }
    // Registered last, so that undo brings the object back before it restores its links.
    if (registersUndo()) {
        undoManager_.registerUndo([this, o = UndoHold(object)] { reattach(*o); });
    }
    // Touched with no events, so an undo or redo that reaches it still gathers it and faults it or
    // wakes it at the end.
    touch(*object, 0);
    pendingDeletions_.push_back(object);
    // An object with no holds and no observers is queued for reclaiming at once.
    if (isUnreachable(*object)) {
        objectMayBeUnreachable(*object);
    }
}

// Keeps each entity's count of deleted entries; once more than half of a list is deleted it is
// compacted, so ten entries are compacted at the sixth deletion, since twelve exceeds ten.
void ManagedObjectContext::setDeleted(ManagedObject& object, bool deleted) {
    if (object.deleted_ == deleted) {
        return;
    }
    object.deleted_ = deleted;
    noteChange();
    LiveObjects& live = live_[object.kind_];
    if (object.listed_) {
        if (!deleted) {
            --live.deleted;
        } else if (++live.deleted * 2 > live.entries.size()) {
            compactLive(object.kind_);
        }
    } else if (!deleted) {
        if (!live.entries.empty() && live.entries.back()->id_ > object.id_) {
            live.sorted = false;
        }
        live.entries.push_back(&object);
        object.listed_ = true;
    }
}

// The reverse of an insertion; its own reverse, reattach, is registered so that redo brings the
// object back.
void ManagedObjectContext::detach(ManagedObject& object) {
    // Undo has already cut every link made after the insertion; this only guards a history recorded
    // with registration disabled in between.
    for (std::size_t i = 0; i < object.entity().relationships().size(); ++i) {
        cutLinks(object, static_cast<int>(i));
    }
    setDeleted(object, true);
    if (registersUndo()) {
        undoManager_.registerUndo([this, o = UndoHold(&object)] { reattach(*o); });
    }
    touch(object, 0);
    // While undoing or redoing, undoRedoDidEnd faults the touched deleted objects itself, so only
    // other callers queue them.
    if (!isUndoingOrRedoing()) {
        pendingDeletions_.push_back(&object);
    }
    if (isUnreachable(object)) {
        objectMayBeUnreachable(object);
    }
}

// The object stays a fault until undoRedoDidEnd clears faulted_ and wakes it with the reattached
// event.
void ManagedObjectContext::reattach(ManagedObject& object) {
    setDeleted(object, false);
    if (registersUndo()) {
        undoManager_.registerUndo([this, o = UndoHold(&object)] { detach(*o); });
    }
    touch(object, SnapshotEventReattached);
}

void ManagedObjectContext::processPendingChanges() {
    // The index is shared with calls made from the hooks below, which carry on with the same list.
    while (pendingHead_ < pendingDeletions_.size()) {
        ManagedObject* object = pendingDeletions_[pendingHead_++];
        // Skips objects reattached since they were queued, and those already faults.
        if (object->deleted_ && !object->faulted_) {
            object->faulted_ = true;
            object->willTurnIntoFault();
        }
    }
    pendingDeletions_.clear();
    pendingHead_ = 0;
}

// ---- Reclaiming ----------------------------------------------------------------------------------------

void ManagedObjectContext::hold(ManagedObject* object) {
    if (object != nullptr) {
        ++object->undoHolds_;
    }
}

void ManagedObjectContext::release(ManagedObject* object) {
    if (object != nullptr && --object->undoHolds_ == 0 && object->deleted_) {
        object->context_->objectMayBeUnreachable(*object);
    }
}

// Deleted, held by no undo action and without observers: nothing can reach the object any more.
bool ManagedObjectContext::isUnreachable(const ManagedObject& object) {
    return object.deleted_ && object.undoHolds_ == 0 && !object.hasObservers();
}

void ManagedObjectContext::objectMayBeUnreachable(ManagedObject& object) {
    // reclaimQueued_ keeps an object from being queued twice before the next reclaim.
    if (tearingDown_ || object.reclaimQueued_ || !isUnreachable(object)) {
        return;
    }
    object.reclaimQueued_ = true;
    unreachable_.push_back(&object);
    scheduleReclaim();
}

// At most one reclaim is deferred at a time; the weak pointer makes it do nothing once the context
// is destroyed.
void ManagedObjectContext::scheduleReclaim() {
    if (reclaimScheduled_ || tearingDown_) {
        return;
    }
    reclaimScheduled_ = true;
    MainLoop::defer([self = std::weak_ptr<ManagedObjectContext*>(self_)] {
        if (const std::shared_ptr<ManagedObjectContext*> context = self.lock()) {
            (*context)->reclaimUnreachableObjects();
        }
    });
}

void ManagedObjectContext::reclaimUnreachableObjects() {
    // Cleared first, so any later need can schedule a new reclaim even when this one returns
    // early.
    reclaimScheduled_ = false;
    if (unreachable_.empty() || tearingDown_ || isUndoingOrRedoing() || insideNestedEventLoop()) {
        return; // the objects wait for the next reclaim
    }
    // Faults the pending deletions first, so objects deleted since the last edit can pass the
    // faulted_ check below.
    processPendingChanges();
    std::vector<ManagedObject*> candidates;
    candidates.swap(unreachable_);
    std::vector<ManagedObject*> doomed;
    for (ManagedObject* object : candidates) {
        object->reclaimQueued_ = false;
        // Still unreachable (a write to the deleted object may have registered an action since), out of
        // the graph with its hook called, and linked to nothing (deletion and undo cut every link; an
        // object that kept one is left alone rather than leaving its partner a dangling pointer).
        const bool linked = object->isLinked();
        // Candidates that fail stay unqueued until objectMayBeUnreachable, release or a later edit
        // offers them again.
        if (isUnreachable(*object) && object->faulted_ && !linked) {
            doomed.push_back(object);
        }
    }
    if (doomed.empty()) {
        return;
    }
    for (ManagedObject* object : doomed) {
        object->reclaimQueued_ = true; // marks the doomed for the loader's list below
    }
    if (!awaitingFetch_.empty()) {
        std::erase_if(awaitingFetch_, [](const ManagedObject* o) { return o->reclaimQueued_; });
    }
    // Their entries in the lists of objects in the graph go first.
    for (ManagedObject* object : doomed) {
        if (object->listed_) {
            compactLive(object->kind_);
        }
    }
    for (ManagedObject* object : doomed) {
        // Resetting the slot destroys the object; its entry is nulled rather than erased so every
        // other slot_ stays valid.
        objects_[object->slot_].reset();
    }
    freeSlots_ += doomed.size();
    // Compacted once half the slots are empty, so a reclaim costs what it frees, on average.
    if (freeSlots_ * 2 > objects_.size()) {
        std::erase(objects_, nullptr);
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            objects_[i]->slot_ = static_cast<std::uint32_t>(i);
        }
        freeSlots_ = 0;
    }
}

// ---- Undo and redo -------------------------------------------------------------------------------------

void ManagedObjectContext::touchWhileUndoingOrRedoing(ManagedObject& object, unsigned events) {
    // The stamp gathers each object once per undo or redo; an object changed and then reattached
    // carries both event bits.
    if (object.touchStamp_ != touchStamp_) {
        object.touchStamp_ = touchStamp_;
        object.snapshotEvents_ = 0;
        touched_.push_back(&object);
    }
    object.snapshotEvents_ |= events;
}

void ManagedObjectContext::undoRedoWillStart() {
    // Deletions still pending become faults before the undo or redo begins; the new stamp makes
    // every object count as not yet touched.
    processPendingChanges();
    ++touchStamp_;
    touched_.clear();
}

void ManagedObjectContext::undoRedoDidEnd() {
    // By index: a hook may touch further objects, which then get their call too.
    for (std::size_t i = 0; i < touched_.size(); ++i) {
        prefetchObjectsAhead(touched_, i);
        ManagedObject* object = touched_[i];
        // Deleted objects become faults if they are not already; the rest are no longer faults and
        // are woken with every event gathered for them.
        if (object->deleted_) {
            if (!object->faulted_) {
                object->faulted_ = true;
                object->willTurnIntoFault();
            }
        } else {
            object->faulted_ = false;
            object->awakeFromSnapshotEvents(object->snapshotEvents_);
        }
        // The hook re-reads cached values, which may be what was worked out from before.
        noteChange();
    }
    touched_.clear();
}

} // namespace platform
