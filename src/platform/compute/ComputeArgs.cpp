/*
 * Reads a kernel's parameters and buffers by name through one shared lookup, where a null map and
 * an unknown name give the same zero result.
 */
#include "platform/compute/ComputeArgs.h"

#include "platform/compute/ComputeBuffer.h"

namespace oob {

namespace {
// The maps compare with std::less<>, so a string_view is looked up without building a string. A
// missing buffer comes back as a null pointer, which Buffer turns into an empty span.
template <class Map>
auto Lookup(const Map* map, std::string_view name) -> typename Map::mapped_type {
    if (!map) return {};
    auto found = map->find(name);
    return found == map->end() ? typename Map::mapped_type{} : found->second;
}
}  // namespace

int ComputeArgs::Int(std::string_view name) const { return Lookup(ints, name); }
float ComputeArgs::Float(std::string_view name) const { return Lookup(floats, name); }
glm::vec4 ComputeArgs::Vector(std::string_view name) const { return Lookup(vectors, name); }

std::span<float> ComputeArgs::Buffer(std::string_view name) const {
    ComputeBuffer* buffer = Lookup(buffers, name);
    return buffer ? buffer->CpuFloats() : std::span<float>{};
}

}  // namespace oob
