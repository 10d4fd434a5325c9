#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/GraphicsContext.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// Writes vector pages into a PDF file through a GraphicsContext, small and fast to write:
//
// - An outline filled again and again (a note head, a clef, an accidental, a chord symbol) is written
//   once per document: under the nonzero rule as a glyph of an embedded font of shapes, shown where it
//   is used (and marked as no text), else as a form placed by a matrix; rectangles are written as
//   rectangles.
// - Text stays text: each face used becomes an embedded compact font program (CFF) made from the
//   outlines of the glyphs the document uses, with a map back to the characters, so that the text can
//   be searched and copied.
// - A clip reaches the file only when what is drawn may cross it, and a save that nothing is drawn
//   under writes nothing: a page carries the clip of a view only where that view draws over its edge.
// - Coordinates are written in points to a hundredth (a quarter of a dot at 1200 dpi); page streams are
//   compressed at a fast level.
// - An outline that reads as text (a chord symbol drawn from glyphs) carries that text unseen over it, so
//   that it can be searched and copied as well.
// - The document's information holds its title and the program that made it.
//
// Pages are written as they end, forms and images at their first use, fonts at finish(): memory holds
// the content of the page being drawn and of the (at most two) ended pages still being compressed, and
// what the pages share.
class PdfWriter {
public:
    // Where the file is compressed and written: on a thread of the writer's own while the next page is
    // drawn, or in the calls that end the pages and finish(). The bytes are the same either way.
    enum class Threading { Background, InTheCaller };

    explicit PdfWriter(const QString& path, Threading threading = Threading::Background);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // False when the file could not be made.
    bool isOpen() const;

    // Starts a page of that size in points (ending the current one); its context draws one unit per
    // point with the origin at the page's top-left corner and y down, as a printed page, until the
    // page ends. Null when the file is not open.
    GraphicsContext* beginPage(Size size);
    void endPage();

    // Ends the current page and writes what the pages share; false when no page was written or the file
    // could not be written. The file is removed when it was not written whole.
    bool finish();

    long pageCount() const;

    // The title the file's information gives, so that a viewer shows it rather than the file's name; its
    // white space runs together. None when empty; set before finish().
    void setTitle(const QString& title);

    // The document's state, shared with the page contexts.
    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
