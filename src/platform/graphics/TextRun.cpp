/*
 * Lays out styled text runs as lines. breakIntoLines splits the runs at line-break characters,
 * measures each piece with its font, and gives each line the largest ascent, descent and leading
 * of the fonts it touches. layoutTextRuns stacks those lines down from an origin and puts every
 * piece on its line's shared baseline. sizeOfTextRuns adds up the same line heights and takes the
 * widest line. textRunsFromAttributedString turns an attributed string into runs, falling back to
 * a default size, black and the user font.
 */
#include "platform/graphics/TextRun.h"

#include <algorithm>

namespace platform {

namespace {

// One line being built: each piece's x is relative to the line start, and its y is set later by
// layoutTextRuns.
struct Line {
    std::vector<PlacedTextRun> runs;
    // The ascender of each run's font, in the order of the runs.
    std::vector<double> ascenders;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;
    // False until a font is included, so the first font sets the metrics outright and later fonts
    // can only raise them.
    bool measured = false;

    // Takes the font's line into the line's; answers its ascender.
    double include(const Font& font) {
        const Font::Metrics metrics = font.metrics();
        const double asc = metrics.ascender;
        const double desc = metrics.descender;
        // Leading is the height the font's line gives beyond its ascender plus descender, clamped
        // at zero: line height 14, ascender 10 and descender 3 give 1.
        const double lead = std::max(metrics.lineHeight - asc - desc, 0.0);
        ascent = measured ? std::max(ascent, asc) : asc;
        descent = measured ? std::max(descent, desc) : desc;
        leading = measured ? std::max(leading, lead) : lead;
        measured = true;
        return asc;
    }
    double height() const { return ascent + descent + leading; }
};

bool isLineBreak(QChar c) {
    // Carriage return, line feed, the line separator U+2028 and the paragraph separator U+2029 all
    // end a line.
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029);
}

std::vector<Line> breakIntoLines(const std::vector<TextRun>& runs) {
    // Starts with one empty line, so input with no text still yields a line; it stays unmeasured
    // and so has zero size.
    std::vector<Line> lines(1);
    bool endsWithBreak = false;
    for (const TextRun& run : runs) {
        const QString& text = run.text;
        qsizetype start = 0;
        // Runs one past the end so the text after the last break is emitted as a piece.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool atEnd = i == text.size();
            if (!atEnd && !isLineBreak(text[i])) {
                continue;
            }
            // Empty pieces, between adjacent breaks or from empty text, add no run, but a break
            // still gives its line the font's height.
            if (i > start) {
                TextRun piece = run;
                piece.text = text.mid(start, i - start);
                const double width = run.font.widthOfString(piece.text);
                lines.back().ascenders.push_back(lines.back().include(run.font));
                lines.back().runs.push_back(
                    PlacedTextRun{std::move(piece), Point{lines.back().width, 0}, 0, width});
                lines.back().width += width;
                endsWithBreak = false;
            }
            if (atEnd) {
                break;
            }
            // The break belongs to the line it ends: an empty line still has the height of its font.
            lines.back().include(run.font);
            // A CR LF pair counts as one break, so "a\r\nb" gives two lines, not three.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            lines.emplace_back();
            endsWithBreak = true;
            start = i + 1;
        }
    }
    // A trailing break would leave an extra empty line, so it is dropped: "a\n" lays out as one
    // line and "\n\n" as two. The flag carries across runs.
    if (endsWithBreak && lines.size() > 1) {
        lines.pop_back();
    }
    return lines;
}

} // namespace

std::vector<PlacedTextRun> layoutTextRuns(const std::vector<TextRun>& runs, Point origin) {
    std::vector<PlacedTextRun> placed;
    double top = origin.y;
    for (Line& line : breakIntoLines(runs)) {
        // The baseline sits one line ascent below the line's top, and each piece's top is raised
        // by its own font's ascender so that mixed sizes share it: with ascent 12, a piece
        // ascender of 8 and top 0, the baseline is 12 and the piece's top is 4.
        const double baseline = top + line.ascent;
        for (std::size_t i = 0; i < line.runs.size(); ++i) {
            PlacedTextRun& p = line.runs[i];
            p.topLeft = Point{origin.x + p.topLeft.x, baseline - line.ascenders[i]};
            p.baseline = baseline;
            placed.push_back(std::move(p));
        }
        // Lines stack by ascent plus descent plus leading, the same height that sizeOfTextRuns
        // adds up.
        top += line.height();
    }
    return placed;
}

Size sizeOfTextRuns(const std::vector<TextRun>& runs) {
    double width = 0;
    double height = 0;
    bool any = false;
    for (const Line& line : breakIntoLines(runs)) {
        width = std::max(width, line.width);
        height += line.height();
        // Only lines that took in a font count, so runs that hold no characters at all measure as
        // zero rather than one line height.
        any = any || line.measured;
    }
    return any ? Size{width, height} : Size{0, 0};
}

namespace {

TextLineStyle lineStyleFromStored(std::int64_t style) {
    switch (style) {
    // Any stored value other than none or thick, including an unknown one, maps to a single line.
    case TextLineStyleNone:
        return TextLineStyle::None;
    case TextLineStyleThick:
        return TextLineStyle::Thick;
    default:
        return TextLineStyle::Single;
    }
}

} // namespace

std::vector<TextRun> textRunsFromAttributedString(const AttributedString& text, double defaultSize) {
    std::vector<TextRun> runs;
    runs.reserve(text.runs().size());
    for (const AttributedString::Run& run : text.runs()) {
        const TextAttributes& attributes = run.attributes;
        const double size =
            attributes.font && attributes.font->pointSize > 0 ? attributes.font->pointSize : defaultSize;
        TextRun out;
        // The run's location and length index the whole string in QString units.
        out.text = text.string().mid(run.location, run.length);
        out.font = attributes.font ? Font::namedOrUserFont(attributes.font->postScriptName, size)
                                   : Font::userFont(size);
        out.color = attributes.foregroundColor.value_or(Color::black());
        out.underline = lineStyleFromStored(attributes.underlineStyle);
        out.strikethrough = lineStyleFromStored(attributes.strikethroughStyle);
        runs.push_back(std::move(out));
    }
    return runs;
}

} // namespace platform
