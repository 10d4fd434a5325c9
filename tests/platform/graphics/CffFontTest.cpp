#include "platform/graphics/CffFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

// Reads a charstring back: the operands of each operator, as a Type 2 interpreter takes them.
struct Operation {
    int op;
    std::vector<int> operands;
    friend bool operator==(const Operation&, const Operation&) = default;
};

std::optional<std::vector<Operation>> decode(const QByteArray& charString) {
    std::vector<Operation> operations;
    std::vector<int> stack;
    const auto* b = reinterpret_cast<const unsigned char*>(charString.constData());
    const qsizetype n = charString.size();
    for (qsizetype i = 0; i < n;) {
        const int v = b[i];
        if (v == 28 && i + 2 < n) {
            stack.push_back(static_cast<std::int16_t>((b[i + 1] << 8) | b[i + 2]));
            i += 3;
        } else if (v >= 32 && v <= 246) {
            stack.push_back(v - 139);
            i += 1;
        } else if (v >= 247 && v <= 250 && i + 1 < n) {
            stack.push_back((v - 247) * 256 + b[i + 1] + 108);
            i += 2;
        } else if (v >= 251 && v <= 254 && i + 1 < n) {
            stack.push_back(-(v - 251) * 256 - b[i + 1] - 108);
            i += 2;
        } else if (v < 32) {
            if (stack.size() > 48) {
                return std::nullopt;
            }
            operations.push_back({v, stack});
            stack.clear();
            i += 1;
        } else {
            return std::nullopt;
        }
    }
    if (!stack.empty()) {
        return std::nullopt;
    }
    return operations;
}

// Each operand size, either side of where its encoding grows a byte; the pen moves by the differences
// of the rounded points, so that rounding never adds up along an outline.
TEST(CffFont, WritesEachMoveRelativeToThePenInItsShortestForm) {
    // Offsets from a pen at (0.3, 0.3), which the charstring holds at (0, 0).
    for (const double dx :
         {107.0, 108.0, 1131.0, 1132.0, -107.0, -108.0, -1131.0, -1132.0, 31999.0, 0.1, 0.4}) {
        BezierPath path;
        path.moveTo({0.3, 0.3});
        path.lineTo({0.3 + dx, 0.3});
        path.closePath();
        const std::optional<QByteArray> charString = platform::cffCharString(path);
        ASSERT_TRUE(charString) << dx;
        const auto operations = decode(*charString);
        ASSERT_TRUE(operations) << dx;
        const std::vector<Operation> expected{
            {21, {0, 0}}, {5, {static_cast<int>(std::lround(0.3 + dx)), 0}}, {14, {}}};
        EXPECT_EQ(*operations, expected) << dx;
    }
}

TEST(CffFont, GroupsSegmentsWithinTheOperandStackAndStartsEachContourFromThePen) {
    BezierPath path;
    path.moveTo({10, 10});
    for (int i = 1; i <= 30; ++i) {
        path.lineTo({10.0 + i, 10.0 + (i % 2)});
    }
    path.curveTo({40, 20}, {30, 30}, {20, 30});
    path.closePath();
    path.moveTo({100, 100});
    path.curveTo({110, 100}, {110, 110}, {100, 110});
    path.closePath();
    const auto operations = decode(platform::cffCharString(path).value());
    ASSERT_TRUE(operations);
    std::vector<int> ops;
    for (const Operation& o : *operations) {
        ops.push_back(o.op);
    }
    // 30 lines: 24 under one rlineto (48 operands), 6 under the next.
    EXPECT_EQ(ops, (std::vector<int>{21, 5, 5, 8, 21, 8, 14}));
    EXPECT_EQ((*operations)[1].operands.size(), 48u);
    EXPECT_EQ((*operations)[2].operands.size(), 12u);
    // The second contour starts from where the first one's last segment ended, not from its start.
    EXPECT_EQ((*operations)[4].operands, (std::vector<int>{80, 70}));
}

TEST(CffFont, RefusesAnOutlineBeyondWhatACharstringHolds) {
    for (const Point far : {Point{40000, 0}, Point{0, -40000}, Point{std::nan(""), 0}}) {
        BezierPath path;
        path.moveTo({0, 0});
        path.lineTo(far);
        path.lineTo({5, 5});
        path.closePath();
        EXPECT_FALSE(platform::cffCharString(path)) << far.x << ' ' << far.y;
    }
}

} // namespace
