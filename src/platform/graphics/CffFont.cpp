#include "platform/graphics/CffFont.h"

#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// A charstring operand: one byte for -107..107, two up to ±1131, else three.
void appendCharStringNumber(QByteArray& out, int v) {
    if (v >= -107 && v <= 107) {
        out.append(static_cast<char>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        out.append(static_cast<char>((v >> 8) + 247));
        out.append(static_cast<char>(v & 0xFF));
    } else if (v >= -1131 && v <= -108) {
        v = -v - 108;
        out.append(static_cast<char>((v >> 8) + 251));
        out.append(static_cast<char>(v & 0xFF));
    } else {
        out.append(static_cast<char>(28));
        out.append(static_cast<char>((v >> 8) & 0xFF));
        out.append(static_cast<char>(v & 0xFF));
    }
}

// A DICT operand; offsets take the fixed five-byte form, so that a dictionary's size does not depend on
// the offsets it holds.
void appendDictNumber(QByteArray& out, int v, bool fixedWidth = false) {
    if (!fixedWidth && v >= -107 && v <= 107) {
        out.append(static_cast<char>(v + 139));
    } else if (!fixedWidth && v >= 108 && v <= 1131) {
        v -= 108;
        out.append(static_cast<char>((v >> 8) + 247));
        out.append(static_cast<char>(v & 0xFF));
    } else if (!fixedWidth && v >= -1131 && v <= -108) {
        v = -v - 108;
        out.append(static_cast<char>((v >> 8) + 251));
        out.append(static_cast<char>(v & 0xFF));
    } else {
        out.append(static_cast<char>(29));
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.append(static_cast<char>((u >> shift) & 0xFF));
        }
    }
}

void appendCard16(QByteArray& out, std::size_t v) {
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

// An INDEX of the items, with offsets four bytes wide when the data needs them.
QByteArray index(const std::vector<QByteArray>& items) {
    QByteArray out;
    appendCard16(out, items.size());
    if (items.empty()) {
        return out;
    }
    std::size_t total = 1;
    for (const QByteArray& item : items) {
        total += static_cast<std::size_t>(item.size());
    }
    const int offSize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
    out.append(static_cast<char>(offSize));
    std::size_t offset = 1;
    const auto appendOffset = [&](std::size_t v) {
        for (int shift = 8 * (offSize - 1); shift >= 0; shift -= 8) {
            out.append(static_cast<char>((v >> shift) & 0xFF));
        }
    };
    appendOffset(offset);
    for (const QByteArray& item : items) {
        offset += static_cast<std::size_t>(item.size());
        appendOffset(offset);
    }
    for (const QByteArray& item : items) {
        out.append(item);
    }
    return out;
}

constexpr int kLimit = 32000;

} // namespace

std::optional<QByteArray> cffCharString(const BezierPath& outline) {
    QByteArray out;
    // The pen, in whole units: a charstring moves relative to the last point it set (a contour's close
    // back to its start is implicit and leaves the pen where it was).
    int penX = 0;
    int penY = 0;
    bool inContour = false;
    // Runs of lines and of curves go under one operator, up to the 48 operands a charstring stack holds.
    char pending = 0;
    int operands = 0;
    const auto flush = [&] {
        if (pending != 0) {
            out.append(pending);
            pending = 0;
            operands = 0;
        }
    };
    const auto moveBy = [&](Point p, bool& ok) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kLimit || std::abs(p.y) > kLimit) {
            ok = false;
            return;
        }
        const int x = static_cast<int>(std::lround(p.x));
        const int y = static_cast<int>(std::lround(p.y));
        appendCharStringNumber(out, x - penX);
        appendCharStringNumber(out, y - penY);
        penX = x;
        penY = y;
    };
    bool ok = true;
    for (const PathElement& e : outline.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            flush();
            moveBy(e.points[0], ok);
            out.append(static_cast<char>(21)); // rmoveto
            inContour = true;
            break;
        case PathElementType::LineTo:
        case PathElementType::CurveTo: {
            if (!inContour) {
                // A segment with no contour open starts one where the pen is.
                flush();
                moveBy(Point{static_cast<double>(penX), static_cast<double>(penY)}, ok);
                out.append(static_cast<char>(21));
                inContour = true;
            }
            const bool line = e.type == PathElementType::LineTo;
            const char op = line ? 5 : 8; // rlineto, rrcurveto
            const int count = line ? 2 : 6;
            if (pending != op || operands + count > 48) {
                flush();
            }
            pending = op;
            operands += count;
            for (int i = 0; i < count / 2; ++i) {
                moveBy(e.points[static_cast<std::size_t>(i)], ok);
            }
            break;
        }
        case PathElementType::ClosePath:
            flush();
            inContour = false;
            break;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    flush();
    out.append(static_cast<char>(14)); // endchar
    return out;
}

QByteArray cffFont(const QByteArray& name, const std::vector<QByteArray>& charStrings,
                   const std::array<int, 4>& box, int defaultWidth) {
    // Glyph names are custom strings: string ids from 391 on.
    constexpr int kFirstCustomString = 391;
    std::vector<QByteArray> names;
    names.reserve(charStrings.size());
    for (std::size_t i = 0; i < charStrings.size(); ++i) {
        names.push_back("g" + QByteArray::number(static_cast<qulonglong>(i)));
    }
    std::vector<QByteArray> glyphs;
    glyphs.reserve(charStrings.size() + 1);
    glyphs.push_back(QByteArray(1, static_cast<char>(14))); // .notdef: nothing drawn
    glyphs.insert(glyphs.end(), charStrings.begin(), charStrings.end());

    QByteArray charset(1, '\0'); // format 0: a string id per glyph after .notdef
    for (std::size_t i = 0; i < names.size(); ++i) {
        appendCard16(charset, kFirstCustomString + i);
    }
    const QByteArray charStringsIndex = index(glyphs);
    // No hinting: the private dictionary holds only the widths: what a glyph without one of its own has, and
    // what every other glyph's is counted from.
    QByteArray privateDict;
    if (defaultWidth != 0) {
        appendDictNumber(privateDict, defaultWidth);
        privateDict.append(static_cast<char>(20)); // defaultWidthX
    }
    appendDictNumber(privateDict, 0);
    privateDict.append(static_cast<char>(21)); // nominalWidthX

    const QByteArray header("\x01\x00\x04\x04", 4);
    const QByteArray nameIndex = index({name});
    const QByteArray stringIndex = index(names);
    const QByteArray globalSubrs = index({});

    // The top dictionary's size is the same whatever its offsets, so it is laid out once with zeros.
    const auto topDict = [&](int charsetAt, int charStringsAt, int privateAt) {
        QByteArray dict;
        for (const int v : box) {
            appendDictNumber(dict, v);
        }
        dict.append(static_cast<char>(5)); // FontBBox
        appendDictNumber(dict, charsetAt, true);
        dict.append(static_cast<char>(15)); // charset
        appendDictNumber(dict, charStringsAt, true);
        dict.append(static_cast<char>(17)); // CharStrings
        appendDictNumber(dict, static_cast<int>(privateDict.size()), true);
        appendDictNumber(dict, privateAt, true);
        dict.append(static_cast<char>(18)); // Private
        return index({dict});
    };
    const int fixed = static_cast<int>(header.size() + nameIndex.size() + topDict(0, 0, 0).size() +
                                       stringIndex.size() + globalSubrs.size());
    const int charsetAt = fixed;
    const int charStringsAt = charsetAt + static_cast<int>(charset.size());
    const int privateAt = charStringsAt + static_cast<int>(charStringsIndex.size());
    return header + nameIndex + topDict(charsetAt, charStringsAt, privateAt) + stringIndex + globalSubrs +
           charset + charStringsIndex + privateDict;
}

} // namespace platform
