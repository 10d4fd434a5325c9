/*
 * Supports the data tests with toy entity classes that log their lifecycle hooks, with string
 * forms for objects and change notices, and with the model of shelves, boxes, items, fragile items
 * and tags. Hook calls go through ToyObject::record into the HookLog the static log points at,
 * which counts each entry and may run an action a test has attached to it. recordChange and the
 * destructor append to their own optional static vectors. dump flattens a whole context into one
 * line per object, so two dumps are equal only when values, links and member order all match.
 */
#include "ToyGraph.h"

#include "platform/data/ManagedObjectModel.h"

#include <stdexcept>

using platform::AttributeType;
using platform::Cardinality;
using platform::DeleteRule;

namespace toy {

// The static sinks start as nullptr, so nothing is logged until a test points them at its own
// storage.
HookLog* ToyObject::log = nullptr;
std::vector<std::string>* ToyObject::changeLog = nullptr;
std::vector<std::string>* ToyObject::destroyedLog = nullptr;
// Counts every setLabel call on any Shelf, including calls that change nothing.
int Shelf::setterCalls = 0;

void HookLog::record(const std::string& hook, platform::ManagedObject& object) {
    // Entries take the form "hook Entity#id", for example "awakeFromInsert Box#11".
    const std::string entry = hook + " " + name(&object);
    entries.push_back(entry);
    ++counts[entry];
    auto it = actions.find(entry);
    // The action runs after the entry is recorded, so it already sees that entry in entries and
    // counts.
    if (it != actions.end()) {
        it->second(object);
    }
}

int HookLog::count(const std::string& entry) const {
    // Uses find rather than operator[], so asking about an entry that was never recorded returns 0
    // without adding it.
    auto it = counts.find(entry);
    return it == counts.end() ? 0 : it->second;
}

ToyObject::~ToyObject() {
    if (destroyedLog != nullptr) {
        destroyedLog->push_back(name(this));
    }
}

void ToyObject::record(const std::string& hook) {
    if (log != nullptr) {
        log->record(hook, *this);
    }
}

std::string describe(const platform::Change& change) {
    std::string out = name(change.object) + " " + std::string(change.key) + " ";
    // Setting notices end after "=" with no member list. Insertions and removals list their
    // members separated by commas, so removing two items gives "Box#3 items -[Item#6,Item#7]".
    switch (change.kind) {
    case platform::ChangeKind::Setting:
        return out + "=";
    case platform::ChangeKind::Insertion:
        out += "+[";
        break;
    case platform::ChangeKind::Removal:
        out += "-[";
        break;
    }
    const char* separator = "";
    for (const platform::ManagedObject* object : change.objects) {
        out += separator;
        out += name(object);
        separator = ",";
    }
    return out + "]";
}

void ToyObject::recordChange(const char* when, const platform::Change& change) {
    if (changeLog != nullptr) {
        changeLog->push_back(std::string(when) + " " + describe(change));
    }
}

void ToyObject::awakeFromSnapshotEvents(unsigned events) {
    std::string hook = "awakeFromSnapshotEvents";
    // The flags are appended in a fixed order. With both set the entry reads
    // "awakeFromSnapshotEvents+reattached+changed", and with neither set it is the bare hook name.
    if ((events & platform::SnapshotEventReattached) != 0) {
        hook += "+reattached";
    }
    if ((events & platform::SnapshotEventChanged) != 0) {
        hook += "+changed";
    }
    record(hook);
}

void Shelf::setLabel(const std::string& label) {
    // The call is counted before the equality check. An unchanged label writes nothing and sends
    // no will/did notices.
    ++setterCalls;
    if (label == label_) {
        return;
    }
    // The notices bracket the write, and label_ is updated inside them, so the cached value
    // matches the stored value by the time observers run.
    willChangeValueForKey("label");
    setPrimitiveValue("label", label);
    label_ = label;
    didChangeValueForKey("label");
}

void Shelf::awakeFromInsert() {
    ToyObject::awakeFromInsert();
    label_ = stringValue("label");
}

void Shelf::awakeFromFetch() {
    ToyObject::awakeFromFetch();
    label_ = stringValue("label");
}

// Like the insert and fetch hooks, this re-reads label_ from the stored value. That is how undo
// keeps the cache in step without calling setLabel.
void Shelf::awakeFromSnapshotEvents(unsigned events) {
    ToyObject::awakeFromSnapshotEvents(events);
    label_ = stringValue("label");
}

std::shared_ptr<const platform::ManagedObjectModel> makeModel() {
    auto model = std::make_shared<platform::ManagedObjectModel>();
    // Sub-entity first: the order of the tables does not matter.
    model->addEntity<FragileItem>({
        .name = "FragileItem",
        .parentEntity = "Item",
        .attributes = {{"padding", AttributeType::Float}},
    });
    // Each relationship gives its name, destination entity, cardinality, inverse name and, where
    // given, a delete rule. Every one names its inverse on the other entity, for example
    // Shelf.tags and Tag.shelves.
    model->addEntity<Shelf>({
        .name = "Shelf",
        .attributes = {{"label", AttributeType::String},
                       {"capacity", AttributeType::Integer16},
                       {"count", AttributeType::Integer32},
                       {"serial", AttributeType::Integer64},
                       {"open", AttributeType::Boolean},
                       {"ratio", AttributeType::Float},
                       {"weight", AttributeType::Double},
                       {"photo", AttributeType::Binary},
                       {"extra", AttributeType::Transformable}},
        .relationships = {{"boxes", "Box", Cardinality::ToMany, "shelf", DeleteRule::Cascade},
                          {"tags", "Tag", Cardinality::ToMany, "shelves", DeleteRule::Nullify},
                          {"front", "Box", Cardinality::ToOne, "frontOf", DeleteRule::Nullify}},
    });
    model->addEntity<Box>({
        .name = "Box",
        .attributes = {{"name", AttributeType::String}, {"size", AttributeType::Integer64}},
        .relationships = {{"shelf", "Shelf", Cardinality::ToOne, "boxes"},
                          {"items", "Item", Cardinality::ToMany, "box", DeleteRule::Cascade},
                          {"frontOf", "Shelf", Cardinality::ToOne, "front"}},
    });
    model->addEntity<Item>({
        .name = "Item",
        .attributes = {{"title", AttributeType::String}, {"weight", AttributeType::Double}},
        .relationships = {{"box", "Box", Cardinality::ToOne, "items"}},
    });
    model->addEntity({
        .name = "Tag",
        .attributes = {{"word", AttributeType::String}},
        .relationships = {{"shelves", "Shelf", Cardinality::ToMany, "tags"}},
    });
    std::string error;
    // finalize reports problems through error, and a failure throws, so a broken model stops setup
    // instead of being returned.
    if (!model->finalize(&error)) {
        throw std::runtime_error("toy model: " + error);
    }
    return model;
}

std::string name(const platform::ManagedObject* object) {
    // nullptr prints as "-", which is how dump shows an empty to-one link.
    if (object == nullptr) {
        return "-";
    }
    return object->entity().name() + "#" + std::to_string(object->objectID());
}

std::string dump(const platform::ManagedObjectContext& context) {
    std::string out;
    // Objects appear in allObjects order. Attributes print their descriptions, a to-one link
    // prints one name, and a to-many link prints its members in list order, for example
    // "items=[Item#6,Item#7]".
    for (const platform::ManagedObject* object : context.allObjects()) {
        out += name(object);
        for (const auto& attribute : object->entity().attributes()) {
            out += " " + attribute.name + "=" + object->primitiveValue(attribute.name).description();
        }
        for (const auto& relationship : object->entity().relationships()) {
            out += " " + relationship.name + "=";
            if (!relationship.toMany) {
                out += name(object->toOne(relationship.name));
                continue;
            }
            out += "[";
            const char* separator = "";
            for (const platform::ManagedObject* member : object->toMany(relationship.name)) {
                out += separator;
                out += name(member);
                separator = ",";
            }
            out += "]";
        }
        out += "\n";
    }
    return out;
}

} // namespace toy
