// A place in a JSON document as readers descend into it, kept on the stack and spelled out as a
// JSON pointer ("/objects/4/components/1/_speed") only when an error needs it. Used by every reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace oob {

class JsonPath {
public:
    JsonPath() = default;  // the whole document
    // The parent and the key must outlive this path (readers keep both on the stack or in the document).
    JsonPath(const JsonPath& parent, std::string_view key) : _parent(&parent), _key(key) {}
    JsonPath(const JsonPath& parent, std::size_t index) : _parent(&parent), _index(index), _isIndex(true) {}

    std::string ToString() const;

private:
    const JsonPath* _parent = nullptr;
    std::string_view _key;
    std::size_t _index = 0;
    bool _isIndex = false;
};

// "/a/b~1c" from keys; escapes '~' and '/'.
std::string JsonPointerAppend(const std::string& pointer, std::string_view key);
std::string JsonPointerAppend(const std::string& pointer, std::size_t index);

}  // namespace oob
