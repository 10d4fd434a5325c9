#pragma once

#include "model/SymbolInNote.h"
#include "platform/foundation/Geometry.h"

// A tone's own accidental, kept by its tone under "noteToneOfAccidental".
class SymbolAccidental : public SymbolInNote {
public:
    using SymbolInNote::SymbolInNote;

    NoteTone* noteTone() const override;
    // Always writes: the change notices go out also for the tone it already has.
    void setNoteTone(NoteTone* tone) override;

    void postNotificationUpdateAttribute() override;

    // Where an accidental of the type stands beside its head when nobody moved it, in its tone's frame (the
    // head's box): the same place whether or not a view of its bar exists, so that what the song keeps for
    // it never depends on what was drawn. (0, 0) for a type that is no accidental.
    static platform::Point defaultPlaceOfType(int type);
};
