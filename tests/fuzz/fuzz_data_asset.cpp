// The content loader on arbitrary bytes given as a data asset (the tuning table's file); one it accepts
// is registered as the initializer would, so its checks must have left a record the game can hold.
#include <cstddef>
#include <cstdint>

#include "FuzzContent.h"
#include "game/DataHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oob::ContentErrors errors;
    if (auto asset = oob::fuzz::LoadInputAs<oob::DataHolder>("data/game_data.json", data, size, errors)) {
        asset->Init();
    }
    return 0;
}
