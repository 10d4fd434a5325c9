#pragma once

#include "model/TOVManagedObject.h"
#include "platform/foundation/Geometry.h"

#include <QString>

#include <string>

class Bar;
class Document;
class TOVSongMeasuring;

// Everything placed on the score that is not a bar or a line: a type code, a frame (in the coordinates
// of the view of the bar it belongs to), a rotation angle, a scale and a flip flag. It belongs to a bar
// or, for page-level drawing tools and texts, to the document.
//
// The setters of the stored attributes do nothing while the undo manager undoes or redoes (undo restores
// the store itself), and those of type, frame, flip, angle and scale also do nothing for an unchanged
// value. Angle and scale are stored in single precision, and the cache keeps what the store holds, so
// the getters answer the same before and after undo and redo.
class Symbol : public TOVManagedObject {
public:
    using TOVManagedObject::TOVManagedObject;

    int type() const { return type_; }
    void setType(int type);
    platform::Rect frame() const { return frame_; }
    void setFrame(const platform::Rect& frame);

    // The farthest, in points, that a position or size read from a file may lie from its owner's origin (a
    // bar's, a note's): several pages' height, far more than a mark set onto the next page needs. Readers
    // keep what they read within it, so that no file places a symbol where no page shows it.
    static constexpr double maxDrawableOffset = 4096.0;
    // The value kept within `limit` of 0; a value that is no number (NaN) or infinite reads as 0.
    static double drawableValue(double value, double limit = maxDrawableOffset);
    // The frame with x, width and height kept within maxDrawableOffset of 0, and y within `heightLimit`
    // (the frame of a document-level tool lies in the column of all pages).
    static platform::Rect drawableFrame(const platform::Rect& frame, double heightLimit = maxDrawableOffset);
    bool flip() const { return flip_; }
    void setFlip(bool flip);
    double angle() const { return angle_; }
    void setAngle(double angle);
    double scale() const { return scale_; }
    void setScale(double scale);
    // The natural size of the symbol's glyph, given by its view; never stored. Setting a width above 0
    // while the scale is still 0 also sets the scale to frame width / natural width.
    platform::Size initialSize() const { return initialSize_; }
    void setInitialSize(platform::Size size);

    // The owning bar (chords and notes keep theirs under their own keys).
    virtual Bar* bar() const;
    const platform::ManagedObject* ownerForPrefetch() const override;
    virtual void setBar(Bar* bar);
    Document* document() const;
    void setDocument(Document* document);

    // The buffer of the owning document: directly for a document-level symbol, else through the bar, its
    // line, page and document; none without an owner.
    TOVCoreDataController* coreDataController() const override;
    // The document's undo refresh buffer while it records reports, or null: a report made while no buffer
    // records (a whole song transposed writes thousands) is answered without looking for the document.
    TOVCoreDataController* recordingCoreDataController() const;
    // The notation font of the owning document; a null text without an owner.
    QString plugInFontID() const;
    // The same as UTF-8; an empty text without an owner.
    std::string plugInFontIDText() const;
    // Asks the buffer to have the symbol's view refresh itself.
    void updateView();
    // Has the document's measuring give the chord or sign, just made or pasted, its glyph's size, its
    // place or size when it has none and the scale its frame gives when it has none (TOVSongMeasuring);
    // nothing for a song that has no measuring.
    void takeMeasures();
    void postNotificationUpdateAttribute() override;

    std::unique_ptr<TOVSnapshotObject> createSnapShot() const override;
    // Through the setters, in this order: angle, scale, flip, frame, type, natural size.
    void restoreFromSnapShot(const TOVSnapshotObject* snapshot) override;

    bool startObserving() override { return beginObserving(); }
    bool stopObserving() override { return endObserving(); }

protected:
    // The document that owns the symbol, directly or through its bar.
    virtual Document* owningDocument() const;
    // The document of the bar's line and page; none for a bar outside the song.
    static Document* documentOfBar(const Bar* bar);
    void privateInit() override;
    // Fills the cache of the type alone from its stored value, for a kind that stores its own type.
    void readType();
    void didChange(const platform::Change& change) override;
    // An undo or redo may have given the symbol another glyph: its size is measured again.
    void awakeFromSnapshotEvents(unsigned events) override;
    // The keys whose changes the symbol reports; the kinds add theirs.
    virtual bool isObservedKey(std::string_view key) const;

private:
    // The measuring of the document that owns the symbol; none outside a document or for one not measured.
    TOVSongMeasuring* measuringOfDocument() const;
    // The glyph's size measured again after a change of what chooses the glyph.
    void measureGlyph();
    // Nothing while undoing or redoing or for an unchanged value; else stores and caches with notices.
    template <typename T, typename Stored>
    void setAttribute(const platform::Key& key, T value, T Symbol::*field, const Stored& stored);

    int type_ = 0;
    platform::Rect frame_;
    bool flip_ = false;
    double angle_ = 0;
    double scale_ = 0;
    platform::Size initialSize_;
};
