/*
 * Checks that BezierPathPool::share makes paths that are alike down to the bit share one element
 * storage, while paths that differ by position, line width or the sign of a zero stay apart.
 * Sharing never changes a path's value, and a change to one sharer reaches neither the other
 * sharers nor the pool's stored entry. The pool's size stays within its capacity and it still
 * shares afterwards.
 */
#include "platform/graphics/BezierPathPool.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::BezierPath;
using platform::BezierPathPool;
using platform::Rect;

namespace {

// A head-like outline at a place, built anew each time as a cell builds and moves its own.
BezierPath headAt(double x, double y) {
    BezierPath path = BezierPath::withOvalInRect(Rect(0, 0, 6, 4));
    path.translate(x, y);
    return path;
}

// Equal values alone prove nothing here: only the same address of elements() shows that two paths
// hold one storage.
bool shareElements(const BezierPath& a, const BezierPath& b) {
    return &a.elements() == &b.elements();
}

TEST(BezierPathPool, PathsAlikeToTheBitEndAsCopiesOfOneAndOthersStayApart) {
    struct Case {
        const char* name;
        BezierPath other;
        bool shared;
    };
    BezierPath wider = headAt(10, 20);
    wider.setLineWidth(2);
    BezierPath negativeZero;
    negativeZero.moveTo({-0.0, 0});
    negativeZero.lineTo({5, 5});
    BezierPath zero;
    zero.moveTo({0.0, 0});
    zero.lineTo({5, 5});
    const Case cases[] = {
        {"built apart, alike", headAt(10, 20), true},
        {"elsewhere", headAt(10, 20.5), false},
        {"another line width", wider, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BezierPathPool pool(16);
        BezierPath first = headAt(10, 20);
        pool.share(first);
        BezierPath other = c.other;
        // The copy taken before sharing lets the check below show that share left the path's value
        // as it was.
        const BezierPath before = other;
        pool.share(other);
        EXPECT_EQ(shareElements(first, other), c.shared);
        EXPECT_EQ(other, before);
    }

    // A zero and a negative zero compare equal, yet draw apart at the edge of a pixel: never one path.
    BezierPathPool pool(16);
    pool.share(zero);
    BezierPath negative = negativeZero;
    pool.share(negative);
    EXPECT_FALSE(shareElements(zero, negative));
    // The negative path kept its own elements, so its first point still carries the sign bit of
    // -0.0.
    EXPECT_TRUE(std::signbit(negative.elementAt(0).points[0].x));
}

TEST(BezierPathPool, ASharedPathChangedLeavesTheOthersAndThePoolAsTheyWere) {
    BezierPathPool pool(16);
    BezierPath a = headAt(1, 2);
    BezierPath b = headAt(1, 2);
    pool.share(a);
    pool.share(b);
    ASSERT_TRUE(shareElements(a, b));
    // Translating b must give it storage of its own; a, and the entry the pool handed out, keep
    // the original points.
    b.translate(3, 0);
    EXPECT_EQ(a, headAt(1, 2));
    EXPECT_EQ(a.bounds(), headAt(1, 2).bounds());
    BezierPath c = headAt(1, 2);
    pool.share(c);
    EXPECT_TRUE(shareElements(a, c));
    EXPECT_EQ(b, headAt(4, 2));
}

TEST(BezierPathPool, HoldsNoMoreThanItsCapacityAndStillShares) {
    BezierPathPool pool(8);
    for (int i = 0; i < 100; ++i) {
        BezierPath path = headAt(i, 0);
        pool.share(path);
        // A hundred distinct paths pass through a pool of capacity 8, and its size never exceeds
        // 8.
        EXPECT_LE(pool.size(), 8u);
    }
    BezierPath again = headAt(99, 0);
    BezierPath twice = headAt(99, 0);
    pool.share(again);
    pool.share(twice);
    EXPECT_TRUE(shareElements(again, twice));
    BezierPath empty;
    // An empty path goes through share and comes out still empty.
    pool.share(empty);
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
