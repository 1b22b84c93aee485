// A character's animated skeleton as scene objects: when created it builds one object per bone of its
// character file below its own object (named after the bones, in their rest local position, rotation and
// scale), so the holder's first child is the root bone. The animation player writes poses to Bones();
// SkinnedMeshRenderer draws the skin bent by them. Author the holder with no children of its own.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/CharacterModel.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace oob {

class Skeleton : public Component {
public:
    using Component::Component;

    std::shared_ptr<CharacterModel> character;

    template <class F>
    static void Describe(F& f) {
        f.Field("character", &Skeleton::character);
    }

    void OnCreated() override { Build(); }
    // Builds the bones once (a second call does nothing); code that adds the component by hand after
    // the object's creation may call it at once. Without a character there are no bones.
    void Build();

    // The first child of the holder once built, null before or without a character.
    SceneObject* RootBone() const;
    // Bone k is CharacterModel::Bones()[k]: the root bone, then its descendants depth first.
    const std::vector<Ref<SceneObject>>& Bones() const { return _bones; }
    // Null when there is no such bone.
    SceneObject* Bone(std::string_view name) const;
    // Puts every bone back to the rest pose of the character file.
    void ResetToRest();

    // The listing skinning uses: rootBone, then all its descendants depth first in hierarchy order.
    static std::vector<Ref<SceneObject>> Listing(SceneObject& rootBone);

private:
    std::vector<Ref<SceneObject>> _bones;
    bool _built = false;
};

}  // namespace oob
