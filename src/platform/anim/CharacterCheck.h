// The checks that tie a character file to its ragdoll file, used by the content check (AnimContent.h)
// and by the character generator's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/anim/CharacterModel.h"
#include "platform/anim/RagdollDescription.h"

namespace oob {

// What is wrong inside a ragdoll description on its own, one sentence each; empty when it is sound.
std::vector<std::string> RagdollProblems(const RagdollDescription& ragdoll);

// The bones of the ragdoll must be the model's, by name, in the same depth-first order, each with the
// model's parent. Empty message when they are.
CharacterFileError CompareBones(const CharacterModel& model, const RagdollDescription& ragdoll);

// Reads <stem>_ragdoll.json beside the .glb (when there is one) for its bone names and parents and
// compares them with the model's; the ragdoll file's own fields are checked as a data asset. The error's
// pointer then refers to the ragdoll file and its message names it.
CharacterFileError CheckAgainstRagdollFile(const CharacterModel& model, const std::filesystem::path& glbFile);

}  // namespace oob
