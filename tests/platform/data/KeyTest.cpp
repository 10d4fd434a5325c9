#include "platform/data/Key.h"
#include "platform/data/ContractBreak.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/ManagedObjectModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::AttributeType;
using platform::Cardinality;
using platform::EntityDescription;
using platform::Key;
using platform::ManagedObject;

namespace {

// One key per name, as the entity classes hold them: every test below uses the same key with entities
// that keep the name at different places.
const Key kFirst{"first"};
const Key kSecond{"second"};
const Key kExtra{"extra"};
const Key kOwner{"owner"};
const Key kParts{"parts"};

// Whole: first, second; owner <->> parts.  Part: second, first (the other order); Heavy is a Part with
// extra. Flipped models keep "first" and "second" the other way round.
std::shared_ptr<platform::ManagedObjectModel> makeModel(bool flipped) {
    auto model = std::make_shared<platform::ManagedObjectModel>();
    const std::string a = flipped ? "second" : "first";
    const std::string b = flipped ? "first" : "second";
    model->addEntity(
        EntityDescription{.name = "Whole",
                          .attributes = {{a, AttributeType::Integer64}, {b, AttributeType::Integer64}},
                          .relationships = {{"parts", "Part", Cardinality::ToMany, "owner"}}});
    model->addEntity(
        EntityDescription{.name = "Part",
                          .attributes = {{b, AttributeType::Integer64}, {a, AttributeType::Integer64}},
                          .relationships = {{"owner", "Whole", Cardinality::ToOne, "parts"}}});
    model->addEntity(EntityDescription{
        .name = "Heavy", .parentEntity = "Part", .attributes = {{"extra", AttributeType::Integer64}}});
    EXPECT_TRUE(model->finalize());
    return model;
}

// What the name lookup answers, which a key must always answer too.
int byName(const ManagedObject* object, std::string_view name) {
    return object->entity().attributeIndex(name);
}

class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ =
            platform::setContractBreakHandler([this](std::string_view what) { reports.emplace_back(what); });
        context.undoManager().disableUndoRegistration();
        whole = context.insertNewObject("Whole");
        part = context.insertNewObject("Part");
        heavy = context.insertNewObject("Heavy");
    }
    void TearDown() override { platform::setContractBreakHandler(std::move(previous_)); }

    std::vector<std::string> reports;
    // One object of each entity, in a context of the unflipped model.
    platform::ManagedObjectContext context{makeModel(false)};
    ManagedObject* whole = nullptr;
    ManagedObject* part = nullptr;
    ManagedObject* heavy = nullptr;

private:
    platform::ContractBreakHandler previous_;
};

} // namespace

// Reads and writes through one key, alternating between entities (and a sub-entity) that keep the name at
// different places, land where the name lands.
TEST_F(KeyTest, AKeyFollowsTheEntityOfEachObject) {
    ManagedObject* heavyFirst = context.insertNewObject("Heavy"); // its first use goes to the sub-entity
    const std::vector<ManagedObject*> order = {heavyFirst, whole, part, heavy,
                                               whole,      heavy, part, heavyFirst};
    std::int64_t n = 0;
    for (ManagedObject* o : order) {
        ++n;
        o->setPrimitiveValue(kFirst, 10 * n);
        o->setPrimitiveValue(kSecond, 10 * n + 1);
        EXPECT_EQ(o->intValue("first"), 10 * n) << o->entity().name();
        EXPECT_EQ(o->intValue("second"), 10 * n + 1) << o->entity().name();
        EXPECT_EQ(o->entity().attributeIndex(kFirst), byName(o, "first")) << o->entity().name();
        EXPECT_EQ(o->entity().attributeIndex(kSecond), byName(o, "second")) << o->entity().name();
    }
    heavy->setPrimitiveValue(kExtra, 7);
    EXPECT_EQ(heavy->intValue(kExtra), 7);
    EXPECT_EQ(heavy->intValue(kFirst), 60);
    EXPECT_TRUE(reports.empty());
    // The parent has no such attribute: reported, nothing read or written, and the key still finds it in
    // the sub-entity afterwards.
    part->setPrimitiveValue(kExtra, 8);
    EXPECT_EQ(part->intValue(kExtra, -1), -1);
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(heavy->intValue(kExtra), 7);
    heavyFirst->setPrimitiveValue(kExtra, 9);
    EXPECT_EQ(heavyFirst->intValue("extra"), 9);
    EXPECT_EQ(heavy->intValue("extra"), 7);
}

// Links through keys, read as the destination's class, and the notices through a key name the key as the
// entity spells it.
TEST_F(KeyTest, RelationshipsAndNoticesThroughKeys) {
    heavy->setToOne(kOwner, whole);
    whole->addToMany(kParts, part);
    EXPECT_EQ(part->toOneOf<ManagedObject>(kOwner), whole);
    EXPECT_EQ(whole->toManyOf<ManagedObject>(kParts), (std::vector<ManagedObject*>{heavy, part}));
    EXPECT_TRUE(whole->toManyContains(kParts, heavy));
    whole->removeFromMany(kParts, heavy);
    EXPECT_EQ(heavy->toOne(kOwner), nullptr);
    EXPECT_EQ(whole->toManyCount(kParts), 1u);

    std::vector<std::string> seen;
    for (const Key* key : {&kFirst, &kOwner}) {
        const std::string name(key->name());
        part->addObserver(name, [&seen](const platform::Change& change) { seen.emplace_back(change.key); });
        part->willChangeValueForKey(*key);
        part->didChangeValueForKey(*key);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "owner"}));
    EXPECT_TRUE(reports.empty());
}

// A key that served one model answers the places of a model made later (possibly at the same addresses)
// with the names in another order.
TEST_F(KeyTest, AKeyServesModelsMadeOneAfterTheOther) {
    for (bool flipped : {false, true, false}) {
        platform::ManagedObjectContext later(makeModel(flipped));
        later.undoManager().disableUndoRegistration();
        for (const char* entity : {"Whole", "Heavy"}) {
            ManagedObject* o = later.insertNewObject(entity);
            o->setPrimitiveValue(kFirst, 1);
            o->setPrimitiveValue(kSecond, 2);
            EXPECT_EQ(o->entity().attributeIndex(kFirst), byName(o, "first")) << entity << flipped;
            EXPECT_EQ(o->intValue("first"), 1) << entity << flipped;
            EXPECT_EQ(o->intValue("second"), 2) << entity << flipped;
        }
    }
    EXPECT_TRUE(reports.empty());
}
