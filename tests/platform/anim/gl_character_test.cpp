// The skinned character drawn by the SceneRenderer: it shows at its skeleton, bends with its bones,
// follows a rebinding, and leaves the draws after it unbent. Writes pictures of the character standing
// and bent (character_*.png in the build folder) for a person to look at.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "LevelScene.h"
#include "SceneFixture.h"
#include "platform/anim/RagdollSkeleton.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/InterpolatedMotion.h"

namespace oob {
namespace {

const glm::vec4 kSky{0.55f, 0.75f, 0.95f, 1};

class RenderGlCharacter : public test::SceneFixture {
protected:
    void SetUp() override {
        test::SceneFixture::SetUp();
        if (HasFatalFailure()) return;
        CharacterFileError error;
        model = CharacterModel::Load(OOBLECK_SOURCE_CONTENT "/characters/player.glb", &error);
        ASSERT_TRUE(model) << error.message;
        PlainSky(kSky);
        scene->CreateObject("Sun").AddComponent<DirectionalLight>();
    }

    // A skeleton holder at position with the skin bound to it, as content builds the player.
    SkinnedMeshRenderer& AddCharacter(glm::vec3 position, float yawDegrees = 0) {
        SceneObject& holder = scene->CreateObject("AnimBody");
        holder.SetLocalPosition(position);
        holder.SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        auto& skeleton = holder.AddComponent<Skeleton>();
        skeleton.character = model;
        skeleton.Build();
        auto& skin = scene->CreateObject("Model").AddComponent<SkinnedMeshRenderer>();
        skin.character = model;
        skin.SetSharedMaterial(GameMaterial("character"));
        skin.SetBones(skeleton.RootBone(), Skeleton::Listing(*skeleton.RootBone()));
        return skin;
    }

    static SceneObject& BoneOf(const SkinnedMeshRenderer& skin, const char* name) {
        for (const auto& bone : skin.Bones())
            if (bone->Name() == name) return *bone;
        ADD_FAILURE() << "no bone " << name;
        return *skin.Bones().front();
    }

    // Where a world point lands in the read-back image (rows from the top).
    glm::ivec2 ToImage(glm::vec3 world) const {
        const Camera* camera = Camera::Main();
        const glm::vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(world, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * float(viewport.width)),
                int((0.5f - ndc.y * 0.5f) * float(viewport.height))};
    }

    bool IsSky(glm::u8vec4 pixel) const { return test::Near(pixel, kSky, 6); }

    int FigurePixels(const Bitmap& image) const {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) count += IsSky(image.At(x, y)) ? 0 : 1;
        return count;
    }

    void Save(const Bitmap& image, const std::string& name) {
        std::string error;
        EXPECT_TRUE(WritePng(std::string(OOBLECK_RENDER_OUTPUT) + "/" + name, image, &error)) << error;
    }

    std::shared_ptr<CharacterModel> model;
};

TEST_F(RenderGlCharacter, StandsInItsThreeColoursAndBendsWithItsBones) {
    AddCamera({0.9f, 0.95f, 2.6f}, {0, 0.62f, 0});
    SkinnedMeshRenderer& skin = AddCharacter({0, 0, 0}, 0);
    Bitmap rest = DrawAndRead();
    Save(rest, "character_rest.png");

    // The figure covers a good part of the frame around its chest, and shows its suit, skin and dark parts.
    const int figure = FigurePixels(rest);
    EXPECT_GT(figure, rest.width * rest.height / 20);
    EXPECT_FALSE(IsSky(rest.At(ToImage({0, 0.72f, 0.1f}).x, ToImage({0, 0.72f, 0.1f}).y)));
    EXPECT_FALSE(IsSky(rest.At(ToImage({0, 1.06f, 0.15f}).x, ToImage({0, 1.06f, 0.15f}).y)));
    EXPECT_TRUE(IsSky(rest.At(ToImage({0, 1.45f, 0}).x, ToImage({0, 1.45f, 0}).y))) << "above the head";

    // Raise the left arm: where it was is sky now, and beside the head it shows.
    const glm::vec3 hand = BoneOf(skin, "Hand.L").WorldPosition();
    BoneOf(skin, "UpperArm.L")
        .SetLocalRotation(BoneOf(skin, "UpperArm.L").LocalRotation() *
                          glm::angleAxis(glm::radians(-110.0f), glm::vec3(0, 0, 1)));
    BoneOf(skin, "LowerLeg.R")
        .SetLocalRotation(BoneOf(skin, "LowerLeg.R").LocalRotation() *
                          glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    BoneOf(skin, "LowerArm.R")
        .SetLocalRotation(BoneOf(skin, "LowerArm.R").LocalRotation() *
                          glm::angleAxis(glm::radians(-100.0f), glm::vec3(1, 0, 0)));
    BoneOf(skin, "Head")
        .SetLocalRotation(BoneOf(skin, "Head").LocalRotation() *
                          glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 0, 1)));
    Bitmap bent = DrawAndRead();
    Save(bent, "character_bent.png");
    const glm::ivec2 oldHand = ToImage(hand);
    EXPECT_TRUE(IsSky(bent.At(oldHand.x, oldHand.y))) << "the hand stayed where it hung";
    const glm::ivec2 newHand = ToImage(BoneOf(skin, "Hand.L").WorldPosition() +
                                       BoneOf(skin, "Hand.L").TransformDirection({0, 0.04f, 0}));
    EXPECT_FALSE(IsSky(bent.At(newHand.x, newHand.y))) << "the raised hand is not drawn";
}

TEST_F(RenderGlCharacter, FollowsARebindingToAnotherSkeleton) {
    AddCamera({0, 0.7f, 4.5f}, {0, 0.6f, 0});
    SkinnedMeshRenderer& skin = AddCharacter({-0.7f, 0, 0});
    SceneObject& other = scene->CreateObject("RagdollBody");
    other.SetLocalPosition({0.7f, 0, 0});
    auto& ragdoll = other.AddComponent<RagdollSkeleton>();
    ragdoll.character = model;
    ragdoll.Build();

    const glm::ivec2 left = ToImage({-0.7f, 0.72f, 0.1f}), right = ToImage({0.7f, 0.72f, 0.1f});
    Bitmap before = DrawAndRead();
    EXPECT_FALSE(IsSky(before.At(left.x, left.y)));
    EXPECT_TRUE(IsSky(before.At(right.x, right.y)));

    skin.SetBones(ragdoll.RootBone(), Skeleton::Listing(*ragdoll.RootBone()));
    Bitmap after = DrawAndRead();
    EXPECT_TRUE(IsSky(after.At(left.x, left.y)));
    EXPECT_FALSE(IsSky(after.At(right.x, right.y)));

    // A listing that does not fit the character draws nothing rather than a torn mesh.
    std::vector<Ref<SceneObject>> partial = Skeleton::Listing(*ragdoll.RootBone());
    partial.pop_back();
    skin.SetBones(ragdoll.RootBone(), partial);
    EXPECT_EQ(FigurePixels(DrawAndRead()), 0);
}

// In a level, where the placeholder capsule stood, seen by the level's camera: the figure stands out from
// the road and the sky behind it.
TEST_F(RenderGlCharacter, StandsOutInALevel) {
    scene = std::make_unique<Scene>();
    test::LevelScene level = test::BuildLevelScene(*scene, OOBLECK_SOURCE_CONTENT);
    ASSERT_TRUE(level.error.empty()) << level.error;
    std::string error;
    RenderSettings::SetSkybox(LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/sky.json", error));
    const glm::vec3 feet = level.player->WorldPosition() - glm::vec3(0, 0.6f, 0);
    level.player->SetActive(false);
    for (std::size_t i = 0; i < scene->RootCount(); ++i)
        if (scene->Root(i).GetComponent<Canvas>())
            scene->Root(i).SetActive(false);  // the picture, not the UI
    Bitmap without = DrawAndRead();
    AddCharacter(feet);  // facing +z, towards this camera, as on the start screen
    Bitmap with = DrawAndRead();
    Save(with, "character_in_level.png");
    int changed = 0;
    for (float y : {0.3f, 0.7f, 1.05f}) {
        const glm::ivec2 at = ToImage(feet + glm::vec3(0, y, -0.1f));
        const glm::ivec3 a(with.At(at.x, at.y)), b(without.At(at.x, at.y));
        const glm::ivec3 d = glm::abs(a - b);
        changed += d.x + d.y + d.z > 90 ? 1 : 0;
    }
    EXPECT_EQ(changed, 3) << "legs, body and head each differ clearly from what lies behind them";
}

// Like every renderer below a fixed-step mover, the skin is drawn between the mover's last two steps.
TEST_F(RenderGlCharacter, IsDrawnInterpolatedBelowItsMover) {
    AddCamera({0, 0.7f, 4.5f}, {0, 0.6f, 0});
    SceneObject& body = scene->CreateObject("Body");
    auto& motion = body.AddComponent<InterpolatedMotion>();
    body.SetLocalPosition({-0.7f, 0, 0});
    SkinnedMeshRenderer& skin = AddCharacter({0, 0, 0});
    skin.Bones().front()->Parent()->SetParent(&body, false);
    skin.Object().SetParent(&body, false);
    motion.OnFixedStep();  // the step starts here
    body.SetLocalPosition({0.7f, 0, 0});

    const glm::ivec2 left = ToImage({-0.7f, 0.72f, 0.1f}), right = ToImage({0.7f, 0.72f, 0.1f});
    Bitmap start = DrawAndRead(0);
    EXPECT_FALSE(IsSky(start.At(left.x, left.y)));
    EXPECT_TRUE(IsSky(start.At(right.x, right.y)));
    Bitmap end = DrawAndRead(1);
    EXPECT_TRUE(IsSky(end.At(left.x, left.y)));
    EXPECT_FALSE(IsSky(end.At(right.x, right.y)));
}

// Bone matrices are per draw: a plain mesh drawn after the character is not bent by its pose.
TEST_F(RenderGlCharacter, DrawsAfterTheCharacterAreNotSkinned) {
    AddCamera({0, 0.7f, 4.5f}, {0, 0.6f, 0});
    SkinnedMeshRenderer& skin = AddCharacter({-0.8f, 0, 0});
    // Every bone far off: anything that wrongly reused the pose would leave the frame.
    skin.Bones().front()->SetLocalPosition({0, 50, 0});
    AddMesh("Box", "box", Colour({0.9f, 0.1f, 0.1f, 1}, "lit"), {0.8f, 0.6f, 0}, glm::vec3(0.4f));
    Bitmap image = DrawAndRead();
    const glm::ivec2 box = ToImage({0.8f, 0.6f, 0.2f});
    const glm::u8vec4 pixel = image.At(box.x, box.y);
    EXPECT_GT(pixel.x, 3 * pixel.y) << "the box is not where it stands";
}

}  // namespace
}  // namespace oob
