#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <system_error>

namespace platform::WindowPlacement {

namespace {

// The space left between the owner and the window beside it, and around the part kept free.
constexpr int kGap = 8;
// The stretch of the top edge that must lie on a screen to grab the window, and how far down it reaches.
constexpr int kGrabLength = 64;
constexpr int kGrabHeight = 24;

bool holds(const QRect& area, const QRect& frame) {
    return area.contains(frame);
}

// The value moved into [low, high]; `low` when the range is empty.
int clampInto(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

std::int64_t overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<std::int64_t>(common.width()) * common.height();
}

std::int64_t squaredDistance(QPoint a, QPoint b) {
    const std::int64_t dx = a.x() - b.x();
    const std::int64_t dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// The screen area the owner stands on: the one holding its centre, else the one it covers most.
QRect ownerArea(const QRect& owner, const std::vector<QRect>& screens) {
    for (const QRect& area : screens) {
        if (area.contains(owner.center())) {
            return area;
        }
    }
    QRect best;
    std::int64_t most = -1;
    for (const QRect& area : screens) {
        if (const std::int64_t covered = overlap(area, owner); covered > most) {
            most = covered;
            best = area;
        }
    }
    return best.isEmpty() ? owner : best;
}

} // namespace

std::vector<QRect> screenAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != nullptr && !screen->availableGeometry().isEmpty()) {
            areas.push_back(screen->availableGeometry());
        }
    }
    return areas;
}

QPoint besideOwner(QSize size, const QRect& owner, const QRect& avoid, const std::vector<QRect>& screens,
                   const std::vector<QRect>& others, const std::vector<QRect>& keepClear) {
    const int w = std::max(size.width(), 1);
    const int h = std::max(size.height(), 1);
    const auto frameAt = [w, h](QPoint corner) { return QRect(corner, QSize(w, h)); };
    const auto coversOthers = [&](QPoint corner) {
        std::int64_t covered = 0;
        for (const QRect& other : others) {
            covered += overlap(frameAt(corner), other);
        }
        return covered;
    };
    const QRect kept = avoid.isEmpty() ? QRect() : avoid.adjusted(-kGap, -kGap, kGap, kGap);
    // How much of the parts in use the window covers there: the part worked on and those always in sight.
    const auto coversParts = [&](QPoint corner) {
        std::int64_t covered = kept.isEmpty() ? 0 : overlap(frameAt(corner), kept);
        for (const QRect& part : keepClear) {
            covered += overlap(frameAt(corner), part);
        }
        return covered;
    };
    const int ownerRight = owner.x() + owner.width();
    const int ownerBottom = owner.y() + owner.height();
    // Beside the owner: right, left, below, above; the window slides along the owner's edge into a screen.
    // The first of these places that covers no other window of the owner, else the first of them.
    std::optional<QPoint> firstBeside;
    for (int side = 0; side < 4; ++side) {
        for (const QRect& area : screens) {
            QPoint corner;
            if (side < 2) {
                const int x = side == 0 ? ownerRight + kGap : owner.x() - kGap - w;
                corner = QPoint(x, clampInto(owner.y(), area.y(), area.y() + area.height() - h));
            } else {
                const int y = side == 2 ? ownerBottom + kGap : owner.y() - kGap - h;
                corner = QPoint(clampInto(owner.x(), area.x(), area.x() + area.width() - w), y);
            }
            if (holds(area, frameAt(corner)) && coversParts(corner) == 0) {
                if (coversOthers(corner) == 0) {
                    return corner;
                }
                if (!firstBeside) {
                    firstBeside = corner;
                }
            }
        }
    }
    if (firstBeside) {
        return *firstBeside;
    }
    // No room beside it: a corner of the owner's screen, or a place right beside another window of the
    // owner, as far from the part in use as possible.
    const QRect area = ownerArea(owner, screens);
    const int left = area.x();
    const int top = area.y();
    const int right = std::max(left, area.x() + area.width() - w);
    const int bottom = std::max(top, area.y() + area.height() - h);
    const std::array<QPoint, 4> screenCorners = {QPoint(right, top), QPoint(right, bottom), QPoint(left, top),
                                                 QPoint(left, bottom)};
    std::vector<QPoint> corners(screenCorners.begin(), screenCorners.end());
    for (const QRect& other : others) {
        const int otherRight = other.x() + other.width();
        const int otherBottom = other.y() + other.height();
        const std::array<QPoint, 4> besideOther = {
            QPoint(otherRight + kGap, other.y()), QPoint(other.x() - kGap - w, other.y()),
            QPoint(other.x(), other.y() - kGap - h), QPoint(other.x(), otherBottom + kGap)};
        for (const QPoint place : besideOther) {
            // Slid into the screen area, as the corners are.
            corners.emplace_back(clampInto(place.x(), left, right), clampInto(place.y(), top, bottom));
        }
    }
    // The parts in use first: uncovered, else covered least; then the other windows of the owner left
    // uncovered, else covered least; then a corner of the screen before a place beside another window;
    // then as far from the part in use as can be.
    const auto isCorner = [&screenCorners](QPoint place) {
        return std::find(screenCorners.begin(), screenCorners.end(), place) != screenCorners.end();
    };
    std::stable_sort(corners.begin(), corners.end(), [&](QPoint a, QPoint b) {
        const std::int64_t coverA = coversParts(a);
        const std::int64_t coverB = coversParts(b);
        if ((coverA == 0) != (coverB == 0) || (coverA != 0 && coverA != coverB)) {
            return coverA < coverB;
        }
        const std::int64_t othersA = coversOthers(a);
        const std::int64_t othersB = coversOthers(b);
        if (othersA != othersB) {
            return othersA < othersB;
        }
        if (isCorner(a) != isCorner(b)) {
            return isCorner(a);
        }
        if (kept.isEmpty()) {
            return false;
        }
        return squaredDistance(frameAt(a).center(), avoid.center()) >
               squaredDistance(frameAt(b).center(), avoid.center());
    });
    return corners.front();
}

QPoint ontoScreen(const QRect& frame, const std::vector<QRect>& screens) {
    if (screens.empty()) {
        return frame.topLeft();
    }
    // The area it covers most; covering none, the one whose centre is nearest to its centre.
    const QRect* best = nullptr;
    std::int64_t most = 0;
    for (const QRect& area : screens) {
        if (const std::int64_t covered = overlap(area, frame); covered > most) {
            most = covered;
            best = &area;
        }
    }
    if (best == nullptr) {
        std::int64_t nearest = -1;
        for (const QRect& area : screens) {
            const std::int64_t distance = squaredDistance(area.center(), frame.center());
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                best = &area;
            }
        }
    }
    const QRect& area = *best;
    return {clampInto(frame.x(), area.x(), area.x() + area.width() - frame.width()),
            clampInto(frame.y(), area.y(), area.y() + area.height() - frame.height())};
}

std::string positionText(QPoint position) {
    return std::to_string(position.x()) + "," + std::to_string(position.y());
}

std::optional<QPoint> parsePosition(std::string_view text) {
    // One whole number at the start of `rest`, with at most seven digits; the rest follows it.
    const auto number = [](std::string_view& rest) -> std::optional<int> {
        std::size_t sign = !rest.empty() && rest.front() == '-' ? 1 : 0;
        std::size_t digits = 0;
        while (sign + digits < rest.size() && rest[sign + digits] >= '0' && rest[sign + digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits > 7) {
            return std::nullopt;
        }
        int value = 0;
        const char* begin = rest.data() + sign;
        if (std::from_chars(begin, begin + digits, value).ec != std::errc()) {
            return std::nullopt;
        }
        rest.remove_prefix(sign + digits);
        return sign != 0 ? -value : value;
    };
    std::string_view rest = text;
    const std::optional<int> x = number(rest);
    if (!x || rest.empty() || rest.front() != ',') {
        return std::nullopt;
    }
    rest.remove_prefix(1);
    const std::optional<int> y = number(rest);
    if (!y || !rest.empty()) {
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

bool isReachable(const QRect& frame, const std::vector<QRect>& screens) {
    if (frame.isEmpty()) {
        return false;
    }
    const QRect grab(frame.topLeft(), QSize(frame.width(), std::min(frame.height(), kGrabHeight)));
    const int needed = std::min(frame.width(), kGrabLength);
    for (const QRect& area : screens) {
        const QRect onScreen = grab.intersected(area);
        if (!onScreen.isEmpty() && onScreen.top() == grab.top() && onScreen.height() == grab.height() &&
            onScreen.width() >= needed) {
            return true;
        }
    }
    return false;
}

} // namespace platform::WindowPlacement
