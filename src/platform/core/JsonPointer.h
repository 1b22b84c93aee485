// Building the JSON pointers that error messages name (RFC 6901: "~" and "/" inside a key are escaped).
#pragma once

#include <string>
#include <string_view>

namespace oob {

inline std::string EscapeJsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace oob
