/*
 * Tests the model tables and how objects are made from them. A model with a faulty table must
 * refuse to finalize and name the fault. Sub-entities list their parent's properties first. An
 * entity with its own factory stores, links and undoes like any other. Inserted objects get the
 * class of their entity, and a fetch of an entity includes its sub-entities. Inserted and fetched
 * objects get their lifecycle hooks in a set order.
 */
#include "GraphFixture.h"

#include "platform/data/ManagedObjectModel.h"

using platform::AttributeType;
using platform::Cardinality;
using platform::EntityDescription;
using platform::ManagedObjectModel;

// Each case starts from a fresh model. finalize must fail, write an error containing the reason,
// and leave the model unfinalized.
TEST(ManagedObjectModelTest, FaultyTablesAreRefused) {
    struct Case {
        const char* what;
        std::vector<EntityDescription> entities;
        const char* reason;
    };
    // In "inverse pointing elsewhere", A.b names B.a as its inverse, but B.a names c. The "twice"
    // cases repeat a key within one entity, or across an attribute and a relationship, or in a
    // sub-entity of its parent.
    const std::vector<Case> cases = {
        {"unknown parent", {{.name = "A", .parentEntity = "Nope"}}, "unknown parent"},
        {"cyclic parents", {{.name = "A", .parentEntity = "B"}, {.name = "B", .parentEntity = "A"}}, "cycle"},
        {"entity named twice", {{.name = "A"}, {.name = "A"}}, "twice"},
        {"unknown destination",
         {{.name = "A", .relationships = {{"b", "B", Cardinality::ToOne, "a"}}}},
         "unknown destination"},
        {"missing inverse",
         {{.name = "A", .relationships = {{"b", "B", Cardinality::ToOne, "a"}}}, {.name = "B"}},
         "no inverse"},
        {"inverse pointing elsewhere",
         {{.name = "A",
           .relationships = {{"b", "B", Cardinality::ToOne, "a"}, {"c", "B", Cardinality::ToOne, "x"}}},
          {.name = "B",
           .relationships = {{"a", "A", Cardinality::ToMany, "c"}, {"x", "A", Cardinality::ToOne, "c"}}}},
         "does not point back"},
        {"own inverse",
         {{.name = "A", .relationships = {{"twin", "A", Cardinality::ToOne, "twin"}}}},
         "own inverse"},
        {"key used twice",
         {{.name = "A",
           .attributes = {{"x", AttributeType::Integer64}},
           .relationships = {{"x", "A", Cardinality::ToOne, "y"}, {"y", "A", Cardinality::ToOne, "x"}}}},
         "twice"},
        {"inherited key declared again",
         {{.name = "A", .attributes = {{"x", AttributeType::Integer64}}},
          {.name = "B", .parentEntity = "A", .attributes = {{"x", AttributeType::String}}}},
         "twice"},
    };
    for (const Case& c : cases) {
        ManagedObjectModel model;
        for (const EntityDescription& e : c.entities) {
            model.addEntity(e);
        }
        std::string error;
        EXPECT_FALSE(model.finalize(&error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(model.isFinalized()) << c.what;
    }
}

TEST(ManagedObjectModelTest, SubEntitiesInheritPropertiesFirstAndInTheirParentsOrder) {
    const auto model = GraphFixture::model();
    const platform::Entity* fragile = model->entityNamed("FragileItem");
    ASSERT_NE(fragile, nullptr);
    EXPECT_EQ(fragile->parent(), model->entityNamed("Item"));
    std::vector<std::string> keys;
    for (const auto& a : fragile->attributes()) {
        keys.push_back(a.name);
    }
    // The parent's attributes come first, in the parent's order, followed by the sub-entity's own.
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "weight", "padding"}));
    // The inherited relationship keeps index 0 in the sub-entity.
    EXPECT_EQ(fragile->relationshipIndex("box"), 0);
    // Kind holds from sub-entity to parent only.
    EXPECT_TRUE(fragile->isKindOfEntity(*model->entityNamed("Item")));
    EXPECT_FALSE(model->entityNamed("Item")->isKindOfEntity(*fragile));
}

// An entity whose objects its own factory makes, as a plain allocation: the objects keep their stored
// state apart, and it is stored, undone and given back like any other's.
TEST(ManagedObjectModelTest, ObjectsOfAnOwnFactoryStoreAndLinkAsAnyOther) {
    auto model = std::make_shared<ManagedObjectModel>();
    auto plain = [](const platform::ObjectInit& init) {
        return std::make_unique<platform::ManagedObject>(init);
    };
    model->addEntityWithFactory(
        {.name = "Note",
         .attributes = {{"text", AttributeType::String}, {"size", AttributeType::Float}},
         .relationships = {{"tags", "Tag", Cardinality::ToMany, "note"}}},
        plain);
    model->addEntityWithFactory(
        {.name = "Tag", .relationships = {{"note", "Note", Cardinality::ToOne, "tags"}}}, plain);
    ASSERT_TRUE(model->finalize());
    platform::ManagedObjectContext context(model);
    // With event grouping off and registration disabled for the insertions, the one explicit group
    // below is the only undo step.
    context.undoManager().setGroupsByEvent(false);
    context.undoManager().disableUndoRegistration();
    platform::ManagedObject* note = context.insertNewObject("Note");
    platform::ManagedObject* tag = context.insertNewObject("Tag");
    context.undoManager().enableUndoRegistration();
    context.undoManager().beginUndoGrouping();
    note->setValue("text", "a text longer than the buffer a string holds in itself");
    note->setValue("size", 0.1);
    tag->setToOne("note", note);
    context.undoManager().endUndoGrouping();
    EXPECT_EQ(note->toMany("tags"), (std::vector<platform::ManagedObject*>{tag}));
    // "size" is a Float attribute, so 0.1 comes back as the float widened to a double.
    EXPECT_EQ(note->doubleValue("size"), static_cast<double>(0.1f));
    // One undo reverts all three writes together. The objects stay, since their insertion
    // registered nothing.
    context.undoManager().undo();
    EXPECT_FALSE(note->hasValue("text"));
    EXPECT_EQ(tag->toOne("note"), nullptr);
    context.undoManager().redo();
    EXPECT_EQ(note->stringValue("text"), "a text longer than the buffer a string holds in itself");
}

class InsertionTest : public GraphFixture {};

TEST_F(InsertionTest, ObjectsAreMadeAsTheClassOfTheirEntityAndFetchedWithSubEntities) {
    undo().setGroupsByEvent(true); // everything below is one event's change
    platform::ManagedObject* item = insert("Item");
    platform::ManagedObject* fragile = insert("FragileItem");
    platform::ManagedObject* gone = insert("Item");
    platform::ManagedObject* tag = insert("Tag");
    // The deleted object must not appear in the fetches below.
    context->deleteObject(gone);

    EXPECT_NE(item->as<toy::Item>(), nullptr);
    EXPECT_EQ(item->as<toy::FragileItem>(), nullptr);
    EXPECT_NE(fragile->as<toy::FragileItem>(), nullptr);
    // The typed insert answers null when the entity's class is not the requested one. An unknown
    // entity also answers null.
    EXPECT_NE(context->insertNewObject<toy::Shelf>("Shelf"), nullptr);
    EXPECT_EQ(context->insertNewObject<toy::Shelf>("Box"), nullptr);
    EXPECT_EQ(context->insertNewObject("Nothing"), nullptr);
    // Tag has no class of its own, so its object is a plain ManagedObject.
    EXPECT_EQ(typeid(*tag), typeid(platform::ManagedObject));

    // A fetch merges the sub-entity's objects in insertion order and leaves out the deleted one.
    EXPECT_EQ(context->fetchObjects("Item"), (std::vector<platform::ManagedObject*>{item, fragile}));
    EXPECT_EQ(context->fetchObjects("FragileItem"), (std::vector<platform::ManagedObject*>{fragile}));
    EXPECT_TRUE(context->fetchObjects("Nothing").empty());
    EXPECT_LT(item->objectID(), fragile->objectID());
}

TEST_F(InsertionTest, InsertedAndFetchedObjectsGetTheirHooksInOrder) {
    undo().setGroupsByEvent(true);
    platform::ManagedObject* inserted = insert("Box");
    // A fetched object gets only didInitialize. awakeFromInsert is not called for it, and
    // awakeFromFetch waits for awakeFetchedObjects.
    platform::ManagedObject* fetched = context->insertFetchedObject("Box");
    fetched->setPrimitiveValue("name", "from file");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"didInitialize Box#1", "awakeFromInsert Box#1",
                                                     "didInitialize Box#2"}));

    std::string nameAtAwake;
    log.actions["awakeFromFetch Box#2"] = [&](platform::ManagedObject& o) {
        nameAtAwake = o.stringValue("name");
    };
    context->awakeFetchedObjects();
    // The second call must not wake the same object again.
    context->awakeFetchedObjects();
    EXPECT_EQ(log.count("awakeFromFetch Box#2"), 1);
    EXPECT_EQ(log.count("awakeFromInsert Box#2"), 0);
    // The hook sees the value set before awakeFetchedObjects ran.
    EXPECT_EQ(nameAtAwake, "from file");
    EXPECT_EQ(inserted->objectID(), 1u);
}
