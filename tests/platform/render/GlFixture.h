// An offscreen window with the game's shaders loaded, for tests that draw and read pixels back.
// Uses SDL's offscreen driver, so no display server is needed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "platform/window/Window.h"

namespace oob::test {

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        window = Window::Create(options, &error);
        ASSERT_TRUE(window) << error;
        viewport = {0, 0, window->DrawableSize().x, window->DrawableSize().y};
        renderer = Renderer::Create(OOBLECK_SOURCE_CONTENT "/shaders", &error);
        ASSERT_TRUE(renderer) << error;
    }

    void TearDown() override {
        renderer.reset();  // GL objects go before the context
        window.reset();
    }

    // UI coordinates (origin lower left) to the read-back image (rows from the top).
    glm::u8vec4 PixelAt(const Bitmap& image, int x, int y) const { return image.At(x, image.height - 1 - y); }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    Viewport viewport;
};

inline ::testing::AssertionResult Near(glm::u8vec4 actual, glm::vec4 expected, int tolerance) {
    glm::ivec4 want(glm::round(expected * 255.0f));
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(actual[i]) - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(actual.x) << ", " << int(actual.y) << ", " << int(actual.z) << ", "
                   << int(actual.w) << ") is not within " << tolerance << " of (" << want.x << ", " << want.y
                   << ", " << want.z << ", " << want.w << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace oob::test
