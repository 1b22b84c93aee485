// Builds particle effects from effect files written into a temporary content root, with simulation
// switched on for the test and off again after it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TempContent.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/particles/ParticleContent.h"

namespace oob::test {

class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleEffect::SetSimulationEnabled(true);
        RegisterParticleContent(_registry);
    }
    void TearDown() override { ParticleEffect::SetSimulationEnabled(false); }

    // An object file with one effect whose fields are the JSON members given ("\"duration\": 2").
    static std::string EffectFile(const std::string& fields, const std::string& children = "") {
        return R"({"object": {"name": "effect", "components": [{"type": "ParticleEffect")" +
               (fields.empty() ? "" : ", " + fields) + "}]" +
               (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}}";
    }
    // A child object for EffectFile's children.
    static std::string Child(const std::string& name, const std::string& fields, bool active = true) {
        return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
               R"(, "components": [{"type": "ParticleEffect")" + (fields.empty() ? "" : ", " + fields) + "}]}";
    }

    Content& GetContent() {
        if (!_content) _content = std::make_unique<Content>(_files.Root(), _registry);
        return *_content;
    }

    ContentErrors LoadErrors(const std::string& text) {
        const std::string path = "effects/e" + std::to_string(_next++) + ".json";
        _files.Write(path, text);
        ContentErrors errors;
        GetContent().LoadTemplate(path, errors);
        return errors;
    }

    // Built as a root of scene, its first-enabled steps run (so playOnStart has played).
    SceneObject& Build(Scene& scene, const std::string& text) {
        const std::string path = "effects/e" + std::to_string(_next++) + ".json";
        _files.Write(path, text);
        ContentErrors errors;
        auto templ = GetContent().LoadTemplate(path, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        if (!templ) throw std::runtime_error("effect file refused");
        SceneObject& object = GetContent().Instantiate(*templ, scene);
        scene.RunFirstEnabled();
        return object;
    }
    ParticleEffect& BuildEffect(Scene& scene, const std::string& fields) {
        return *Build(scene, EffectFile(fields)).GetComponent<ParticleEffect>();
    }

    // Whole frames of 1/60 s.
    static void Run(Scene& scene, double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) scene.Frame(1.0 / 60);
    }

    TempContent _files;
    TypeRegistry _registry;
    std::unique_ptr<Content> _content;
    int _next = 0;
};

}  // namespace oob::test
