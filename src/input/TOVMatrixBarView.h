#pragma once

#include "glyphs/TOVFlippedView.h"
#include "notation/TOVNoteViewDelegate.h"
#include "platform/graphics/BezierPath.h"

#include <memory>
#include <vector>

class Bar;
class Note;
class TOVMatrixRhythmView;
class TOVNoteView;

// The staff preview of the rhythm matrix: a five-line staff with barlines at the grid's bar boundaries and
// the note views of the edited bar and its neighbours, drawn as the score draws them, so that the user sees
// what the grid's slashes and rests look like in notation. It follows the grid it belongs to and is rebuilt
// with it. It takes no clicks.
class TOVMatrixBarView : public TOVFlippedView, public TOVNoteViewDelegate {
public:
    static constexpr double kLinesPitch = 5.9;
    static constexpr double kStaffHeight = 4 * kLinesPitch;

    explicit TOVMatrixBarView(const platform::Rect& frame = platform::Rect());
    ~TOVMatrixBarView() override;

    TOVMatrixRhythmView* rhythmView() const { return rhythmView_; }
    void setRhythmView(TOVMatrixRhythmView* view) { rhythmView_ = view; }
    Bar* bar() const;
    Bar* previousBar() const;
    Bar* nextBar() const;

    // The staff and every note view anew, then a redraw.
    void updateAll();
    // A change of size rebuilds the staff and the note views.
    void setFrameSize(platform::Size size) override;
    void createLinesPath();
    const platform::BezierPath& linesPath() const { return linesPath_; }
    void recreateAllNoteViews();
    void removeAllNoteViews();
    void createAllNoteViews();
    std::shared_ptr<TOVNoteView> createNoteViewOf(Note* note);
    // The note view whose note begins where the view's note ends, also across the barline; null else.
    TOVNoteView* nextContinuousNoteViewOf(const TOVNoteView* view) const;
    const std::vector<std::shared_ptr<TOVNoteView>>& noteViewArray() const { return noteViewArray_; }

    void drawRect(const platform::Rect& dirty, platform::GraphicsContext& ctx) override;
    platform::View* hitTest(platform::Point pointInSuperview) override;

    platform::Rect noteViewInquireRectangleNotesArea(TOVNoteView* noteView) override;
    double noteViewInquirePosYLevel0(TOVNoteView* noteView) override;
    double noteViewInquire5LinesPitch(TOVNoteView* noteView) override;
    platform::View* noteViewInquireBarView(TOVNoteView* noteView) override;
    TOVNoteView* noteViewInquireNextNoteView(TOVNoteView* noteView) override;

private:
    double staffTop() const;

    TOVMatrixRhythmView* rhythmView_ = nullptr;
    platform::BezierPath linesPath_;
    std::vector<std::shared_ptr<TOVNoteView>> noteViewArray_;
};
