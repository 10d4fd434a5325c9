/*
 * Checks that undo and redo through the fixture's undo manager restore the whole graph exactly and
 * in the right order. The main test compares toy::dump strings before and after each change,
 * across two rounds of undo and redo. The other tests check that undo writes stored values without
 * calling the entity setters, and that observers see the undoing and redoing flags. They also
 * check that awakeFromSnapshotEvents runs once per touched object only after every value is back,
 * and that undone insertions and deletions fault or revive objects. Finally, they check that
 * consecutive writes coalesce only up to any other registered action, and that disabled
 * registration leaves nothing to undo.
 */
#include "GraphFixture.h"

using platform::ManagedObject;
using Notification = platform::UndoManager::Notification;

class UndoGraphTest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        // Runs after the base SetUp, so each test starts from the objects buildShelves creates.
        buildShelves();
    }
};

// Every kind of change, undone and redone: the dump of the whole graph (values, links, member order)
// equals the one before after undo and the one after after redo, twice over.
TEST_F(UndoGraphTest, ChangesAreUndoneAndRedoneExactly) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases share one context. Each one is undone at the end of its loop iteration, so the
    // next case starts from the original graph.
    const std::vector<Case> cases = {
        {"attributes",
         [&] {
             s1->setValue("label", "X");
             // An empty Value clears the stored count, which checks that an absent value is also
             // restored exactly.
             s1->setPrimitiveValue("count", platform::Value());
             s1->setPrimitiveValue("ratio", 0.7);
             b1->setValue("size", 7);
             i3->setValue("padding", 0.3);
             // label is written twice in one step, so undo must bring back the value from before
             // "X", not "X" itself.
             s1->setValue("label", "Y");
         }},
        {"insertions",
         [&] {
             ManagedObject* box = insert("Box");
             box->setValue("name", "new");
             box->setToOne("shelf", s2);
             ManagedObject* item = insert("FragileItem");
             item->setToOne("box", box);
             ManagedObject* tag = insert("Tag");
             s2->addToMany("tags", tag);
             s1->addToMany("tags", tag);
         }},
        {"moves",
         [&] {
             i1->setToOne("box", b2);
             b3->setToOne("shelf", s1);
             b1->addToMany("items", i3);
         }},
        {"one-to-one taken from its partner", [&] { s2->setToOne("front", b2); }},
        {"member removed from the middle", [&] { b1->removeFromMany("items", i1); }},
        {"many-to-many unlinked", [&] { t2->removeFromMany("shelves", s1); }},
        {"cascade delete", [&] { context->deleteObject(s1); }},
        {"nullify delete", [&] { context->deleteObject(t2); }},
        {"first member deleted", [&] { context->deleteObject(i1); }},
        {"insert then delete",
         [&] {
             ManagedObject* item = insert("Item");
             item->setToOne("box", b3);
             b3->setValue("size", 1);
             context->deleteObject(item);
             context->processPendingChanges();
         }},
        {"deleted object changed",
         [&] {
             context->deleteObject(b2);
             b2->setValue("name", "changed after deletion");
         }},
        {"delete, then the same again in one step",
         [&] {
             context->deleteObject(b1);
             context->processPendingChanges();
             context->deleteObject(s1);
             i3->setValue("title", "kept"); // deleted with its box, still writable
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = toy::dump(*context);
        step(c.change);
        const std::string after = toy::dump(*context);
        // Each case has to change the dump; otherwise the undo and redo comparisons would pass
        // without testing anything.
        ASSERT_NE(before, after);
        // Two rounds show that after a redo the same change can still be undone and redone again.
        for (int round = 0; round < 2; ++round) {
            undo().undo();
            EXPECT_EQ(toy::dump(*context), before);
            undo().redo();
            EXPECT_EQ(toy::dump(*context), after);
        }
        // Puts the graph back for the next case. The ASSERT stops the loop if undo leaves anything
        // behind.
        undo().undo();
        ASSERT_EQ(toy::dump(*context), before);
    }
}

TEST_F(UndoGraphTest, UndoRestoresStoredValuesWithoutTheEntitySetters) {
    auto* shelf = s1->as<toy::Shelf>();
    step([&] { shelf->setLabel("new"); });
    EXPECT_EQ(toy::Shelf::setterCalls, 1);

    undo().undo();
    // The count stays at 1 through undo and redo, because they write the stored value directly
    // rather than going through setLabel.
    EXPECT_EQ(toy::Shelf::setterCalls, 1);
    EXPECT_EQ(shelf->stringValue("label"), "S1");
    EXPECT_EQ(shelf->label(), "S1"); // the cache, re-read in awakeFromSnapshotEvents
    undo().redo();
    EXPECT_EQ(toy::Shelf::setterCalls, 1);
    EXPECT_EQ(shelf->label(), "new");
}

TEST_F(UndoGraphTest, ObserversSeeTheUndoAndRedoFlagsDuringTheChange) {
    std::vector<std::string> seen;
    auto flags = [&] {
        // Adds " undoing" or " redoing" while the manager is in that state, and nothing during the
        // original change.
        return std::string(undo().isUndoing() ? " undoing" : "") + (undo().isRedoing() ? " redoing" : "");
    };
    s1->addObserver("label", [&](const platform::Change& c) {
        seen.push_back(c.object->stringValue("label") + flags());
    });
    b1->addObserver("items", [&](const platform::Change& c) { seen.push_back(toy::describe(c) + flags()); });
    step([&] {
        s1->setValue("label", "X");
        i1->setToOne("box", b2);
    });
    undo().undo();
    undo().redo();
    // Undo reverses the step's changes in reverse order, the link first and then the label, while
    // redo replays them in their original order.
    EXPECT_EQ(seen, (std::vector<std::string>{"X", "Box#3 items -[Item#6]", "Box#3 items +[Item#6] undoing",
                                              "S1 undoing", "X redoing", "Box#3 items -[Item#6] redoing"}));
}

// After an undo every touched object hears awakeFromSnapshotEvents once, when every value is back; objects
// the undo did not touch hear nothing, and the will/did notifications come first and last.
TEST_F(UndoGraphTest, AwakeFromSnapshotEventsFollowsOncePerTouchedObjectAfterAllValuesAreBack) {
    std::vector<std::string> changes;
    step([&] {
        s1->setValue("label", "X");
        s1->setValue("count", 4);
        b1->setValue("size", 1);
        i1->setToOne("box", b2);
        b1->setValue("size", 2);
    });
    const std::string afterChange = toy::dump(*context);
    // Undoing and then redoing captures the graph as it was before the step. Every awake action
    // must see exactly that when the step is undone again below.
    undo().undo();
    const std::string beforeChange = toy::dump(*context);
    undo().redo();
    // Clearing the log leaves only the entries made by the undo under test.
    log.entries.clear();
    log.counts.clear();

    std::vector<std::string> dumpsAtAwake;
    for (const char* entry :
         {"awakeFromSnapshotEvents+changed Shelf#1", "awakeFromSnapshotEvents+changed Box#3",
          "awakeFromSnapshotEvents+changed Box#4", "awakeFromSnapshotEvents+changed Item#6"}) {
        // Each touched object's awake takes a snapshot of the whole graph. All four must equal
        // beforeChange, which proves every value and link was restored before any awake ran.
        log.actions[entry] = [&](ManagedObject&) { dumpsAtAwake.push_back(toy::dump(*context)); };
    }
    undo().addObserver(Notification::WillUndo, [&] { log.entries.push_back("willUndo"); });
    undo().addObserver(Notification::DidUndo, [&] { log.entries.push_back("didUndo"); });
    // Sends the will/did value notices into the same entries as the hook calls, so their order
    // relative to the awakes can be checked.
    toy::ToyObject::changeLog = &log.entries;
    undo().undo();
    toy::ToyObject::changeLog = nullptr;

    std::vector<std::string> awakes;
    for (const std::string& e : log.entries) {
        if (e.starts_with("awake")) {
            awakes.push_back(e);
        }
    }
    EXPECT_EQ(awakes, (std::vector<std::string>{"awakeFromSnapshotEvents+changed Box#3",
                                                "awakeFromSnapshotEvents+changed Item#6",
                                                "awakeFromSnapshotEvents+changed Box#4",
                                                "awakeFromSnapshotEvents+changed Shelf#1"}));
    EXPECT_EQ(dumpsAtAwake, std::vector<std::string>(4, beforeChange));
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.front(), "willUndo");
    EXPECT_EQ(log.entries.back(), "didUndo");
    // From the first awake onward there must be no "will " or "did " value notice, so every value
    // is written before any object is told.
    const auto firstAwake = std::find(log.entries.begin(), log.entries.end(), awakes.front());
    EXPECT_TRUE(std::none_of(firstAwake, log.entries.end(), [](const std::string& e) {
        return e.starts_with("will ") || e.starts_with("did ");
    })) << "a value changed after the first awake";
    EXPECT_NE(afterChange, beforeChange);
}

TEST_F(UndoGraphTest, UndoOfAnInsertionFaultsTheObjectAndRedoBringsItBack) {
    ManagedObject* box = nullptr;
    step([&] {
        box = insert("Box");
        box->setToOne("shelf", s2);
    });
    undo().undo();
    // Undoing the insertion leaves the box deleted and a fault. It gets willTurnIntoFault once and
    // no snapshot awake, and it drops out of the fetch of Box.
    EXPECT_TRUE(box->isDeleted());
    EXPECT_TRUE(box->isFault());
    EXPECT_EQ(log.count("willTurnIntoFault Box#11"), 1);
    EXPECT_EQ(log.count("awakeFromSnapshotEvents+changed Box#11"), 0);
    EXPECT_EQ(context->fetchObjects("Box").size(), 3u);

    undo().redo();
    EXPECT_FALSE(box->isDeleted());
    EXPECT_FALSE(box->isFault());
    // Redo reattaches the box with one awake carrying both flags and puts it back at the end of
    // s2's boxes. awakeFromInsert is still counted once, from the original insertion.
    EXPECT_EQ(log.count("awakeFromSnapshotEvents+reattached+changed Box#11"), 1);
    EXPECT_EQ(s2->toMany("boxes"), (std::vector<ManagedObject*>{b3, box}));
    EXPECT_EQ(log.count("awakeFromInsert Box#11"), 1);
}

TEST_F(UndoGraphTest, UndoOfADeletionBringsTheObjectsBackBeforeTheirLinks) {
    std::vector<std::string> seen;
    b1->addObserver("items", [&](const platform::Change& c) {
        // A notice is tagged " dead" if either the owner or its first listed member is still
        // deleted when the notice arrives.
        seen.push_back(toy::describe(c) +
                       (b1->isDeleted() || c.objects[0]->isDeleted() ? " dead" : " alive"));
    });
    step([&] { context->deleteObject(b1); });
    context->processPendingChanges();
    seen.clear();
    undo().undo();
    // Each item is alive before its link comes back, and the notices arrive one item at a time,
    // yet the list ends in its original order.
    EXPECT_EQ(seen, (std::vector<std::string>{"Box#3 items +[Item#7] alive", "Box#3 items +[Item#6] alive"}));
    EXPECT_EQ(b1->toMany("items"), (std::vector<ManagedObject*>{i1, i2}));
    EXPECT_EQ(log.count("awakeFromSnapshotEvents+reattached+changed Box#3"), 1);
    EXPECT_EQ(log.count("awakeFromSnapshotEvents+reattached+changed Item#6"), 1);
}

// Values written one after another are undone in one go, which must never reach across what else is
// registered: an action between two writes sees the value of the first when undone and redone, each step
// undoes only its own writes, and a write after an undo, a redo or a removal of every action starts
// afresh.
TEST_F(UndoGraphTest, WritesInARowUndoInOrderWithWhatIsRegisteredAroundThem) {
    const auto label = [&] { return s1->stringValue("label"); };
    std::vector<std::string> seen;
    // Notes the label whenever it is undone or redone, and registers itself again as actions do.
    std::function<void()> probe = [&] {
        seen.push_back(label());
        // Registering again while it is undone gives redo an action to run, which is why the first
        // case expects two entries.
        undo().registerUndo(probe);
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* afterUndo;
        std::vector<std::string> seen; // by the probe, through one undo and one redo
    };
    const std::vector<Case> cases = {
        {"an action between two writes",
         [&] {
             step([&] {
                 s1->setValue("label", "A");
                 undo().registerUndo(probe);
                 s1->setValue("label", "B");
             });
         },
         "S1",
         {"A", "A"}},
        {"two steps",
         [&] {
             // Separate steps must not be merged: one undo reverses only "B" and leaves "A".
             step([&] { s1->setValue("label", "A"); });
             step([&] { s1->setValue("label", "B"); });
         },
         "A",
         {}},
        {"a step after an undo and a redo",
         [&] {
             step([&] { s1->setValue("label", "A"); });
             undo().undo();
             undo().redo();
             step([&] { s1->setValue("label", "B"); });
         },
         "A",
         {}},
        {"a step after every action was removed",
         [&] {
             step([&] { s1->setValue("label", "A"); });
             undo().removeAllActions();
             step([&] { s1->setValue("label", "B"); });
         },
         "A",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the label back to "S1" without registering it, then clears every action, so each
        // case starts with an empty stack.
        undo().disableUndoRegistration();
        s1->setValue("label", "S1");
        undo().enableUndoRegistration();
        undo().removeAllActions();
        c.edit();
        const std::string after = label();
        seen.clear();
        undo().undo();
        EXPECT_EQ(label(), c.afterUndo);
        undo().redo();
        EXPECT_EQ(label(), after);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(UndoGraphTest, DisabledRegistrationLeavesNothingToUndo) {
    // While registration is off, none of these changes reach the manager, so afterwards canUndo is
    // false and its changeCount stays 0.
    undo().disableUndoRegistration();
    ManagedObject* box = insert("Box");
    box->setToOne("shelf", s1);
    context->deleteObject(i1);
    s1->setValue("label", "silent");
    undo().enableUndoRegistration();
    EXPECT_FALSE(undo().canUndo());
    EXPECT_EQ(undo().changeCount(), 0u);
}
