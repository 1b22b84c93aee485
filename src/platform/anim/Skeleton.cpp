/*
 * Turns a character's bone list into a tree of scene objects and moves them to the rest pose.
 * Build appends one entry to _bones per bone in the character's order, and ResetToRest depends on
 * that shared index. Listing gets the same kind of order from the live hierarchy instead.
 */
#include "platform/anim/Skeleton.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace oob {

void Skeleton::Build() {
    if (_built || !character) return;
    _built = true;
    if (Object().ChildCount() > 0)
        Log::Format("skeleton '{}': the holder has children of its own; the root bone comes after them",
                    Object().Name());
    const auto& bones = character->Bones();
    _bones.reserve(bones.size());
    for (const CharacterBone& bone : bones) {
        // The parent's object is taken from the entries already made, so a parent has to precede
        // its children in the list.
        SceneObject* parent = bone.parent < 0 ? &Object() : _bones[std::size_t(bone.parent)].Get();
        SceneObject& object = GetScene().CreateObject(bone.name, parent);
        object.SetLayer(Object().Layer());
        _bones.emplace_back(&object);
    }
    ResetToRest();
}

SceneObject* Skeleton::RootBone() const { return _bones.empty() ? nullptr : _bones.front().Get(); }

SceneObject* Skeleton::Bone(std::string_view name) const {
    for (const Ref<SceneObject>& bone : _bones)
        if (bone && bone->Name() == name) return bone.Get();
    return nullptr;
}

void Skeleton::ResetToRest() {
    if (!character) return;
    const auto& bones = character->Bones();
    for (std::size_t k = 0; k < _bones.size() && k < bones.size(); ++k) {
        SceneObject* object = _bones[k].Get();
        // A bone whose object is gone is skipped; the others still return to rest.
        if (!object) continue;
        object->SetLocalPosition(bones[k].position);
        object->SetLocalRotation(bones[k].rotation);
        object->SetLocalScale(bones[k].scale);
    }
}

std::vector<Ref<SceneObject>> Skeleton::Listing(SceneObject& rootBone) {
    std::vector<Ref<SceneObject>> listing;
    std::vector<SceneObject*> stack = {&rootBone};
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        listing.emplace_back(object);
        // Pushed last to first so that the first child is popped next: a root with children A and
        // B lists root, A, A's descendants, B.
        for (std::size_t i = object->ChildCount(); i-- > 0;) stack.push_back(&object->Child(i));
    }
    return listing;
}

}  // namespace oob
