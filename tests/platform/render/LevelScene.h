// A placeholder level with a start screen over it, built in code from the game's materials: ground
// boxes, an oobleck pool, water, a glass panel, a capsule player, a finish line, a title, the money counter
// with its gem and a big start button. The picture test and the render benchmark draw it.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

namespace oob::test {

// The pointers refer to objects created through the Scene given to BuildLevelScene. This struct
// frees nothing, so use them only while that scene and those objects exist.
struct LevelScene {
    SceneObject* player = nullptr;
    SceneObject* pool = nullptr;
    SceneObject* finish = nullptr;
    TextLabel* title = nullptr;
    TextLabel* money = nullptr;
    SceneObject* button = nullptr;
    std::string error;  // set when a material file failed
};

inline LevelScene BuildLevelScene(Scene& scene, const std::string& contentDir) {
    LevelScene level;
    auto material = [&](const std::string& name) {
        std::string error;
        auto loaded = LoadMaterialFile(contentDir + "/materials/" + name + ".json", error);
        // Only the first failure is kept: if ground and water both fail, ground's message stays.
        // The build goes on with the null material, so check error before relying on the picture.
        if (!loaded && level.error.empty()) level.error = error;
        return loaded;
    };
    // Each call returns the new object by reference so that the caller can keep its address, as
    // the pool, finish and player do. Positions and scales are local to the parent.
    auto mesh = [&](const char* name, const char* shape, const std::shared_ptr<Material>& with,
                    glm::vec3 position, glm::vec3 scale, SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& object = scene.CreateObject(name, parent);
        object.SetLocalPosition(position);
        object.SetLocalScale(scale);
        object.AddComponent<MeshHolder>().mesh = shape;
        object.AddComponent<MeshRenderer>().SetSharedMaterial(with);
        return object;
    };

    SceneObject& camera = scene.CreateObject("Main Camera");
    camera.SetLocalPosition({0, 4.5f, 8});
    // A negative turn about x tips the view along -z downwards. From height 4.5 at 24 degrees it
    // meets y = 0 about 10.1 units ahead, near z = -2.1, so the player, the pool and the finish
    // lie along the view.
    camera.SetLocalRotation(glm::angleAxis(glm::radians(-24.0f), glm::vec3(1, 0, 0)));
    camera.AddComponent<Camera>().fieldOfView = 55;

    SceneObject& sun = scene.CreateObject("Sun");
    // The right-hand rotation applies first: pitch down by 55 degrees, then turn about the upright
    // axis by 35. A local -z axis ends near (-0.33, -0.82, -0.47); swapping the factors would give
    // another direction.
    sun.SetLocalRotation(glm::angleAxis(glm::radians(35.0f), glm::vec3(0, 1, 0)) *
                         glm::angleAxis(glm::radians(-55.0f), glm::vec3(1, 0, 0)));
    sun.AddComponent<DirectionalLight>();

    // Each file is loaded once and its Material shared, so the four ground boxes use one object
    // and a change to it shows on all of them.
    auto ground = material("ground"), oobleck = material("oobleck"), water = material("water");
    auto player = material("player"), finish = material("finish"), glass = material("glass");
    SceneObject& track = scene.CreateObject("Level");
    mesh("Water", "plane", water, {0, -0.7f, -40}, {300, 1, 300}, &track);
    mesh("Start", "box", ground, {0, -0.5f, 0}, {3.2f, 1, 10}, &track);
    // Taking the box mesh as one unit across, the pool runs from z = -5 to -10 and meets Start and
    // Middle without a gap. Its top is at -0.05, just under the ground's 0, while the rims rise to
    // 0.2.
    level.pool = &mesh("Pool", "box", oobleck, {0, -0.55f, -7.5f}, {3.2f, 1, 5}, &track);
    mesh("PoolRimLeft", "box", ground, {-1.75f, -0.4f, -7.5f}, {0.3f, 1.2f, 5}, &track);
    mesh("PoolRimRight", "box", ground, {1.75f, -0.4f, -7.5f}, {0.3f, 1.2f, 5}, &track);
    mesh("Middle", "box", ground, {0, -0.5f, -16}, {3.2f, 1, 12}, &track);
    mesh("Glass", "box", glass, {0, 0.7f, -13}, {3.2f, 1.4f, 0.1f}, &track);
    // The strip is centred just above the ground so that its top face does not share a plane with
    // Middle's and flicker.
    level.finish = &mesh("Finish", "box", finish, {0, 0.01f, -20}, {3.2f, 0.04f, 0.8f}, &track);
    for (float x : {-1.5f, 1.5f})
        mesh("Post", "cylinder", finish, {x, 0.8f, -20}, {0.15f, 0.8f, 0.15f}, &track);
    level.player = &mesh("Player", "capsule", player, {0, 0.6f, 1.5f}, {0.6f, 0.6f, 0.6f}, &track);

    // The start screen, in the canvas's 1080 x 1920 reference units.
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto rect = [&](const char* name, SceneObject& parent, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size, glm::vec2 pivot = {0.5f, 0.5f}) -> SceneObject& {
        SceneObject& object = scene.CreateObject(name, &parent);
        auto& r = object.AddComponent<UIRect>();
        // Both anchors are the same point, so nothing stretches with the parent and sizeDelta is
        // the element's whole size.
        r.anchorMin = r.anchorMax = anchor;
        r.pivot = pivot;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return object;
    };
    auto label = [](SceneObject& object, const char* text, float size,
                    TextLabel::Alignment alignment) -> TextLabel& {
        auto& l = object.AddComponent<TextLabel>();
        l.SetText(text);
        l.fontSize = size;
        l.alignment = alignment;
        return l;
    };
    // This object only groups the start screen's elements and gets no UIRect of its own.
    SceneObject& panel = scene.CreateObject("StartPanel", &canvas);
    SceneObject& counter = rect("MoneyCounter", panel, {1, 1}, {-40, -50}, {380, 120}, {1, 1});
    counter.AddComponent<Image>().colour = {0.05f, 0.1f, 0.2f, 0.45f};
    // The label is 340 wide and centred 10 left of the middle of a 380 wide counter, so it spans
    // 10 to 350 and right-aligned text keeps 30 units clear of the edge.
    level.money = &label(rect("Money", counter, {0.5f, 0.5f}, {-10, 0}, {340, 120}), "125<sprite index=0>",
                         78, TextLabel::Alignment::Right);
    level.title = &label(rect("Title", panel, {0.5f, 1}, {0, -330}, {1000, 220}), "Level 1", 150,
                         TextLabel::Alignment::Centre);
    level.button = &rect("StartButton", panel, {0.5f, 0}, {0, 250}, {760, 200});
    level.button->AddComponent<Image>().colour = {0.15f, 0.72f, 0.36f, 1};
    label(rect("Label", *level.button, {0.5f, 0.5f}, {0, 0}, {760, 200}), "TAP TO PLAY", 88,
          TextLabel::Alignment::Centre);
    // Measured from the bottom, the button covers 150 to 350 and the hint 420 to 520, which leaves
    // 70 units between them.
    auto& hint = label(rect("Hint", panel, {0.5f, 0}, {0, 470}, {1000, 100}),
                       "Hold to melt, release to stand", 54, TextLabel::Alignment::Centre);
    hint.colour = {1, 1, 1, 0.9f};
    return level;
}

}  // namespace oob::test
