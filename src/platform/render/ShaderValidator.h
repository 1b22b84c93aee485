// Running the shader validator (glslangValidator) on one source: a separate program, so the desktop
// spawns it; the browser build runs no programs and reports it missing, which the check treats as it
// treats a machine without the validator. Used by ShaderCheck only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace oob::shader_validator {

struct Output {
    bool missing = false;  // the program was not found
    bool ran = false;
    int status = 0;
    std::string text;  // stdout and stderr together, or why it could not run
};

// Runs the validator on source given through stdin, for at most `limit`.
Output Run(const std::string& validator, std::chrono::seconds limit, const std::string& source,
           std::string_view stage);

}  // namespace oob::shader_validator
