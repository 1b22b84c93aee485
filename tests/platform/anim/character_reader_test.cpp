// Reading character files: each fault the game cannot draw is refused with a place in the glTF document,
// and a file that lists its skin's joints in another order reads the same as the shipped one.
#include <gtest/gtest.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "CharacterPose.h"
#include "GlbJson.h"

namespace oob {
namespace {

// A fixture for damaging the shipped character in memory or as raw bytes, writing it to disk and
// reading it back through CharacterModel::Load. Most tests copy the parsed model, change the copy,
// write it out and compare the reported place and message with what they expect. GoogleTest builds
// a new fixture object for each test, so every test starts from a freshly parsed file.
class CharacterReaderTest : public ::testing::Test {
public:
    // The process id in the directory name keeps test processes running at the same time from
    // overwriting each other's file. A failed assertion here makes GoogleTest skip the test body
    // but still run TearDown.
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() / ("oob-reader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_dir);
        tinygltf::TinyGLTF loader;
        std::string err, warn;
        ASSERT_TRUE(
            loader.LoadBinaryFromFile(&shipped, &err, &warn, OOBLECK_SOURCE_CONTENT "/characters/player.glb"))
            << err;
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    // Writes the model as a binary .glb with its buffers embedded. The file name is the same every
    // time, so load the returned path before the next call replaces its contents.
    std::filesystem::path Write(const tinygltf::Model& model) {
        const auto file = _dir / "character.glb";
        tinygltf::Model copy = model;
        tinygltf::TinyGLTF writer;
        EXPECT_TRUE(writer.WriteGltfSceneToFile(&copy, file.string(), true, true, false, true));
        return file;
    }

    // For contents that must reach the disk exactly as given, without passing through the glTF
    // library's writer. The temporary stream closes at the end of its statement, so the bytes are
    // on file before the path is returned.
    std::filesystem::path WriteBytes(const std::string& bytes) {
        const auto file = _dir / "character.glb";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // The bytes of one accessor's first element, to change values in place.
    unsigned char* Element(tinygltf::Model& model, int accessor, std::size_t index) {
        const tinygltf::Accessor& a = model.accessors[std::size_t(accessor)];
        const tinygltf::BufferView& view = model.bufferViews[std::size_t(a.bufferView)];
        // One element is the component size times the component count: a vec4 of floats is 4 x 4 =
        // 16 bytes.
        const std::size_t size =
            std::size_t(tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType)) *
                        tinygltf::GetNumComponentsInType(std::uint32_t(a.type)));
        // A stride of 0 means the view is tightly packed, so elements follow each other at their
        // own size. In packed float vec4 weights, vertex 7 starts 7 x 16 = 112 bytes in.
        const std::size_t stride = view.byteStride ? view.byteStride : size;
        // The pointer leads into the given model's own buffer. Writes change that model alone, and
        // copying the model afterwards gives the copy separate bytes.
        return model.buffers[std::size_t(view.buffer)].data.data() + view.byteOffset + a.byteOffset +
               index * stride;
    }
    // Gives the accessor index, not the data; Element turns it into bytes. A missing attribute
    // throws from at().
    int Attribute(const tinygltf::Model& model, const char* name) {
        return model.meshes[0].primitives[0].attributes.at(name);
    }

    // The undamaged model. Tests change copies of it, and the clip test also takes expected
    // indices from it.
    tinygltf::Model shipped;

private:
    std::filesystem::path _dir;
};

// The pointer must match exactly, while the message need only contain the given part, so its
// wording can grow without breaking the test.
TEST_F(CharacterReaderTest, RefusesWhatTheGameCannotDrawWithItsPlace) {
    struct Case {
        const char* name;
        // The fixture is passed in so that lambdas without captures can still reach Element and
        // Attribute.
        std::function<void(CharacterReaderTest&, tinygltf::Model&)> change;
        const char* pointer;
        const char* message;  // a part of it
    };
    // Node and vertex numbers here are tied to the shipped file's layout. For a repeated name the
    // later node is the one reported: node 3 takes node 1's name, and the place is /nodes/3/name.
    // Removing the root's first child leaves that child's bones in the skin with no common root,
    // which makes the second tree.
    const Case cases[] = {
        {"no skin", [](auto&, auto& m) { m.skins.clear(); }, "/skins", "one skin"},
        {"a bone named twice", [](auto&, auto& m) { m.nodes[3].name = m.nodes[1].name; }, "/nodes/3/name",
         "used twice"},
        {"a bone without a name", [](auto&, auto& m) { m.nodes[2].name.clear(); }, "/nodes/2/name",
         "needs a name"},
        {"joints in two trees",
         [](auto&, auto& m) { m.nodes[0].children.erase(m.nodes[0].children.begin()); }, "/skins/0/joints",
         "more than one tree"},
        {"no normals", [](auto&, auto& m) { m.meshes[0].primitives[0].attributes.erase("NORMAL"); },
         "/meshes/0/primitives/0/attributes", "NORMAL is missing"},
        {"a second set of weights",
         [](auto& t, auto& m) {
             // The second set reuses the accessor of the first, so its data is well formed and
             // only its presence can be the reason for refusal.
             m.meshes[0].primitives[0].attributes["WEIGHTS_1"] = t.Attribute(m, "WEIGHTS_0");
         },
         "/meshes/0/primitives/0/attributes", "more than four weights"},
        {"weights that do not sum to 1",
         [](auto& t, auto& m) {
             // Replaces the first weight of vertex 7 alone. The other three stay, so the sum
             // leaves 1 unless that weight was 0.5 already.
             float w = 0.5f;
             std::memcpy(t.Element(m, t.Attribute(m, "WEIGHTS_0"), 7), &w, 4);
         },
         "/meshes/0/primitives/0/attributes/WEIGHTS_0", "vertex 7"},
        {"a joint past the skin",
         [](auto& t, auto& m) { t.Element(m, t.Attribute(m, "JOINTS_0"), 5)[0] = 40; },
         "/meshes/0/primitives/0/attributes/JOINTS_0", "vertex 5 names joint 40"},
        {"an index past the vertices",
         [](auto& t, auto& m) {
             // Two bytes are written, which suits 16-bit indices. 65000 still fits in them, yet
             // has to lie beyond the mesh's vertex count for the case to hold.
             const std::uint16_t past = 65000;
             std::memcpy(t.Element(m, m.meshes[0].primitives[0].indices, 3), &past, 2);
         },
         "/meshes/0/primitives/0/indices", "index 3 is 65000"},
        {"an accessor longer than its buffer",
         [](auto& t, auto& m) { m.accessors[std::size_t(t.Attribute(m, "POSITION"))].count += 1000; },
         "/accessors/0/count", "do not fit"},
        {"lines, not triangles", [](auto&, auto& m) { m.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE; },
         "/meshes/0/primitives/0/mode", "triangles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one case's damage cannot cause the refusal another
        // expects.
        tinygltf::Model model = shipped;
        c.change(*this, model);
        CharacterFileError error;
        EXPECT_FALSE(CharacterModel::Load(Write(model), &error));
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}


// Counts and offsets near 2^64, set in the file's JSON as a damaged file has them: each used to wrap a
// bound's sum or product into a small size that passed, and the reader then wrote or read outside
// the buffer.
TEST_F(CharacterReaderTest, BoundsThatWouldWrapAreRefusedAtTheirPlace) {
    using nlohmann::json;
    std::ifstream in(OOBLECK_SOURCE_CONTENT "/characters/player.glb", std::ios::binary);
    const std::string glb{std::istreambuf_iterator<char>(in), {}};
    const json original = test::ReadGlbJson(glb);
    // The accessor and its buffer view are looked up in the file, so the expected places follow if
    // the generator numbers them differently.
    const int position = original["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
    const std::string accessor = "/accessors/" + std::to_string(position);
    const int view = original["accessors"][std::size_t(position)]["bufferView"];
    const std::string bufferView = "/bufferViews/" + std::to_string(view);
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::string pointer;
        const char* message;
    } cases[] = {
        {"a count whose bytes wrap to nothing (2^62 x 12 = 3 x 2^64)",
         [&](json& j) { j["accessors"][std::size_t(position)]["count"] = std::uint64_t(1) << 62; },
         accessor + "/count", "do not fit"},
        {"an accessor offset of 2^64 - 4",
         [&](json& j) { j["accessors"][std::size_t(position)]["byteOffset"] = ~std::uint64_t(3); },
         accessor + "/byteOffset", "past the end of buffer view"},
        {"a buffer view offset of 2^64 - 4",
         [&](json& j) { j["bufferViews"][std::size_t(view)]["byteOffset"] = ~std::uint64_t(3); },
         bufferView, "reach outside buffer"},
        {"a buffer view length that wraps its offset",
         [&](json& j) {
             // The sum wraps: 16 + (2^64 - 8) = 2^64 + 8, which is 8 in 64 bits and would look
             // like a small end offset.
             j["bufferViews"][std::size_t(view)]["byteOffset"] = 16;
             j["bufferViews"][std::size_t(view)]["byteLength"] = ~std::uint64_t(7);
         },
         bufferView, "reach outside buffer"},
        // The glTF library throws on this one instead of failing.
        {"a buffer of no bytes", [&](json& j) { j["buffers"][0]["byteLength"] = 0; }, "", "not a readable glTF binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json changed = original;
        c.change(changed);
        // The chunk and file lengths are recomputed for the new JSON, so the container stays well
        // formed and the changed number is what the reader has to refuse.
        const auto file = WriteBytes(test::WithGlbJson(glb, changed));
        CharacterFileError error;
        EXPECT_FALSE(CharacterModel::Load(file, &error));
        // An empty pointer is expected where the file fails as a whole and no place in the
        // document can be named.
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

// Covers an empty file, one with the right first four bytes but no valid header, and plain JSON
// text without the binary container. These need only give some message; a missing file has a fixed
// one.
TEST_F(CharacterReaderTest, RefusesFilesThatAreNotGltfBinaries) {
    const auto file = std::filesystem::temp_directory_path() / ("oob-not-glb-" + std::to_string(::getpid()));
    for (const char* bytes : {"", "glTF but not really", "{\"asset\": {\"version\": \"2.0\"}}"}) {
        SCOPED_TRACE(bytes);
        std::ofstream(file, std::ios::binary) << bytes;
        CharacterFileError error;
        EXPECT_FALSE(CharacterModel::Load(file, &error));
        EXPECT_FALSE(error.message.empty());
    }
    // Removed before the last load so the path is certain not to exist. The file also lies outside
    // the fixture's directory, where TearDown would not clear it.
    std::filesystem::remove(file);
    CharacterFileError error;
    EXPECT_FALSE(CharacterModel::Load(file, &error));
    EXPECT_EQ(error.message, "no such file");
}

TEST_F(CharacterReaderTest, RefusesClipsTheGameCannotPlayWithTheirPlace) {
    // The cases index up to animation 2 and channel 1, so too few of either must stop the test
    // before the lambdas run.
    ASSERT_GE(shipped.animations.size(), 3u);
    ASSERT_GE(shipped.animations[0].channels.size(), 2u);
    // The last node is taken to be the mesh's, and the assertion on its mesh below fails if the
    // file's order changes.
    const int body = int(shipped.nodes.size()) - 1;  // the mesh's node, no bone
    ASSERT_LT(body, int(shipped.nodes.size()));
    ASSERT_GE(shipped.nodes[std::size_t(body)].mesh, 0);
    // Faults in key times are reported at the accessor that holds them, not at the sampler that
    // uses it.
    const std::string times = "/accessors/" + std::to_string(shipped.animations[0].samplers[0].input);
    struct Case {
        const char* name;
        std::function<void(CharacterReaderTest&, tinygltf::Model&)> change;
        std::string pointer;
        const char* message;
    };
    // The repeated rotation channel is appended, so its index equals the old channel count: with
    // 18 channels, 0 to 17, the copy is number 18.
    const Case cases[] = {
        {"a clip without a name", [](auto&, auto& m) { m.animations[1].name.clear(); }, "/animations/1/name",
         "needs a name"},
        {"two clips of one name", [](auto&, auto& m) { m.animations[2].name = m.animations[0].name; },
         "/animations/2/name", "used twice"},
        {"a channel on a node that is no bone",
         [body](auto&, auto& m) { m.animations[0].channels[1].target_node = body; },
         "/animations/0/channels/1/target/node", "not a bone"},
        {"a scale channel", [](auto&, auto& m) { m.animations[0].channels[1].target_path = "scale"; },
         "/animations/0/channels/1/target/path", "only rotation and translation"},
        {"a bone's rotation twice",
         [](auto&, auto& m) { m.animations[0].channels.push_back(m.animations[0].channels[1]); },
         "/animations/0/channels/" + std::to_string(shipped.animations[0].channels.size()),
         "a second rotation channel"},
        {"a missing sampler", [](auto&, auto& m) { m.animations[0].channels[1].sampler = 99; },
         "/animations/0/channels/1/sampler", "does not exist"},
        {"step keys", [](auto&, auto& m) { m.animations[0].samplers[0].interpolation = "STEP"; },
         "/animations/0/samplers/0/interpolation", "only LINEAR"},
        {"fewer values than key times",
         [](auto&, auto& m) { m.accessors[std::size_t(m.animations[0].samplers[1].output)].count -= 1; },
         "/animations/0/samplers/1/output", "values for"},
        {"key times going back",
         [](auto& t, auto& m) {
             // Key 3 at time 0 falls before key 2, as long as the clip's earlier times have risen
             // above 0.
             const float zero = 0;
             std::memcpy(t.Element(m, m.animations[0].samplers[0].input, 3), &zero, 4);
         },
         times, "key time 3"},
        {"a loop flag that is no flag",
         [](auto&, auto& m) {
             // The number 1 rather than a boolean, to show that the reader does not take numbers
             // as flags.
             m.animations[0].extras = tinygltf::Value(tinygltf::Value::Object{{"loop", tinygltf::Value(1)}});
         },
         "/animations/0/extras/loop", "true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tinygltf::Model model = shipped;
        c.change(*this, model);
        CharacterFileError error;
        EXPECT_FALSE(CharacterModel::Load(Write(model), &error));
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

// Skinning indexes bones in depth-first order, whatever order the skin lists its joints in.
TEST_F(CharacterReaderTest, ASkinListingItsJointsInAnotherOrderReadsTheSame) {
    auto expected = test::ShippedCharacter();
    ASSERT_TRUE(expected);
    tinygltf::Model model = shipped;
    tinygltf::Skin& skin = model.skins[0];
    const std::size_t n = skin.joints.size();
    // Reversing moves joint j to n - 1 - j; with 17 joints, 3 becomes 13. The inverse bind
    // matrices and the vertices' joint numbers must move the same way, or the file would describe
    // a different skin.
    std::reverse(skin.joints.begin(), skin.joints.end());
    // The matrices, 16 floats or 64 bytes each, are gathered in reverse into a separate buffer
    // first. Writing them straight back would overwrite ones still to be read.
    std::vector<unsigned char> matrices(n * 64);
    for (std::size_t j = 0; j < n; ++j)
        std::memcpy(&matrices[j * 64], Element(model, skin.inverseBindMatrices, n - 1 - j), 64);
    for (std::size_t j = 0; j < n; ++j)
        std::memcpy(Element(model, skin.inverseBindMatrices, j), &matrices[j * 64], 64);
    const int joints = Attribute(model, "JOINTS_0");
    for (std::size_t v = 0; v < model.accessors[std::size_t(joints)].count; ++v)
        for (int i = 0; i < 4; ++i) {
            // Stepping by i through a byte pointer relies on joint numbers being stored as
            // unsigned bytes.
            unsigned char& j = Element(model, joints, v)[i];
            j = static_cast<unsigned char>(n - 1 - j);
        }

    CharacterFileError error;
    auto read = CharacterModel::Load(Write(model), &error);
    ASSERT_TRUE(read) << error.pointer << ": " << error.message;
    ASSERT_EQ(read->Bones().size(), expected->Bones().size());
    for (std::size_t k = 0; k < n; ++k) {
        EXPECT_EQ(read->Bones()[k].name, expected->Bones()[k].name);
        EXPECT_EQ(read->Bones()[k].parent, expected->Bones()[k].parent);
        // Exact equality is fair, since the test moved the matrices' bytes without changing a
        // value.
        EXPECT_EQ(read->Bones()[k].inverseBind, expected->Bones()[k].inverseBind);
    }
    const MeshData& a = *read->Mesh();
    const MeshData& b = *expected->Mesh();
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (std::size_t v = 0; v < a.positions.size(); ++v)
        for (int i = 0; i < 4; ++i)
            if (b.weights[v][i] > 0) {
                // Slots without weight are skipped because the bone they name has no effect on the
                // vertex.
                ASSERT_EQ(a.joints[v][i], b.joints[v][i]) << "vertex " << v;
            }
}

}  // namespace
}  // namespace oob

namespace oob {
namespace {

// The shaders blend two bones a vertex: a vertex the file gives four reads as its two strongest, in that
// order, carrying the whole weight, and a vertex with one bone stays on it alone.
TEST_F(CharacterReaderTest, AVertexOfFourWeightsReadsAsItsTwoStrongest) {
    tinygltf::Model model = shipped;
    const int joints = Attribute(model, "JOINTS_0"), weights = Attribute(model, "WEIGHTS_0");
    const unsigned char four[4] = {3, 5, 7, 9};
    // The shares sum to 1, so the vertex passes the weight check. The strongest are deliberately
    // not in the first slots: 0.4 on joint 5 and 0.3 on joint 9.
    const float shares[4] = {0.1f, 0.4f, 0.2f, 0.3f};
    std::memcpy(Element(model, joints, 10), four, 4);
    std::memcpy(Element(model, weights, 10), shares, 16);
    const unsigned char one[4] = {4, 0, 0, 0};
    const float whole[4] = {1, 0, 0, 0};
    std::memcpy(Element(model, joints, 11), one, 4);
    std::memcpy(Element(model, weights, 11), whole, 16);

    CharacterFileError error;
    auto read = CharacterModel::Load(Write(model), &error);
    ASSERT_TRUE(read) << error.pointer << ": " << error.message;
    // The shipped file lists its joints depth first, so joint k is bone k.
    const MeshData& mesh = *read->Mesh();
    // The two dropped slots must read as joint 0, not keep their old numbers.
    EXPECT_EQ(mesh.joints[10], glm::uvec4(5, 9, 0, 0));
    // The kept weights are rescaled by their sum, 0.4 + 0.3 = 0.7, giving about 0.571 and 0.429,
    // which add up to 1 again.
    EXPECT_NEAR(mesh.weights[10].x, 0.4f / 0.7f, 1e-6f);
    EXPECT_NEAR(mesh.weights[10].y, 0.3f / 0.7f, 1e-6f);
    EXPECT_EQ(mesh.weights[10].z + mesh.weights[10].w, 0.0f);
    EXPECT_EQ(mesh.joints[11], glm::uvec4(4, 0, 0, 0));
    // Compared exactly, unlike the blended vertex: a single weight of 1 needs no rescaling and
    // must come through unchanged.
    EXPECT_EQ(mesh.weights[11], glm::vec4(1, 0, 0, 0));
}

}  // namespace
}  // namespace oob
