// The fields a run writes must be fields some run can hold: finite, and
// within the bounds the manual gives (a displacement no larger than the grid,
// a fraction within 0 to 1, a level within the grid's levels widened by its
// depth). Every output file of a run passes this check before it is opened
// (the output-file guard), so a field that breaks it ends the run with
// status -78, the field and its cell named, before any file is written.
#pragma once

#include <string>

inline constexpr int kImpossibleResultStatus = -78;  // a field of the results holds what no run can

// What the check needs to know of the run: whether the velocity arrays hold
// the displacements of the elastic stresses (letter N) rather than a flow,
// and the largest depth of the grid as letter U or Y gave it (none before),
// which no later move of its levels changes: NoteGridAsRead takes it from
// the grid's wet nodes (or F 209) once the letter has read or made it.
void NoteDisplacementFields(bool held);
void NoteGridAsRead();

// The run's span: the notes start empty and every output file is checked
// until EndResultChecks.
void BeginResultChecks();
void EndResultChecks();

// Ends the run (-78) when a field breaks its bound; `name` is the file about
// to be written. A flow that diverged (its fields go to `result.diverged`)
// has failed already and is not checked.
void CheckResultFieldsBeforeWriting(const std::string& name);
