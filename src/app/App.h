// One run of the game: opens the store and the trace, builds the scene, runs frames until a limit
// and prints the summary line. main() calls RunGame; end-to-end tests run the executable.
#pragma once

#include "app/Options.h"

#include <ostream>

namespace oob {

int RunGame(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace oob
