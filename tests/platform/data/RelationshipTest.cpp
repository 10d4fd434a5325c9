/*
 * Exercises relationship upkeep on the shared fixture graph. Setting either end of a to-one,
 * to-many or many-to-many link updates the inverse. To-many lists keep insertion order and hold no
 * duplicates, and observers added with addObserver hear each membership change once. Each test
 * makes its changes through step and then checks both ends of the link, and several also undo and
 * redo to confirm every side returns. The last test checks that the context's link change count
 * moves with link edits, insertions, deletions, undo and redo, but not with value writes, while
 * the overall change count moves every time.
 */
#include "GraphFixture.h"

using platform::ManagedObject;
using Objects = std::vector<ManagedObject*>;

class RelationshipTest : public GraphFixture {
protected:
    void SetUp() override {
        GraphFixture::SetUp();
        // Runs after the base SetUp, so every test here starts from the objects buildShelves
        // creates.
        buildShelves();
    }
};

TEST_F(RelationshipTest, BothSidesChangeAtOnce) {
    // Setting the to-one end takes i1 out of b1's list and appends it after b2's existing member
    // i3, as the expected vectors show.
    step([&] { i1->setToOne("box", b2); });
    EXPECT_EQ(b1->toMany("items"), (Objects{i2}));
    EXPECT_EQ(b2->toMany("items"), (Objects{i3, i1}));

    // Adding from the to-many side sets i3's to-one end and also takes i3 out of b2's list, so
    // only i1 is left there.
    step([&] { b1->addToMany("items", i3); });
    EXPECT_EQ(i3->toOne("box"), b1);
    EXPECT_EQ(b2->toMany("items"), (Objects{i1}));

    // Removing from the to-many side clears the inverse to-one end to nullptr, so no pointer to
    // the old box is left behind.
    step([&] { b1->removeFromMany("items", i2); });
    EXPECT_EQ(i2->toOne("box"), nullptr);
    EXPECT_EQ(b1->toMany("items"), (Objects{i3}));

    // t1 is appended after t2 in s2's tags, so the inverse side of a many-to-many link also keeps
    // insertion order.
    step([&] { t1->addToMany("shelves", s2); }); // many-to-many
    EXPECT_EQ(s2->toMany("tags"), (Objects{t2, t1}));
    EXPECT_TRUE(t1->toManyContains("shelves", s2));
    // Removing from one many-to-many side drops the reverse entry too, which leaves s2 as t2's
    // only shelf.
    step([&] { s1->removeFromMany("tags", t2); });
    EXPECT_EQ(t2->toMany("shelves"), (Objects{s2}));
}

TEST_F(RelationshipTest, ToManyKeepsInsertionOrderAndIgnoresMembersAlreadyThere) {
    std::vector<ManagedObject*> added;
    // Five new items are added in order. Re-adding added[2] and setting added[0]'s box to b3 must
    // both change nothing, so the list still equals added exactly, with no repeat and no
    // reordering.
    step([&] {
        for (int i = 0; i < 5; ++i) {
            ManagedObject* item = insert("Item");
            added.push_back(item);
            b3->addToMany("items", item);
        }
        b3->addToMany("items", added[2]);
        added[0]->setToOne("box", b3);
    });
    // Comparing with added checks order and the absence of duplicates at once. toManyCount and the
    // typed toManyAs must then agree on the same five members.
    EXPECT_EQ(b3->toMany("items"), added);
    EXPECT_EQ(b3->toManyCount("items"), 5u);
    EXPECT_EQ(b3->toManyAs<toy::Item>("items").size(), 5u);
}

TEST_F(RelationshipTest, OneToOneTakesTheObjectFromItsPartner) {
    // Giving s2 the front b2 takes b2 away from the shelf that held it before, as the nullptr on
    // s1 shows.
    step([&] { s2->setToOne("front", b2); });
    EXPECT_EQ(s1->toOne("front"), nullptr);
    EXPECT_EQ(b2->toOne("frontOf"), s2);
    // The same rule applies from the other end: b1 becoming s2's front displaces b2, whose frontOf
    // is cleared.
    step([&] { b1->setToOne("frontOf", s2); });
    EXPECT_EQ(b2->toOne("frontOf"), nullptr);
    EXPECT_EQ(s2->toOne<toy::Box>("front"), b1);
}

// Each change of a to-many relationship reaches its observers once, with what changed.
TEST_F(RelationshipTest, MembershipObserversFireOncePerChange) {
    // Each case pairs a change with the exact describe strings that the observer on b1's items
    // must record. An empty list means no notice at all.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> seen; // by the observer of B1's items
    };
    // Created before the cases run. Later cases join it, delete it, and undo and redo that
    // deletion, so the order of the cases matters.
    ManagedObject* extra = make("Item");
    // The cases build on each other. "not a member" repeats the removal of i2, and "undone" and
    // "redone" act on the deletion of extra just before them.
    const std::vector<Case> cases = {
        {"to-one side joins", [&] { extra->setToOne("box", b1); }, {"Box#3 items +[Item#11]"}},
        {"to-many side joins", [&] { b1->addToMany("items", i3); }, {"Box#3 items +[FragileItem#8]"}},
        {"already a member", [&] { b1->addToMany("items", i1); }, {}},
        {"moves away", [&] { i1->setToOne("box", b2); }, {"Box#3 items -[Item#6]"}},
        {"removed", [&] { b1->removeFromMany("items", i2); }, {"Box#3 items -[Item#7]"}},
        {"not a member", [&] { b1->removeFromMany("items", i2); }, {}},
        {"attribute of a member", [&] { i3->setValue("title", "x"); }, {}},
        {"member deleted", [&] { context->deleteObject(extra); }, {"Box#3 items -[Item#11]"}},
        {"undone", [&] { undo().undo(); }, {"Box#3 items +[Item#11]"}},
        {"redone", [&] { undo().redo(); }, {"Box#3 items -[Item#11]"}},
        {"owner deleted", [&] { context->deleteObject(b1); }, {"Box#3 items -[FragileItem#8]"}},
    };
    std::vector<std::string> seen;
    // The single observer records describe strings. For example, "Box#3 items -[Item#6]" is the
    // owner's name, the key, then the removed members in brackets.
    b1->addObserver("items", [&](const platform::Change& c) { seen.push_back(toy::describe(c)); });
    for (const Case& c : cases) {
        // Cleared before each case, so the comparison covers only that case's notices.
        seen.clear();
        if (std::string(c.what) == "undone" || std::string(c.what) == "redone") {
            c.change();
        } else {
            step(c.change);
        }
        EXPECT_EQ(seen, c.seen) << c.what;
    }
}

TEST_F(RelationshipTest, ObserversAreRemovedExplicitlyAndMayChangeTheListWhileCalled) {
    std::vector<std::string> calls;
    // Declared empty so that first's lambda can capture it by reference. It holds the real token
    // once it is assigned below, before any change runs.
    platform::ObservationToken second;
    platform::ObservationToken first = b1->addObserver("name", [&](const platform::Change&) {
        calls.push_back("first");
        b1->removeObserver(second);
        b1->addObserver("name", [&](const platform::Change&) { calls.push_back("added"); });
    });
    second = b1->addObserver("name", [&](const platform::Change&) { calls.push_back("second"); });
    // An observer on another key, which setting name must not reach.
    b1->addObserver("size", [&](const platform::Change&) { calls.push_back("size"); });

    step([&] { b1->setValue("name", "x"); });
    // Only first runs. second was removed before its turn, and the observer added during the call
    // waits for the next change.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // After first is removed by its token, only the observer it added is left on name. That is why
    // the second change records "added" alone.
    b1->removeObserver(first);
    calls.clear();
    step([&] { b1->setValue("name", "y"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(RelationshipTest, ObserversSeeTheWholeChangeDone) {
    // Moving an item, or giving a new one its first box (one link, the commonest change): when any observer
    // runs, every side already shows the change, and undo takes it back on every side.
    ManagedObject* fresh = make("Item");
    struct Case {
        const char* what;
        ManagedObject* item;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"moved", i1, {"Item#6 box = done", "Box#3 items -[Item#6] done", "Box#4 items +[Item#6] done"}},
        {"joins", fresh, {"Item#11 box = done", "Box#4 items +[Item#11] done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the move, so the check can require the old box to have lost the item and
        // undo can be compared against it. It is nullptr for fresh.
        ManagedObject* const before = c.item->toOne("box");
        std::vector<std::string> seen;
        auto check = [&](const platform::Change& change) {
            // done holds only when the item points at b2, b2 lists it, and any old box no longer
            // lists it. A notice sent halfway through the update would be tagged " partial".
            const bool done = c.item->toOne("box") == b2 && b2->toManyContains("items", c.item) &&
                              (before == nullptr || !before->toManyContains("items", c.item));
            seen.push_back(toy::describe(change) + (done ? " done" : " partial"));
        };
        // The same check runs on the item's to-one end and on both boxes' lists. For fresh, b1's
        // list never changes, so two notices arrive instead of three.
        const platform::ObservationToken onItem = c.item->addObserver("box", check);
        const platform::ObservationToken onOld = b1->addObserver("items", check);
        const platform::ObservationToken onNew = b2->addObserver("items", check);
        step([&] { c.item->setToOne("box", b2); });
        EXPECT_EQ(seen, c.seen);
        // check captures this iteration's locals by reference, so all three registrations are
        // removed before those locals go out of scope.
        c.item->removeObserver(onItem);
        b1->removeObserver(onOld);
        b2->removeObserver(onNew);
        undo().undo();
        EXPECT_EQ(c.item->toOne("box"), before);
        EXPECT_FALSE(b2->toManyContains("items", c.item));
        if (before != nullptr) {
            EXPECT_TRUE(before->toManyContains("items", c.item));
        }
    }
}

// Cutting many links in one change (a tag on a dozen shelves deleted): every side hears one notice with all
// it lost, both ends agree after the change, and undo puts each member back where it was.
TEST_F(RelationshipTest, ManyLinksCutAtOnceStayConsistentAndUndoInPlace) {
    // Starts with s1 and s2, so their tag lists are also checked after the undo.
    Objects shelves{s1, s2};
    step([&] {
        for (int i = 0; i < 12; ++i) {
            ManagedObject* shelf = insert("Shelf");
            // Half the shelves hold the tag first, half second, so that undo must restore each position.
            if (i % 2 == 0) {
                shelf->addToMany("tags", t1);
                shelf->addToMany("tags", t2);
            } else {
                shelf->addToMany("tags", t2);
                shelf->addToMany("tags", t1);
            }
            shelves.push_back(shelf);
        }
    });
    // Snapshot of t1's members in order. It is compared with the removal notice, reversed, and
    // with the state after undo.
    const Objects tagged = t1->toMany("shelves");
    ASSERT_EQ(tagged.size(), 13u); // s1 and the twelve
    std::vector<Objects> tagsBefore;
    for (ManagedObject* shelf : shelves) {
        tagsBefore.push_back(shelf->toMany("tags"));
    }

    std::vector<Objects> removals;
    int shelfNotices = 0;
    t1->addObserver("shelves", [&](const platform::Change& c) {
        // Keeps the members of every removal notice. A single entry proves that all 13 cuts arrive
        // in one notice.
        removals.emplace_back(c.objects.begin(), c.objects.end());
    });
    for (ManagedObject* shelf : tagged) {
        // One counter is shared by all 13 shelf observers, so a total of exactly 13 means each
        // shelf heard one notice.
        shelf->addObserver("tags", [&](const platform::Change&) { ++shelfNotices; });
    }
    step([&] { context->deleteObject(t1); });
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals.front(), Objects(tagged.rbegin(), tagged.rend())); // cut from the back
    EXPECT_EQ(shelfNotices, 13);
    EXPECT_TRUE(t1->toMany("shelves").empty());
    for (ManagedObject* shelf : shelves) {
        EXPECT_FALSE(shelf->toManyContains("tags", t1));
        EXPECT_TRUE(shelf == s2 || shelf->toManyContains("tags", t2));
    }

    undo().undo();
    // Undo must restore t1's member order exactly, and each shelf's own tag order too, which
    // differs between even and odd new shelves.
    EXPECT_EQ(t1->toMany("shelves"), tagged);
    for (std::size_t i = 0; i < shelves.size(); ++i) {
        EXPECT_EQ(shelves[i]->toMany("tags"), tagsBefore[i]) << i;
    }
    undo().redo();
    EXPECT_TRUE(t1->toMany("shelves").empty());
    for (ManagedObject* shelf : shelves) {
        EXPECT_FALSE(shelf->toManyContains("tags", t1));
    }
}

// Orders worked out from the links are stamped with the link change count: every change of a link, an
// insertion, a deletion, an undo or redo (whose hooks re-read cached values) must move it, and the writes
// of values with their notices, thousands in a transposition, must leave it.
TEST_F(RelationshipTest, LinkChangeCountMovesWithLinksAndHooksButNotWithValueWrites) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on one context. "the undo of the deletion" undoes the deletion of t1,
    // and "its undo" undoes the second name write.
    const std::vector<Case> cases = {
        {"a value written with its notices", [&] { step([&] { b1->setValue("name", "B one"); }); }, false},
        {"a value written alone", [&] { step([&] { i1->setPrimitiveValue("title", "I one"); }); }, false},
        {"a to-one link", [&] { step([&] { i1->setToOne("box", b2); }); }, true},
        {"a member added", [&] { step([&] { b3->addToMany("items", i2); }); }, true},
        {"a member taken out", [&] { step([&] { s1->removeFromMany("tags", t2); }); }, true},
        {"an object inserted", [&] { step([&] { insert("Item"); }); }, true},
        {"an object deleted", [&] { step([&] { context->deleteObject(t1); }); }, true},
        {"the undo of the deletion", [&] { undo().undo(); }, true},
        {"its redo", [&] { undo().redo(); }, true},
        {"a value written again", [&] { step([&] { b2->setValue("name", "B two"); }); }, false},
        {"its undo", [&] { undo().undo(); }, true},
        {"a cached value noted by hand", [&] { context->noteChange(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counts are sampled just before each case and compared just after, so each case is
        // judged on its own.
        const auto links = context->linkChangeCount();
        const auto all = context->changeCount();
        c.change();
        // Fails either way: when a link case leaves the count alone, or when a value write moves
        // it. noteChange is expected to move it too.
        EXPECT_EQ(context->linkChangeCount() != links, c.moves);
        // Every change moves the count of all changes.
        EXPECT_NE(context->changeCount(), all);
    }
}
