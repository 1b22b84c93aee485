// What every level template in the level list must hold for the game to run it: a Water, exactly one
// player and one path, a CameraSystem (a blank stand-in with none of them passes); and pools whose
// boxes have a size on every axis. Registered with the game's types; the content check runs it on each entry.
#pragma once

#include <string>
#include <vector>

namespace oob {

class Template;
class TypeRegistry;

// One sentence per problem, naming the template file and, for a bad object, its place in the file.
std::vector<std::string> LevelTemplateProblems(const Template& level);

// Registers the check on the level list's entries.
void RegisterLevelCheck(TypeRegistry& registry);

}  // namespace oob
