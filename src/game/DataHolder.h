// Base of the data assets: authored records loaded with the scene and shared by reference.
// The data initializer calls Init on each listed asset before any other creation step.
#pragma once

#include <glm/vec4.hpp>

namespace oob {

using Color = glm::vec4;  // red, green, blue, alpha

class DataHolder {
public:
    virtual ~DataHolder() = default;
    virtual void Init() = 0;
};

}  // namespace oob
