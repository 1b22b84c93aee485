/*
 * Fills a TypeRegistry with the strings under which content names C++ components, enum values,
 * data assets and asset files. It is one function that keeps no state of its own: each call ties a
 * type to its string in the registry passed in, engine types first, then the game's. Types that
 * belong to a module with its own register function are added through that function. Checks that
 * look at loaded data, for the jump values and for level templates, are added beside the types
 * they concern.
 */
#include "app/GameTypes.h"

#include "app/LevelCheck.h"
#include "audio/SoundHolder.h"
#include "audio/SoundtrackPlayer.h"
#include "game/Analytics.h"
#include "game/CameraSystem.h"
#include "game/GameData.h"
#include "game/LevelManager.h"
#include "game/ScriptableInitializer.h"
#include "game/UIManager.h"
#include "oobleck/FluidSurface.h"
#include "oobleck/LandMarker.h"
#include "oobleck/OobleckSimulation.h"
#include "oobleck/Water.h"
#include "obstacles/BarrierActivator.h"
#include "obstacles/BarrierMoveTransition.h"
#include "obstacles/BarrierRotateTransition.h"
#include "obstacles/BarrierSwingTransition.h"
#include "obstacles/Finish.h"
#include "obstacles/GlassPanel.h"
#include "obstacles/RoadCoin.h"
#include "obstacles/SimpleBarrier.h"
#include "platform/anim/AnimContent.h"
#include "platform/audio/SoundSource.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/compute/ComputeContent.h"
#include "platform/content/ParseContext.h"
#include "platform/fracture/Fracture.h"
#include "platform/particles/ParticleContent.h"
#include "platform/path/Path.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathPlacement.h"
#include "platform/path/PathRow.h"
#include "platform/path/PathStretch.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderContent.h"
#include "platform/ui/Button.h"
#include "player/PlayerAnimationController.h"
#include "player/PlayerJumpControll.h"
#include "player/PlayerLifecycle.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerRagdoll.h"
#include "player/PlayerRagdollExit.h"
#include "player/PlayerSnatchControll.h"
#include "player/PlayerSnatchCue.h"
#include "player/RagdollBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"
#include "ui/FailPanel.h"
#include "ui/MoneyAnimation.h"
#include "ui/Panel.h"
#include "ui/ProcessPanel.h"
#include "ui/StartPanel.h"
#include "ui/WinPanel.h"
#include "tutorial/FirstTutorial.h"
#include "tutorial/SecondTutorial.h"
#include "tutorial/SinkPrompt.h"
#include "tutorial/TutorialHand.h"

#include <fmt/format.h>

namespace oob {

// The strings are what content has to write, so changing one breaks the files that use it, while a
// C++ class can be renamed as long as its string stays. A new component, asset or enum value
// cannot be named by content until it is registered here or in one of the functions called from
// here.
void RegisterGameTypes(TypeRegistry& registry) {
    // Engine layer.
    registry.AddComponent<Canvas>("Canvas");
    registry.AddComponent<UIRect>("UIRect");
    registry.AddComponent<OpacityGroup>("OpacityGroup");
    registry.AddComponent<Button>("Button");
    registry.AddComponent<TextLabel>("TextLabel");
    registry.AddComponent<Image>("Image");
    registry.AddComponent<Camera>("Camera");
    registry.AddComponent<VirtualCamera>("VirtualCamera");
    registry.AddComponent<CameraBrain>("CameraBrain");
    registry.AddComponent<SoundSource>("SoundSource");
    registry.AddComponent<Path>("Path");
    registry.AddComponent<PathFollower>("PathFollower");
    registry.AddComponent<PathPlacement>("PathPlacement");
    registry.AddComponent<PathStretch>("PathStretch");
    registry.AddComponent<PathRow>("PathRow");
    registry.AddComponent<Fracture>("Fracture");
    RegisterComputeContent(registry);  // before the render types, whose shader check it does too
    // These functions each add a whole group of types from their own module, so a new type of such
    // a group belongs there and not in this list.
    RegisterRenderContent(registry);
    RegisterParticleContent(registry);
    RegisterPhysicsTypes(registry);
    RegisterAnimContent(registry);
    // Only these three words name an alignment, and the middle one is spelt "Centre"; a new
    // enumerator needs its own pair here before content can use it.
    registry.AddEnum<TextLabel::Alignment>(
        {{"Left", TextLabel::Alignment::Left}, {"Centre", TextLabel::Alignment::Centre},
         {"Right", TextLabel::Alignment::Right}});
    // Loader for the sound files that match the two patterns below. Success is judged by the
    // returned clip alone: without one, the loader's message is copied into the content error and
    // the empty result is returned. A message left beside a loaded clip is dropped, so it does not
    // turn a good load into an error.
    registry.AddAssetLoader<AudioClip>(
        [](const LoadContext& context, ContentError& error) {
            std::string message;
            auto clip = AudioClip::Load(context.path, context.file, message);
            if (!clip) error.message = message;
            return clip;
        },
        {"sounds/*.wav", "sounds/*.ogg"});

    // Game flow and data.
    registry.AddAsset<GameData>("GameData");
    // Both fields are tested one after the other, so a GameData that sets neither gets two errors
    // at once, each under its own field name. The tests are written as not greater than 0, which
    // also catches NaN; a test for less than or equal to 0 would let NaN through, since every
    // ordered comparison with it is false.
    registry.AddValidator<GameData>([](const GameData& data, ValidationContext& ctx) {
        // A jump's rise divides by both; their ranges refuse authored values, this the unauthored 0.
        if (!(data.jumpHeight > 0)) ctx.Error("jumpHeight", fmt::format("must be greater than 0, got {}", data.jumpHeight));
        if (!(data.jumpDuration > 0))
            ctx.Error("jumpDuration", fmt::format("must be greater than 0, got {}", data.jumpDuration));
    });
    // A data asset like GameData above, not a component, and it gets no validator here.
    registry.AddAsset<SoundHolder>("SoundHolder");
    registry.AddComponent<ScriptableInitializer>("ScriptableInitializer");
    registry.AddComponent<Analytics>("Analytics");
    registry.AddComponent<UIManager>("UIManager");
    registry.AddComponent<LevelManager>("LevelManager");
    // Adds a validator for Level entries that walks the template each one names. A template
    // holding any of the game's key parts needs exactly one PlayerLifecycle and one Path, and at
    // least one Water and one CameraSystem. The walk recognises components by C++ type, not by the
    // strings given here, so renaming a string does not change what it counts.
    RegisterLevelCheck(registry);
    registry.AddComponent<CameraSystem>("CameraSystem");
    registry.AddComponent<Water>("Water");
    // Player.
    registry.AddComponent<PlayerLifecycle>("PlayerLifecycle");
    registry.AddComponent<PlayerPhysics>("PlayerPhysics");
    // The string repeats the class's spelling with a double l, and content must write it the same
    // way; the same holds for PlayerSnatchControll below.
    registry.AddComponent<PlayerJumpControll>("PlayerJumpControll");
    registry.AddComponent<PlayerAnimationController>("PlayerAnimationController");
    registry.AddComponent<PlayerRagdoll>("PlayerRagdoll");
    registry.AddComponent<PlayerRagdollExit>("PlayerRagdollExit");
    registry.AddComponent<PlayerSnatchControll>("PlayerSnatchControll");
    registry.AddComponent<PlayerSnatchCue>("PlayerSnatchCue");
    registry.AddComponent<RagdollBuilder>("RagdollBuilder");
    // Oobleck.
    registry.AddComponent<OobleckSimulation>("OobleckSimulation");
    // The level check ties this to the line above: an object with an OobleckSimulation must have a
    // first child that carries a FluidSurface, either directly or through the root of the child's
    // template.
    registry.AddComponent<FluidSurface>("FluidSurface");
    registry.AddComponent<LandMarker>("LandMarker");
    // Obstacles and pickups.
    {
        namespace bt = Quillfen::BarrierTransitions;
        // An easing curve can be named in content only if it is listed here, spelt exactly as its
        // enumerator.
        registry.AddEnum<Ease>({{"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
                                {"InCubic", Ease::InCubic}, {"OutQuint", Ease::OutQuint}, {"InBack", Ease::InBack},
                                {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
                                {"OutElastic", Ease::OutElastic}});
        registry.AddEnum<bt::BarrierRotateTransition::RotationDirection>(
            {{"Normal", bt::BarrierRotateTransition::RotationDirection::Normal},
             {"Inverse", bt::BarrierRotateTransition::RotationDirection::Inverse}});
        registry.AddEnum<bt::BarrierRotateTransition::RotationAxis>({{"y", bt::BarrierRotateTransition::RotationAxis::y},
                                                                     {"x", bt::BarrierRotateTransition::RotationAxis::x},
                                                                     {"z", bt::BarrierRotateTransition::RotationAxis::z}});
        // Same three letters as the table above, but the swing transition declares its own
        // RotationAxis, a separate type, so it needs its own table. An axis added to one is not
        // added to the other.
        registry.AddEnum<bt::BarrierSwingTransition::RotationAxis>({{"y", bt::BarrierSwingTransition::RotationAxis::y},
                                                                    {"x", bt::BarrierSwingTransition::RotationAxis::x},
                                                                    {"z", bt::BarrierSwingTransition::RotationAxis::z}});
        // Content sees the short names only, without the namespace, so they share one set of names
        // with all the other components in this function.
        registry.AddComponent<bt::BarrierActivator>("BarrierActivator");
        registry.AddComponent<bt::BarrierMoveTransition>("BarrierMoveTransition");
        registry.AddComponent<bt::BarrierRotateTransition>("BarrierRotateTransition");
        registry.AddComponent<bt::BarrierSwingTransition>("BarrierSwingTransition");
    }
    registry.AddComponent<GlassPanel>("GlassPanel");
    registry.AddComponent<SimpleBarrier>("SimpleBarrier");
    registry.AddComponent<RoadCoin>("RoadCoin");
    registry.AddComponent<Finish>("Finish");
    // User interface.
    registry.AddComponent<Panel>("Panel");
    // Panel is registered above under its own name too, so content can name it directly as well as
    // the panels listed from here on.
    registry.AddComponent<StartPanel>("StartPanel");
    registry.AddComponent<WinPanel>("WinPanel");
    registry.AddComponent<FailPanel>("FailPanel");
    registry.AddComponent<ProcessPanel>("ProcessPanel");
    registry.AddComponent<MoneyAnimation>("MoneyAnimation");
    // Tutorials.
    registry.AddComponent<FirstTutorial>("FirstTutorial");
    registry.AddComponent<SecondTutorial>("SecondTutorial");
    registry.AddComponent<SinkPrompt>("SinkPrompt");
    registry.AddComponent<TutorialHand>("TutorialHand");
    // Audio.
    registry.AddComponent<SoundtrackPlayer>("SoundtrackPlayer");
}

}  // namespace oob
