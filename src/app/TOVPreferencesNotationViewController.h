#pragma once

#include "platform/foundation/UserDefaults.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class TOVBezierPathPreview;
class TOVChordPreviewView;

// The Notation pane of the preferences: how chords are written (major seventh, minor, diminished,
// augmented, a bass under its chord, sharps and flats) and how repeat barlines are drawn, each a pair of
// choices bound to its user default, with a sample of each chord notation and of the half-diminished
// quality. The samples follow the six chord notation defaults, whoever changes them; they observe the
// defaults after the application delegate, which hands the new profile to the chord factory first.
class TOVPreferencesNotationViewController {
public:
    explicit TOVPreferencesNotationViewController(QWidget* parent);
    ~TOVPreferencesNotationViewController();
    TOVPreferencesNotationViewController(const TOVPreferencesNotationViewController&) = delete;
    TOVPreferencesNotationViewController& operator=(const TOVPreferencesNotationViewController&) = delete;

    QWidget* view() const { return view_; }

    // The built-in glyph of the half-diminished quality under the current notation: "chordM7-5",
    // "chordM7Flat5", "chord-7-5" or "chord-7Flat5" by the minor and sharp/flat switches; none when
    // either switch holds another value.
    static std::optional<std::string> resourceNameForM7Minus5();
    // Shows the half-diminished glyph again and typesets the six samples again.
    void refresh();

    TOVChordPreviewView* previewMajor() const { return previewMajor_; }
    TOVChordPreviewView* previewMinor() const { return previewMinor_; }
    TOVChordPreviewView* previewDiminished() const { return previewDiminished_; }
    TOVChordPreviewView* previewAugmented() const { return previewAugmented_; }
    TOVChordPreviewView* previewOn() const { return previewOn_; }
    TOVChordPreviewView* previewSharpedFlatted() const { return previewSharpedFlatted_; }
    TOVBezierPathPreview* bezierPathViewM7Minus5() const { return bezierPathViewM7Minus5_.get(); }

private:
    QWidget* view_;
    TOVChordPreviewView* previewMajor_ = nullptr;
    TOVChordPreviewView* previewMinor_ = nullptr;
    TOVChordPreviewView* previewDiminished_ = nullptr;
    TOVChordPreviewView* previewAugmented_ = nullptr;
    TOVChordPreviewView* previewOn_ = nullptr;
    TOVChordPreviewView* previewSharpedFlatted_ = nullptr;
    std::shared_ptr<TOVBezierPathPreview> bezierPathViewM7Minus5_;
    platform::UserDefaults& defaults_;
    std::vector<platform::UserDefaults::ObserverId> observations_;
};
