// Reading a level's palette file (LevelPalette.h says the format).
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/JsonPointer.h"
#include "platform/render/LevelPalette.h"

namespace oob {
namespace {

using nlohmann::json;

// Describes a bad value for an error message. Arrays and objects are only named, since printing
// them whole could flood the line.
std::string Got(const json& j) {
    if (j.is_array()) return "an array";
    if (j.is_object()) return "an object";
    return j.dump();
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Checks a parsed document and fills a palette in one pass. Each helper returns false after Fail
// has recorded the place and reason, and callers return at once, so the error describes the first
// problem met.
class Reader {
public:
    explicit Reader(ContentError& error) : _error(error) {}

    bool Read(const json& doc, LevelPalette& palette) {
        // Keys runs before the lookups at each level because indexing a const json object with an
        // absent key is undefined. Optional keys are tested with contains instead and leave the
        // palette's default when absent.
        if (!Keys(doc, "", {"sky", "fog", "shadow", "sun", "colours"}, {"sky", "sun", "colours"})) return false;
        const json& sky = doc["sky"];
        if (!Keys(sky, "/sky", {"top", "horizon", "exponent"}, {"top", "horizon"})) return false;
        if (!Colour3(sky["top"], "/sky/top", palette.skyTop) ||
            !Colour3(sky["horizon"], "/sky/horizon", palette.horizon))
            return false;
        if (sky.contains("exponent") && !Number(sky["exponent"], "/sky/exponent", 0.05f, 20, palette.skyExponent))
            return false;
        if (doc.contains("fog") && !Number(doc["fog"], "/fog", 0, 1, palette.fogDensity)) return false;
        if (doc.contains("shadow") && !Number(doc["shadow"], "/shadow", 0, 1, palette.shadowStrength)) return false;

        const json& sun = doc["sun"];
        if (!Keys(sun, "/sun", {"direction", "colour", "intensity", "ambient"}, {"direction"})) return false;
        glm::vec3 direction;
        if (!Vector(sun["direction"], "/sun/direction", direction)) return false;
        // The slope is judged after dividing by the length, so the file may give a direction of
        // any size. (1, -1, 0) gives -0.71 and passes; (1, -0.1, 0) gives about -0.1 and is
        // refused. The length is tested first, so a zero vector is refused without dividing by it.
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                       direction.z * direction.z);
        // A sun below the horizon lights nothing from above and its shadows run off the map.
        if (length < 1e-6f || direction.y / length > -0.2f)
            return Fail("/sun/direction", "the sun must shine downwards (y below -0.2 of the length)");
        // Stored at unit length, whatever length the file used.
        palette.sun.direction = direction / length;
        if (sun.contains("colour") && !Colour3(sun["colour"], "/sun/colour", palette.sun.colour)) return false;
        if (sun.contains("ambient") && !Colour3(sun["ambient"], "/sun/ambient", palette.sun.ambient)) return false;
        if (sun.contains("intensity") && !Number(sun["intensity"], "/sun/intensity", 0, 8, palette.sun.intensity))
            return false;

        const json& colours = doc["colours"];
        // Roles() is both the known and the required list, so a palette must colour each role and
        // may name no others. A role added there makes existing palette files fail until they
        // define it.
        if (!Keys(colours, "/colours", LevelPalette::Roles(), LevelPalette::Roles())) return false;
        for (const std::string& role : LevelPalette::Roles())
            if (!Role(colours[role], "/colours/" + role, palette.colours[role])) return false;
        return true;
    }

private:
    // Returns false so that a check can report and leave in one statement.
    bool Fail(std::string pointer, std::string message) {
        _error.pointer = std::move(pointer);
        _error.message = std::move(message);
        return false;
    }

    // An object with only the known keys and all the required ones.
    bool Keys(const json& value, const std::string& at, const std::vector<std::string>& known,
              const std::vector<std::string>& required) {
        // The type is tested first because the key checks below only make sense on an object.
        if (!value.is_object()) return Fail(at, "expected an object, got " + Got(value));
        for (const auto& [key, unused] : value.items())
            if (std::find(known.begin(), known.end(), key) == known.end())
                return Fail(at + "/" + EscapeJsonPointerToken(key),
                            "unknown key \"" + key + "\"" + DidYouMean(key, known) + " (known: " + Join(known) + ")");
        for (const std::string& key : required)
            if (!value.contains(key)) return Fail(at, "missing \"" + key + "\"");
        return true;
    }

    // Both limits are inclusive. The value is checked as a double before it is narrowed, and out
    // is written only on success.
    bool Number(const json& value, const std::string& at, float low, float high, float& out) {
        if (!value.is_number()) return Fail(at, "expected a number, got " + Got(value));
        const double d = value.get<double>();
        if (!std::isfinite(d) || d < low || d > high)
            return Fail(at, Got(value) + " is out of range (" + json(low).dump() + " to " + json(high).dump() + ")");
        out = float(d);
        return true;
    }

    bool Vector(const json& value, const std::string& at, glm::vec3& out) {
        if (!value.is_array() || value.size() != 3) return Fail(at, "expected 3 numbers, got " + Got(value));
        // The index joins the pointer, so a bad y in the sun's direction is reported at
        // /sun/direction/1.
        for (std::size_t i = 0; i < 3; ++i)
            if (!Number(value[i], at + "/" + std::to_string(i), -1e3f, 1e3f, out[int(i)])) return false;
        return true;
    }

    // Colours are 0..1 a channel: a palette is what a player sees, not light to be tone-mapped.
    bool Colour(const json& value, const std::string& at, bool alpha, glm::vec4& out) {
        // Three channels are the minimum; a fourth is accepted only where the caller allows alpha.
        if (!value.is_array() || value.size() < 3 || value.size() > (alpha ? 4u : 3u))
            return Fail(at, std::string("expected ") + (alpha ? "3 or 4 numbers (r, g, b[, a])" : "3 numbers (r, g, b)") +
                                " from 0 to 1, got " + Got(value));
        // An alpha of -1 means the file gave none, which a written value cannot imitate since
        // channels stop at 0. [0.2, 0.4, 0.6] is stored as (0.2, 0.4, 0.6, -1).
        out = glm::vec4(0, 0, 0, -1);
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!Number(value[i], at + "/" + std::to_string(i), 0, 1, out[int(i)])) return false;
        return true;
    }

    bool Colour3(const json& value, const std::string& at, glm::vec3& out) {
        // Reads into a local, so out stays unchanged when a channel is bad and the -1 alpha is
        // dropped.
        glm::vec4 colour;
        if (!Colour(value, at, false, colour)) return false;
        out = glm::vec3(colour);
        return true;
    }

    // [r, g, b(, a)] for the base colour, or an object of material colour properties.
    bool Role(const json& value, const std::string& at, std::map<std::string, glm::vec4, std::less<>>& out) {
        // The short form: [0.5, 0.5, 0.5] means the same as an object holding just _BaseColor with
        // that value.
        if (value.is_array()) return Colour(value, at, true, out["_BaseColor"]);
        if (!value.is_object()) return Fail(at, "expected [r, g, b] or an object of colour properties, got " + Got(value));
        // Required in the object form too, so a role that passes has a base colour in either form.
        if (!value.contains("_BaseColor")) return Fail(at, "missing \"_BaseColor\"");
        for (const auto& [name, colour] : value.items()) {
            const std::string pointer = at + "/" + EscapeJsonPointerToken(name);
            // A lone underscore is refused as well, since a name needs at least one character
            // after it.
            if (name.size() < 2 || name[0] != '_')
                return Fail(pointer, "property names start with '_' (\"_RimColor\"), got \"" + name + "\"");
            // Entries are added one by one, so a failure midway leaves earlier ones in out.
            if (!Colour(colour, pointer, true, out[name])) return false;
        }
        return true;
    }

    ContentError& _error;
};

}  // namespace

// The palette is handed out only when the whole document passes; a partly filled one is dropped
// here and null returned.
std::shared_ptr<LevelPalette> ReadLevelPalette(const nlohmann::json& doc, ContentError& error) {
    auto palette = std::make_shared<LevelPalette>();
    if (!Reader(error).Read(doc, *palette)) return nullptr;
    return palette;
}

}  // namespace oob
