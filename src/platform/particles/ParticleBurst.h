// A burst of a particle effect: count particles at once when the effect's clock passes time
// (seconds after Play; again every cycle of a looping effect).
#pragma once

#include <cstdint>

#include "platform/content/FieldOptions.h"

namespace oob {

struct ParticleBurst {
    float time = 0;
    std::int32_t count = 1;

    template <class F>
    static void Describe(F& f) {
        f.Field("time", &ParticleBurst::time, Range{0});
        f.Field("count", &ParticleBurst::count, Range{0, 5000});
    }
};

}  // namespace oob
