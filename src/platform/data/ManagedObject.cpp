/*
 * Keeps one object's attribute values and relationship links in a single block laid out by its
 * Entity: the presence bits, then one 64-bit word per attribute (an integer, a double, or an owned
 * pointer to a string or bytes), then per relationship a pointer or a vector of pointers. Reads go
 * straight to those words through indexes that callers find by name or through a Key, and an
 * unknown key is reported as a contract break with -1 passed on. Attribute writes and link changes
 * are handed to the context, while setValueAt wraps its write in will-change and did-change
 * notices. Each notice first tells the context, then the object's own hook, and the did-change
 * notice also runs the observers, whose list is made only when the first observer is added.
 */
#include "platform/data/ManagedObject.h"

#include "platform/data/ManagedObjectContext.h"

#include "platform/data/ContractBreak.h"

#include <algorithm>
#include <cmath>

namespace platform {

// The observers of one object. Entries live on the heap so that a callback that adds observers (and so
// grows the list) keeps running on valid memory; removed entries are erased once no dispatch is running.
class ManagedObject::ObserverList {
public:
    // Ids count up from 1 and are never reused within a list, so a stale token can only miss. The
    // key is the entity's own spelling, handed in by addObserver.
    ObservationToken add(ManagedObject* object, std::string_view key, ObserverCallback callback) {
        const std::uint64_t id = nextId_++;
        entries_.push_back(std::make_unique<Entry>(Entry{id, key, std::move(callback), false}));
        return {object, id};
    }

    // An unknown id does nothing. While any dispatch runs, the entry is only marked, because
    // erasing would shift the vector under the running loop's indexes.
    void remove(std::uint64_t id) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
        if (it == entries_.end()) {
            return;
        }
        if (dispatching_ > 0) {
            (*it)->removed = true;
            needsCompaction_ = true;
        } else {
            entries_.erase(it);
        }
    }

    // Marked entries count as gone, so a list holding only entries removed during a dispatch is
    // already empty.
    bool empty() const {
        return std::all_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; });
    }

    // The counter nests: a callback whose change dispatches again on this object must not trigger
    // compaction until the outermost dispatch returns.
    void dispatch(const Change& change) {
        ++dispatching_;
        // Taken before the loop, so observers added by a callback first hear the next change, not
        // this one.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry* entry = entries_[i].get();
            // The keys are compared by content, so any spelling of the key's characters matches.
            if (!entry->removed && entry->key == change.key) {
                entry->callback(change);
            }
        }
        if (--dispatching_ == 0 && needsCompaction_) {
            std::erase_if(entries_, [](const auto& e) { return e->removed; });
            needsCompaction_ = false;
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        std::string_view key; // the entity's own name of the key, which outlives the entry
        ObserverCallback callback;
        bool removed;
    };

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    int dispatching_ = 0;
    bool needsCompaction_ = false;
};

ManagedObject::ManagedObject(const ObjectInit& init)
    : entity_(init.entity()), context_(&init.context()), id_(init.id_) {
    // An entity with no attributes and no relationships gets no block at all, and the destructor
    // then has nothing to undo.
    if (entity_.storageSize() == 0) {
        return;
    }
    // A block passed in through init is used but not owned. Otherwise one is allocated here and
    // freed by the destructor.
    storage_ = init.storage_;
    if (storage_ == nullptr) {
        storage_ = static_cast<std::byte*>(::operator new(entity_.storageSize()));
        ownsStorage_ = true;
    }
    // Nothing stored: the presence bits and the words start as zeros. Empty vectors cannot throw when made.
    const std::size_t words = entity_.presenceWords() + entity_.attributes().size();
    // The cleared presence bits mean no attribute counts as stored. The zeroed words are never
    // read until a store sets the bit.
    for (std::size_t i = 0; i < words; ++i) {
        new (storage_ + i * sizeof(std::uint64_t)) std::uint64_t(0);
    }
    const auto& relationships = entity_.relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        if (relationships[i].toMany) {
            new (linkSlot(i)) Members();
        } else {
            new (linkSlot(i)) ManagedObject*(nullptr);
        }
    }
}

ManagedObject::~ManagedObject() {
    if (storage_ == nullptr) {
        return;
    }
    // release frees any string or bytes an attribute owns. To-one slots hold plain pointers and
    // need no destruction, unlike the vectors.
    for (std::size_t i = 0; i < entity_.attributes().size(); ++i) {
        release(i);
    }
    const auto& relationships = entity_.relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        if (relationships[i].toMany) {
            many(i).~Members();
        }
    }
    if (ownsStorage_) {
        ::operator delete(storage_);
    }
}

Value ManagedObject::storedValue(std::size_t attribute) const {
    // An attribute never stored, or stored as nothing, reads as the empty Value.
    if (!isStored(attribute)) {
        return Value();
    }
    const Word& w = word(attribute);
    switch (entity_.attributes()[attribute].type) {
    // All integer widths share the i word, and Boolean reads it as non-zero; Float and Double
    // share the d word.
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
        return Value(w.i);
    case AttributeType::Boolean:
        return Value(w.i != 0);
    case AttributeType::Float:
    case AttributeType::Double:
        return Value(w.d);
    case AttributeType::String:
        return Value(*w.s);
    case AttributeType::Binary:
    case AttributeType::Transformable:
        return Value(*w.b);
    }
    return Value();
}

bool ManagedObject::storedEquals(std::size_t attribute, const Value& value) const {
    // Both absent counts as equal, and exactly one absent as unequal.
    if (!isStored(attribute) || value.isNothing()) {
        return !isStored(attribute) && value.isNothing();
    }
    const Word& w = word(attribute);
    switch (entity_.attributes()[attribute].type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
        // A Real value never equals an integer word, so an integer 3 against the real 3.0 counts
        // as a change.
        return value.kind_ != Value::Kind::Real && w.i == value.toInt64();
    case AttributeType::Float:
    case AttributeType::Double: {
        const double d = value.toDouble();
        // NaN equals NaN here, so writing NaN over a stored NaN is no change and sends no notices.
        return value.kind_ == Value::Kind::Real && (w.d == d || (std::isnan(w.d) && std::isnan(d)));
    }
    case AttributeType::String:
        return value.isString() && *w.s == value.toString();
    case AttributeType::Binary:
    case AttributeType::Transformable:
        return value.isBytes() && *w.b == value.toBytes();
    }
    return false;
}

// Not stored means nothing is owned, so nothing is freed.
void ManagedObject::release(std::size_t attribute) {
    if (!isStored(attribute)) {
        return;
    }
    Word& w = word(attribute);
    switch (entity_.attributes()[attribute].type) {
    case AttributeType::String:
        delete w.s;
        break;
    case AttributeType::Binary:
    case AttributeType::Transformable:
        delete w.b;
        break;
    default:
        break;
    }
    w.i = 0;
    // For attribute 70 this clears bit 6 of presence word 1.
    presence()[attribute / 64] &= ~(std::uint64_t{1} << (attribute % 64));
}

void ManagedObject::store(std::size_t attribute, Value value) {
    // Made before the old value goes, so that a failed allocation leaves the old one stored.
    Word made{};
    // Storing nothing only releases the old value, leaving the attribute unset.
    const bool stores = !value.isNothing();
    if (stores) {
        switch (entity_.attributes()[attribute].type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean:
            made.i = value.toInt64();
            break;
        case AttributeType::Float:
        case AttributeType::Double:
            made.d = value.toDouble();
            break;
        case AttributeType::String:
            // The string pointer belongs to the object from here on; release deletes it when the
            // value is replaced or the object goes.
            made.s = value.takeString();
            break;
        case AttributeType::Binary:
        case AttributeType::Transformable:
            made.b = value.takeBytes();
            break;
        }
    }
    release(attribute);
    if (stores) {
        word(attribute) = made;
        presence()[attribute / 64] |= std::uint64_t{1} << (attribute % 64);
    }
}

bool ManagedObject::isLinked() const {
    const auto& relationships = entity_.relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i) {
        if (relationships[i].toMany ? !many(i).empty() : one(i) != nullptr) {
            return true;
        }
    }
    return false;
}

int ManagedObject::attributeIndexOrReport(std::string_view key) const {
    const int index = entity_.attributeIndex(key);
    // The failed index is still returned, so each caller must check for a negative index itself.
    if (!(index >= 0)) {
        reportContractBreak("unknown attribute key");
    }
    return index;
}

int ManagedObject::attributeIndexOrReport(const Key& key) const {
    const int index = key.attributeIndex(entity_);
    if (!(index >= 0)) {
        reportContractBreak("unknown attribute key");
    }
    return index;
}

int ManagedObject::relationshipIndexOrReport(std::string_view key) const {
    const int index = entity_.relationshipIndex(key);
    if (!(index >= 0)) {
        reportContractBreak("unknown relationship key");
    }
    return index;
}

int ManagedObject::relationshipIndexOrReport(const Key& key) const {
    const int index = key.relationshipIndex(entity_);
    if (!(index >= 0)) {
        reportContractBreak("unknown relationship key");
    }
    return index;
}

void ManagedObject::reportWrongClass() {
    reportContractBreak("linked object not of the destination's class");
}

Value ManagedObject::primitiveValueAt(int index) const {
    // A negative index reads as the empty Value, just as an unset attribute does.
    return index >= 0 ? storedValue(static_cast<std::size_t>(index)) : Value();
}

bool ManagedObject::hasValueAt(int index) const {
    return index >= 0 && isStored(static_cast<std::size_t>(index));
}

const std::string& ManagedObject::stringValueAt(int index) const {
    // The static empty string stands in for unset and non-string attributes. A returned stored
    // string stays valid only until that attribute is stored again or released.
    static const std::string empty;
    if (index < 0 || !isStored(static_cast<std::size_t>(index)) ||
        entity_.attributes()[static_cast<std::size_t>(index)].type != AttributeType::String) {
        return empty;
    }
    return *word(static_cast<std::size_t>(index)).s;
}

const Bytes& ManagedObject::bytesValueAt(int index) const {
    static const Bytes empty;
    if (index < 0 || !isStored(static_cast<std::size_t>(index))) {
        return empty;
    }
    const AttributeType type = entity_.attributes()[static_cast<std::size_t>(index)].type;
    // A String attribute is not read as bytes here; only Binary and Transformable words hold byte
    // pointers.
    if (type != AttributeType::Binary && type != AttributeType::Transformable) {
        return empty;
    }
    return *word(static_cast<std::size_t>(index)).b;
}

void ManagedObject::setPrimitiveValueAt(int index, const Value& value) {
    if (index < 0) {
        return;
    }
    // The value is first converted to the attribute's type. This path sends no change notices and
    // writes even an equal value.
    std::optional<Value> stored = value.storedAs(entity_.attributes()[static_cast<std::size_t>(index)].type);
    if (!(stored.has_value())) {
        reportContractBreak("value of the wrong kind for the attribute");
    }
    if (stored.has_value()) {
        context_->writeValue(*this, index, std::move(*stored));
    }
}

void ManagedObject::registerUndoOfValue(const Key& key) {
    const int index = attributeIndexOrReport(key);
    // The undo record carries the value as it stands before the change, which is the empty Value
    // when the attribute is unset.
    if (index < 0 || context_ == nullptr || !context_->registersUndo()) {
        return;
    }
    context_->registerValueUndo(*this, index, storedValue(static_cast<std::size_t>(index)));
}

void ManagedObject::setValueAt(int index, const Value& value) {
    if (index < 0) {
        return;
    }
    const auto place = static_cast<std::size_t>(index);
    const std::optional<Value> stored = value.storedAs(entity_.attributes()[place].type);
    if (!(stored.has_value())) {
        reportContractBreak("value of the wrong kind for the attribute");
    }
    // An equal value returns before any notice, so observers hear only real changes.
    if (!stored.has_value() || storedEquals(place, *stored)) {
        return;
    }
    // The notices use the entity's attribute name, which outlives the observer entries keyed by
    // it.
    const std::string_view name = entity_.attributes()[place].name;
    sendWillChangeForKey(name);
    context_->writeValue(*this, index, *stored);
    sendDidChangeForKey(name);
}

namespace {

bool isIntegerType(AttributeType type) {
    return type == AttributeType::Integer16 || type == AttributeType::Integer32 ||
           type == AttributeType::Integer64 || type == AttributeType::Boolean;
}

} // namespace

// The typed readers read an integer word directly: it is what the stored value would convert to.
std::int64_t ManagedObject::intValueAt(int index, std::int64_t fallback) const {
    // An unset attribute or a negative index gives the caller's fallback.
    if (index < 0 || !isStored(static_cast<std::size_t>(index))) {
        return fallback;
    }
    if (isIntegerType(entity_.attributes()[static_cast<std::size_t>(index)].type)) {
        return word(static_cast<std::size_t>(index)).i;
    }
    return storedValue(static_cast<std::size_t>(index)).toInt64();
}

std::uint64_t ManagedObject::unsignedValueAt(int index, std::uint64_t fallback) const {
    if (index < 0 || !isStored(static_cast<std::size_t>(index))) {
        return fallback;
    }
    if (isIntegerType(entity_.attributes()[static_cast<std::size_t>(index)].type)) {
        // A negative word is reinterpreted rather than clamped, so a stored -1 reads as 2^64-1.
        return static_cast<std::uint64_t>(word(static_cast<std::size_t>(index)).i);
    }
    return storedValue(static_cast<std::size_t>(index)).toUInt64();
}

double ManagedObject::doubleValueAt(int index, double fallback) const {
    // Goes through the Value, so integer and real words both convert, and an unset attribute gives
    // the fallback.
    const Value v = primitiveValueAt(index);
    return v.isNothing() ? fallback : v.toDouble();
}

bool ManagedObject::boolValueAt(int index, bool fallback) const {
    if (index < 0 || !isStored(static_cast<std::size_t>(index))) {
        return fallback;
    }
    if (isIntegerType(entity_.attributes()[static_cast<std::size_t>(index)].type)) {
        return word(static_cast<std::size_t>(index)).i != 0;
    }
    return storedValue(static_cast<std::size_t>(index)).toBool();
}

ManagedObject* ManagedObject::toOneAt(int index) const {
    if (index < 0) {
        return nullptr;
    }
    // Reading a to-many key as to-one is reported and answers null rather than reading a vector
    // slot as a pointer.
    if (entity_.relationships()[static_cast<std::size_t>(index)].toMany) {
        reportContractBreak("to-one read of a to-many key");
        return nullptr;
    }
    return one(static_cast<std::size_t>(index));
}

void ManagedObject::setToOneAt(int index, ManagedObject* object) {
    if (index >= 0) {
        context_->setToOne(*this, index, object);
    }
}

const std::vector<ManagedObject*>& ManagedObject::toManyAt(int index) const {
    static const std::vector<ManagedObject*> none;
    if (index < 0) {
        return none;
    }
    // A to-one key read as to-many is reported and answers the shared empty vector.
    if (!(entity_.relationships()[static_cast<std::size_t>(index)].toMany)) {
        reportContractBreak("to-many read of a to-one key");
        return none;
    }
    return many(static_cast<std::size_t>(index));
}

bool ManagedObject::membersContain(const std::vector<ManagedObject*>& members, const ManagedObject* object) {
    // A null object is never contained. The search runs from the end, so recently added members
    // are found first.
    return object != nullptr && std::find(members.rbegin(), members.rend(), object) != members.rend();
}

void ManagedObject::addToManyAt(int index, ManagedObject* object) {
    if (index >= 0) {
        // The context makes the actual link; a negative index from a failed lookup is ignored.
        context_->addToMany(*this, index, object);
    }
}

void ManagedObject::removeFromManyAt(int index, ManagedObject* object) {
    if (index >= 0) {
        context_->removeFromMany(*this, index, object);
    }
}

namespace {

// The entity's own spelling of a key, which lives as long as the model.
std::string_view entityKey(const Entity& entity, std::string_view key) {
    // Attributes are searched before relationships, so a name used by both resolves to the
    // attribute. An unknown key gives an empty view.
    const int attribute = entity.attributeIndex(key);
    if (attribute >= 0) {
        return entity.attributes()[static_cast<std::size_t>(attribute)].name;
    }
    const int relationship = entity.relationshipIndex(key);
    if (relationship >= 0) {
        return entity.relationships()[static_cast<std::size_t>(relationship)].name;
    }
    return {};
}

} // namespace

std::string_view ManagedObject::keyNameAt(int attribute, int relationship) const {
    // The attribute index wins when both indexes are valid, which is the order entityKey uses.
    if (attribute >= 0) {
        return entity_.attributes()[static_cast<std::size_t>(attribute)].name;
    }
    if (relationship >= 0) {
        return entity_.relationships()[static_cast<std::size_t>(relationship)].name;
    }
    return {};
}

void ManagedObject::sendWillChangeForKey(std::string_view name) {
    // An empty name is reported, and no notice is sent for it.
    if (!(!name.empty())) {
        reportContractBreak("change notice for an unknown key");
    }
    if (!name.empty()) {
        sendWillChange(Change{this, name, ChangeKind::Setting, {}});
    }
}

void ManagedObject::sendDidChangeForKey(std::string_view name) {
    if (!(!name.empty())) {
        reportContractBreak("change notice for an unknown key");
    }
    if (!name.empty()) {
        sendDidChange(Change{this, name, ChangeKind::Setting, {}});
    }
}

void ManagedObject::willChangeValueForKey(std::string_view key) {
    sendWillChangeForKey(entityKey(entity_, key));
}

void ManagedObject::willChangeValueForKey(const Key& key) {
    const int attribute = key.attributeIndex(entity_);
    // The relationship is looked up only when no attribute matches, keeping the order entityKey
    // uses.
    sendWillChangeForKey(keyNameAt(attribute, attribute >= 0 ? -1 : key.relationshipIndex(entity_)));
}

void ManagedObject::didChangeValueForKey(std::string_view key) {
    sendDidChangeForKey(entityKey(entity_, key));
}

void ManagedObject::didChangeValueForKey(const Key& key) {
    const int attribute = key.attributeIndex(entity_);
    sendDidChangeForKey(keyNameAt(attribute, attribute >= 0 ? -1 : key.relationshipIndex(entity_)));
}

void ManagedObject::sendWillChange(const Change& change) {
    // The context hears of the change before the subclass hook runs.
    context_->noteValueChange();
    willChange(change);
}

void ManagedObject::sendDidChange(const Change& change) {
    // A setter updates its cached value between the notices.
    context_->noteValueChange();
    didChange(change);
    // Observers hear only the did-change notice, after the hook, when the new value is already in
    // place.
    if (observers_) {
        observers_->dispatch(change);
    }
}

ObservationToken ManagedObject::addObserver(std::string_view key, ObserverCallback callback) {
    // The key is turned into the entity's own spelling, whose lifetime the observer entry relies
    // on.
    const std::string_view k = entityKey(entity_, key);
    if (!(!k.empty())) {
        reportContractBreak("observer of an unknown key");
    }
    // An unknown key or an empty callback gives a default token and makes no list.
    if (k.empty() || !callback) {
        return {};
    }
    if (!observers_) {
        observers_ = std::make_unique<ObserverList>();
    }
    return observers_->add(this, k, std::move(callback));
}

void ManagedObject::removeObserver(const ObservationToken& token) {
    if (!token) {
        return;
    }
    // A token of another object is reported and ignored rather than removing an entry with a
    // matching id here.
    if (!(token.object == this)) {
        reportContractBreak("observer token of another object");
    }
    if (token.object == this && observers_) {
        observers_->remove(token.id);
        // A deleted object that only its observers kept in memory may go now.
        if (deleted_ && !hasObservers()) {
            context_->objectMayBeUnreachable(*this);
        }
    }
}

bool ManagedObject::hasObservers() const {
    // Entries marked during a dispatch already count as removed.
    return observers_ && !observers_->empty();
}

} // namespace platform
