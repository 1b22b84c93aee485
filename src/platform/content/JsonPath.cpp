#include "platform/content/JsonPath.h"

#include <vector>

namespace oob {

std::string JsonPointerAppend(const std::string& pointer, std::string_view key) {
    std::string out;
    out.reserve(pointer.size() + key.size() + 1);
    out += pointer;
    out += '/';
    if (key.find_first_of("~/") == std::string_view::npos) return out += key;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonPointerAppend(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::string JsonPath::ToString() const {
    std::vector<const JsonPath*> chain;
    for (const JsonPath* at = this; at->_parent; at = at->_parent) chain.push_back(at);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out = (*it)->_isIndex ? JsonPointerAppend(out, (*it)->_index) : JsonPointerAppend(out, (*it)->_key);
    }
    return out;
}

}  // namespace oob
