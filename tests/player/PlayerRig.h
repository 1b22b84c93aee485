// A tiny level built in C++ for the player tests: the state machine with its four panels, tuning,
// a straight path along +z over a road on "Surface" with a gap, water below, a main camera and the
// player laid out as the game authors it (root, body, animated and ragdoll skeletons, camera target).
#pragma once

#include "audio/SoundHolder.h"
#include "game/CameraSystem.h"
#include "game/GameData.h"
#include "game/UIManager.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/OobleckSimulation.h"
#include "oobleck/Water.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleEffect.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"
#include "player/PlayerRagdollExit.h"
#include "player/PlayerSnatchControll.h"

#include <memory>
#include <string>
#include <vector>

namespace oob::test {

// Builds a small playable level directly from components and lets a test step it frame by frame. A
// test picks its options and constructs the rig, which creates and links all the objects and then
// first-enables them; after that Play leaves the start state, Hold works the pointer, and Frames
// or Seconds move time on. The scene holds the objects, and the rig keeps plain pointers to them
// for tests to read or change, valid only as long as the scene.
struct RigOptions {
    float pathLength = 40;
    // Road spans along z, top at y = 0; between them the gap.
    std::vector<std::pair<float, float>> road{{-5, 40}};
    bool water = true;
    // Read only when water is on. The default lies 3 below the top of the road.
    float waterHeight = -3;
    bool marker = true;
    // Ragdoll parts carry joints; the buoyancy test wants free parts.
    bool joints = true;
    // A bone below the ragdoll's head that the animated skeleton lacks.
    bool extraRagdollBone = false;
    // The snatch control on the body, as the player template has it.
    bool snatch = false;
};

class PlayerRig {
public:
    // The frame length that Frames and Seconds use. It is a float, so it is not exactly equal to
    // kStep.
    static constexpr float kDt = 1.0f / 60;
    static constexpr double kStep = Time::kFixedStep;  // a frame of exactly one fixed step

    // Built and first-enabled, as a level is before its first frame.
    explicit PlayerRig(RigOptions options = {}) : options(std::move(options)) {
        Build();
        // Runs after Build has returned and closed its build scope, so the components are
        // first-enabled with their links already set.
        scene.RunFirstEnabled();
    }

    Scene scene;
    RigOptions options;
    GameData data;
    SoundHolder sounds;
    UIManager* ui = nullptr;
    CameraSystem* cameras = nullptr;
    SceneObject* level = nullptr;
    // Stays null when options.water is off. marker and snatch follow their options in the same
    // way, and snatch is off by default.
    Water* water = nullptr;
    Path* path = nullptr;
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    PathFollower* follower = nullptr;
    PlayerLifecycle* lifecycle = nullptr;
    PlayerPhysics* physics = nullptr;
    PlayerJumpControll* jump = nullptr;
    PlayerSnatchControll* snatch = nullptr;
    PlayerRagdoll* ragdoll = nullptr;
    CapsuleCollider* mainCollider = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    SceneObject* animBody = nullptr;
    SceneObject* ragdollBody = nullptr;
    SceneObject* cameraTarget = nullptr;
    SceneObject* marker = nullptr;
    // In the order hips, spine, head, as is ragdollBones, so equal indices name matching bones.
    std::vector<SceneObject*> animBones;
    std::vector<SceneObject*> ragdollBones;
    // One body per entry of ragdollBones, in the same order. The player's own body is not among
    // them.
    std::vector<RigidBody*> parts;

    // The pointer for the next frames: held or not; a press and a release are the edges.
    void Hold(bool held) {
        // Repeating the current state pushes nothing, so Hold(true) called twice is still a single
        // press.
        if (held == _held) return;
        _held = held;
        if (held) scene.GetInput().PushDown({270, 480});
        else scene.GetInput().PushUp({270, 480});
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene.Frame(kDt);
    }
    // Rounds to the nearest frame. The float kDt is slightly more than 1/60, so 0.15 / kDt comes
    // out just under 9 and would be cut to 8 frames without the added half.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }
    void Play() {
        // The UI and the cameras each keep a state of their own, so both have to be switched.
        ui->SetCurentState(UIManager::State::Process);
        cameras->SetCurentState(CameraSystem::State::Process);
    }
    // A pool on the path, its fluid box `size` centred at `centre` (its top at centre.y + size.y / 2).
    OobleckSimulation& AddPool(glm::vec3 centre, glm::vec3 size) {
        // Covers only the creation of the pool. A pool added after construction is not
        // first-enabled here; the caller runs scene.RunFirstEnabled() for that.
        Scene::Build build(scene);
        auto& object = scene.CreateObject("Pool", level);
        object.SetLocalPosition(centre);
        object.SetLocalScale(size);
        auto& pool = object.AddComponent<OobleckSimulation>();
        // The fluid gets no transform of its own, so it takes its place and size from the pool
        // object above it.
        scene.CreateObject("Fluid", &object).AddComponent<FluidSurface>();
        return pool;
    }

private:
    void Build() {
        data.playerSpeed = 6;
        data.dashSpeed = 20;
        data.jumpHeight = 2;
        data.jumpHeightObleckExit = 4;
        data.jumpDuration = 0.4f;
        data.nonDrownBounds = 0.5f;
        data.useLandMarker = true;
        data.Init();
        sounds.Init();

        // Stays open until this method returns, so the cameras and the player are built within the
        // same scope.
        Scene::Build build(scene);
        Panel* panels[4];
        for (auto& panel : panels) {
            auto& object = scene.CreateObject("panel");
            object.AddComponent<OpacityGroup>();
            panel = &object.AddComponent<Panel>();
        }
        ui = &scene.CreateObject("ui").AddComponent<UIManager>();
        ui->_startPanel = panels[0];
        ui->_processPanel = panels[1];
        ui->_winPanel = panels[2];
        ui->_failPanel = panels[3];
        auto& eye = scene.CreateObject("Main Camera");
        eye.SetLocalPosition({4, 3, 8});
        eye.AddComponent<Camera>();

        level = &scene.CreateObject("Level");
        auto& pathObject = scene.CreateObject("Path", level);
        path = &pathObject.AddComponent<Path>();
        // The path starts at z = 0 while the default road starts at -5, which leaves road behind
        // the player's starting point.
        path->points = {{0, 0, 0}, {0, 0, options.pathLength}};
        for (auto [from, to] : options.road) {
            auto& road = scene.CreateObject("Road", level);
            road.SetLayer("Surface");
            // Centre and length come from the span: -5 to 40 gives a centre at z = 17.5 and a
            // length of 45. With a thickness of 1, the centre at -0.5 puts the top at y = 0.
            road.SetLocalPosition({0, -0.5f, (from + to) / 2});
            road.SetLocalScale({4, 1, to - from});
            road.AddComponent<BoxCollider>();
        }
        if (options.water) {
            auto& waterObject = scene.CreateObject("Water", level);
            waterObject.SetLocalPosition({0, options.waterHeight, 0});
            water = &waterObject.AddComponent<Water>();
        }
        if (options.marker) {
            marker = &scene.CreateObject("Pointer Marker", level);
            marker->AddComponent<ParticleEffect>();
        }
        // Has to come before BuildPlayer, which hands the camera target to the camera system and
        // its process camera.
        BuildCameras();
        BuildPlayer();
    }

    void BuildCameras() {
        auto& system = scene.CreateObject("Camera System", level);
        cameras = &system.AddComponent<CameraSystem>();
        VirtualCamera* cams[3];
        for (auto& cam : cams) cam = &scene.CreateObject("cam", &system).AddComponent<VirtualCamera>();
        // Raises the start camera above the other two, which keep their default priority.
        cams[0]->priority = 1;
        cameras->_startCam = cams[0];
        cameras->_processCam = cams[1];
        cameras->_winCam = cams[2];
    }

    // Three bones, hips > spine > head, standing on the holder's origin.
    static void Bones(Scene& scene, SceneObject& holder, std::vector<SceneObject*>& out) {
        // Each bone is a child of the one before, so the offsets add up: hips at 0.9, spine at
        // 1.25 and head at 1.6 above the holder.
        auto& hips = scene.CreateObject("hips", &holder);
        hips.SetLocalPosition({0, 0.9f, 0});
        auto& spine = scene.CreateObject("spine", &hips);
        spine.SetLocalPosition({0, 0.35f, 0});
        auto& head = scene.CreateObject("head", &spine);
        head.SetLocalPosition({0, 0.35f, 0});
        out = {&hips, &spine, &head};
    }

    void BuildPlayer() {
        root = &scene.CreateObject("Player", level);
        follower = &root->AddComponent<PathFollower>();
        follower->path = path;
        lifecycle = &root->AddComponent<PlayerLifecycle>();

        body = &scene.CreateObject("Body", root);
        body->SetLayer("Player");
        body->SetTag("Player");
        physics = &body->AddComponent<PlayerPhysics>();
        ragdoll = &body->AddComponent<PlayerRagdoll>();
        jump = &body->AddComponent<PlayerJumpControll>();
        if (options.snatch) snatch = &body->AddComponent<PlayerSnatchControll>();
        auto& own = body->AddComponent<RigidBody>();
        // Kinematic, so the solver does not push the body about; it goes where code puts it.
        own.bodyType = BodyType::Kinematic;
        mainCollider = &body->AddComponent<CapsuleCollider>();
        // Half the height, so the capsule stands on the body's origin instead of being centred on
        // it.
        mainCollider->center = {0, 0.9f, 0};
        mainCollider->radius = 0.3f;
        mainCollider->height = 1.8f;

        animBody = &scene.CreateObject("Model", body);
        Bones(scene, *animBody, animBones);
        skin = &animBody->AddComponent<SkinnedMeshRenderer>();
        std::vector<Ref<SceneObject>> listing(animBones.begin(), animBones.end());
        skin->SetBones(animBones[0], listing);  // as the authored skeleton binds it
        ragdollBody = &scene.CreateObject("Ragdoll", body);
        ragdollBody->SetLayer("Player");
        // Built by the same helper as the animated skeleton, so both have the same bone names and
        // the same starting pose.
        Bones(scene, *ragdollBody, ragdollBones);
        // Hangs below the head but is not added to ragdollBones, so the loop below gives it no
        // body, collider or joint.
        if (options.extraRagdollBone) scene.CreateObject("tail", ragdollBones.back());
        RigidBody* parent = nullptr;
        for (SceneObject* bone : ragdollBones) {
            bone->SetLayer("Player");
            auto& part = bone->AddComponent<RigidBody>();
            part.bodyType = BodyType::Kinematic;
            auto& capsule = bone->AddComponent<CapsuleCollider>();
            capsule.radius = 0.12f;
            capsule.height = 0.3f;
            bone->AddComponent<PlayerRagdollExit>();
            // The first bone has no parent body, so three bones make two joints: spine to hips and
            // head to spine.
            if (options.joints && parent) {
                auto& joint = bone->AddComponent<HingeJoint>();
                joint.connectedBody = parent;
            }
            parent = &part;
            parts.push_back(&part);
        }
        cameraTarget = &scene.CreateObject("Camera Target", body);

        ragdoll->_animBody = animBody;
        ragdoll->_ragdollBody = ragdollBody;
        ragdoll->_renderer = skin;
        ragdoll->_cameraTarget = cameraTarget;
        // Without a marker the field keeps its default.
        if (marker) physics->_playerPointerParts = marker->GetComponent<ParticleEffect>();
        // The ragdoll, the camera system and the process camera share this one target; the start
        // and win cameras are given none.
        cameras->_cameraTarget = cameraTarget;
        cameras->_processCam->lookAt = cameraTarget;
        cameras->_processCam->follow = cameraTarget;
    }

    // Starts released, so a first Hold(false) pushes no release.
    bool _held = false;
};

}  // namespace oob::test
