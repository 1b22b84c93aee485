// An offscreen window with a SceneRenderer and a Scene to fill, for tests that draw whole scenes;
// helpers build cameras, meshes and UI elements the way content does.
#pragma once

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "GlFixture.h"
#include "platform/camera/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIRect.h"

namespace oob::test {

// Tests fill the scene through the helpers and then call DrawAndRead. The helpers dereference
// scene, so they work only after SetUp has succeeded.
class SceneFixture : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the renderer would be created with no working GL setup behind it.
        if (HasFatalFailure()) return;
        std::string error;
        sceneRenderer = SceneRenderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", "", &error);
        ASSERT_TRUE(sceneRenderer) << error;
        scene = std::make_unique<Scene>();
    }

    void TearDown() override {
        // The skybox is static state that outlives a test, so it is cleared here or the next test
        // would inherit it. The scene and renderer go before the base TearDown because GL
        // resources must be released while the context exists. Resetting a null pointer does
        // nothing, so this also works after a failed SetUp.
        RenderSettings::SetSkybox(nullptr);
        scene.reset();
        sceneRenderer.reset();
        GlFixture::TearDown();
    }

    // A sky of one colour, so what lies over it is known exactly.
    void PlainSky(glm::vec4 colour) {
        auto sky = std::make_shared<Material>("sky");
        // Equal top and bottom colours make any blend between them constant. The sky stays set
        // until it is replaced or TearDown clears it.
        sky->SetColor("_TopColor", colour);
        sky->SetColor("_BottomColor", colour);
        RenderSettings::SetSkybox(sky);
    }

    // The position must differ from the target, since normalising a zero vector gives NaN, and the
    // view must not be straight up or down, where the fixed up vector gives no sideways axis. From
    // (0, 0, 10) to the origin the direction is (0, 0, -1), which means no rotation.
    Camera& AddCamera(glm::vec3 position, glm::vec3 target = glm::vec3(0)) {
        SceneObject& object = scene->CreateObject("Main Camera");
        object.SetLocalPosition(position);
        object.SetLocalRotation(glm::quatLookAt(glm::normalize(target - position), glm::vec3(0, 1, 0)));
        return object.AddComponent<Camera>();
    }

    SceneObject& AddMesh(const std::string& name, const std::string& mesh, std::shared_ptr<Material> material,
                         glm::vec3 position, glm::vec3 scale = glm::vec3(1), SceneObject* parent = nullptr) {
        SceneObject& object = scene->CreateObject(name, parent);
        object.SetLocalPosition(position);
        object.SetLocalScale(scale);
        object.AddComponent<MeshHolder>().mesh = mesh;
        object.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(material));
        return object;
    }

    // Each call makes a new Material, so meshes meant to share one must be given the same pointer.
    // Another shader has to read _BaseColor for the colour to show.
    static std::shared_ptr<Material> Colour(glm::vec4 colour, const std::string& shader = "unlit") {
        auto material = std::make_shared<Material>(shader);
        material->SetColor("_BaseColor", colour);
        return material;
    }

    static std::shared_ptr<Material> GameMaterial(const std::string& name) {
        std::string error;
        auto material = LoadMaterialFile(OOBLECK_SOURCE_CONTENT "/materials/" + name + ".json", error);
        // ASSERT cannot be used in a function that returns a value, so a failed load marks the
        // test as failed but still returns null to it.
        EXPECT_TRUE(material) << error;
        return material;
    }

    SceneObject& AddCanvas() {
        SceneObject& object = scene->CreateObject("Canvas");
        object.AddComponent<Canvas>();
        return object;
    }

    // A UIRect child placed like content places one: anchors, pivot, position and size in reference units.
    SceneObject& AddRect(const std::string& name, SceneObject& parent, glm::vec2 anchorMin,
                         glm::vec2 anchorMax, glm::vec2 position = {0, 0}, glm::vec2 size = {0, 0},
                         glm::vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& object = scene->CreateObject(name, &parent);
        auto& rect = object.AddComponent<UIRect>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.pivot = pivot;
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        return object;
    }

    // Anchors at opposite corners with AddRect's default zero position and size make the rect
    // match its parent: 1080 x 1920 inside 1080 x 1920.
    SceneObject& AddFullScreen(const std::string& name, SceneObject& parent) {
        return AddRect(name, parent, {0, 0}, {1, 1});
    }

    // The text goes onto an existing object, so place that object first, for example with AddRect.
    TextLabel& AddLabel(SceneObject& object, const std::string& text, float fontSize,
                        TextLabel::Alignment alignment = TextLabel::Alignment::Centre,
                        glm::vec4 colour = {1, 1, 1, 1}) {
        auto& label = object.AddComponent<TextLabel>();
        label.SetText(text);
        label.fontSize = fontSize;
        label.alignment = alignment;
        label.colour = colour;
        return label;
    }

    Bitmap DrawAndRead(float stepBlend = 1) {
        sceneRenderer->Draw(*scene, viewport, stepBlend);
        return ReadFramebuffer(viewport);
    }

    // Members are destroyed in reverse order, so the scene goes before the renderer here too, as
    // in TearDown.
    std::unique_ptr<SceneRenderer> sceneRenderer;
    std::unique_ptr<Scene> scene;
};

}  // namespace oob::test
