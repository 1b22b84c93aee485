/*
 * Spells out JSON pointers by following a path's parent links from the leaf up, then appending the
 * collected steps in reverse.
 */
#include "platform/content/JsonPath.h"

#include <vector>

#include "platform/core/JsonPointer.h"

namespace oob {

std::string JsonPointerAppend(const std::string& pointer, std::string_view key) {
    return pointer + '/' + EscapeJsonPointerToken(key);
}

std::string JsonPointerAppend(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::string JsonPath::ToString() const {
    std::vector<const JsonPath*> chain;
    // The path without a parent is the whole document; it adds no step, so its pointer is the
    // empty string.
    for (const JsonPath* at = this; at->_parent; at = at->_parent) chain.push_back(at);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out = (*it)->_isIndex ? JsonPointerAppend(out, (*it)->_index) : JsonPointerAppend(out, (*it)->_key);
    }
    return out;
}

}  // namespace oob
