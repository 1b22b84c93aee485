// The anim types content names: the components Skeleton, RagdollSkeleton, SkinnedMeshRenderer and
// AnimationPlayer, the data asset RagdollDescription, and character files (characters/*.glb) for
// CharacterModel fields, which --check reads, comparing each with the ragdoll file beside it. The app calls
// it while it fills its TypeRegistry; header-only, so the anim library need not link the content loader.
#pragma once

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/CharacterCheck.h"
#include "platform/anim/CharacterModel.h"
#include "platform/anim/RagdollDescription.h"
#include "platform/anim/RagdollSkeleton.h"
#include "platform/anim/Skeleton.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/content/TypeRegistry.h"

namespace oob {

inline void RegisterAnimContent(TypeRegistry& registry) {
    registry.AddComponent<Skeleton>("Skeleton");
    registry.AddComponent<RagdollSkeleton>("RagdollSkeleton");
    registry.AddComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.AddComponent<AnimationPlayer>("AnimationPlayer");
    registry.AddEnum<RagdollAxis>({{"X", RagdollAxis::X}, {"Y", RagdollAxis::Y}, {"Z", RagdollAxis::Z}});
    registry.AddEnum<RagdollJointType>({{"None", RagdollJointType::None},
                                        {"ConeTwist", RagdollJointType::ConeTwist},
                                        {"Hinge", RagdollJointType::Hinge}});
    registry.AddAsset<RagdollDescription>("RagdollDescription");
    registry.AddValidator<RagdollDescription>([](const RagdollDescription& ragdoll, ValidationContext& ctx) {
        for (const std::string& problem : RagdollProblems(ragdoll)) ctx.Error("bones", problem);
    });
    registry.AddAssetLoader<CharacterModel>(
        [](const LoadContext& context, ContentError& error) -> std::shared_ptr<CharacterModel> {
            CharacterFileError detail;
            auto model = CharacterModel::Load(context.file, &detail);
            if (model) detail = CheckAgainstRagdollFile(*model, context.file);
            if (!detail.message.empty()) {
                error.pointer = detail.pointer;
                error.message = detail.message;
                return nullptr;
            }
            return model;
        },
        {"characters/*.glb"});
}

}  // namespace oob
