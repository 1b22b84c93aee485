// Skeletons as scene objects and the skin's binding, without drawing: the bones carry the rest pose so
// that the skin matrices are the holder's placement, poses written to bones reach the skin, and a skin
// bound to a skeleton that loses a bone stops rather than tearing.
#include "platform/anim/Skeleton.h"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "CharacterPose.h"
#include "platform/anim/CharacterCheck.h"
#include "platform/anim/RagdollSkeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Scene.h"

namespace oob {
namespace {

// Checks how a skeleton's bone objects drive a skin's matrices, with no drawing involved.
// AddSkeleton builds bones under a new scene object, AddSkin binds a skin to them through
// Skeleton::Listing, and the tests then change the holder, the bones or the binding and read the
// result back with SkinMatrices. A skeleton has to be built before AddSkin, which dereferences its
// root bone. Matrices are compared element by element within a tolerance, because they come out of
// chained float products.
bool NearMatrix(const glm::mat4& a, const glm::mat4& b, float tolerance = 1e-4f) {
    for (int c = 0; c < 4; ++c)
        if (!glm::all(glm::epsilonEqual(a[c], b[c], tolerance))) return false;
    return true;
}

class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = test::ShippedCharacter();
        // A fatal failure here keeps the test body from running, so the tests can dereference the
        // model unchecked.
        ASSERT_TRUE(model);
    }
    Skeleton& AddSkeleton(const char* name) {
        auto& skeleton = scene.CreateObject(name).AddComponent<Skeleton>();
        skeleton.character = model;
        skeleton.Build();
        return skeleton;
    }
    SkinnedMeshRenderer& AddSkin(Skeleton& skeleton) {
        auto& skin = scene.CreateObject("Model").AddComponent<SkinnedMeshRenderer>();
        skin.character = model;
        skin.SetBones(skeleton.RootBone(), Skeleton::Listing(*skeleton.RootBone()));
        return skin;
    }

    Scene scene;
    std::shared_ptr<CharacterModel> model;
};

TEST_F(SkeletonTest, BuildsOneNamedObjectPerBoneInTheModelsOrderOnce) {
    Skeleton& skeleton = AddSkeleton("AnimBody");
    skeleton.Build();  // again: nothing more
    SceneObject& holder = skeleton.Object();
    ASSERT_EQ(holder.ChildCount(), 1u);
    EXPECT_EQ(&holder.Child(0), skeleton.RootBone());
    const auto listing = Skeleton::Listing(*skeleton.RootBone());
    ASSERT_EQ(listing.size(), model->Bones().size());
    ASSERT_EQ(skeleton.Bones().size(), listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) {
        EXPECT_EQ(listing[k]->Name(), model->Bones()[k].name);
        EXPECT_EQ(skeleton.Bones()[k], listing[k]);
        const int parent = model->Bones()[k].parent;
        // The root has a negative parent index and hangs from the holder. For the others the
        // model's index works on the listing directly, because both are in the same order.
        EXPECT_EQ(listing[k]->Parent(), parent < 0 ? &holder : listing[std::size_t(parent)].Get());
    }
    // Tied to the shipped character, whose fifth bone is the head; reordering its bones means
    // changing this index.
    EXPECT_EQ(skeleton.Bone("Head"), listing[4].Get());
    EXPECT_EQ(skeleton.Bone("Tail"), nullptr);
}

TEST_F(SkeletonTest, AtRestTheSkinMatricesAreTheHoldersPlacement) {
    Skeleton& skeleton = AddSkeleton("AnimBody");
    SkinnedMeshRenderer& skin = AddSkin(skeleton);
    // The holder moves after the skin is bound, so a placement captured at binding time would fail
    // here.
    skeleton.Object().SetLocalPosition({3, -1, 7});
    skeleton.Object().SetLocalRotation(glm::angleAxis(1.1f, glm::normalize(glm::vec3(0.2f, 1, 0.1f))));
    std::vector<glm::mat4> matrices;
    ASSERT_TRUE(skin.SkinMatrices(matrices));
    ASSERT_EQ(matrices.size(), model->Bones().size());
    // At rest a bone's world matrix is the holder's placement times its bind matrix. The inverse
    // bind cancels the second factor, so the same matrix is left for every bone.
    for (std::size_t k = 0; k < matrices.size(); ++k)
        EXPECT_TRUE(NearMatrix(matrices[k], skeleton.Object().WorldMatrix())) << model->Bones()[k].name;
}

TEST_F(SkeletonTest, APoseOnTheBonesReachesTheSkinAndResetToRestUndoesIt) {
    Skeleton& skeleton = AddSkeleton("AnimBody");
    SkinnedMeshRenderer& skin = AddSkin(skeleton);
    SceneObject& knee = *skeleton.Bone("LowerLeg.L");
    const glm::quat bend = glm::angleAxis(1.2f, glm::vec3(1, 0, 0));
    // Multiplying on the right bends the knee about its own axis, on top of its rest rotation.
    knee.SetLocalRotation(knee.LocalRotation() * bend);

    std::vector<glm::mat4> matrices;
    ASSERT_TRUE(skin.SkinMatrices(matrices));
    std::vector<glm::quat> extra(model->Bones().size(), glm::quat(1, 0, 0, 0));
    extra[std::size_t(model->BoneIndex("LowerLeg.L"))] = bend;
    // The expected pose is worked out from the model, without the scene. It needs no holder
    // placement because this holder stays at the origin.
    const auto world = test::PoseWorld(*model, extra);
    for (std::size_t k = 0; k < matrices.size(); ++k) {
        const glm::mat4 expected = world[k] * model->Bones()[k].inverseBind;
        EXPECT_TRUE(NearMatrix(matrices[k], expected)) << model->Bones()[k].name;
    }
    // The shin and the foot move, the thigh does not.
    EXPECT_FALSE(NearMatrix(matrices[std::size_t(model->BoneIndex("Foot.L"))], glm::mat4(1)));
    // Rotating a bone moves what hangs below it, so the parent keeps its rest matrix, here the
    // identity.
    EXPECT_TRUE(NearMatrix(matrices[std::size_t(model->BoneIndex("UpperLeg.L"))], glm::mat4(1)));

    skeleton.ResetToRest();
    ASSERT_TRUE(skin.SkinMatrices(matrices));
    for (const glm::mat4& m : matrices) EXPECT_TRUE(NearMatrix(m, glm::mat4(1)));
}

TEST_F(SkeletonTest, TheRagdollSkeletonHasTheSameBonesAndDescribesEach) {
    Skeleton& anim = AddSkeleton("AnimBody");
    auto& ragdoll = scene.CreateObject("RagdollBody").AddComponent<RagdollSkeleton>();
    ragdoll.character = model;
    ragdoll.Build();
    EXPECT_EQ(ragdoll.Part(0), nullptr) << "no ragdoll file given yet";
    ragdoll.ragdoll = std::make_shared<RagdollDescription>();
    // Only names are filled in; the parents stay empty for the mismatch checked further down.
    for (const CharacterBone& bone : model->Bones()) ragdoll.ragdoll->bones.push_back({.name = bone.name});
    ASSERT_EQ(ragdoll.Bones().size(), anim.Bones().size());
    for (std::size_t k = 0; k < anim.Bones().size(); ++k) {
        EXPECT_EQ(ragdoll.Bones()[k]->Name(), anim.Bones()[k]->Name());
        ASSERT_TRUE(ragdoll.Part(k));
        EXPECT_EQ(ragdoll.Part(k)->name, anim.Bones()[k]->Name());
    }
    EXPECT_EQ(ragdoll.Part(anim.Bones().size()), nullptr);

    // Names alone do not make it the character's ragdoll: the parents must be the model's too.
    CharacterFileError error = CompareBones(*model, *ragdoll.ragdoll);
    // Bone 0 is the root and rightly has no parent, so bone 1 is the first that disagrees.
    EXPECT_EQ(error.pointer, "/bones/1/parent");
    // Starts at 1 because the root's parent index is negative and would become a huge subscript
    // after the cast. The model stores parents as indices, the description as names.
    for (std::size_t k = 1; k < model->Bones().size(); ++k)
        ragdoll.ragdoll->bones[k].parent = model->Bones()[std::size_t(model->Bones()[k].parent)].name;
    error = CompareBones(*model, *ragdoll.ragdoll);
    EXPECT_TRUE(error.message.empty()) << error.pointer << ": " << error.message;
}

TEST_F(SkeletonTest, ASkinStopsWhenItsBonesDoNotFit) {
    struct Case {
        const char* name;
        void (*change)(Skeleton&, SkinnedMeshRenderer&);
    };
    const Case cases[] = {
        {"a bone destroyed", [](Skeleton& s, SkinnedMeshRenderer&) { s.Bone("Hand.R")->DestroyImmediate(); }},
        {"a shorter listing",
         [](Skeleton& s, SkinnedMeshRenderer& skin) {
             auto bones = Skeleton::Listing(*s.RootBone());
             bones.pop_back();
             skin.SetBones(s.RootBone(), bones);
         }},
        {"no character", [](Skeleton&, SkinnedMeshRenderer& skin) { skin.character = nullptr; }},
        {"unbound", [](Skeleton&, SkinnedMeshRenderer& skin) { skin.SetBones(nullptr, {}); }},
    };
    // The cases share one scene, so each builds its own skeleton and skin and no damage carries
    // over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Skeleton& skeleton = AddSkeleton("AnimBody");
        SkinnedMeshRenderer& skin = AddSkin(skeleton);
        // Shows that the later refusal comes from the change and not from a binding that never
        // worked.
        ASSERT_TRUE(skin.IsBound());
        c.change(skeleton, skin);
        // Three entries is fewer than the character has bones, so a refill or a clear would show
        // in the size.
        std::vector<glm::mat4> matrices(3, glm::mat4(2));
        EXPECT_FALSE(skin.IsBound());
        EXPECT_FALSE(skin.SkinMatrices(matrices));
        EXPECT_EQ(matrices.size(), 3u) << "left unchanged";
    }
}

}  // namespace
}  // namespace oob
