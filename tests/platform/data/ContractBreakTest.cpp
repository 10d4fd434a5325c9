/*
 * Replaces the contract-break handler with one that collects report texts, and restores the
 * previous handler afterwards. Each misuse, such as a deleted or foreign object, a value of the
 * wrong kind, an unknown key or the wrong cardinality, must yield exactly one report with a fixed
 * text and leave the graph as it was. Reads of the wrong cardinality answer null or empty.
 * Installing an empty handler hands back the one it replaces.
 */
#include "GraphFixture.h"

#include "platform/data/ContractBreak.h"

#include <string>
#include <vector>

using platform::ManagedObject;

namespace {

// Records the reports instead of asserting, as a release build goes on after logging them.
class ContractBreakTest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        // The setter returns the handler it replaces, kept here so TearDown can put it back.
        previous_ =
            platform::setContractBreakHandler([this](std::string_view what) { reports.emplace_back(what); });
        buildShelves();
    }
    void TearDown() override {
        platform::setContractBreakHandler(std::move(previous_));
        GraphFixture::TearDown();
    }

    std::vector<std::string> reports;

private:
    platform::ContractBreakHandler previous_;
};

// A broken call must report once and leave the links, values and deletion state the checks at the
// end expect.
TEST_F(ContractBreakTest, EachBreakIsReportedAndChangesNothing) {
    struct Case {
        const char* report;
        std::function<void()> call;
    };
    ManagedObject* gone = make("Box");
    // Deleted in its own step, so "gone" is a deleted object of this context when the cases run.
    step([&] { context->deleteObject(gone); });
    // A second context on the same model, whose object belongs to no relationship here.
    platform::ManagedObjectContext other(model());
    ManagedObject* stranger = other.insertNewObject("Box");
    const Case cases[] = {
        {"link to a deleted object", [&] { i1->setToOne("box", gone); }},
        {"link to a deleted object", [&] { s1->addToMany("boxes", gone); }},
        {"object of another context or entity for the relationship", [&] { i1->setToOne("box", stranger); }},
        {"object of another context or entity for the relationship", [&] { i1->setToOne("box", t1); }},
        {"value of the wrong kind for the attribute", [&] { s1->setPrimitiveValue("count", "three"); }},
        {"value of the wrong kind for the attribute", [&] { s1->setValue("count", "three"); }},
        {"unknown attribute key", [&] { s1->setValue("colour", 3); }},
        {"unknown relationship key", [&] { s1->setToOne("owner", b1); }},
        {"to-one write of a to-many key", [&] { s1->setToOne("boxes", b3); }},
        {"to-many write of a to-one key", [&] { b3->addToMany("shelf", s1); }},
        {"change notice for an unknown key", [&] { s1->didChangeValueForKey("colour"); }},
        {"deletion of an object of another context", [&] { context->deleteObject(stranger); }},
    };
    for (const Case& c : cases) {
        reports.clear();
        step(c.call);
        // ASSERT stops the case before front() could be read on an empty list.
        ASSERT_EQ(reports.size(), 1u) << c.report;
        EXPECT_EQ(reports.front(), c.report);
    }
    EXPECT_EQ(i1->toOne("box"), b1);
    EXPECT_EQ(s1->intValue("count"), 3);
    EXPECT_EQ(s1->toManyCount("boxes"), 2u);
    EXPECT_FALSE(stranger->isDeleted());
}

// Reading a relationship as the other cardinality is reported and answers nothing, whatever the
// relationship holds.
TEST_F(ContractBreakTest, AReadOfTheOtherCardinalityAnswersNothing) {
    // With every relationship holding something, the null and empty answers below can come only
    // from the cardinality check.
    step([&] { b3->addToMany("items", i2); }); // every side below holds something
    reports.clear();
    EXPECT_EQ(s1->toOne("boxes"), nullptr);
    EXPECT_EQ(b3->toOne("items"), nullptr);
    EXPECT_TRUE(b3->toMany("shelf").empty());
    EXPECT_TRUE(s1->toMany("front").empty());
    EXPECT_FALSE(s1->toManyContains("front", b2));
    EXPECT_EQ(reports,
              (std::vector<std::string>{"to-one read of a to-many key", "to-one read of a to-many key",
                                        "to-many read of a to-one key", "to-many read of a to-one key",
                                        "to-many read of a to-one key"}));
}

TEST_F(ContractBreakTest, WithoutAHandlerTheDefaultTakesOverAgain) {
    // The handler set up by the fixture is returned, and it is not empty.
    auto handler = platform::setContractBreakHandler({});
    EXPECT_TRUE(static_cast<bool>(handler));
    // Putting it back returns the empty handler installed just above.
    EXPECT_FALSE(static_cast<bool>(platform::setContractBreakHandler(std::move(handler))));
}

} // namespace
