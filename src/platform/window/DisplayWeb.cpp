/*
 * Answers with a constant, so nothing is looked up at run time.
 */
#include "platform/window/Display.h"

namespace oob {

bool DisplayReachable() { return true; }

}  // namespace oob
