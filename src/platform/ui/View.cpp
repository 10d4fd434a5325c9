#include "platform/ui/View.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/ui/ViewHost.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <utility>

namespace platform {

namespace {

bool isUsableFactor(double f) {
    return std::isfinite(f) && f > 0;
}

} // namespace

const std::vector<View::CursorRect> View::noCursorRects_;
const std::vector<Rect> View::noTrackingAreas_;

View::View(const Rect& frame) : frame_(frame) {}

View::~View() {
    for (auto& sub : subviews_) {
        // An entry left by a batched removal may name a view that has another superview by now.
        if (sub->superview_ == this) {
            sub->superview_ = nullptr;
        }
        if (sub->leftEntryIn_ == this) {
            sub->leftEntryIn_ = nullptr;
        }
    }
}

// --- Frame and bounds ---

void View::setFrame(const Rect& frame) {
    if (frame.origin != frame_.origin) {
        setFrameOrigin(frame.origin);
    }
    if (frame.size != frame_.size) {
        setFrameSize(frame.size);
    }
}

void View::setFrameOrigin(Point origin) {
    if (origin == frame_.origin) {
        return;
    }
    invalidateAreaInHost();
    frame_.origin = origin;
    frameDidChange();
}

void View::setFrameSize(Size size) {
    if (size == frame_.size) {
        return;
    }
    invalidateAreaInHost();
    frame_.size = size;
    invalidateCursorRects();
    frameDidChange();
}

void View::frameDidChange() {
    invalidateAreaInHost();
    if (superview_ != nullptr) {
        superview_->subviewGeometryDidChange(*this);
    }
    if (ViewHost* h = rootHost()) {
        h->rootFrameChanged();
    }
    if (ViewHost* h = host()) {
        h->viewGeometryChanged();
    }
}

void View::setFrameRotation(double degrees) {
    if (degrees == frameRotation_ || !std::isfinite(degrees)) {
        return;
    }
    invalidateAreaInHost();
    frameRotation_ = degrees;
    frameDidChange();
}

Rect View::bounds() const {
    return Rect(boundsOrigin_, Size{frame_.size.width / scale_.width, frame_.size.height / scale_.height});
}

void View::setBoundsOrigin(Point origin) {
    if (origin == boundsOrigin_) {
        return;
    }
    boundsOrigin_ = origin;
    setNeedsDisplay();
    boundsDidChange();
}

void View::setBoundsSize(Size size) {
    const Size s{frame_.size.width / size.width, frame_.size.height / size.height};
    if (!isUsableFactor(s.width) || !isUsableFactor(s.height)) {
        return;
    }
    scale_ = s;
    setNeedsDisplay();
    boundsDidChange();
}

void View::scaleUnitSquareToSize(Size factors) {
    if (!isUsableFactor(factors.width) || !isUsableFactor(factors.height)) {
        return;
    }
    boundsOrigin_.x /= factors.width;
    boundsOrigin_.y /= factors.height;
    scale_.width *= factors.width;
    scale_.height *= factors.height;
    setNeedsDisplay();
    boundsDidChange();
}

void View::setBoundsScale(Size scale) {
    if (!isUsableFactor(scale.width) || !isUsableFactor(scale.height) || scale == scale_) {
        return;
    }
    scale_ = scale;
    setNeedsDisplay();
    boundsDidChange();
}

void View::boundsDidChange() {
    if (superview_ != nullptr) {
        superview_->subviewGeometryDidChange(*this);
    }
    if (ViewHost* h = host()) {
        h->viewGeometryChanged();
    }
}

// --- Conversion ---

void View::rotationCosSin(double& c, double& s) const {
    // Quarter turns are exact, so that turned frames keep whole-number corners.
    const double turns = frameRotation_ / 90.0;
    if (turns == std::floor(turns)) {
        const long q = static_cast<long>(std::fmod(turns, 4.0) + 4.0) % 4;
        static const double cosines[] = {1, 0, -1, 0};
        static const double sines[] = {0, 1, 0, -1};
        c = cosines[q];
        s = sines[q];
        return;
    }
    const double radians = frameRotation_ * M_PI / 180.0;
    c = std::cos(radians);
    s = std::sin(radians);
}

Point View::toSuperview(Point p) const {
    // Most views are not scaled: a product by one is the value itself, so it is left out.
    const bool unscaled = scale_.width == 1 && scale_.height == 1;
    const double x = unscaled ? p.x - boundsOrigin_.x : (p.x - boundsOrigin_.x) * scale_.width;
    const double y = unscaled ? p.y - boundsOrigin_.y : (p.y - boundsOrigin_.y) * scale_.height;
    if (frameRotation_ == 0) {
        return Point{frame_.origin.x + x, frame_.origin.y + y};
    }
    double c = 1;
    double s = 0;
    rotationCosSin(c, s);
    return Point{frame_.origin.x + x * c - y * s, frame_.origin.y + x * s + y * c};
}

Point View::fromSuperview(Point q) const {
    double x = q.x - frame_.origin.x;
    double y = q.y - frame_.origin.y;
    if (frameRotation_ != 0) {
        double c = 1;
        double s = 0;
        rotationCosSin(c, s);
        const double rx = x * c + y * s;
        const double ry = -x * s + y * c;
        x = rx;
        y = ry;
    }
    if (scale_.width == 1 && scale_.height == 1) {
        return Point{boundsOrigin_.x + x, boundsOrigin_.y + y};
    }
    return Point{boundsOrigin_.x + x / scale_.width, boundsOrigin_.y + y / scale_.height};
}

AffineTransform View::transformToSuperview() const {
    // Each step acts before the ones already taken: a point leaves the bounds origin, is scaled, turned
    // and placed at the frame origin.
    AffineTransform t = AffineTransform::translation(frame_.origin.x, frame_.origin.y);
    if (frameRotation_ != 0) {
        double c = 1;
        double s = 0;
        rotationCosSin(c, s);
        t.prependTransform(AffineTransform(c, s, -s, c, 0, 0));
    }
    t.scale(scale_.width, scale_.height);
    t.translate(-boundsOrigin_.x, -boundsOrigin_.y);
    return t;
}

const View* View::nearestCommonAncestorWith(const View* view) const {
    // This view's first ancestor (itself included) that holds the other view; null for the host space or
    // a view of another tree.
    const View* v = this;
    while (v != nullptr && (view == nullptr || !view->isDescendantOf(v))) {
        v = v->superview_;
    }
    return v;
}

Point View::pointUpTo(Point p, const View* ancestor) const {
    for (const View* v = this; v != ancestor; v = v->superview_) {
        p = v->toSuperview(p);
    }
    return p;
}

Point View::pointDownFrom(Point p, const View* ancestor) const {
    // From the ancestor's space through each view below it, the outermost first.
    if (this == ancestor) {
        return p;
    }
    if (superview_ != ancestor) {
        p = superview_->pointDownFrom(p, ancestor);
    }
    return fromSuperview(p);
}

Point View::pointToView(Point p, const View* view) const {
    if (view == this) {
        return p;
    }
    // Into the superview: its common ancestor with this view, and the only step.
    if (view != nullptr && view == superview_) {
        return toSuperview(p);
    }
    // Up to the nearest common ancestor (or the host space), then down to the target.
    const View* common = nearestCommonAncestorWith(view);
    p = pointUpTo(p, common);
    return view == nullptr || view == common ? p : view->pointDownFrom(p, common);
}

Point View::convertPointToView(Point point, const View* view) const {
    return pointToView(point, view);
}

Point View::convertPointFromView(Point point, const View* view) const {
    if (view != nullptr) {
        return view->pointToView(point, this);
    }
    // From host space: down from the root.
    return pointDownFrom(point, nullptr);
}

bool View::isUnturnedUpTo(const View* view, const View* ancestor) {
    for (; view != nullptr && view != ancestor; view = view->superview_) {
        if (view->frameRotation_ != 0) {
            return false;
        }
    }
    return true;
}

namespace {

// Two opposite corners of the rectangle: carried along a way without a turn, each axis maps on its own and
// they give the same bounds as the four, to the last bit.
View::RectsInto::Corners cornersOf(const Rect& rect) {
    const Rect r = rect.standardized();
    return {Point{r.minX(), r.minY()}, Point{r.maxX(), r.maxY()}};
}

} // namespace

View::RectsInto::Corners View::carryCorners(RectsInto::Corners corners, const View* from, const View* to,
                                            const View* common) {
    // Without a call for a view neither scaled nor turned: a band layout takes them for every rectangle.
    for (const View* v = from; v != common; v = v->superview_) {
        corners.a = v->stepUp(corners.a);
        corners.b = v->stepUp(corners.b);
    }
    if (to == nullptr || to == common) {
        return corners;
    }
    // Down from the outermost view under the common one.
    std::array<const View*, 8> way{};
    std::size_t count = 0;
    for (const View* v = to; v != common; v = v->superview_) {
        if (count == way.size()) {
            corners.a = to->pointDownFrom(corners.a, common);
            corners.b = to->pointDownFrom(corners.b, common);
            return corners;
        }
        way[count++] = v;
    }
    while (count > 0) {
        --count;
        corners.a = way[count]->stepDown(corners.a);
        corners.b = way[count]->stepDown(corners.b);
    }
    return corners;
}

Rect View::rectAlong(const Rect& rect, const View* from, const View* to, const View* common, bool unturned) {
    if (from == to || unturned) {
        return RectsInto::boundsOf(from == to ? cornersOf(rect)
                                              : carryCorners(cornersOf(rect), from, to, common));
    }
    const Rect r = rect.standardized();
    const auto move = [from, to, common](Point p) {
        p = from != nullptr ? from->pointUpTo(p, common) : p;
        return to == nullptr || to == common ? p : to->pointDownFrom(p, common);
    };
    return boundingRectOfPoints({move(Point{r.minX(), r.minY()}), move(Point{r.maxX(), r.minY()}),
                                 move(Point{r.maxX(), r.maxY()}), move(Point{r.minX(), r.maxY()})});
}

Rect View::rectBetween(const Rect& rect, const View* from, const View* to) {
    if (from == to) {
        return rectAlong(rect, from, to, from, true);
    }
    const View* common = from != nullptr ? from->nearestCommonAncestorWith(to) : nullptr;
    return rectAlong(rect, from, to, common, isUnturnedUpTo(from, common) && isUnturnedUpTo(to, common));
}

void View::RectsInto::findSpaceAndAbove() {
    bool unturned = true;
    for (const View* v = &space_; v != nullptr; v = v->superview_) {
        spaceAndAbove_.push_back(v);
        unturnedUpTo_.push_back(unturned);
        unturned = unturned && v->frameRotation_ == 0;
    }
}

const View::RectsInto::Way& View::RectsInto::wayFrom(const View* from) {
    for (const Way& way : ways_) {
        if (way.from == from) {
            return way;
        }
    }
    // Many views give a few rectangles each: the space's own way up is walked once.
    if (spaceAndAbove_.empty()) {
        findSpaceAndAbove();
    }
    Way& way = ways_[next_];
    next_ = (next_ + 1) % ways_.size();
    way = findWay(from);
    return way;
}

View::RectsInto::Way View::RectsInto::findWay(const View* from) {
    const auto met = std::find(spaceAndAbove_.begin(), spaceAndAbove_.end(), from);
    if (met != spaceAndAbove_.end()) {
        const auto at = static_cast<std::size_t>(met - spaceAndAbove_.begin());
        return Way{from, from, at, unturnedUpTo_[at]};
    }
    // A view's way is its superview's, one step longer: the views of a line share their superview, whose
    // way is kept.
    const View* up = from->superview_;
    Way above;
    if (up == nullptr) {
        // Another tree, or none: the whole of the space's way up is taken.
        above = Way{nullptr, nullptr, spaceAndAbove_.size(),
                    unturnedUpTo_.back() && spaceAndAbove_.back()->frameRotation_ == 0};
    } else if (up == superviewWay_.from) {
        above = superviewWay_;
    } else {
        above = findWay(up);
        superviewWay_ = above;
    }
    return Way{from, above.common, above.commonAt, above.unturned && from->frameRotation_ == 0};
}

Rect View::RectsInto::fromView(const Rect& rect, const View* from) {
    if (from == &space_) {
        return rectAlong(rect, from, from, from, true);
    }
    if (from == nullptr) {
        return rectBetween(rect, nullptr, &space_);
    }
    const Way& way = wayFrom(from);
    if (!way.unturned || way.common == nullptr) {
        return rectAlong(rect, from, &space_, way.common, way.unturned);
    }
    // The steps of carryCorners, the way down being the space's own way up.
    Corners corners = cornersOf(rect);
    for (const View* v = from; v != way.common; v = v->superview_) {
        corners.a = v->stepUp(corners.a);
        corners.b = v->stepUp(corners.b);
    }
    for (std::size_t i = way.commonAt; i-- > 0;) {
        corners.a = spaceAndAbove_[i]->stepDown(corners.a);
        corners.b = spaceAndAbove_[i]->stepDown(corners.b);
    }
    return boundsOf(corners);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    return rectBetween(rect, this, view);
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    return rectBetween(rect, view, this);
}

Size View::convertSizeToView(Size size, const View* view) const {
    const Point a = convertPointToView(Point{0, 0}, view);
    const Point bx = convertPointToView(Point{size.width, 0}, view);
    const Point by = convertPointToView(Point{0, size.height}, view);
    return Size{std::hypot(bx.x - a.x, bx.y - a.y), std::hypot(by.x - a.x, by.y - a.y)};
}

Size View::convertSizeFromView(Size size, const View* view) const {
    const Point a = convertPointFromView(Point{0, 0}, view);
    const Point bx = convertPointFromView(Point{size.width, 0}, view);
    const Point by = convertPointFromView(Point{0, size.height}, view);
    return Size{std::hypot(bx.x - a.x, bx.y - a.y), std::hypot(by.x - a.x, by.y - a.y)};
}

// --- Tree ---

const std::vector<std::shared_ptr<View>>& View::subviews() const {
    compactSubviews();
    return subviews_;
}

namespace {

// The room of the list that compactSubviews gathers the views that left into, kept for the next batch:
// taking it from the allocator at each batch, as thousands of small views have just been freed, costs more
// than the gathering. A compaction that runs while another lets its views go takes a list of its own.
thread_local std::vector<std::shared_ptr<View>> spareListOfLeavers;

} // namespace

void View::compactSubviews() const {
    if (leftSubviews_ == 0) {
        return;
    }
    // In place: a copy of a list of thousands would be a large allocation, returned to the system and
    // faulted in again at every batch. The list of those that left is taken at its size at once.
    std::vector<std::shared_ptr<View>> left;
    left.swap(spareListOfLeavers);
    left.reserve(std::min<std::size_t>(leftSubviews_, subviews_.size()));
    // The list changes only from its lowest entry that left on. Looked for from the top, where the views
    // that leave mostly stand (those added last), it spares the walk of a list of thousands when a bar's
    // few views near its top leave. Every entry that left was counted when its view left.
    auto first = subviews_.end();
    for (std::size_t toFind = leftSubviews_; toFind > 0 && first != subviews_.begin();) {
        --first;
        if (first - subviews_.begin() > static_cast<std::ptrdiff_t>(kPrefetchDistance)) {
            (first - static_cast<std::ptrdiff_t>(kPrefetchDistance))->get()->prefetchForRemoval();
        }
        if ((*first)->superview_ != this) {
            --toFind;
        }
    }
    leftSubviews_ = 0;
    auto kept = first;
    for (auto it = first; it != subviews_.end(); ++it) {
        if (subviews_.end() - it > static_cast<std::ptrdiff_t>(kPrefetchDistance)) {
            (it + static_cast<std::ptrdiff_t>(kPrefetchDistance))->get()->prefetchForRemoval();
        }
        if ((*it)->superview_ == this) {
            if (kept != it) {
                *kept = std::move(*it);
            }
            ++kept;
        } else {
            if ((*it)->leftEntryIn_ == this) {
                (*it)->leftEntryIn_ = nullptr;
            }
            left.push_back(std::move(*it));
        }
    }
    subviews_.erase(kept, subviews_.end());
    const_cast<View*>(this)->subviewsDidChange();
    // The views that left are let go last: dropping the last owner of one may run code that reads this
    // list.
    left.clear();
    if (left.capacity() > spareListOfLeavers.capacity()) {
        left.swap(spareListOfLeavers);
    }
}

View::BatchedRemoval::BatchedRemoval(View& view) : view_(&view), keep_(view.weak_from_this().lock()) {
    ++view.batchedRemovals_;
}

View::BatchedRemoval::~BatchedRemoval() {
    if (--view_->batchedRemovals_ == 0) {
        view_->compactSubviews();
    }
}

void View::addSubview(std::shared_ptr<View> view) {
    if (!view || view.get() == this || isDescendantOf(view.get())) {
        return;
    }
    // A view that left during a batched removal and comes back must not be listed twice; the entries of
    // the others can wait for the end of the batch (dropping them at every view added while thousands of
    // object views are rebuilt would cost the length of the list each time).
    if (view->leftEntryIn_ == this) {
        compactSubviews();
    }
    if (view->superview_ == this) {
        // Already ours: bring it to the top.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::rotate(it, it + 1, subviews_.end());
        subviewsDidChange();
        view->invalidateAreaInHost();
        return;
    }
    if (view->superview_ != nullptr) {
        view->detachFromSuperview();
    }
    if (ViewHost* h = view->rootHost()) {
        // The root of a host joins another tree: the host lets it go.
        h->setRootView(nullptr);
    }
    view->superview_ = this;
    subviews_.push_back(view);
    subviewsDidChange();
    if (ViewHost* h = host()) {
        view->markCursorRectsInvalidInTree();
        h->cursorRectsInvalidated();
        view->invalidateAreaInHost();
    }
}

void View::detachFromSuperview() {
    View* parent = superview_;
    if (parent == nullptr) {
        return;
    }
    invalidateAreaInHost();
    if (ViewHost* h = host()) {
        h->viewLeavesHost(this);
    }
    superview_ = nullptr;
    if (parent->batchedRemovals_ > 0) {
        // The entry goes when the batch ends; until then it keeps the view alive. An entry of this view
        // left in another view's batch goes now, so that only one list can hold one.
        if (leftEntryIn_ != nullptr && leftEntryIn_ != parent) {
            leftEntryIn_->compactSubviews();
        }
        leftEntryIn_ = parent;
        ++parent->leftSubviews_;
        return;
    }
    // Searched from the top, where the views added last lie, which are the ones most often taken out
    // again (previews, the views of a bar just made).
    auto it = std::find_if(parent->subviews_.rbegin(), parent->subviews_.rend(),
                           [this](const std::shared_ptr<View>& v) { return v.get() == this; });
    if (it != parent->subviews_.rend()) {
        // The erase may drop the last owner; the callers hold one.
        parent->subviews_.erase(std::next(it).base());
        parent->subviewsDidChange();
    }
}

void View::removeFromSuperview() {
    if (superview_ == nullptr) {
        return;
    }
    // Keep this view alive until the function is done even when the superview was its only owner.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    detachFromSuperview();
}

void View::sortSubviews(const std::function<bool(const View&, const View&)>& less) {
    compactSubviews();
    std::stable_sort(
        subviews_.begin(), subviews_.end(),
        [&less](const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) { return less(*a, *b); });
    subviewsDidChange();
    setNeedsDisplay();
}

void View::sortSubviewsByRank(const std::function<int(const View&)>& rank) {
    compactSubviews();
    std::vector<std::pair<int, std::shared_ptr<View>>> ranked;
    ranked.reserve(subviews_.size());
    for (std::shared_ptr<View>& view : subviews_) {
        const int r = rank(*view);
        ranked.emplace_back(r, std::move(view));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        subviews_[i] = std::move(ranked[i].second);
    }
    subviewsDidChange();
    setNeedsDisplay();
}

void View::sortSubviewsByRankAbove(const View* lastStacked, const std::function<int(const View&)>& rank) {
    compactSubviews();
    const auto end = subviews_.end();
    auto first = subviews_.begin();
    if (lastStacked != nullptr) {
        const auto found =
            std::find_if(subviews_.rbegin(), subviews_.rend(),
                         [lastStacked](const auto& view) { return view.get() == lastStacked; });
        if (found == subviews_.rend()) {
            sortSubviewsByRank(rank);
            return;
        }
        first = found.base();
    }
    assert(std::is_sorted(subviews_.begin(), first,
                          [&rank](const auto& a, const auto& b) { return rank(*a) < rank(*b); }) &&
           "the subviews below the new ones stand in rank order");
    std::vector<std::pair<int, std::shared_ptr<View>>> ranked;
    ranked.reserve(static_cast<std::size_t>(end - first));
    for (auto it = first; it != end; ++it) {
        const int r = rank(**it);
        ranked.emplace_back(r, std::move(*it));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        first[static_cast<std::ptrdiff_t>(i)] = std::move(ranked[i].second);
    }
    // Each run of new views of one rank goes above the older views of that rank or lower, below those of a
    // higher rank: where a stable sort of the whole list puts it.
    auto below = subviews_.begin();
    auto run = first;
    for (std::size_t i = 0; i < ranked.size();) {
        std::size_t j = i;
        while (j < ranked.size() && ranked[j].first == ranked[i].first) {
            ++j;
        }
        const int r = ranked[i].first;
        const auto runEnd = run + static_cast<std::ptrdiff_t>(j - i);
        const auto at =
            std::partition_point(below, run, [&rank, r](const auto& view) { return rank(*view) <= r; });
        std::rotate(at, run, runEnd);
        below = at + (runEnd - run);
        run = runEnd;
        i = j;
    }
    subviewsDidChange();
    setNeedsDisplay();
}

bool View::isDescendantOf(const View* view) const {
    if (view == nullptr) {
        return false;
    }
    for (const View* v = this; v != nullptr; v = v->superview_) {
        if (v == view) {
            return true;
        }
    }
    return false;
}

View::Rare& View::rare() {
    if (rare_ == nullptr) {
        rare_ = std::make_unique<Rare>();
    }
    return *rare_;
}

void View::setRootHost(ViewHost* host) {
    if (host != nullptr) {
        rare().rootHost = host;
    } else if (rare_ != nullptr) {
        rare_->rootHost = nullptr;
    }
}

ViewHost* View::host() const {
    const View* v = this;
    while (v->superview_ != nullptr) {
        v = v->superview_;
    }
    return v->rootHost();
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) {
        return this;
    }
    for (const auto& sub : subviews()) {
        if (View* found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// --- Hit testing ---

View* View::hitTest(Point pointInSuperview) {
    const Point p = fromSuperview(pointInSuperview);
    if (!bounds().containsPoint(p)) {
        return nullptr;
    }
    // A copy: an override may change the tree while it answers.
    const auto subs = subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (View* hit = (*it)->hitTest(p)) {
            return hit;
        }
    }
    return this;
}

// --- Drawing ---

void View::drawRect(const Rect& dirty, GraphicsContext& ctx) {}

// The dirty rectangle in a subview's space (what convertRectFromView answers for a direct subview, without
// its walk up the tree).
Rect View::dirtyInSubview(const View& sub, const Rect& dirty) {
    if (sub.frameRotation_ == 0) {
        // Unturned, each axis maps on its own and keeps its order, so the opposite corners are the
        // smallest and the largest of the four: the same rectangle as the walk below, from two points.
        const Point low = sub.fromSuperview(Point{dirty.minX(), dirty.minY()});
        const Point high = sub.fromSuperview(Point{dirty.maxX(), dirty.maxY()});
        if (low.x <= high.x && low.y <= high.y) {
            return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
        }
    }
    return boundingRectOfPoints({sub.fromSuperview(Point{dirty.minX(), dirty.minY()}),
                                 sub.fromSuperview(Point{dirty.maxX(), dirty.minY()}),
                                 sub.fromSuperview(Point{dirty.maxX(), dirty.maxY()}),
                                 sub.fromSuperview(Point{dirty.minX(), dirty.maxY()})});
}

bool View::subviewMeetsDirtyRect(const View& subview, const Rect& dirty) const {
    if (subview.frameRotation_ == 0) {
        // The test below worked out in place for an unturned subview, term for term so that it answers
        // the same: the dirty rectangle's opposite corners in the subview's space, and the overlap of
        // that rectangle and the bounds along each axis, as Rect works out edges and intersections.
        const double left = std::min(dirty.origin.x, dirty.origin.x + dirty.size.width);
        const double top = std::min(dirty.origin.y, dirty.origin.y + dirty.size.height);
        const double right = std::max(dirty.origin.x, dirty.origin.x + dirty.size.width);
        const double bottom = std::max(dirty.origin.y, dirty.origin.y + dirty.size.height);
        const Point low = subview.fromSuperview(Point{left, top});
        const Point high = subview.fromSuperview(Point{right, bottom});
        const double ox = subview.boundsOrigin_.x;
        const double oy = subview.boundsOrigin_.y;
        const double ex = ox + subview.frame_.size.width / subview.scale_.width;
        const double ey = oy + subview.frame_.size.height / subview.scale_.height;
        if (low.x <= high.x && low.y <= high.y && std::isfinite(low.x) && std::isfinite(low.y) &&
            std::isfinite(high.x) && std::isfinite(high.y) && std::isfinite(ex) && std::isfinite(ey)) {
            const double x0 = std::max(low.x, std::min(ox, ex));
            const double y0 = std::max(low.y, std::min(oy, ey));
            const double x1 = std::min(low.x + (high.x - low.x), std::max(ox, ex));
            const double y1 = std::min(low.y + (high.y - low.y), std::max(oy, ey));
            return x1 > x0 && y1 > y0;
        }
    }
    return dirtyInSubview(subview, dirty).intersects(subview.bounds());
}

void View::collectSubviewsToDraw(const Rect& dirty, std::vector<std::shared_ptr<View>>& subviews) {
    for (const auto& sub : this->subviews()) {
        if (subviewMeetsDirtyRect(*sub, dirty)) {
            subviews.push_back(sub);
        }
    }
}

void View::drawTree(const Rect& rectInView, GraphicsContext& ctx) {
    const Rect dirty = rectInView.intersection(bounds());
    if (dirty.isEmpty()) {
        return;
    }
    // Drawing code may change the tree; what is drawn stays alive until it is done.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    ctx.saveGraphicsState();
    ctx.clipToRect(dirty);
    // Cleared first, so that a request made while drawing stays.
    needsDisplay_ = false;
    if (ViewHost* h = host(); h != nullptr && h->drawing_) {
        drawnInPass_ = h->paintPass_;
    }
    ctx.saveGraphicsState();
    drawRect(dirty, ctx);
    ctx.restoreGraphicsState();
    // Only the subviews that meet the dirty rectangle are kept alive and visited: a tall view (the
    // editor's column of pages) has many more subviews than one page shows.
    std::vector<std::shared_ptr<View>> subs;
    collectSubviewsToDraw(dirty, subs);
    for (const auto& sub : subs) {
        if (sub->superview_ != this) {
            continue; // removed while drawing
        }
        const Rect subDirty = dirtyInSubview(*sub, dirty);
        if (!subDirty.intersects(sub->bounds())) {
            continue;
        }
        ctx.saveGraphicsState();
        ctx.concatTransform(sub->transformToSuperview());
        sub->drawTree(subDirty, ctx);
        ctx.restoreGraphicsState();
    }
    ctx.restoreGraphicsState();
}

Rect View::areaInHost() const {
    if (host() == nullptr) {
        return Rect();
    }
    return convertRectToView(bounds(), nullptr);
}

void View::invalidateAreaInHost() {
    if (ViewHost* h = host(); h != nullptr && !h->awaitsWholeRepaint()) {
        h->invalidateHostRect(areaInHost());
    }
}

void View::setNeedsDisplay() {
    setNeedsDisplayInRect(bounds());
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    needsDisplay_ = true;
    if (ViewHost* h = host()) {
        h->invalidateHostRect(convertRectToView(rect.intersection(bounds()), nullptr), this);
    }
}

bool View::scrollRectToVisible(const Rect& rect) {
    ViewHost* h = host();
    if (h == nullptr) {
        return false;
    }
    return h->scrollHostRectToVisible(convertRectToView(rect, nullptr));
}

// --- Responder ---

namespace {

std::shared_ptr<View> owningPointer(View* v) {
    return v != nullptr ? v->weak_from_this().lock() : nullptr;
}

} // namespace

void View::mouseDown(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->mouseDown(event);
    }
}

void View::mouseDragged(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->mouseDragged(event);
    }
}

void View::mouseUp(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->mouseUp(event);
    }
}

void View::rightMouseDown(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->rightMouseDown(event);
    }
}

void View::rightMouseDragged(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->rightMouseDragged(event);
    }
}

void View::rightMouseUp(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->rightMouseUp(event);
    }
}

void View::keyDown(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->keyDown(event);
    } else if (ViewHost* h = rootHost()) {
        h->keyEventPassedThroughTree(event);
    }
}

void View::keyUp(const Event& event) {
    if (auto next = owningPointer(superview_)) {
        next->keyUp(event);
    } else if (ViewHost* h = rootHost()) {
        h->keyEventPassedThroughTree(event);
    }
}

// --- Hover ---

void View::addTrackingArea(const Rect& rect) {
    const Rect r = rect.standardized();
    if (!r.isEmpty()) {
        rare().trackingAreas.push_back(r);
    }
}

void View::removeAllTrackingAreas() {
    if (rare_ != nullptr) {
        rare_->trackingAreas.clear();
    }
}

// --- Cursor areas ---

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    const Rect r = rect.standardized();
    if (r.isEmpty()) {
        return;
    }
    rare().cursorRects.push_back(CursorRect{r, cursor});
}

void View::discardCursorRects() {
    if (rare_ != nullptr) {
        rare_->cursorRects.clear();
    }
}

void View::invalidateCursorRects() {
    cursorRectsValid_ = false;
    if (ViewHost* h = host()) {
        h->cursorRectsInvalidated();
    }
}

void View::markCursorRectsInvalidInTree() {
    cursorRectsValid_ = false;
    for (const auto& sub : subviews()) {
        sub->markCursorRectsInvalidInTree();
    }
}

// --- Drag destination ---

void View::registerForDraggedTypes(const std::vector<std::string>& types) {
    std::vector<std::string> merged = registeredDraggedTypes();
    merged.reserve(merged.size() + types.size());
    for (const auto& t : types) {
        if (std::find(merged.begin(), merged.end(), t) == merged.end()) {
            merged.push_back(t);
        }
    }
    draggedTypes_ = std::make_shared<const std::vector<std::string>>(std::move(merged));
}

void View::registerForDraggedTypes(const DraggedTypes& types) {
    if (types == nullptr) {
        return;
    }
    if (draggedTypes_ == nullptr || draggedTypes_->empty()) {
        draggedTypes_ = types;
        return;
    }
    registerForDraggedTypes(*types);
}

void View::unregisterDraggedTypes() {
    draggedTypes_.reset();
}

const std::vector<std::string>& View::registeredDraggedTypes() const {
    static const std::vector<std::string> none;
    return draggedTypes_ != nullptr ? *draggedTypes_ : none;
}

bool View::isRegisteredForAnyType(const std::vector<std::string>& types) const {
    const std::vector<std::string>& registered = registeredDraggedTypes();
    for (const auto& t : types) {
        if (std::find(registered.begin(), registered.end(), t) != registered.end()) {
            return true;
        }
    }
    return false;
}

// --- Drag source ---

bool View::hasMovedDragDistance(Point from, Point to) {
    return std::abs(to.x - from.x) + std::abs(to.y - from.y) >= QApplication::startDragDistance();
}

Image View::imageOfView(Rect& area) {
    area = areaInHost();
    if (area.isEmpty()) {
        return Image();
    }
    area = Rect(std::floor(area.x()), std::floor(area.y()), std::ceil(area.maxX()) - std::floor(area.x()),
                std::ceil(area.maxY()) - std::floor(area.y()));
    Image image(area.size);
    QPainterGraphicsContext ctx(image);
    ctx.concatTransform(AffineTransform::translation(-area.x(), -area.y()));
    // From this view's coordinates to the host's: the root's step last.
    AffineTransform toHost;
    for (const View* v = this; v != nullptr; v = v->superview_) {
        toHost.appendTransform(v->transformToSuperview());
    }
    ctx.concatTransform(toHost);
    drawTree(bounds(), ctx);
    return image;
}

DragOperation View::dragItems(const DraggingInfo& items, const Event& event, const Image* image) {
    ViewHost* h = host();
    if (h == nullptr || items.types().empty()) {
        return DragOperationNone;
    }
    // Held while the drag runs: the drop may take this view out of the tree.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    Rect area;
    Image picture = image != nullptr ? *image : imageOfView(area);
    Point hotSpot;
    if (image != nullptr) {
        hotSpot = Point{picture.size().width / 2, picture.size().height / 2};
    } else {
        hotSpot = Point{event.locationInWindow().x - area.x(), event.locationInWindow().y - area.y()};
    }
    return h->startDrag(items, picture, hotSpot);
}

} // namespace platform
