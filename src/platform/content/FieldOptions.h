// Rules a Describe function may attach to a field, e.g. f.Field("volume", &SoundOption::volume, Range{0, 1})
// or f.Field("Levels", &LevelManager::Levels, Required{}, NonEmpty{}). The loader refuses authored values
// that break them, with the field's location, so the game never starts with a value it cannot run with.
#pragma once

#include <limits>

namespace oob {

// Inclusive bounds of a number, or of every number in an array or vector field. Range{0} means "at least 0".
struct Range {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};

// The list or string must have at least one element when it is authored.
struct NonEmpty {};

// The field must be authored, and a reference or file may not be null; in a list, no entry may be null.
// For what the component reads without testing it.
struct Required {};

// The data assets this field names are registered (as their type's Default) when the scene is created,
// so they count as present for the scene-wide needs of ComponentNeeds.h.
struct Publishes {};

}  // namespace oob
