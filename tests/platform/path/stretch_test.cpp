// A road laid along a stretch of the path from a piece template: straight stretches take one piece,
// bends a fan of short ones that stay on the path, and each piece is in place before its creation step.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "../content/TempContent.h"
#include "Footprint.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/path/PathStretch.h"

namespace oob {
namespace {

using test::Footprint;

class Stretch : public ::testing::Test {
protected:
    Stretch() {
        registry.AddComponent<Path>("Path");
        registry.AddComponent<PathStretch>("PathStretch");
        registry.AddComponent<Footprint>("Footprint");
        Content::SetCurrent(&content);
        dir.Write("pieces/road.json",
                  R"({"object": {"name": "road", "components": [{"type": "Footprint"}]}})");
    }
    ~Stretch() override { Content::SetCurrent(nullptr); }

    SceneObject& Build(const std::string& points, float tolerance = 0.02f, float overlap = 0) {
        // A file of its own each time: templates are loaded once per path.
        const std::string file = fmt::format("levels/level{}.json", _built++);
        dir.Write(file, fmt::format(R"({{"object": {{"name": "level", "children": [
            {{"name": "path", "components": [{{"type": "Path", "points": {}}}]}},
            {{"name": "road", "components": [{{"type": "PathStretch", "piece": "pieces/road.json",
              "distance": 5, "length": 20, "height": -0.5, "tolerance": {}, "overlap": {}}}]}}]}}}})",
                                    points, tolerance, overlap));
        ContentErrors errors;
        auto templ = content.LoadTemplate(file, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return content.Instantiate(*templ, scene);
    }
    int _built = 0;

    test::TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
};

TEST_F(Stretch, PiecesJoinEndToEndOnThePathAndStayWithinTheTolerance) {
    struct Case {
        const char* name;
        std::string points;
        float tolerance;
        int atLeast, atMost;
    };
    const Case cases[] = {
        {"straight", "[[0, 0, 0], [0, 0, 40]]", 0.02f, 1, 1},
        {"bend", "[[0, 0, 0], [0, 0, 10], [10, 0, 20], [20, 0, 20]]", 0.02f, 4, 256},
        {"bend, loose", "[[0, 0, 0], [0, 0, 10], [10, 0, 20], [20, 0, 20]]", 0.5f, 2, 6},
        {"ramp", "[[0, 0, 0], [0, 0, 10], [0, 4, 20], [0, 4, 40]]", 0.02f, 2, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& level = Build(c.points, c.tolerance);
        const Path& path = *level.FindChild("path")->GetComponent<Path>();
        const SceneObject& road = *level.FindChild("road");
        const int count = road.GetComponent<PathStretch>()->PieceCount();
        EXPECT_GE(count, c.atLeast);
        EXPECT_LE(count, c.atMost);
        ASSERT_EQ(road.ChildCount(), static_cast<std::size_t>(count));
        const glm::vec3 down(0, -0.5f, 0);
        for (int i = 0; i < count; ++i) {
            const SceneObject& holder = road.Child(static_cast<std::size_t>(i));
            const double from = 5 + 20.0 * i / count, to = 5 + 20.0 * (i + 1) / count;
            // A unit piece's ends (local z ±0.5) on the path, lowered by the height offset in its frame.
            const glm::vec3 start = holder.TransformPoint({0, 0, -0.5f}) - holder.TransformDirection(down);
            const glm::vec3 end = holder.TransformPoint({0, 0, 0.5f}) - holder.TransformDirection(down);
            EXPECT_LT(glm::length(start - path.SampleAtDistance(from).position), 1e-3f) << "piece " << i;
            EXPECT_LT(glm::length(end - path.SampleAtDistance(to).position), 1e-3f) << "piece " << i;
            // Its middle is no farther from the path than the tolerance.
            const glm::vec3 middle = holder.TransformPoint({0, 0, 0}) - holder.TransformDirection(down);
            EXPECT_LE(glm::length(middle - path.SampleAtDistance(0.5 * (from + to)).position),
                      c.tolerance + 1e-3f);
            // The piece was where it lies when its creation step ran.
            const SceneObject& piece = holder.Child(0);
            EXPECT_EQ(piece.GetComponent<Footprint>()->created, piece.WorldPosition()) << "piece " << i;
        }
        level.DestroyImmediate();
    }
}

// Straight copies meeting at an angle leave a wedge on the outside of the bend: each reaches past its
// joints by the overlap, along its own chord, while the stretch itself starts and ends where it did.
TEST_F(Stretch, CopiesReachPastTheirJointsButNotPastTheStretchEnds) {
    SceneObject& level = Build("[[0, 0, 0], [0, 0, 10], [10, 0, 20], [20, 0, 20]]", 0.1f, 0.25f);
    const Path& path = *level.FindChild("path")->GetComponent<Path>();
    const SceneObject& road = *level.FindChild("road");
    const int count = road.GetComponent<PathStretch>()->PieceCount();
    ASSERT_GE(count, 3);
    const glm::vec3 down(0, -0.5f, 0);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(fmt::format("piece {}", i));
        const SceneObject& holder = road.Child(static_cast<std::size_t>(i));
        const glm::vec3 from = path.SampleAtDistance(5 + 20.0 * i / count).position;
        const glm::vec3 to = path.SampleAtDistance(5 + 20.0 * (i + 1) / count).position;
        const glm::vec3 start = holder.TransformPoint({0, 0, -0.5f}) - holder.TransformDirection(down);
        const glm::vec3 end = holder.TransformPoint({0, 0, 0.5f}) - holder.TransformDirection(down);
        const glm::vec3 along = glm::normalize(to - from);
        const float back = i == 0 ? 0 : 0.25f, ahead = i + 1 == count ? 0 : 0.25f;
        EXPECT_LT(glm::length(start - (from - back * along)), 1e-3f);
        EXPECT_LT(glm::length(end - (to + ahead * along)), 1e-3f);
    }
    level.DestroyImmediate();
}

TEST_F(Stretch, AStretchPastTheEndStopsThere) {
    SceneObject& level = Build("[[0, 0, 0], [0, 0, 12]]");
    const SceneObject& road = *level.FindChild("road");
    ASSERT_EQ(road.ChildCount(), 1u);
    const SceneObject& holder = road.Child(0);
    EXPECT_NEAR(holder.LocalScale().z, 7.0f, 1e-4f);  // 5..12 of 5..25
}

}  // namespace
}  // namespace oob
