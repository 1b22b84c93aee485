#include "oobleck/Water.h"

namespace oob {

Ref<Water> Water::_default;

}  // namespace oob
