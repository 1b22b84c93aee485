/*
 * Copies a content tree and rewrites one level file inside the copy. WriteContent finds the child
 * with a Path component, lays its points end to end and measures on the resulting curve where each
 * repeat begins. Those distances then shift the copies of the children placed by with.at, while
 * the others are kept once. IsPath and LaidOnce decide that split, and SegmentCount reads a level
 * file back to count its children.
 */
#include "LongLevel.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/path/PathCurve.h"

namespace oob {
namespace {

using nlohmann::json;

bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

bool IsPath(const json& child) {
    if (!child.contains("components")) return false;
    for (const json& component : child["components"])
        if (component.value("type", "") == "Path") return true;
    return false;
}

// Laid once: the finish counts back from the path's end, the rig (water, sky, palette) serves all.
bool LaidOnce(const json& child) {
    // The words match anywhere in the template string, so a new template whose path contains
    // either one is laid once too.
    const std::string templ = child.value("template", "");
    return templ.find("finish") != std::string::npos || templ.find("rig") != std::string::npos;
}

}  // namespace

bool LongLevel::WriteContent(const std::filesystem::path& source, const std::filesystem::path& target,
                             const std::string& level, int repeats, std::string* error) {
    // Checked before the target is cleared, so a bad count, such as the 0 that atoi gives for a
    // word, leaves the target as it was.
    if (repeats < 1) return Fail(error, "repeats must be at least 1");
    std::error_code ec;
    std::filesystem::remove_all(target, ec);
    std::filesystem::create_directories(target, ec);
    std::filesystem::copy(source, target, std::filesystem::copy_options::recursive, ec);
    if (ec) return Fail(error, source.string() + ": cannot copy to " + target.string() + ": " + ec.message());
    const std::filesystem::path file = target / level;
    json document;
    try {
        // A file that cannot be opened gives the parser empty input, which throws as well, so the
        // one catch reports both cases.
        std::ifstream in(file);
        document = json::parse(in);
    } catch (const json::exception& e) {
        return Fail(error, file.string() + ": " + e.what());
    }
    json& children = document["object"]["children"];
    json* path = nullptr;
    for (json& child : children)
        if (IsPath(child)) path = &child;
    if (!path) return Fail(error, file.string() + ": no child with a Path component");
    json* pathComponent = nullptr;
    for (json& component : (*path)["components"])
        if (component.value("type", "") == "Path") pathComponent = &component;
    std::vector<glm::vec3> points;
    for (const json& p : (*pathComponent)["points"]) points.emplace_back(p[0], p[1], p[2]);
    if (points.size() < 2) return Fail(error, file.string() + ": the path has fewer than two points");

    // Each repeat starts where the last point of the one before would have been, so the curve's
    // shape repeats; only the very last point ends the path.
    const glm::vec3 step = points.back() - points.front();
    std::vector<glm::vec3> longPoints;
    // With points at 0, 10 and 25 on one axis and two repeats, step is 25 and the result is 0, 10,
    // 25, 35, 50. Each round leaves out its last point because the next round begins on it.
    for (int r = 0; r < repeats; ++r)
        for (std::size_t i = 0; i + 1 < points.size(); ++i) longPoints.push_back(points[i] + step * float(r));
    longPoints.push_back(points.back() + step * float(repeats - 1));
    // Where each repeat starts along the long curve, measured on it.
    const PathCurve curve(longPoints);
    std::vector<double> starts;
    double from = 0;
    for (int r = 0; r < repeats; ++r) {
        // A round adds points.size() - 1 points, so with three points the second repeat begins at
        // index 2.
        const glm::vec3 knot = longPoints[std::size_t(r) * (points.size() - 1)];
        from = curve.NearestDistance(knot, from, curve.Length());
        starts.push_back(from);
    }
    json pointsJson = json::array();
    for (const glm::vec3& p : longPoints) pointsJson.push_back({p.x, p.y, p.z});
    (*pathComponent)["points"] = pointsJson;

    // The path child already has its long points, written through pathComponent. That pointer and
    // path lead into children, so the old array must stay in place until the new one is complete.
    json longChildren = json::array();
    for (const json& child : children)
        if (IsPath(child) || LaidOnce(child) || !child.contains("with") || !child["with"].contains("at"))
            longChildren.push_back(child);
    for (int r = 0; r < repeats; ++r) {
        for (const json& child : children) {
            if (IsPath(child) || LaidOnce(child) || !child.contains("with") || !child["with"].contains("at"))
                continue;
            json copy = child;
            // A child at 12 in a repeat that starts at 100 goes to 112.
            copy["with"]["at"] = child["with"]["at"].get<double>() + starts[std::size_t(r)];
            if (repeats > 1) copy["name"] = child.value("name", "") + " #" + std::to_string(r + 1);
            // Copies of one child would otherwise all carry the same id.
            copy.erase("id");
            longChildren.push_back(std::move(copy));
        }
    }
    children = std::move(longChildren);
    std::ofstream out(file, std::ios::trunc);
    out << document.dump(1) << "\n";
    if (!out) return Fail(error, file.string() + ": cannot write");
    return true;
}

int LongLevel::SegmentCount(const std::filesystem::path& levelFile, std::string* error) {
    try {
        std::ifstream in(levelFile);
        // A document without a children entry counts as 0; -1 is kept for JSON errors.
        return static_cast<int>(json::parse(in)["object"]["children"].size());
    } catch (const json::exception& e) {
        if (error) *error = levelFile.string() + ": " + e.what();
        return -1;
    }
}

}  // namespace oob
