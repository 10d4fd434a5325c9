#include "RecordingView.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;
using uitest::addTo;

namespace {

class PassThroughView : public View {
public:
    using View::View;
    View* hitTest(Point) override { return nullptr; }
};

// root 400 x 300 at (0, 0) in the host
//   parent: frame (50, 40, 200, 100), its coordinates scaled by 2 (bounds 100 x 50)
//     child: frame (20, 10, 30, 10) in the parent, turned by 90 degrees about its origin
//       grandchild: frame (5, 2, 10, 4) in the child
//   below: frame (200, 150, 100, 100)
//   glass: frame (200, 150, 100, 100) above `below`, lets every click through
//   scrolled: frame (0, 200, 100, 100), bounds origin (1000, 2000)
//   stretched: frame (300, 0, 80, 80), its coordinates scaled by 4 across and 0.5 down (bounds 20 x 160)
struct Tree {
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 400, 300));
    std::shared_ptr<View> parent = addTo<View>(*root, Rect(50, 40, 200, 100));
    std::shared_ptr<View> child = addTo<View>(*parent, Rect(20, 10, 30, 10));
    std::shared_ptr<View> grandchild = addTo<View>(*child, Rect(5, 2, 10, 4));
    std::shared_ptr<View> below = addTo<View>(*root, Rect(200, 150, 100, 100));
    std::shared_ptr<View> glass = addTo<PassThroughView>(*root, Rect(200, 150, 100, 100));
    std::shared_ptr<View> scrolled = addTo<View>(*root, Rect(0, 200, 100, 100));
    std::shared_ptr<View> stretched = addTo<View>(*root, Rect(300, 0, 80, 80));

    Tree() {
        stretched->scaleUnitSquareToSize(Size{4, 0.5});
        parent->scaleUnitSquareToSize(Size{2, 2});
        child->setFrameRotation(90);
        scrolled->setBoundsOrigin(Point{1000, 2000});
    }

    View* byName(const std::string& name) const {
        const std::map<std::string, View*> views = {{"host", nullptr},
                                                    {"root", root.get()},
                                                    {"parent", parent.get()},
                                                    {"child", child.get()},
                                                    {"grandchild", grandchild.get()},
                                                    {"below", below.get()},
                                                    {"glass", glass.get()},
                                                    {"scrolled", scrolled.get()},
                                                    {"stretched", stretched.get()}};
        return views.at(name);
    }
    std::string nameOf(const View* v) const {
        for (const char* n :
             {"root", "parent", "child", "grandchild", "below", "glass", "scrolled", "stretched"}) {
            if (byName(n) == v) {
                return n;
            }
        }
        return v == nullptr ? "none" : "?";
    }
};

TEST(ViewGeometry, BoundsFollowTheScale) {
    Tree t;
    EXPECT_EQ(t.parent->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(t.parent->frame(), Rect(50, 40, 200, 100));
    // A new frame size keeps the scale.
    t.parent->setFrameSize(Size{300, 100});
    EXPECT_EQ(t.parent->bounds(), Rect(0, 0, 150, 50));
    EXPECT_EQ(t.parent->boundsScale(), (Size{2, 2}));
    // A second scaling multiplies; it divides the bounds origin as well.
    t.scrolled->scaleUnitSquareToSize(Size{4, 0.5});
    EXPECT_EQ(t.scrolled->bounds(), Rect(250, 4000, 25, 200));
    // Useless factors change nothing.
    t.scrolled->scaleUnitSquareToSize(Size{0, 1});
    t.scrolled->setBoundsSize(Size{-1, 10});
    EXPECT_EQ(t.scrolled->bounds(), Rect(250, 4000, 25, 200));
    t.scrolled->setBoundsSize(Size{50, 50});
    EXPECT_EQ(t.scrolled->boundsScale(), (Size{2, 2}));
}

struct ConversionCase {
    const char* from;
    const char* to;
    Point point;
    Point expected;
};

TEST(ViewGeometry, PointConversionTable) {
    const ConversionCase cases[] = {
        // The scaled parent: twice the length, from its frame origin.
        {"parent", "root", {0, 0}, {50, 40}},
        {"parent", "root", {10, 5}, {70, 50}},
        {"root", "parent", {250, 140}, {100, 50}},
        // The turned child: its x axis runs down the parent, its y axis to the parent's left.
        {"child", "parent", {0, 0}, {20, 10}},
        {"child", "parent", {30, 0}, {20, 40}},
        {"child", "parent", {0, 10}, {10, 10}},
        {"child", "root", {30, 10}, {70, 120}},
        {"child", "host", {15, 5}, {80, 90}},
        {"host", "child", {80, 90}, {15, 5}},
        {"grandchild", "root", {0, 0}, {86, 70}},
        {"root", "grandchild", {86, 70}, {0, 0}},
        // Between branches of the tree.
        {"grandchild", "below", {0, 0}, {-114, -80}},
        {"below", "child", {-120, -60}, {15, 5}},
        // A bounds origin moves the content.
        {"scrolled", "root", {1000, 2000}, {0, 200}},
        {"scrolled", "child", {1080, 1890}, {15, 5}},
        {"child", "child", {3, 4}, {3, 4}},
        // Scales that differ across and down must not be mixed up between the axes.
        {"stretched", "root", {10, 20}, {340, 10}},
        {"root", "stretched", {340, 10}, {10, 20}},
        {"stretched", "parent", {10, 20}, {145, -15}},
        {"parent", "stretched", {145, -15}, {10, 20}},
        {"stretched", "child", {5, 120}, {0, -115}},
    };
    Tree t;
    for (const auto& c : cases) {
        const View* from = t.byName(c.from);
        const View* to = t.byName(c.to);
        Point got;
        if (from != nullptr) {
            got = from->convertPointToView(c.point, to);
        } else {
            got = to->convertPointFromView(c.point, nullptr);
        }
        EXPECT_NEAR(got.x, c.expected.x, 1e-9) << c.from << " -> " << c.to;
        EXPECT_NEAR(got.y, c.expected.y, 1e-9) << c.from << " -> " << c.to;
        // The same conversion asked of the other end.
        if (to != nullptr) {
            const Point back = to->convertPointFromView(c.point, from);
            EXPECT_NEAR(back.x, c.expected.x, 1e-9) << c.to << " <- " << c.from;
            EXPECT_NEAR(back.y, c.expected.y, 1e-9) << c.to << " <- " << c.from;
        }
    }
}

TEST(ViewGeometry, RectAndSizeConversion) {
    Tree t;
    // A turned rectangle converts to the rectangle around its corners.
    EXPECT_EQ(t.child->convertRectToView(t.child->bounds(), t.root.get()), Rect(70, 60, 20, 60));
    EXPECT_EQ(t.root->convertRectToView(Rect(70, 60, 20, 60), t.child.get()), Rect(0, 0, 30, 10));
    EXPECT_EQ(t.child->convertRectFromView(Rect(70, 60, 20, 60), nullptr), Rect(0, 0, 30, 10));
    // A turn by 45 degrees: the box of a unit square's corners.
    t.grandchild->setFrameRotation(45);
    const Rect r = t.grandchild->convertRectToView(Rect(0, 0, 1, 1), t.child.get());
    EXPECT_NEAR(r.width(), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r.height(), std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r.x(), 5 - std::sqrt(0.5), 1e-9);
    // Sizes: lengths along the axes.
    EXPECT_EQ(t.child->convertSizeToView(Size{1, 1}, nullptr), (Size{2, 2}));
    EXPECT_EQ(t.parent->convertSizeFromView(Size{1, 1}, nullptr), (Size{0.5, 0.5}));
    EXPECT_EQ(t.child->convertSizeToView(Size{3, 1}, t.parent.get()), (Size{3, 1}));
}

// Rectangles carried into one view's space, many from each view (as the band layout of a line does), are
// those convertRectFromView gives, to the last bit; an unturned way takes two corners, checked here against
// the box of all four points converted one by one.
TEST(ViewGeometry, RectsCarriedIntoOneSpaceAreThoseConvertedOneByOne) {
    Tree t;
    t.parent->setBoundsOrigin(Point{0.1, 0.3});
    t.stretched->setBoundsOrigin(Point{-0.7, 0.2});
    // A turn other than by a right angle: two corners of a rectangle no longer span its box.
    t.grandchild->setFrameRotation(30);
    const std::vector<std::string> names = {"host",       "root",  "parent",   "child",
                                            "grandchild", "below", "scrolled", "stretched"};
    const std::vector<Rect> rects = {Rect(0.1, 0.2, 3.3, 7.7), Rect(-5.5, 1.0 / 3, 0.1, -2.9),
                                     Rect(1e3 / 7, -0.3, 0, 0)};
    for (const std::string& spaceName : names) {
        const View* space = t.byName(spaceName);
        if (space == nullptr) {
            continue;
        }
        View::RectsInto into(*space);
        // Twice over: the second round takes the ways found in the first.
        for (int round = 0; round < 2; ++round) {
            for (const std::string& fromName : names) {
                const View* from = t.byName(fromName);
                for (const Rect& rect : rects) {
                    SCOPED_TRACE(fromName + " into " + spaceName);
                    const Rect expected = space->convertRectFromView(rect, from);
                    EXPECT_EQ(into.fromView(rect, from), expected);
                    const Rect r = rect.standardized();
                    std::vector<Point> corners;
                    for (const Point p : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()},
                                          Point{r.maxX(), r.maxY()}, Point{r.minX(), r.maxY()}}) {
                        corners.push_back(from != nullptr ? from->convertPointToView(p, space)
                                                          : space->convertPointFromView(p, nullptr));
                    }
                    EXPECT_EQ(expected, platform::boundingRectOfPoints(
                                            {corners[0], corners[1], corners[2], corners[3]}));
                }
            }
        }
    }
}

TEST(ViewGeometry, HitTestTable) {
    struct Case {
        Point hostPoint;
        const char* expected;
    };
    const Case cases[] = {
        {{80, 90}, "child"},      {{60, 90}, "parent"},     // left of the turned child
        {{80, 125}, "parent"},                              // below it
        {{82, 80}, "grandchild"}, {{86, 70}, "grandchild"}, // the grandchild's origin
        {{90, 60}, "child"},                                // the child's origin: inside
        {{70, 90}, "parent"},                               // the child's far edge (its y = 10): outside
        {{249, 139}, "parent"},   {{249, 140}, "root"},     // the parent's bottom edge is outside
        {{250, 200}, "below"},                              // through the glass
        {{50, 250}, "scrolled"},  {{399, 299}, "root"},     {{400, 100}, "none"}, {{-1, 10}, "none"},
    };
    Tree t;
    for (const auto& c : cases) {
        EXPECT_EQ(t.nameOf(t.root->hitTest(c.hostPoint)), c.expected)
            << c.hostPoint.x << "," << c.hostPoint.y;
    }
}

TEST(ViewGeometry, HitTestOfAScaledRootInAHost) {
    // Zoom: the root's frame in the host is twice its bounds.
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = addTo<View>(*root, Rect(10, 10, 5, 5));
    root->scaleUnitSquareToSize(Size{2, 2});
    root->setFrameSize(Size{200, 200});
    platform::ViewHost host;
    host.setRootView(root);
    EXPECT_EQ(host.size(), QSize(200, 200));
    EXPECT_EQ(root->hitTest(Point{22, 22}), a.get());
    EXPECT_EQ(root->hitTest(Point{12, 12}), root.get());
    EXPECT_EQ(root->bounds(), Rect(0, 0, 100, 100));
}

TEST(ViewTree, AddMoveRemoveAndSort) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = addTo<View>(*root, Rect(0, 0, 10, 10));
    auto b = addTo<View>(*root, Rect(0, 0, 10, 10));
    auto c = addTo<View>(*a, Rect(0, 0, 1, 1));
    a->setTag(1);
    b->setTag(2);
    c->setTag(3);
    EXPECT_EQ(root->viewWithTag(3), c.get());
    EXPECT_EQ(root->viewWithTag(7), nullptr);

    // Moving a view to another superview takes it out of the old one.
    b->addSubview(c);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(c->superview(), b.get());
    // No cycles.
    c->addSubview(root);
    c->addSubview(b);
    b->addSubview(b);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(b->superview(), root.get());
    EXPECT_TRUE(c->subviews().empty());
    // Adding a subview again brings it to the top.
    root->addSubview(a);
    ASSERT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(root->subviews().back(), a);

    // Sorting is stable.
    auto d = addTo<View>(*root, Rect());
    auto e = addTo<View>(*root, Rect());
    d->setTag(0);
    e->setTag(0);
    root->sortSubviews([](const View& x, const View& y) { return x.tag() < y.tag(); });
    std::vector<View*> order;
    for (const auto& v : root->subviews()) {
        order.push_back(v.get());
    }
    EXPECT_EQ(order, (std::vector<View*>{d.get(), e.get(), a.get(), b.get()}));

    // Sorting by rank is stable as well, asks each view for its rank once, and passes over a view that left
    // in a batch still open.
    auto leaver = addTo<View>(*root, Rect());
    leaver->setTag(0);
    int asked = 0;
    {
        const View::BatchedRemoval batch(*root);
        leaver->removeFromSuperview();
        root->sortSubviewsByRank([&asked](const View& v) {
            ++asked;
            return v.tag() == 0 ? 1 : 0;
        });
    }
    order.clear();
    for (const auto& v : root->subviews()) {
        order.push_back(v.get());
    }
    EXPECT_EQ(order, (std::vector<View*>{a.get(), b.get(), d.get(), e.get()}));
    EXPECT_EQ(asked, 4);

    // The superview owns its subviews; a removed view lives on only where it is shared.
    std::weak_ptr<View> weakC = c;
    c.reset();
    EXPECT_FALSE(weakC.expired());
    weakC.lock()->removeFromSuperview();
    EXPECT_TRUE(weakC.expired());

    // A destroyed superview lets go of the subviews that others share.
    auto f = addTo<View>(*d, Rect());
    d->removeFromSuperview();
    d.reset();
    EXPECT_EQ(f->superview(), nullptr);
}

// A view that counts the notices of its subviews' list and geometry.
class WatchingView : public View {
public:
    using View::View;
    int listChanges = 0;
    int moves = 0;

protected:
    void subviewsDidChange() override { ++listChanges; }
    void subviewGeometryDidChange(View&) override { ++moves; }
};

// Views added above a stacked list are put where a sort of the whole list by rank puts them.
TEST(ViewTree, NewSubviewsAboveAStackedListTakeThePlacesAWholeSortGives) {
    struct Case {
        const char* name;
        std::vector<int> stacked; // ranks, in order
        std::vector<int> added;
    };
    const std::vector<Case> cases = {
        {"pages and objects added to pages and objects", {0, 0, 3, 3, 3}, {0, 3, 3, 0, 3}},
        {"nothing stacked yet", {}, {3, 0, 2, 0, 1}},
        {"only objects added", {0, 1, 3}, {3, 3}},
        {"a lower rank than any stacked", {2, 2, 4}, {4, 0, 3, 1}},
        {"nothing added", {0, 3, 3}, {}},
        {"one rank only", {3, 3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = [&c](std::shared_ptr<View>& root) {
            root = std::make_shared<View>(Rect(0, 0, 10, 10));
            int serial = 0;
            for (const std::vector<int>* ranks : {&c.stacked, &c.added}) {
                for (const int rank : *ranks) {
                    addTo<View>(*root, Rect(0, 0, 1, 1))->setTag(rank * 100 + serial++);
                }
            }
        };
        const auto rank = [](const View& view) { return view.tag() / 100; };
        const auto tags = [](const View& root) {
            std::vector<int> out;
            for (const auto& view : root.subviews()) {
                out.push_back(view->tag());
            }
            return out;
        };
        std::shared_ptr<View> whole;
        build(whole);
        whole->sortSubviewsByRank(rank);
        std::shared_ptr<View> above;
        build(above);
        const View* lastStacked = c.stacked.empty() ? nullptr : above->subviews()[c.stacked.size() - 1].get();
        above->sortSubviewsByRankAbove(lastStacked, rank);
        EXPECT_EQ(tags(*above), tags(*whole));
    }
    // The view the list was stacked up to has left since: the whole list is sorted.
    auto root = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto gone = std::make_shared<View>(Rect());
    for (const int tag : {300, 1, 302, 3}) {
        addTo<View>(*root, Rect())->setTag(tag);
    }
    root->sortSubviewsByRankAbove(gone.get(), [](const View& view) { return view.tag() / 100; });
    std::vector<int> order;
    for (const auto& view : root->subviews()) {
        order.push_back(view->tag());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3, 300, 302}));
}

TEST(ViewTree, ABatchedRemovalTakesTheLeaversOutAtItsEndOnce) {
    auto root = std::make_shared<WatchingView>(Rect(0, 0, 100, 100));
    std::vector<std::shared_ptr<View>> views;
    for (int i = 0; i < 6; ++i) {
        views.push_back(addTo<View>(*root, Rect(0, i * 10, 10, 10)));
        views.back()->setTag(i);
    }
    auto other = std::make_shared<View>(Rect(0, 0, 50, 50));
    std::weak_ptr<View> weakGone = views[1];
    root->listChanges = 0;
    {
        const View::BatchedRemoval outer(*root);
        {
            const View::BatchedRemoval inner(*root);
            views[1]->removeFromSuperview();
            views[3]->removeFromSuperview();
            views[4]->removeFromSuperview();
            // Moved to another view and one brought back: each listed once, where it now is.
            other->addSubview(views[3]);
            root->addSubview(views[4]);
            views[5]->removeFromSuperview();
            views[1].reset();
        }
        EXPECT_EQ(views[5]->superview(), nullptr);
        std::vector<int> tags;
        for (const auto& v : root->subviews()) {
            tags.push_back(v->tag());
        }
        EXPECT_EQ(tags, (std::vector<int>{0, 2, 4}));
    }
    EXPECT_TRUE(weakGone.expired());
    EXPECT_EQ(views[3]->superview(), other.get());
    EXPECT_EQ(other->subviews().size(), 1u);
    EXPECT_GT(root->listChanges, 0);
    // The root going does not take the moved view from its new superview.
    root.reset();
    EXPECT_EQ(views[3]->superview(), other.get());
    EXPECT_EQ(views[0]->superview(), nullptr);
}

// A view may leave two batches before either ends and come back to the first: it is listed once there, and
// views added meanwhile keep their places.
TEST(ViewTree, AViewThatLeftTwoBatchesAndCameBackIsListedOnce) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto other = std::make_shared<View>(Rect(0, 0, 50, 50));
    auto a = addTo<View>(*root, Rect(0, 0, 10, 10));
    auto b = addTo<View>(*root, Rect(0, 10, 10, 10));
    a->setTag(1);
    b->setTag(2);
    auto added = std::make_shared<View>(Rect(0, 20, 10, 10));
    added->setTag(3);
    {
        const View::BatchedRemoval rootBatch(*root);
        const View::BatchedRemoval otherBatch(*other);
        a->removeFromSuperview();
        other->addSubview(a);
        root->addSubview(added);
        a->removeFromSuperview();
        root->addSubview(a);
        b->removeFromSuperview();
        other->addSubview(b);
        b->removeFromSuperview();
        const auto tags = [](const View& view) {
            std::vector<int> out;
            for (const auto& sub : view.subviews()) {
                out.push_back(sub->tag());
            }
            return out;
        };
        EXPECT_EQ(tags(*root), (std::vector<int>{3, 1}));
        EXPECT_EQ(tags(*other), std::vector<int>{});
    }
    EXPECT_EQ(a->superview(), root.get());
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
    EXPECT_TRUE(other->subviews().empty());
}

TEST(ViewTree, TheSuperviewHearsOfEveryChangeOfItsListAndOfItsSubviewsGeometry) {
    auto root = std::make_shared<WatchingView>(Rect(0, 0, 100, 100));
    auto a = addTo<View>(*root, Rect(0, 0, 10, 10));
    auto b = addTo<View>(*root, Rect(0, 0, 10, 10));
    struct Case {
        const char* name;
        std::function<void()> change;
        int listChanges;
        int moves;
    };
    const Case cases[] = {
        {"moved",
         [&] {
             a->setFrameOrigin(Point{5, 5});
         },
         0, 1},
        {"resized",
         [&] {
             a->setFrameSize(Size{20, 20});
         },
         0, 1},
        {"turned", [&] { a->setFrameRotation(45); }, 0, 1},
        {"scrolled",
         [&] {
             a->setBoundsOrigin(Point{3, 3});
         },
         0, 1},
        {"brought to the top", [&] { root->addSubview(a); }, 1, 0},
        {"sorted", [&] { root->sortSubviews([](const View&, const View&) { return false; }); }, 1, 0},
        {"taken out", [&] { b->removeFromSuperview(); }, 1, 0},
        {"added", [&] { root->addSubview(b); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->listChanges = 0;
        root->moves = 0;
        c.change();
        EXPECT_EQ(root->listChanges, c.listChanges);
        EXPECT_EQ(root->moves, c.moves);
    }
}

// Views that override one of the frame setters, as the bar view overrides setFrame to lay out its
// subviews and an octave line overrides setFrameSize to keep its glyph on its bottom edge.
enum class Hook { Frame, Origin, Size };

class FrameHookView : public View {
public:
    FrameHookView(Hook hook) : View(Rect(10, 10, 100, 50)), hook_(hook) {}
    std::vector<std::string> ran;
    void setFrame(const Rect& frame) override {
        note(Hook::Frame, "setFrame");
        View::setFrame(frame);
    }
    void setFrameOrigin(Point origin) override {
        note(Hook::Origin, "setFrameOrigin");
        View::setFrameOrigin(origin);
    }
    void setFrameSize(Size size) override {
        note(Hook::Size, "setFrameSize");
        View::setFrameSize(size);
    }

private:
    void note(Hook hook, const char* name) {
        if (hook == hook_) {
            ran.push_back(name);
        }
    }
    Hook hook_;
};

TEST(ViewGeometry, FrameSettersCallOneAnotherInOneDirection) {
    struct Call {
        const char* name;
        std::function<void(View&)> call;
        Rect frame;
    };
    const Call calls[] = {
        {"setFrame moving and resizing", [](View& v) { v.setFrame(Rect(20, 30, 60, 40)); },
         Rect(20, 30, 60, 40)},
        {"setFrame moving", [](View& v) { v.setFrame(Rect(20, 30, 100, 50)); }, Rect(20, 30, 100, 50)},
        {"setFrame resizing", [](View& v) { v.setFrame(Rect(10, 10, 60, 40)); }, Rect(10, 10, 60, 40)},
        {"setFrameOrigin",
         [](View& v) {
             v.setFrameOrigin(Point{20, 30});
         },
         Rect(20, 30, 100, 50)},
        {"setFrameSize",
         [](View& v) {
             v.setFrameSize(Size{60, 40});
         },
         Rect(10, 10, 60, 40)},
    };
    struct Case {
        Hook overridden;
        // What the override saw, for each call in the order above.
        std::vector<std::vector<std::string>> ran;
    };
    const Case cases[] = {
        {Hook::Frame, {{"setFrame"}, {"setFrame"}, {"setFrame"}, {}, {}}},
        {Hook::Origin, {{"setFrameOrigin"}, {"setFrameOrigin"}, {}, {"setFrameOrigin"}, {}}},
        {Hook::Size, {{"setFrameSize"}, {}, {"setFrameSize"}, {}, {"setFrameSize"}}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < std::size(calls); ++i) {
            auto root = std::make_shared<View>(Rect(0, 0, 400, 300));
            platform::ViewHost host;
            host.setRootView(root);
            auto v = addTo<FrameHookView>(*root, c.overridden);
            calls[i].call(*v);
            EXPECT_EQ(v->ran, c.ran[i]) << calls[i].name;
            EXPECT_EQ(v->frame(), calls[i].frame) << calls[i].name;
        }
    }
}

} // namespace
