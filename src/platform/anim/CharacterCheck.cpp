/*
 * Holds ragdoll data to its own rules and to the bone listing of a character. RagdollProblems
 * looks at a description alone and gathers every fault it finds, while the two comparisons with a
 * model stop at the first difference. Both comparisons reduce their source, a loaded description
 * or raw JSON, to name and parent pairs and hand them to Compare. An empty message in the returned
 * error means that the bones agree.
 */
#include "platform/anim/CharacterCheck.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "platform/content/JsonFile.h"
#include "platform/core/InputFile.h"

namespace oob {

namespace {

// The parent is empty for a root, and either field is empty when the JSON lacks it or holds
// something other than a string.
struct NamedBone {
    std::string name;
    std::string parent;
};

// Walks both lists in step up to the longer one, so a missing or surplus bone is reported at the
// first index where one list has run out. With 3 bones in the model and 2 in the ragdoll, k = 2
// returns "/bones/2".
CharacterFileError Compare(const CharacterModel& model, const std::vector<NamedBone>& ragdoll) {
    const auto& bones = model.Bones();
    for (std::size_t k = 0; k < bones.size() || k < ragdoll.size(); ++k) {
        const std::string at = fmt::format("/bones/{}", k);
        if (k >= ragdoll.size())
            return {at, fmt::format("has no bone \"{}\" (bone {} of the character)", bones[k].name, k)};
        if (k >= bones.size())
            return {at + "/name", fmt::format("names \"{}\", but the character has only {} bones",
                                              ragdoll[k].name, bones.size())};
        if (ragdoll[k].name != bones[k].name)
            return {at + "/name",
                    fmt::format("names \"{}\" where the character's bone {} in depth-first order is \"{}\"",
                                ragdoll[k].name, k, bones[k].name)};
        // The model marks its root with -1 and the ragdoll with an empty name; this brings both to
        // the same form.
        const std::string parent = bones[k].parent < 0 ? "" : bones[std::size_t(bones[k].parent)].name;
        if (ragdoll[k].parent != parent)
            return {at + "/parent", fmt::format("gives \"{}\" the parent \"{}\", the character \"{}\"",
                                                ragdoll[k].name, ragdoll[k].parent, parent)};
    }
    return {};
}

}  // namespace

std::vector<std::string> RagdollProblems(const RagdollDescription& ragdoll) {
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (std::size_t k = 0; k < ragdoll.bones.size(); ++k) {
        const RagdollBone& bone = ragdoll.bones[k];
        const std::string at = fmt::format("bone {} \"{}\"", k, bone.name);
        if (k == 0 && !bone.parent.empty())
            problems.push_back(at + ": the first bone is the root and has no parent");
        if (k > 0 && bone.parent.empty()) problems.push_back(at + ": only the first bone may lack a parent");
        // The bone's own name joins the set only at the end of its turn, so a bone that names
        // itself as parent is caught here too, as is a parent listed later.
        if (!bone.parent.empty() && !seen.count(bone.parent))
            problems.push_back(at + ": the parent \"" + bone.parent + "\" is not an earlier bone");
        if (bone.parent.empty() && bone.joint != RagdollJointType::None)
            problems.push_back(at + ": the root has no joint");
        if (!bone.parent.empty() && bone.joint == RagdollJointType::None)
            problems.push_back(at + ": needs a joint to its parent");
        if (bone.joint == RagdollJointType::Hinge) {
            if (bone.low > bone.high)
                problems.push_back(at + ": the hinge's low limit is above its high one");
            if (glm::length(bone.hingeAxis) < 1e-6f) problems.push_back(at + ": the hinge axis is zero");
        }
        if (!seen.insert(bone.name).second) problems.push_back(at + ": the name is used twice");
    }
    return problems;
}

CharacterFileError CompareBones(const CharacterModel& model, const RagdollDescription& ragdoll) {
    std::vector<NamedBone> named;
    for (const RagdollBone& bone : ragdoll.bones) named.push_back({bone.name, bone.parent});
    return Compare(model, named);
}

CharacterFileError CheckAgainstRagdollFile(const CharacterModel& model,
                                           const std::filesystem::path& glbFile) {
    std::filesystem::path ragdollFile = glbFile;
    // For hero.glb this gives hero_ragdoll.json in the same directory.
    ragdollFile.replace_filename(glbFile.stem().string() + "_ragdoll.json");
    const std::string name = ragdollFile.filename().string();
    // A broken or unreadable ragdoll file is reported where it is checked itself; only its bone names
    // matter here.
    std::string unread;
    const std::optional<std::string> text = ReadBoundedFile(ragdollFile, unread, {kMaxContentFileBytes});
    if (!text) return {};
    // With exceptions turned off, damaged text yields a discarded value, which the next test turns
    // into "nothing to compare".
    const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("bones") ||
        !document["bones"].is_array())
        return {};
    std::vector<NamedBone> named;
    for (const nlohmann::json& bone : document["bones"]) {
        // A malformed entry is still added, with empty fields: skipping it would shift the later
        // bones and report them under the wrong index.
        NamedBone entry;
        if (bone.is_object() && bone.contains("name") && bone["name"].is_string()) entry.name = bone["name"];
        if (bone.is_object() && bone.contains("parent") && bone["parent"].is_string())
            entry.parent = bone["parent"];
        named.push_back(entry);
    }
    CharacterFileError error = Compare(model, named);
    // The place is in the other file: name it in the message, so the error is not read as this file's.
    if (!error.message.empty())
        error = {"", fmt::format("the ragdoll file {}: {}: {}", name, error.pointer, error.message)};
    return error;
}

}  // namespace oob
