// Key poses of the shipped clips drawn side by side (character_poses.png in the build folder, for a
// person to look at), and what each must show: a run's stride and arm swing, a fall's and a drown's
// raised arms, a win's hands over the head, a landing's crouch.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <map>

#include "SceneFixture.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/render/DirectionalLight.h"

namespace oob {
namespace {

const glm::vec4 kSky{0.55f, 0.75f, 0.95f, 1};

class RenderGlPoses : public test::SceneFixture {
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

    // A character at position playing clip, stopped at `seconds` into it.
    Skeleton& Posed(glm::vec3 position, const char* clip, float seconds) {
        SceneObject& holder = scene->CreateObject(clip);
        holder.SetLocalPosition(position);
        holder.SetLocalRotation(glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0)));
        auto& skeleton = holder.AddComponent<Skeleton>();
        skeleton.character = model;
        skeleton.Build();
        auto& player = holder.AddComponent<AnimationPlayer>();
        EXPECT_TRUE(player.Play(clip, 0)) << clip;
        player.Advance(seconds);
        auto& skin = scene->CreateObject("Model").AddComponent<SkinnedMeshRenderer>();
        skin.character = model;
        skin.SetSharedMaterial(GameMaterial("character"));
        skin.SetBones(skeleton.RootBone(), Skeleton::Listing(*skeleton.RootBone()));
        return skeleton;
    }

    static glm::vec3 At(const Skeleton& skeleton, const char* bone) {
        return skeleton.Bone(bone)->WorldPosition();
    }
    glm::vec3 Local(const Skeleton& skeleton, const char* bone) const {
        return skeleton.Object().InverseTransformPoint(At(skeleton, bone));
    }

    std::shared_ptr<CharacterModel> model;
};

TEST_F(RenderGlPoses, KeyPosesReadAsWhatTheyAre) {
    AddCamera({0.6f, 3.0f, 6.4f}, {0, 2.75f, 0});
    const float dx = 1.2f, dy = 1.45f;
    struct Cell {
        const char* clip;
        float seconds;
    };
    const Cell cells[4][3] = {
        {{"Run", 0.15f}, {"Run", 0.3f}, {"Fall", 0.2f}},
        {{"Drown", 0.25f}, {"DrownArmsDown", 0.2f}, {"DrownArmsUp1", 0.18f}},
        {{"WinCheer", 0.22f}, {"WinDance", 0.3f}, {"Land", 0.14f}},
        {{"JumpStart1", 0.25f}, {"JumpStart1Mirror", 0.25f}, {"DashPose1", 0.1f}},
    };
    std::map<std::string, Skeleton*> posed;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            const Cell& cell = cells[row][column];
            Skeleton& skeleton =
                Posed({(float(column) - 1) * dx, (3 - float(row)) * dy, 0}, cell.clip, cell.seconds);
            posed.emplace(std::string(cell.clip) + (posed.count(cell.clip) ? "2" : ""), &skeleton);
        }
    const Bitmap sheet = DrawAndRead();
    std::string error;
    EXPECT_TRUE(WritePng(std::string(OOBLECK_RENDER_OUTPUT) + "/character_poses.png", sheet, &error))
        << error;

    // A quarter into the run one leg and the opposite arm are ahead (+z is forward).
    const Skeleton& run = *posed.at("Run");
    EXPECT_GT(Local(run, "Foot.L").z - Local(run, "Foot.R").z, 0.12f);
    EXPECT_GT(Local(run, "Hand.R").z - Local(run, "Hand.L").z, 0.1f);
    for (const char* clip : {"Fall", "Drown", "WinCheer", "DrownArmsUp1"}) {
        SCOPED_TRACE(clip);
        const Skeleton& s = *posed.at(clip);
        for (const char* hand : {"Hand.L", "Hand.R"}) EXPECT_GT(Local(s, hand).y, Local(s, "Neck").y) << hand;
    }
    for (const char* hand : {"Hand.L", "Hand.R"})
        EXPECT_GT(Local(*posed.at("WinCheer"), hand).y, Local(*posed.at("WinCheer"), "Head").y + 0.1f);
    EXPECT_LT(Local(*posed.at("Land"), "Hips").y, model->Bones()[0].position.y - 0.05f);
    // Mirrored jump starts lift opposite knees.
    EXPECT_GT(Local(*posed.at("JumpStart1"), "LowerLeg.R").y,
              Local(*posed.at("JumpStart1"), "LowerLeg.L").y + 0.1f);
    EXPECT_GT(Local(*posed.at("JumpStart1Mirror"), "LowerLeg.L").y,
              Local(*posed.at("JumpStart1Mirror"), "LowerLeg.R").y + 0.1f);

    // The GPU draws the animated pose: the cheering character's raised hand is figure, not sky.
    const Camera* camera = Camera::Main();
    const glm::vec4 clip =
        camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(At(*posed.at("WinCheer"), "Hand.L"), 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const int x = int((ndc.x * 0.5f + 0.5f) * float(viewport.width)),
              y = int((0.5f - ndc.y * 0.5f) * float(viewport.height));
    EXPECT_FALSE(test::Near(sheet.At(x, y), kSky, 6)) << "the raised hand is not drawn";
}

}  // namespace
}  // namespace oob
