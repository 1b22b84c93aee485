// The generated player character: the committed files are what the generator writes, and the model
// they hold is a closed, sensibly skinned toy figure with the bones the ragdoll names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glm/gtc/epsilon.hpp>
#include <map>
#include <set>

#include "Character.h"
#include "CharacterPose.h"

namespace oob {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<std::string> kBoneNames = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",   "UpperArm.L",
    "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R", "UpperLeg.L",
    "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};

int Bone(const CharacterModel& model, const char* name) {
    const int index = model.BoneIndex(name);
    EXPECT_GE(index, 0) << name;
    return index;
}

TEST(CharacterGenerator, AFreshRunWritesTheCommittedFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("oob-character-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto character = character::Character::Player();
    std::string error;
    ASSERT_TRUE(character::WriteGlb(character, dir / "player.glb", &error)) << error;
    ASSERT_TRUE(character::WriteRagdoll(character, dir / "player_ragdoll.json", &error)) << error;
    for (const char* file : {"player.glb", "player_ragdoll.json"}) {
        SCOPED_TRACE(file);
        const std::string fresh = ReadBytes(dir / file);
        const std::string committed =
            ReadBytes(std::filesystem::path(OOBLECK_SOURCE_CONTENT "/characters") / file);
        EXPECT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh == committed) << "regenerate with: oobleck_character content/characters";
    }
    EXPECT_LT(std::filesystem::file_size(dir / "player.glb"), 1u << 20);
    // The shaders blend two bones a vertex; the reader would drop a third or fourth, so the file has none.
    int beyondTwo = 0;
    for (const glm::vec4& w : character.mesh.weights) beyondTwo += w.z != 0 || w.w != 0 ? 1 : 0;
    EXPECT_EQ(beyondTwo, 0) << "vertices weighted to more than two bones";
    std::filesystem::remove_all(dir);
}

TEST(CharacterFile, HasTheNamedBonesDepthFirstAndABindPoseThatMatchesTheRestPose) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    std::vector<std::string> names;
    for (const CharacterBone& bone : model->Bones()) names.push_back(bone.name);
    EXPECT_EQ(names, kBoneNames);
    const auto parentOf = [&](const char* name) {
        const int parent = model->Bones()[std::size_t(Bone(*model, name))].parent;
        return parent < 0 ? std::string() : model->Bones()[std::size_t(parent)].name;
    };
    EXPECT_EQ(parentOf("Hips"), "");
    EXPECT_EQ(parentOf("Head"), "Neck");
    EXPECT_EQ(parentOf("UpperArm.R"), "Chest");
    EXPECT_EQ(parentOf("Hand.L"), "LowerArm.L");
    EXPECT_EQ(parentOf("UpperLeg.L"), "Hips");
    EXPECT_EQ(parentOf("Foot.R"), "LowerLeg.R");

    // In the rest pose every skinning matrix is the identity, so the mesh is drawn as modelled.
    const std::vector<glm::mat4> world = test::PoseWorld(*model);
    for (std::size_t k = 0; k < world.size(); ++k) {
        const glm::mat4 skin = world[k] * model->Bones()[k].inverseBind;
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(glm::all(glm::epsilonEqual(skin[c], glm::mat4(1)[c], 1e-4f)))
                << model->Bones()[k].name;
    }
}

TEST(CharacterFile, IsAClosedMeshOfFewThousandTrianglesWithFourNormalisedWeightsAVertex) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    const MeshData& mesh = *model->Mesh();
    EXPECT_GE(mesh.TriangleCount(), 3000u);
    EXPECT_LE(mesh.TriangleCount(), 8000u);

    // Closed and consistently turned: each directed edge once, its reverse exactly once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{mesh.triangles[t + std::size_t(e)], mesh.triangles[t + std::size_t((e + 1) % 3)]}];
    int bad = 0;
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) ++bad;
    }
    EXPECT_EQ(bad, 0) << "edges not shared by exactly two triangles";

    int overweight = 0;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        float sum = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(mesh.weights[v][i], 0.0f);
            EXPECT_LT(mesh.joints[v][i], model->Bones().size());
            sum += mesh.weights[v][i];
        }
        if (std::abs(sum - 1.0f) > 1e-4f) ++overweight;
    }
    EXPECT_EQ(overweight, 0) << "vertices whose weights do not sum to 1";

    // Outward normals: the enclosed volume is positive and about a toy figure's.
    double volume = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const glm::dvec3 a(mesh.positions[mesh.triangles[t]]), b(mesh.positions[mesh.triangles[t + 1]]),
            c(mesh.positions[mesh.triangles[t + 2]]);
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    EXPECT_GT(volume, 0.01);
    EXPECT_LT(volume, 0.2);
}

// The torso's colour changes along straight lines: every torso triangle that mixes two colours lies in a
// thin band at the waist or the collar, rather than reaching a grid row above or below it.
TEST(CharacterFile, TheWaistAndCollarColourChangesAreStraightThinBands) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    const MeshData& mesh = *model->Mesh();
    const auto plan = character::BodyPlan::Player();
    constexpr float kBand = 0.0035f;  // half the band, and a little for the file's float rounding
    std::map<float, int> mixedAt;     // by seam height
    int astray = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const std::uint32_t v[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
        bool torso = true, mixed = false;
        for (std::uint32_t i : v) {
            torso = torso && plan.IsTorso(mesh.positions[i]);
            mixed = mixed || mesh.colours[i] != mesh.colours[v[0]];
        }
        if (!torso || !mixed) continue;
        bool placed = false;
        for (const float seam : {plan.waist, plan.collar}) {
            bool inBand = true;
            for (std::uint32_t i : v) inBand = inBand && std::abs(mesh.positions[i].y - seam) <= kBand;
            if (inBand) {
                ++mixedAt[seam];
                placed = true;
            }
        }
        if (!placed) ++astray;
    }
    EXPECT_EQ(astray, 0) << "torso triangles mixing colours outside the two bands";
    EXPECT_GT(mixedAt[plan.waist], 20) << "the waist runs round the body";
    EXPECT_GT(mixedAt[plan.collar], 10) << "and so does the collar";
}

TEST(CharacterFile, HasTwoOrThreeColoursAndToyProportions) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    const MeshData& mesh = *model->Mesh();
    std::set<std::tuple<int, int, int>> colours;
    for (const glm::vec4& c : mesh.colours) colours.insert({int(c.x * 255), int(c.y * 255), int(c.z * 255)});
    EXPECT_GE(colours.size(), 2u);
    EXPECT_LE(colours.size(), 3u);

    // A big head: the part of the figure above the neck is over a quarter of its height.
    float lo = 1e9f, hi = -1e9f;
    for (const glm::vec3& p : mesh.positions) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    const glm::vec3 neck = glm::vec3(test::PoseWorld(*model)[std::size_t(Bone(*model, "Head"))][3]);
    EXPECT_NEAR(lo, 0.0f, 0.02f) << "feet on the ground";
    EXPECT_GT((hi - neck.y) / (hi - lo), 0.25f);
}

// Bending the joints a runner bends must not tear the skin: linear blending stretches the outside of a
// bent joint to three or four times its rest length at worst, while a vertex weighted to a wrong bone
// moves by that bone's length, over ten times an edge.
TEST(CharacterFile, BentJointsKeepTheSkinTogether) {
    auto model = test::ShippedCharacter();
    ASSERT_TRUE(model);
    struct Case {
        const char* bone;
        glm::vec3 axis;  // local
        float degrees;
    };
    const Case cases[] = {
        {"LowerLeg.L", {1, 0, 0}, 100}, {"UpperLeg.R", {1, 0, 0}, -70}, {"LowerArm.L", {1, 0, 0}, -110},
        {"UpperArm.R", {0, 0, 1}, -60}, {"Neck", {1, 0, 0}, 30},        {"Spine", {0, 1, 0}, 35},
        {"Foot.L", {1, 0, 0}, 30},      {"Chest", {1, 0, 0}, 25},
    };
    const MeshData& mesh = *model->Mesh();
    const std::vector<glm::vec3> rest = test::SkinPositions(*model, test::PoseWorld(*model));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        std::vector<glm::quat> extra(model->Bones().size(), glm::quat(1, 0, 0, 0));
        extra[std::size_t(Bone(*model, c.bone))] = glm::angleAxis(glm::radians(c.degrees), c.axis);
        const std::vector<glm::vec3> bent = test::SkinPositions(*model, test::PoseWorld(*model, extra));
        float worst = 0;
        for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                const std::uint32_t a = mesh.triangles[t + std::size_t(e)],
                                    b = mesh.triangles[t + std::size_t((e + 1) % 3)];
                worst = std::max(worst, glm::distance(bent[a], bent[b]) /
                                            std::max(1e-5f, glm::distance(rest[a], rest[b])));
            }
        EXPECT_LT(worst, 5.0f);
        EXPECT_GT(worst, 1.0f) << "the pose changed nothing";
    }
}

}  // namespace
}  // namespace oob
