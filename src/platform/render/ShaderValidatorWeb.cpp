/*
 * Answers a validator request without starting a process: the result is marked missing and its
 * text names the validator.
 */
#include "platform/render/ShaderValidator.h"

namespace oob::shader_validator {

Output Run(const std::string& validator, std::chrono::seconds, const std::string&, std::string_view) {
    Output out;
    out.missing = true;
    out.text = "the browser build runs no programs, " + validator + " included";
    return out;
}

}  // namespace oob::shader_validator
