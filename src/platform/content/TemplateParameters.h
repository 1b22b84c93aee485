// Parameters of a template file: it declares them under "parameters" ({"length": {"default": 10,
// "min": 1, "max": 80}}) and uses them as {"param": "length"} anywhere a value goes; a use names its
// values under "with". Content calls these when a template is loaded for an object or a field.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/content/ContentError.h"
#include "platform/content/ParseContext.h"

namespace oob::content_detail {

// Every declared parameter with its value: the use's where given, else the default. A value of the
// wrong kind or out of range, an unknown name, or "with" on a template without parameters is an error
// at the use (with is null when the use gives none). Faults of the declaration itself are the
// template's, reported under its display name.
std::optional<nlohmann::json> ResolveTemplateArguments(const nlohmann::json& source, const nlohmann::json* with,
                                                       const JsonPath& withAt, ParseContext& ctx,
                                                       const std::string& templateDisplay);

// The template file with every {"param": name} replaced and "parameters" dropped; a name it does not
// declare is an error of the template file.
nlohmann::json SubstituteTemplateParameters(const nlohmann::json& source, const nlohmann::json& arguments,
                                            const std::string& templateDisplay, ContentErrors& errors);

}  // namespace oob::content_detail
