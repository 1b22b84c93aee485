// The names content files use for the game's components, data assets and asset files.
#pragma once

#include "platform/content/TypeRegistry.h"

#include <filesystem>

namespace oob {

void RegisterGameTypes(TypeRegistry& registry);

}  // namespace oob
