#pragma once

#include <cstdint>

class Bar;
class NoteUnit;

// What the rhythm matrix grid reports when a gesture ends: one request per accepted gesture, each naming
// the bar and the start tick within it and the length in ticks of what is to be entered, or the unit to
// delete or to turn between slash and rest. The matrix window carries them out.
class TOVMatrixRhythmViewDelegate {
public:
    virtual ~TOVMatrixRhythmViewDelegate() = default;

    virtual void shouldInputSlashOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) = 0;
    virtual void shouldInputRestOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) = 0;
    virtual void shouldInputTripleSlashOnBarFromLength(Bar* bar, std::uint64_t from,
                                                       std::uint64_t length) = 0;
    virtual void shouldInputTripleRestOnBarFromLength(Bar* bar, std::uint64_t from, std::uint64_t length) = 0;
    virtual void shouldInputSextupleSlashOnBarFromLength(Bar* bar, std::uint64_t from,
                                                         std::uint64_t length) = 0;
    virtual void shouldInputSextupleRestOnBarFromLength(Bar* bar, std::uint64_t from,
                                                        std::uint64_t length) = 0;
    // A plain unit goes alone; a tuplet's unit takes its whole tuplet with it.
    virtual void shouldDeleteUnit(NoteUnit* unit) = 0;
    // A slash becomes a rest and a rest a slash.
    virtual void shouldConvertUnitToSlashOrRest(NoteUnit* unit) = 0;
};
