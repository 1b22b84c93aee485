// The content loader on arbitrary bytes given as a material file, read through the loader of Material
// fields as a level's renderer would name it.
#include <cstddef>
#include <cstdint>

#include "FuzzContent.h"
#include "platform/render/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oob::ContentErrors errors;
    oob::fuzz::LoadInputAs<oob::Material>("materials/road_day.json", data, size, errors);
    return 0;
}
