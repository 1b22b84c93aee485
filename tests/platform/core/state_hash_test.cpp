/*
 * Checks that the scene's state hash depends on the values its live components feed in and on
 * their order, and that StateHash tells apart values by their bits. The scene test changes
 * component fields and compares each new hash with one taken at the start.
 */
#include "platform/core/StateHash.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Scene.h"

namespace oob {
namespace {

struct Fed : Component {
    using Component::Component;
    float value = 0;
    void HashState(StateHash& hash) const override { hash.Add(value); }
};

// Does not override HashState, so its value must have no effect on the scene's hash.
struct Silent : Component {
    using Component::Component;
    float value = 0;
};

TEST(StateHash, TheSceneFoldsEveryLiveComponentInCreationOrder) {
    Scene scene;
    auto& a = scene.CreateObject("a").AddComponent<Fed>();
    auto& b = scene.CreateObject("b").AddComponent<Fed>();
    auto& silent = scene.CreateObject("s").AddComponent<Silent>();
    a.value = 1;
    b.value = 2;
    const std::uint64_t start = scene.HashState();
    EXPECT_EQ(scene.HashState(), start) << "reading it changes nothing";

    silent.value = 5;
    EXPECT_EQ(scene.HashState(), start) << "a component that feeds nothing is not in it";
    // Swaps the two values, which a plain sum would not notice.
    a.value = 2;
    b.value = 1;
    EXPECT_NE(scene.HashState(), start) << "the same values in another order";
    b.value = 2;
    EXPECT_NE(scene.HashState(), start);
    a.value = 1;
    EXPECT_EQ(scene.HashState(), start);

    b.Object().Destroy();
    // Destroy takes effect at the end of a frame, so the hash is read only after one has run.
    scene.Frame(0.02);
    EXPECT_NE(scene.HashState(), start) << "a destroyed component's state leaves it";
}

TEST(StateHash, ValuesThatCompareEqualButDifferInBitsDiffer) {
    const auto of = [](auto value) {
        StateHash hash;
        hash.Add(value);
        return hash.Value();
    };
    EXPECT_NE(of(0.0f), of(-0.0f));
    EXPECT_NE(of(0.0), of(-0.0));
    // The nearest float above 1, which differs in the last bit alone.
    EXPECT_NE(of(1.0f), of(std::nextafter(1.0f, 2.0f)));
    EXPECT_NE(of(glm::vec3(1, 2, 3)), of(glm::vec3(2, 1, 3)));
    EXPECT_NE(of(false), of(true));
    EXPECT_EQ(of(glm::vec3(1, 2, 3)), of(glm::vec3(1, 2, 3)));
}

}  // namespace
}  // namespace oob
