// Writes the PNG icons of the palettes' cells. A symbol's icon is the item's own view from the built-in
// glyphs, drawn as the score draws it at 100 % (barlines on a piece of staff), black on transparent,
// centred in an icon of one size. Signs that stretch (hairpins, octave lines) are given a length that
// fits the icon; the invisible barline shows grey. The notes palette's notes, triplets, sextuplets and
// harmony tone are drawn from the note glyphs at the same scale (head, stem, flags or beams, dots, the
// tuplet's figure); its rests, accidentals, tie and slash show their drag images, which
// tovrin_make_note_drag_images writes under the same names.
//
// Usage: tovrin_make_palette_icons <glyph folder> [output folder]   (default: the glyph folder)
//        tovrin_make_palette_icons --grab <glyph folder> <output folder>
// The second form writes a picture of each palette window in each category, its second cell selected,
// for checking the icons as the palettes show them.
//
// The first form also writes the rhythm matrix's beat icons: the beat of each grid unit and metre as
// slashes on stems, a quarter, an eighth, and the tuplets beamed under their figure.

#include "glyphs/TOVBarLineView.h"
#include "glyphs/TOVLongRestView.h"
#include "glyphs/TOVObjectView.h"
#include "glyphs/TOVObjectViewFactory.h"
#include "input/TOVNotesPaletteWindowController.h"
#include "input/TOVPaletteItem.h"
#include "input/TOVSymbolsPaletteWindowController.h"
#include "model/TOVStaffMetrics.h"
#include "model/TOVSymbolTypes.h"
#include "model/TOVUnitTypes.h"
#include "model/TOVUtils.h"
#include "notation/TOVNoteViewFactory.h"
#include "notation/TOVNoteViewLibrary.h"
#include "page_images/PageImages.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/QPainterGraphicsContext.h"
#include "platform/graphics/QtPathConversion.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Rect;
using platform::Size;

namespace {

constexpr int kIconWidth = static_cast<int>(TOVPaletteItem::kIconSize.width);
constexpr int kIconHeight = static_cast<int>(TOVPaletteItem::kIconSize.height);
// Where a sign is drawn on the work canvas, and how large that canvas is.
constexpr double kOrigin = 40;
constexpr int kCanvas = 240;
// A barline stands in the middle of a piece of staff this wide.
constexpr double kStaffPiece = 36;
constexpr double kStaffLineWidth = 0.4;
constexpr double kStaffHeight = 4 * TOVStaffSpace;

// The view that shows the item in the score, in a frame that fits an icon; null when there is none.
std::shared_ptr<platform::View> viewOfItem(int code, const TOVObjectViewFactory& symbols,
                                           const TOVNoteViewLibrary& notes) {
    switch (code & TOVSymbolCategoryMask) {
    case TOVSymbolCategoryBarline: {
        auto barline = TOVBarLineView::withFrame(Rect(0, 0, kStaffPiece, kStaffHeight));
        // The invisible barline is drawn as a single one (and greyed by the caller).
        barline->setBarLineType(code == TOVBarlineTransparent ? TOVBarlineSingle : code);
        return barline;
    }
    case TOVSymbolCategoryArticulation: {
        auto view = notes.articulationViewWithSymbolType(code);
        // A slur takes the length of its notes; here that of a short one.
        if (view && code == TOVSymbolSlur) {
            view->setFrameSize(Size{kIconWidth - 32.0, 12});
        }
        return view;
    }
    default:
        break;
    }
    if (code == TOVSymbolLongRest) {
        // Between the second and the fourth staff line; its count is asked for when it is dropped.
        return std::make_shared<TOVLongRestView>(Rect(0, 0, kIconWidth - 12, 2 * TOVStaffSpace));
    }
    std::shared_ptr<TOVObjectView> view = symbols.symbolObjectViewWithSymbolTypeFontID(code, "Default");
    if (view && view->frame().width() > kIconWidth) {
        view->setFrameSize(Size{kIconWidth - 8.0, view->frame().height()});
    }
    return view;
}

// The drawing's ink centred in an icon, written under the name; false when it does not fit.
bool saveCentred(const QImage& canvas, const std::string& out, const std::string& name) {
    const QRect ink = inkBounds(canvas);
    if (ink.isEmpty() || ink.width() > kIconWidth || ink.height() > kIconHeight) {
        std::fprintf(stderr, "%s: drawing of %d x %d does not fit\n", name.c_str(), ink.width(),
                     ink.height());
        return false;
    }
    QImage icon(kIconWidth, kIconHeight, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.drawImage(QPoint((kIconWidth - ink.width()) / 2, (kIconHeight - ink.height()) / 2),
                          canvas.copy(ink));
    }
    return pageimages::savePng(icon, out, name);
}

// A beat of the rhythm matrix: its slashes (heads of one length), their flag or beams, and a figure.
struct BeatIcon {
    const char* name;
    int heads;
    std::uint64_t headLength;
    // Flags of a single slash, or beams over several.
    int strokes;
    const char* figure;
};

constexpr BeatIcon kBeatIcons[] = {{"Slash4", 1, 240, 0, ""},
                                   {"Slash8", 1, 120, 1, ""},
                                   {"SlashTriple4", 3, 120, 1, "3"},
                                   {"SlashTriple8", 3, 120, 2, "3"},
                                   {"SlashSextuple4", 6, 120, 2, "6"}};
constexpr int kBeatIconSize = 40;
constexpr double kBeatIconInk = 36;

// The beat's outline in points, heads on the line y = 0 and stems up; empty when a glyph is missing.
QPainterPath beatOutline(const BeatIcon& icon, const TOVNoteViewLibrary& notes) {
    const auto head = notes.bezierPathForSlashHeadOfLength(icon.headLength);
    if (!head) {
        return {};
    }
    constexpr double stemWidth = 0.8;
    constexpr double stemTop = -3.5 * TOVStaffSpace;
    constexpr double beamHeight = 0.5 * TOVStaffSpace;
    constexpr double beamPitch = 0.8 * TOVStaffSpace;
    const Rect headBounds = head->bounds();
    // Six slashes stand closer, so that the beat keeps a readable size.
    const double step = headBounds.width() + (icon.heads > 3 ? 0.1 : 0.8) * TOVStaffSpace;
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    double firstStem = 0;
    double lastStem = 0;
    for (int i = 0; i < icon.heads; ++i) {
        platform::BezierPath placed = *head;
        placed.translate(i * step - headBounds.x(), -headBounds.maxY());
        outline.addPath(platform::toQPainterPath(placed));
        const double stemX = i * step + headBounds.width() - stemWidth;
        outline.addRect(QRectF(stemX, stemTop, stemWidth, -stemTop - headBounds.height() / 2));
        if (i == 0) {
            firstStem = stemX;
        }
        lastStem = stemX;
    }
    if (icon.heads == 1 && icon.strokes > 0) {
        auto flag = notes.bezierPathFlagForLengthFlip(icon.headLength, false);
        if (!flag) {
            return {};
        }
        flag->translate(lastStem - flag->bounds().x(), stemTop - flag->bounds().y());
        outline.addPath(platform::toQPainterPath(*flag));
    }
    if (icon.heads > 1) {
        for (int beam = 0; beam < icon.strokes; ++beam) {
            outline.addRect(
                QRectF(firstStem, stemTop + beam * beamPitch, lastStem + stemWidth - firstStem, beamHeight));
        }
    }
    if (*icon.figure != '\0') {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(icon.heads > 3 ? 12 : 9);
        font.setBold(true);
        QPainterPath figure;
        figure.addText(0, 0, font, QString::fromLatin1(icon.figure));
        const QRectF box = figure.boundingRect();
        figure.translate((firstStem + lastStem + stemWidth) / 2 - box.center().x(),
                         stemTop - 2 - box.bottom());
        outline.addPath(figure);
    }
    return outline;
}

bool writeBeatIcons(const TOVNoteViewLibrary& notes, const std::string& out) {
    bool ok = true;
    for (const BeatIcon& icon : kBeatIcons) {
        QPainterPath outline = beatOutline(icon, notes);
        if (outline.isEmpty()) {
            std::fprintf(stderr, "no glyphs for %s\n", icon.name);
            ok = false;
            continue;
        }
        const QRectF box = outline.boundingRect();
        const double scale = kBeatIconInk / std::max(box.width(), box.height());
        QImage image(kBeatIconSize, kBeatIconSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(kBeatIconSize / 2.0, kBeatIconSize / 2.0);
            painter.scale(scale, scale);
            painter.translate(-box.center());
            painter.fillPath(outline, Qt::black);
        }
        ok = pageimages::savePng(image, out, icon.name) && ok;
    }
    return ok;
}

int grabPalette(const std::string& out) {
    TOVSymbolsPaletteWindowController palette;
    palette.showUp();
    bool ok = true;
    for (std::size_t tag = 0; tag < TOVSymbolsPaletteWindowController::CategoryCount; ++tag) {
        const std::string name = palette.toolbar()->items()[tag]->itemIdentifier();
        palette.toolbar()->setSelectedItemIdentifier(name);
        palette.changeCategory(tag);
        palette.collectionView()->setSelectionIndexes({1});
        QApplication::processEvents();
        ok = pageimages::savePng(palette.window()->grab().toImage(), out,
                                 "palette-" + std::to_string(tag) + "-" + name) &&
             ok;
    }
    TOVNotesPaletteWindowController notes;
    notes.showUp();
    for (std::size_t tag = 0; tag < TOVNotesPaletteWindowController::CategoryCount; ++tag) {
        notes.changeCategory(tag);
        notes.collectionViewLeft()->setSelectionIndexes({1});
        QApplication::processEvents();
        ok = pageimages::savePng(notes.window()->grab().toImage(), out,
                                 "notes-palette-" + std::to_string(tag)) &&
             ok;
    }
    return ok ? 0 : 1;
}

// --- Notes ---

constexpr double kStemWidth = 0.8;
constexpr double kStemLength = 3.5 * TOVStaffSpace;
constexpr double kBeamThickness = 2.4;
constexpr double kBeamGap = 1.6;
constexpr double kHeadGap = 3.0;

// One stemmed head (or a whole note's bare head) at x with its middle on y = 0; the stem rises from the
// head's right edge. Answers the stem's top right corner, or the head's top right for a whole note.
platform::Point appendNote(platform::BezierPath& into, const TOVNoteViewLibrary& notes,
                           std::uint64_t headLength, double x, double level = 0) {
    platform::BezierPath head =
        notes.bezierPathForToneHeadOfLength(headLength).value_or(platform::BezierPath());
    const Rect h = head.bounds();
    head.translate(x - h.x(), -level * TOVLevelPitch - h.midY());
    into.appendPath(head);
    const Rect placed = head.bounds();
    if (headLength >= 960) {
        return {placed.maxX(), placed.y()};
    }
    into.appendRect(Rect(placed.maxX() - kStemWidth, placed.midY() - kStemLength, kStemWidth, kStemLength));
    return {placed.maxX(), placed.midY() - kStemLength};
}

// A plain or dotted note of the length: head, stem, flag and dots.
platform::BezierPath noteIcon(const TOVNoteViewLibrary& notes, const TOVNoteViewFactory& factory,
                              std::uint64_t length) {
    // The notated value without its dots: a dotted value is 3/2 of it, a double-dotted one 7/4.
    std::uint64_t plain = length;
    for (std::uint64_t value : {960u, 480u, 240u, 120u, 60u, 30u}) {
        if (length == value || length == value * 3 / 2 || length == value * 7 / 4) {
            plain = value;
            break;
        }
    }
    platform::BezierPath path;
    const platform::Point stemTop = appendNote(path, notes, plain, 0);
    if (plain < 240) {
        if (auto flag = notes.bezierPathFlagForLengthFlip(plain, false)) {
            const Rect f = flag->bounds();
            flag->translate(stemTop.x - kStemWidth - f.x(), stemTop.y - f.y());
            path.appendPath(*flag);
        }
    }
    if (auto dots = factory.bezierPathDotCircleOfLength(length)) {
        // In the space above the middle line, right of the head and clear of the flag.
        dots->translate(path.bounds().maxX() + 1.0, -TOVLevelPitch - TOVNoteViewFactory::kDotSize / 2);
        path.appendPath(*dots);
    }
    return path;
}

// A tuplet of the count with members of the unit length: stemmed heads, beamed when shorter than a
// quarter, under a bracket-less figure.
platform::BezierPath tupletIcon(const TOVNoteViewLibrary& notes, std::size_t count, std::uint64_t unit,
                                double& figureX, double& figureY) {
    platform::BezierPath path;
    // The members shown by their written value (a triplet eighth is written as an eighth).
    const std::uint64_t written = unit * (count == 3 ? 3 : 6) / 2 / (count == 3 ? 1 : 2);
    const double headWidth =
        notes.bezierPathForToneHeadOfLength(written).value_or(platform::BezierPath()).bounds().width();
    platform::Point first;
    platform::Point last;
    for (std::size_t i = 0; i < count; ++i) {
        const platform::Point top = appendNote(path, notes, written, i * (headWidth + kHeadGap));
        (i == 0 ? first : last) = top;
    }
    const int beams = written <= 60 ? 2 : written <= 120 ? 1 : 0;
    for (int b = 0; b < beams; ++b) {
        path.appendRect(Rect(first.x - kStemWidth, first.y + b * (kBeamThickness + kBeamGap),
                             last.x - first.x + kStemWidth, kBeamThickness));
    }
    figureX = (first.x + last.x) / 2;
    figureY = first.y - 2;
    return path;
}

// The harmony tone: a quarter with a second head a third above its first.
platform::BezierPath harmonyIcon(const TOVNoteViewLibrary& notes) {
    platform::BezierPath path;
    appendNote(path, notes, 240, 0, 2);
    appendNote(path, notes, 240, 0, 0);
    return path;
}

// The drawing of a notes-palette item, centred in an icon; none for the items that show their drag image.
std::optional<QImage> noteItemCanvas(std::uint32_t code, const TOVNoteViewLibrary& notes,
                                     const TOVNoteViewFactory& factory) {
    const std::uint32_t group = code & TOVUnitGroupMask;
    const std::uint32_t length = code & TOVUnitLengthMask;
    platform::BezierPath path;
    std::optional<int> figure;
    double figureX = 0;
    double figureY = 0;
    if (group == TOVUnitGroupNote) {
        path = noteIcon(notes, factory, length);
    } else if (group == TOVUnitGroupTriplet) {
        path = tupletIcon(notes, 3, length / 3, figureX, figureY);
        figure = 3;
    } else if (group == TOVUnitGroupSextuplet) {
        path = tupletIcon(notes, 6, length / 6, figureX, figureY);
        figure = 6;
    } else if (code == TOVNoteItemHarmonyTone) {
        path = harmonyIcon(notes);
    } else {
        return std::nullopt;
    }
    QImage canvas(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kOrigin, kOrigin + kStemLength);
    {
        platform::QPainterGraphicsContext ctx(painter, false);
        ctx.setFillColor(platform::Color::black());
        ctx.fillPath(path);
    }
    if (figure) {
        // The figure in DejaVu Sans (see resources/LICENSE.md), italic as tuplet figures are set.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(8);
        font.setItalic(true);
        QPainterPath text;
        text.addText(0, 0, font, QString::number(*figure));
        const QRectF box = text.boundingRect();
        painter.fillPath(text.translated(figureX - box.center().x(), figureY - box.bottom()), Qt::black);
    }
    painter.end();
    return canvas;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <glyph folder> [output folder]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    if (std::string(argv[1]) == "--grab") {
        if (argc < 4) {
            std::fprintf(stderr, "usage: %s --grab <glyph folder> <output folder>\n", argv[0]);
            return 2;
        }
        TOVUtils::overrideResourceDirectory(argv[2]);
        return grabPalette(argv[3]);
    }
    const std::string glyphs = argv[1];
    const std::string out = argc > 2 ? argv[2] : glyphs;
    TOVUtils::overrideResourceDirectory(glyphs);
    TOVObjectViewFactory symbols;
    symbols.installPluginFontID("Default");
    TOVNoteViewFactory noteFactory;
    const auto notes = noteFactory.installPluginFontID("Default");
    TOVUtils::Services services;
    services.objectViewFactory = [&symbols] { return &symbols; };
    TOVUtils::registerServices(services);

    bool ok = true;
    const TOVSymbolsPaletteWindowController palette;
    for (const TOVPaletteItems& items : palette.paletteItemsArray()) {
        for (const TOVPaletteItem& item : items) {
            const int code = *item.itemType;
            const auto view = viewOfItem(code, symbols, *notes);
            if (!view) {
                std::fprintf(stderr, "no view for %s (0x%X)\n", item.iconName.c_str(), code);
                ok = false;
                continue;
            }
            QImage canvas(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            {
                QPainter painter(&canvas);
                painter.setRenderHint(QPainter::Antialiasing);
                platform::QPainterGraphicsContext ctx(painter, false);
                ctx.concatTransform(platform::AffineTransform::translation(kOrigin, kOrigin));
                if ((code & TOVSymbolCategoryMask) == TOVSymbolCategoryBarline) {
                    ctx.setFillColor(platform::Color::black());
                    for (int line = 0; line < 5; ++line) {
                        ctx.fillRect(Rect(0, line * TOVStaffSpace - kStaffLineWidth / 2, kStaffPiece,
                                          kStaffLineWidth));
                    }
                }
                if (code == TOVBarlineTransparent) {
                    painter.setOpacity(0.3);
                }
                view->drawTree(view->bounds(), ctx);
            }
            ok = saveCentred(canvas, out, item.iconName) && ok;
        }
    }
    const TOVNotesPaletteWindowController notesPalette;
    std::vector<TOVPaletteItem> noteItems = notesPalette.paletteItemsRight();
    for (const TOVPaletteItems& items : notesPalette.paletteItemsLeftArray()) {
        noteItems.insert(noteItems.end(), items.begin(), items.end());
    }
    for (const TOVPaletteItem& item : noteItems) {
        if (const auto canvas =
                noteItemCanvas(static_cast<std::uint32_t>(*item.itemType), *notes, noteFactory)) {
            ok = saveCentred(*canvas, out, item.iconName) && ok;
        }
    }
    ok = writeBeatIcons(*notes, out) && ok;
    TOVUtils::registerServices({});
    return ok ? 0 : 1;
}
