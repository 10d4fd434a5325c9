/*
 * Checks how attribute values behave once stored. A value is converted to the attribute's own type
 * when it is written. Storing nothing differs from storing zero. Writing a value equal to the
 * stored one registers no undo action and sends no notice. Will and did notices surround the
 * write. Every attribute type reads back exactly through undo and redo. Each test writes inside
 * step and reads back through primitiveValue, the typed getters or undo().
 */
#include "GraphFixture.h"

#include <limits>

using platform::Bytes;
using platform::Value;

class AttributeTest : public GraphFixture {};

TEST_F(AttributeTest, ValuesAreStoredAsTheAttributeTypeStoresThem) {
    // One write: the key, the value handed over, and the description the stored value is expected
    // to give.
    struct Case {
        const char* key;
        Value written;
        const char* stored;
    };
    // The expected strings trace each conversion. "capacity" keeps 16 bits, so 70000 − 65536 =
    // 4464. "count" keeps 32 bits, so 2^31 wraps to −2147483648. Fractions truncate toward zero.
    // "serial" clamps 1e300 to the largest int64. "ratio" keeps a float.
    const std::vector<Case> cases = {
        {"capacity", 70000, "4464"}, // 16 bits wrap
        {"capacity", -3, "-3"},
        {"count", std::int64_t{1} << 31, "-2147483648"},
        {"count", 3.9, "3"}, // truncated toward zero
        {"count", -3.9, "-3"},
        {"serial", std::uint64_t{1} << 40, "1099511627776"},
        {"serial", 1e300, "9223372036854775807"}, // clamped, not undefined
        {"open", 2, "YES"},
        {"open", 0.0, "NO"},
        {"ratio", 0.1, "0.10000000149011612"}, // single precision
        {"ratio", 130.1, "130.10000610351562"},
        {"weight", 0.1, "0.10000000000000001"},
        {"weight", 7, "7"},
        {"label", "a \"b\"\n", "\"a \\\"b\\\"\\x0a\""},
        {"photo", Bytes{0x00, 0xff}, "<00ff>"},
        {"extra", Bytes{0x2a}, "<2a>"},
        {"label", Value(), "-"},
    };
    // One object takes every case, so each write overwrites the previous one for its key; the last
    // case turns the earlier label back to nothing, described as "-".
    platform::ManagedObject* shelf = make("Shelf");
    for (const Case& c : cases) {
        step([&] { shelf->setPrimitiveValue(c.key, c.written); });
        // The key and the written value's description are streamed only to name the failing case.
        EXPECT_EQ(shelf->primitiveValue(c.key).description(), c.stored)
            << c.key << " " << c.written.description();
    }
    // After the last "ratio" case the attribute holds 130.1 rounded to a float. Read as a double
    // it equals that float widened, 130.10000610351562, not the double 130.1.
    EXPECT_FLOAT_EQ(static_cast<float>(shelf->doubleValue("ratio")), 130.1f);
    EXPECT_EQ(shelf->doubleValue("ratio"), static_cast<double>(130.1f));
}

// The default argument of a typed getter comes back only while nothing is stored; a stored 0 or
// false is answered as such.
TEST_F(AttributeTest, NothingStoredDiffersFromZero) {
    platform::ManagedObject* shelf = make("Shelf");
    EXPECT_FALSE(shelf->hasValue("count"));
    EXPECT_EQ(shelf->intValue("count", 1280), 1280);
    EXPECT_EQ(shelf->doubleValue("ratio", 2.5), 2.5);
    EXPECT_TRUE(shelf->boolValue("open", true));

    step([&] {
        shelf->setPrimitiveValue("count", 0);
        shelf->setPrimitiveValue("open", false);
    });
    EXPECT_TRUE(shelf->hasValue("count"));
    EXPECT_EQ(shelf->intValue("count", 1280), 0);
    EXPECT_FALSE(shelf->boolValue("open", true));

    // Removing the value takes its own undo step. The first undo brings back the stored 0, and
    // only the second returns to nothing.
    step([&] { shelf->setPrimitiveValue("count", Value()); }); // back to nothing is a change of its own
    EXPECT_FALSE(shelf->hasValue("count"));
    undo().undo();
    EXPECT_EQ(shelf->intValue("count", 1280), 0);
    undo().undo();
    EXPECT_FALSE(shelf->hasValue("count"));
}

// Each write in the second step equals what the first step stored, after conversion to the
// attribute's type.
TEST_F(AttributeTest, StoringAnEqualValueRegistersAndNotifiesNothing) {
    platform::ManagedObject* shelf = make("Shelf");
    step([&] {
        shelf->setPrimitiveValue("count", 5);
        shelf->setPrimitiveValue("ratio", 0.1);
        shelf->setPrimitiveValue("label", "x");
    });
    // The count is taken after the first step, so any action the second step registered would
    // raise it.
    const auto count = undo().changeCount();
    int notices = 0;
    shelf->addObserver("count", [&](const platform::Change&) { ++notices; });

    step([&] {
        shelf->setPrimitiveValue("count", 5);
        shelf->setPrimitiveValue("count", 5.0);                     // the same number as another kind
        // 0.1 as a float and 0.100000001 as a double both round to the float already stored from
        // 0.1.
        shelf->setPrimitiveValue("ratio", static_cast<float>(0.1)); // equal once rounded
        shelf->setPrimitiveValue("ratio", 0.100000001);             // rounds to the same float
        shelf->setValue("count", 5);
        shelf->setValue("label", std::string("x"));
    });

    // The change count is unchanged and no notice was counted. One undo also empties the undo
    // stack, so the second step registered nothing.
    EXPECT_EQ(undo().changeCount(), count);
    EXPECT_EQ(notices, 0);
    undo().undo();
    EXPECT_FALSE(shelf->hasValue("count"));
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(AttributeTest, SetValueSendsNoticesAroundTheWriteAndObserversSeeTheNewValue) {
    platform::ManagedObject* shelf = make("Shelf");
    std::vector<std::string> changes;
    // The log is a static pointer to this local vector. It is reset before the vector goes out of
    // scope.
    toy::ToyObject::changeLog = &changes;
    std::int64_t seen = -1;
    shelf->addObserver("count", [&](const platform::Change& c) {
        // The observer reads the attribute inside its notice. Seeing 9 shows the write is done
        // before observers run.
        seen = c.object->intValue("count");
        changes.push_back("observer " + toy::describe(c));
    });
    step([&] { shelf->setValue("count", 9); });
    toy::ToyObject::changeLog = nullptr;
    EXPECT_EQ(seen, 9);
    // "will" precedes "did", and the observer runs after both.
    EXPECT_EQ(changes, (std::vector<std::string>{
                           "will Shelf#1 count =", "did Shelf#1 count =", "observer Shelf#1 count ="}));
}

// Every attribute type through stores, overwrites, a return to nothing, undo and redo: each state reads
// back exactly, and a value handed over or copied keeps its own content.
TEST_F(AttributeTest, EveryTypeComesBackExactlyThroughUndoAndRedo) {
    // Two distinct values per key, each compared by description after storing.
    struct Case {
        const char* key;
        Value first;
        Value second;
    };
    // Each pair must describe differently (asserted below): NaN against 0.1, 1e300 against −0.0,
    // an empty string against a long one, empty bytes against 100 bytes.
    const std::vector<Case> cases = {
        {"capacity", 70000, -32768},
        {"count", -1, std::int64_t{1} << 40},
        {"serial", std::numeric_limits<std::int64_t>::min(), 0},
        {"open", true, false},
        {"ratio", 0.1, std::numeric_limits<double>::quiet_NaN()},
        {"weight", -0.0, 1e300},
        {"label", "a string longer than any inline buffer of a string", ""},
        {"photo", Bytes(100, 0xab), Bytes{}},
        {"extra", Bytes{0x01}, Bytes{0x02, 0x03}},
    };
    platform::ManagedObject* shelf = make("Shelf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        step([&] { shelf->setPrimitiveValue(c.key, c.first); });
        const std::string first = shelf->primitiveValue(c.key).description();
        step([&] { shelf->setPrimitiveValue(c.key, c.second); });
        const std::string second = shelf->primitiveValue(c.key).description();
        ASSERT_NE(first, second);
        step([&] { shelf->setPrimitiveValue(c.key, Value()); });
        EXPECT_FALSE(shelf->hasValue(c.key));
        // Each round undoes the removal and the second write, then redoes both, so every round
        // starts and ends with nothing stored.
        for (int round = 0; round < 2; ++round) {
            undo().undo();
            EXPECT_EQ(shelf->primitiveValue(c.key).description(), second);
            undo().undo();
            EXPECT_EQ(shelf->primitiveValue(c.key).description(), first);
            // Two reads of the same restored state must compare equal.
            EXPECT_EQ(shelf->primitiveValue(c.key), shelf->primitiveValue(c.key));
            undo().redo();
            undo().redo();
            EXPECT_FALSE(shelf->hasValue(c.key));
        }
        // After the rounds nothing is stored; one undo brings back the second value for the getter
        // checks.
        undo().undo();
        EXPECT_EQ(shelf->primitiveValue(c.key).description(), second);
        EXPECT_EQ(shelf->stringValue(c.key), shelf->primitiveValue(c.key).toString());
        EXPECT_EQ(shelf->bytesValue(c.key), shelf->primitiveValue(c.key).toBytes());

        Value copy = shelf->primitiveValue(c.key);
        // Moving leaves the source holding nothing. A copy made from the moved value keeps its
        // content after the moved value is reset.
        Value moved = std::move(copy);
        EXPECT_TRUE(copy.isNothing()); // NOLINT(bugprone-use-after-move): a move leaves nothing
        EXPECT_EQ(moved, shelf->primitiveValue(c.key));
        copy = moved;
        moved = Value();
        EXPECT_EQ(copy.description(), second);
        EXPECT_NE(copy, moved);
    }
}
