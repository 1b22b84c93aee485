// The browser's store: the values in the page's localStorage, one item a key, named after the store's
// file so that two data directories stay apart. localStorage writes synchronously, so a value is kept
// by the browser once SetInt returns, as the desktop's file keeps it; a page without storage (private
// mode, storage denied, Node.js) plays from memory and says once that progress will not be kept.
#include "platform/store/Store.h"

#include <emscripten.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace oob {
namespace {

// Every call answers for a missing or refusing localStorage instead of throwing into the game.
EM_JS(int, oob_storage_usable, (), {
    try {
        const probe = 'oobleck:probe';
        localStorage.setItem(probe, '1');
        localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(char*, oob_storage_get, (const char* key), {
    try {
        const value = localStorage.getItem(UTF8ToString(key));
        return value === null ? 0 : allocateUTF8(value);
    } catch (e) {
        return 0;
    }
});
EM_JS(int, oob_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(int, oob_storage_remove, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});

// The keys of the items whose names start with `prefix`, one a line.
EM_JS(char*, oob_storage_keys, (const char* prefix), {
    try {
        const start = UTF8ToString(prefix);
        const keys = [];
        for (let i = 0; i < localStorage.length; ++i) {
            const name = localStorage.key(i);
            if (name !== null && name.startsWith(start)) keys.push(name.substring(start.length));
        }
        return allocateUTF8(keys.join('\n'));
    } catch (e) {
        return 0;
    }
});

Store*& CurrentStore() {
    static Store* store = nullptr;
    return store;
}

std::string ItemName(const std::filesystem::path& file, std::string_view key) {
    return fmt::format("oobleck:{}:{}", file.string(), key);
}

// The item's text, or nothing when it is absent or storage cannot be read.
std::optional<std::string> ReadItem(const std::string& name) {
    char* value = oob_storage_get(name.c_str());
    if (!value) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

std::optional<std::int32_t> ParseValue(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, std::string* error) {
    if (!oob_storage_usable()) {
        if (error) *error = "cannot keep the store " + file.string() + ": the browser gives this page no storage";
        return nullptr;
    }
    return std::unique_ptr<Store>(new Store(file));
}

std::unique_ptr<Store> Store::OpenForPlay(const std::filesystem::path& file, std::string* error,
                                          std::string* notice) {
    std::string message;
    std::unique_ptr<Store> store = Open(file, &message);
    if (store) {
        store->_forPlay = true;
        return store;
    }
    store = OpenInMemory();
    if (notice) *notice = message + "; progress will not be kept";
    (void)error;
    return store;
}

std::unique_ptr<Store> Store::OpenInMemory() { return std::unique_ptr<Store>(new Store({})); }

Store& Store::Current() {
    assert(CurrentStore() && "Store::SetCurrent was not called before gameplay used the store");
    return *CurrentStore();
}

void Store::SetCurrent(Store* store) { CurrentStore() = store; }

Store::Store(std::filesystem::path file) : _file(std::move(file)) {}

Store::~Store() {
    if (CurrentStore() == this) CurrentStore() = nullptr;
}

std::optional<std::int32_t> Store::Read(std::string_view key) const {
    if (_file.empty()) {
        const auto it = _memory.find(key);
        return it == _memory.end() ? std::nullopt : std::optional(it->second);
    }
    const std::string name = ItemName(_file, key);
    const std::optional<std::string> text = ReadItem(name);
    if (!text) return std::nullopt;
    if (const auto value = ParseValue(*text)) return value;
    // Not ours: kept aside under another name, never overwritten, and the key reads as absent.
    const std::string aside = fmt::format("{}.corrupt-{}", name, std::time(nullptr));
    oob_storage_set(aside.c_str(), text->c_str());
    oob_storage_remove(name.c_str());
    Log::Format("store {}: the value of {} is not a number ({:?}); moved aside to {}", _file.string(), key,
                text->substr(0, 40), aside);
    return std::nullopt;
}

bool Store::Write(std::string_view key, std::optional<std::int32_t> value) {
    if (_file.empty()) {
        if (value)
            _memory.insert_or_assign(std::string(key), *value);
        else if (const auto it = _memory.find(key); it != _memory.end())
            _memory.erase(it);
        return true;
    }
    const std::string name = ItemName(_file, key);
    const bool done = value ? oob_storage_set(name.c_str(), std::to_string(*value).c_str()) != 0
                            : oob_storage_remove(name.c_str()) != 0;
    if (done) return true;
    const std::string what = value ? "cannot write" : "cannot delete";
    if (!_forPlay) {
        Log::Format("store {}: {} {}: the browser refused (storage full or denied)", _file.string(), what, key);
        return false;
    }
    // The values move into memory and the game goes on without keeping them.
    Log::Format("store {}: {} {}: the browser refused (storage full or denied); progress will not be kept "
                "from now on",
                _file.string(), what, key);
    if (char* keys = oob_storage_keys(ItemName(_file, "").c_str())) {
        std::string_view rest(keys);
        while (!rest.empty()) {
            const std::string_view known = rest.substr(0, rest.find('\n'));
            rest.remove_prefix(std::min(rest.size(), known.size() + 1));
            if (known.find(".corrupt-") != std::string_view::npos) continue;
            if (const auto kept = Read(known)) _memory.insert_or_assign(std::string(known), *kept);
        }
        std::free(keys);
    }
    _file.clear();
    return Write(key, value);
}

std::int32_t Store::GetInt(std::string_view key) const { return Read(key).value_or(0); }

bool Store::HasKey(std::string_view key) const { return Read(key).has_value(); }

bool Store::SetInt(std::string_view key, std::int32_t value) { return Write(key, value); }

// Read from storage just before the write, so that another tab's change in between is not lost: a
// page's scripts run one at a time, and two tabs of one game share the items.
std::optional<std::int32_t> Store::AddInt(std::string_view key, std::int64_t delta, std::int32_t floor) {
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    const std::int64_t stored = Read(key).value_or(0);
    const std::int64_t sum = std::max<std::int64_t>(stored, floor) + std::clamp(delta, 2 * kLow, 2 * kHigh);
    const auto value = static_cast<std::int32_t>(std::clamp(sum, kLow, kHigh));
    if (value < floor) return std::nullopt;
    if (!Write(key, value)) return std::nullopt;
    return value;
}

bool Store::DeleteKey(std::string_view key) { return Write(key, std::nullopt); }

}  // namespace oob
