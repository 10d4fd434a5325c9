#pragma once

#include "model/Bar.h"
#include "model/Note.h"
#include "model/NoteTone.h"
#include "model/NoteUnit.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// The notes of a bar: "[...]" a single note, "beam[...]" a beamed one, "tri[...]" a tuplet; a unit is its
// kind (m melody, r rest, s slash), its length, "u" when united, and the levels of its tones (highest first)
// with "a" and the tone's own accidental type and "h" and a head other than 0; "~" after a unit whose tone
// is tied to the next one.
inline std::string describeNotes(const Bar* bar) {
    std::ostringstream out;
    const char* separator = "";
    for (Note* note : bar->noteArray()) {
        out << separator << (note->isTuplet() ? "tri" : note->isBeam() ? "beam" : "") << "[";
        const char* unitSeparator = "";
        for (NoteUnit* unit : note->unitArray()) {
            const int kind = unit->kind();
            out << unitSeparator
                << (kind == NoteUnit::KindRest    ? "r"
                    : kind == NoteUnit::KindSlash ? "s"
                                                  : "m")
                << unit->duration() << (unit->isUnited() ? "u" : "");
            if (kind == NoteUnit::KindMelody) {
                out << "(";
                const char* toneSeparator = "";
                for (NoteTone* tone : unit->toneArray()) {
                    out << toneSeparator << tone->level();
                    if (tone->thisAccidentalType() != 0) {
                        out << "a" << tone->thisAccidentalType();
                    }
                    if (tone->head() != 0) {
                        out << "h" << tone->head();
                    }
                    toneSeparator = ",";
                }
                out << ")";
            }
            const std::vector<NoteTone*> tones = unit->toneArray();
            if (std::any_of(tones.begin(), tones.end(),
                            [](NoteTone* tone) { return tone->tieRight() != nullptr; })) {
                out << "~";
            }
            unitSeparator = ",";
        }
        out << "]";
        separator = " ";
    }
    return out.str();
}

} // namespace apptest
