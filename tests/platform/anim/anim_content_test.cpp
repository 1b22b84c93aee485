// The character as content: --check reads every .glb under characters/ and ties it to the ragdoll file
// beside it, the ragdoll file is a checked data asset, and a scene authored like the player's builds both
// skeletons and binds the skin when first enabled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "TempContent.h"
#include "platform/anim/AnimContent.h"
#include "platform/anim/ClipName.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/render/RenderContent.h"

namespace oob {
namespace {

// Runs the content check and scene loading over a temporary content root. The fixture registers
// the render and anim types, copies the shipped character there and parses its ragdoll file into
// memory. A test then writes that document out, as it is or altered, before it calls CheckAll or
// Content::LoadScene; the write has to come first because the constructor puts no ragdoll file in
// the root. Refusal tests compare the file, pointer and message of the returned errors, while the
// last test goes on to enable the scene and inspect the objects that result.
const std::filesystem::path kCharacters = OOBLECK_SOURCE_CONTENT "/characters";

// A gameplay-like component naming clips of the player's character.
class ClipUser : public Component {
public:
    using Component::Component;
    PlayerClip clip;
    std::vector<PlayerClip> clips;

    // The names given here are the JSON keys of the scene file and also the last parts of the
    // error pointers, so renaming one changes both the scenes and the expected pointers below.
    template <class F>
    static void Describe(F& f) {
        f.Field("clip", &ClipUser::clip);
        f.Field("clips", &ClipUser::clips);
    }
};

class AnimContent : public ::testing::Test {
protected:
    AnimContent() {
        RegisterRenderContent(registry);
        RegisterAnimContent(registry);
        // The string is what a scene writes as the component's "type".
        registry.AddComponent<ClipUser>("ClipUser");
        // The directory has to exist before the copy, since copy_file does not create missing
        // parents and throws.
        std::filesystem::create_directories(dir.Root() / "characters");
        std::filesystem::copy_file(kCharacters / "player.glb", dir.Root() / "characters/player.glb");
        std::ifstream in(kCharacters / "player_ragdoll.json");
        ragdoll = nlohmann::json::parse(in);
    }

    void WriteRagdoll(const nlohmann::json& document) {
        dir.Write("characters/player_ragdoll.json", document.dump(2));
    }

    test::TempContent dir;
    TypeRegistry registry;
    // The shipped document, kept unchanged; tests that need a variant alter a copy.
    nlohmann::json ragdoll;
};

TEST_F(AnimContent, TheShippedCharacterAndRagdollPassTheCheck) {
    WriteRagdoll(ragdoll);
    const ContentErrors errors = CheckAll(dir.Root(), registry);
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
}

// The first four cases leave the ragdoll file well formed in itself but at odds with the
// character, so the error is filed under player.glb with an empty pointer and the place stands in
// the message. The other cases are wrong within the ragdoll file, so the error names that file and
// a pointer into it.
TEST_F(AnimContent, ARagdollFileThatDoesNotFitIsRefusedWithItsPlace) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        const char* file;     // the file the error names
        const char* pointer;  // within that file ("" when the place is in the message)
        const char* message;  // a part of it
    };
    // The indices follow the character's depth-first order: 4 is Head, 5 and 8 the upper arms, 13
    // Foot.L and 16 Foot.R. Foot.R is the last of 17 bones, so erasing it shifts no other entry.
    // An empty message, as in the mass case, matches any text, because find("") returns 0; there
    // the file and pointer decide.
    const Case cases[] = {
        {"a bone renamed", [](auto& j) { j["bones"][4]["name"] = "Skull"; }, "content/characters/player.glb",
         "", "/bones/4/name: names \"Skull\" where the character's bone 4 in depth-first order is \"Head\""},
        {"two arms swapped", [](auto& j) { std::swap(j["bones"][5], j["bones"][8]); },
         "content/characters/player.glb", "", "/bones/5/name: names \"UpperArm.R\""},
        {"a bone left out", [](auto& j) { j["bones"].erase(16); }, "content/characters/player.glb", "",
         "has no bone \"Foot.R\""},
        {"a parent that is not the character's", [](auto& j) { j["bones"][13]["parent"] = "UpperLeg.L"; },
         "content/characters/player.glb", "",
         "gives \"Foot.L\" the parent \"UpperLeg.L\", the character \"LowerLeg.L\""},
        {"a parent listed later", [](auto& j) { j["bones"][1]["parent"] = "Chest"; },
         "content/characters/player_ragdoll.json", "/bones", "the parent \"Chest\" is not an earlier bone"},
        {"a hinge that cannot turn",
         [](auto& j) {
             // Both limits are set so that the range is inverted whatever the shipped values are:
             // low 10 lies above high -10.
             j["bones"][6]["low"] = 10;
             j["bones"][6]["high"] = -10;
         },
         "content/characters/player_ragdoll.json", "/bones", "low limit is above its high one"},
        {"the root with a joint", [](auto& j) { j["bones"][0]["joint"] = "ConeTwist"; },
         "content/characters/player_ragdoll.json", "/bones", "the root has no joint"},
        {"an unknown joint type", [](auto& j) { j["bones"][6]["joint"] = "Ball"; },
         "content/characters/player_ragdoll.json", "/bones/6/joint", "Ball"},
        {"no mass", [](auto& j) { j["bones"][2]["mass"] = 0; }, "content/characters/player_ragdoll.json",
         "/bones/2/mass", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one change from leaking into the next; the write below
        // replaces the previous case's file.
        nlohmann::json changed = ragdoll;
        c.change(changed);
        WriteRagdoll(changed);
        const ContentErrors errors = CheckAll(dir.Root(), registry);
        // One matching error is enough. A single change can upset several rules at once, so
        // further errors are tolerated and the whole list is printed when none fits.
        bool found = false;
        for (const ContentError& error : errors)
            found |= error.file == c.file && error.pointer == c.pointer &&
                     error.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << FormatErrors(errors);
    }
}

TEST_F(AnimContent, ABrokenCharacterFileIsRefusedByTheCheck) {
    WriteRagdoll(ragdoll);
    // The shipped character and ragdoll stay in place beside the bad file, so the count of exactly
    // one error also shows that they add none of their own.
    dir.Write("characters/broken.glb", "not a model");
    const ContentErrors errors = CheckAll(dir.Root(), registry);
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].file, "content/characters/broken.glb");
    EXPECT_NE(errors[0].message.find("not a readable glTF binary"), std::string::npos);
}

TEST_F(AnimContent, ClipFieldsTakeOnlyClipsTheCharacterFileHolds) {
    WriteRagdoll(ragdoll);
    struct Case {
        const char* fields;
        const char* pointer;  // "" when the check passes
        const char* message;
    };
    // ClipUser is the second component of the first object, hence /objects/0/components/1. An
    // error in a list adds the entry's index: "idle" is entry 1 of clips, and it is refused
    // because names are matched with their case. The number 3 fails earlier, on its type.
    const Case cases[] = {
        {R"("clip": "Run", "clips": ["Idle", "IdleLookAround"])", "", ""},
        {R"("clip": "Moonwalk")", "/objects/0/components/1/clip",
         "characters/player.glb has no clip \"Moonwalk\""},
        {R"("clips": ["Idle", "idle"])", "/objects/0/components/1/clips/1", "has no clip \"idle\""},
        {R"("clip": 3)", "/objects/0/components/1/clip", "expected the name of a clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The std::string around the first piece makes the + join text; two plain character
        // pointers could not be added.
        dir.Write("scenes/s.json", std::string(R"({"objects": [{"name": "Body", "components": [
            {"type": "Skeleton", "character": "characters/player.glb"}, {"type": "ClipUser", )") +
                                       c.fields + "}]}]}");
        Content content(dir.Root(), registry);
        Scene scene;
        const ContentErrors errors = content.LoadScene("scenes/s.json", scene);
        // An empty pointer string marks the case that should load, tested by its first character
        // being the terminator.
        if (!*c.pointer) {
            ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
            auto* user = scene.Root(0).GetComponent<ClipUser>();
            ASSERT_TRUE(user);
            EXPECT_EQ(user->clip.name, "Run");
            ASSERT_EQ(user->clips.size(), 2u);
            EXPECT_EQ(user->clips[1].name, "IdleLookAround");
            continue;
        }
        // This has to stop the test on failure, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "content/scenes/s.json");
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

TEST_F(AnimContent, APlayerLikeSceneBuildsBothSkeletonsAndBindsTheSkin) {
    WriteRagdoll(ragdoll);
    // The material below names the shader "lit", and these two stubs supply its vertex and
    // fragment sources.
    dir.Write("shaders/lit.vert", "void main() {}");
    dir.Write("shaders/lit.frag", "void main() {}");
    dir.Write("materials/character.json", R"({"shader": "lit"})");
    // The renderer finds its skeleton through the id "anim", which is AnimBody's. The ragdoll
    // skeleton is built from the same character, so its bones have the same names, and the
    // reference is what tells the two apart.
    dir.Write("scenes/s.json", R"({"objects": [{"name": "Body", "children": [
        {"name": "AnimBody", "id": "anim", "components": [
            {"type": "Skeleton", "character": "characters/player.glb"}]},
        {"name": "RagdollBody", "components": [{"type": "RagdollSkeleton", "character": "characters/player.glb",
            "ragdoll": "characters/player_ragdoll.json"}]},
        {"name": "Model", "components": [{"type": "SkinnedMeshRenderer", "material": "materials/character.json",
            "character": "characters/player.glb", "skeleton": {"ref": "anim"}}]}]}]})");
    Content content(dir.Root(), registry);
    Scene scene;
    const ContentErrors errors = content.LoadScene("scenes/s.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    // Loading alone is not enough for the checks below: the bone objects and the skin binding are
    // looked for after this call.
    scene.RunFirstEnabled();

    SceneObject& body = scene.Root(0);
    SceneObject* anim = body.FindChild("AnimBody");
    SceneObject* rag = body.FindChild("RagdollBody");
    ASSERT_TRUE(anim && rag);
    ASSERT_EQ(anim->ChildCount(), 1u);
    EXPECT_EQ(anim->Child(0).Name(), "Hips");
    EXPECT_EQ(rag->Child(0).Name(), "Hips");
    auto* ragdollSkeleton = rag->GetComponent<RagdollSkeleton>();
    ASSERT_TRUE(ragdollSkeleton && ragdollSkeleton->ragdoll);
    // Listing flattens the hierarchy under Hips into a list, so that index k can be compared
    // across both skeletons and with the ragdoll's parts.
    const auto animBones = Skeleton::Listing(anim->Child(0));
    const auto ragdollBones = Skeleton::Listing(rag->Child(0));
    ASSERT_EQ(animBones.size(), 17u);
    // Equal lengths must be settled before the loop, which indexes both lists with the same k.
    ASSERT_EQ(ragdollBones.size(), animBones.size());
    for (std::size_t k = 0; k < animBones.size(); ++k) {
        EXPECT_EQ(animBones[k]->Name(), ragdollBones[k]->Name());
        ASSERT_TRUE(ragdollSkeleton->Part(k)) << k;
        EXPECT_EQ(ragdollSkeleton->Part(k)->name, ragdollBones[k]->Name());
    }

    auto* skin = body.FindChild("Model")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    EXPECT_TRUE(skin->IsBound());
    // Compares addresses, not names: a skin bound to the ragdoll's Hips would pass a check by name
    // but fail here.
    EXPECT_EQ(skin->RootBone(), &anim->Child(0));
    EXPECT_EQ(skin->Bones().size(), animBones.size());
    EXPECT_TRUE(skin->SharedMaterial());
}

}  // namespace
}  // namespace oob
