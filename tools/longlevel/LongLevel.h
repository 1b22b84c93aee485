// A copy of the content whose level has its segments laid again and again along a path as many times
// as long: what the growth benchmark and the long-restart test play to show that cost follows what is
// near the runner, not the level's length. Repeats 1 gives the level as authored.
#pragma once

#include <filesystem>
#include <string>

namespace oob {

class LongLevel {
public:
    // Copies the content tree at source to target (replacing what is there) with the level file
    // `level` (relative to the content root) made `repeats` times as long: its path's points repeated
    // end to end, every child but the path, the finish and the rig repeated at the same distances
    // into each repeat. False with *error naming the file on failure.
    static bool WriteContent(const std::filesystem::path& source, const std::filesystem::path& target,
                             const std::string& level, int repeats, std::string* error);

    // The level's objects (the template's children, nested templates not counted) once made long.
    static int SegmentCount(const std::filesystem::path& levelFile, std::string* error);
};

}  // namespace oob
