/*
 * Reads and writes the settings as a JSON document of which only "muted" is interpreted. Load
 * falls back to the defaults when the file cannot be used and tries to move it aside; Save writes
 * the kept document back with the current value.
 */
#include "app/Settings.h"

#include <fmt/format.h>

#include <ctime>
#include <optional>
#include <system_error>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"
#include "platform/core/OutputFile.h"

namespace oob {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The game writes a few dozen bytes; anything much bigger is not its file.
constexpr std::uintmax_t kMaxBytes = 64u << 10;

// Gives a name not yet taken, since a rename could replace an earlier file set aside. A second one
// within the same second gets -2, the next -3.
fs::path AsideName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = file.string() + ".corrupt-" + stamp;
    fs::path name = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken.
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n)
        name = fmt::format("{}-{}", base.string(), n);
    return name;
}

// Why the file cannot be used, or empty; the values read go into muted.
std::string Read(const fs::path& file, json& document, bool& muted) {
    std::string error;
    const std::optional<std::string> text = ReadInputFile(file, error, {kMaxBytes});
    if (!text) return error;
    ContentErrors errors;
    auto parsed = ParseContentJson(*text, file.string(), errors, 8);
    if (!parsed) return errors.empty() ? file.string() + ": not JSON" : errors.front().ToString();
    if (const auto it = parsed->find("muted"); it != parsed->end()) {
        // A missing key is fine and leaves muted as the caller set it; a value such as 1 or "yes"
        // makes the whole file unusable.
        if (!it->is_boolean())
            return ContentError{file.string(), "/muted", "expected true or false, got " + it->dump()}
                .ToString();
        muted = it->get<bool>();
    }
    document = std::move(*parsed);
    return {};
}
}  // namespace

Settings Settings::Load(const fs::path& file, std::string* notice) {
    Settings settings;
    std::error_code ec;
    // No file is the normal first start: defaults, and no notice.
    if (!fs::exists(fs::symlink_status(file, ec))) return settings;
    json document;
    // Read fills locals, so a file refused halfway leaves settings at its defaults.
    bool muted = false;
    const std::string problem = Read(file, document, muted);
    if (problem.empty()) {
        settings._document = std::move(document);
        settings._muted = muted;
        return settings;
    }
    const fs::path aside = AsideName(file);
    // With ec a failed rename does not throw; it only changes the notice.
    fs::rename(file, aside, ec);
    if (notice) {
        *notice =
            ec ? fmt::format("{}; the defaults are used, and the file could not be moved aside ({})", problem,
                             ec.message())
               : fmt::format("{}; moved it to {} and using the default settings", problem, aside.string());
    }
    return settings;
}

std::string Settings::Save(const fs::path& file) const {
    // Starting from the loaded document keeps keys this code does not know.
    json document = _document;
    document["muted"] = _muted;
    OutputFile out;
    if (std::string error = out.Open(file); !error.empty()) return error;
    out.Write(document.dump(2) + "\n");
    return out.Commit();
}

}  // namespace oob
