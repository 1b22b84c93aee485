// Level pieces placed by distance along the path, built from level files as the game builds them:
// reshaping the path moves the pieces with it and keeps their places along it.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "../content/TempContent.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/path/PathFollower.h"
#include "platform/path/PathPlacement.h"

namespace oob {
namespace {

// A level: a path, a road piece spanning a stretch, a marker off to the side, and the finish counted
// back from the end. Only the path's points differ between the variants.
std::string Level(const std::string& points) {
    return fmt::format(R"({{"object": {{"name": "level", "children": [
        {{"name": "path", "id": "path", "position": [2, 0, 1],
          "components": [{{"type": "Path", "points": {}}}]}},
        {{"name": "road", "scale": [3, 0.5, 1], "components": [
          {{"type": "PathPlacement", "path": {{"ref": "path", "component": "Path"}}, "distance": 4, "length": 6}}]}},
        {{"name": "marker", "components": [
          {{"type": "PathPlacement", "distance": 12, "side": 1.5, "height": 0.25}}]}},
        {{"name": "finish", "components": [{{"type": "PathPlacement", "distance": 2, "fromEnd": true}}]}}
    ]}}}})",
                       points);
}

const char* kStraight = "[[0, 0, 0], [0, 0, 30]]";
const char* kBent = "[[0, 0, 0], [0, 0, 8], [6, 1, 16], [14, 1, 18], [14, 0, 30]]";

class Placement : public ::testing::Test {
protected:
    Placement() {
        registry.AddComponent<Path>("Path");
        registry.AddComponent<PathPlacement>("PathPlacement");
        registry.AddComponent<PathFollower>("PathFollower");
    }
    SceneObject& Build(const char* points) {
        // A file of its own each time: templates are loaded once per path.
        const std::string file = "levels/level" + std::to_string(_built++) + ".json";
        dir.Write(file, Level(points));
        ContentErrors errors;
        auto templ = content.LoadTemplate(file, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return content.Instantiate(*templ, scene);
    }
    test::TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
    int _built = 0;
};

// Where along the path a point lies, and how far from the path it is.
struct Along {
    double distance;
    float off;
};
Along Locate(const Path& path, glm::vec3 world) {
    const PathSample nearest = path.Project(world);
    return {nearest.distance, glm::length(world - nearest.position)};
}

TEST_F(Placement, PiecesKeepTheirDistanceAlongThePathWhenItIsReshaped) {
    std::vector<glm::vec3> finishes;
    for (const char* points : {kStraight, kBent}) {
        SceneObject& level = Build(points);
        const Path& path = *level.FindChild("path")->GetComponent<Path>();
        SCOPED_TRACE(points);

        const SceneObject& marker = *level.FindChild("marker");
        const PathSample at = path.SampleAtDistance(12);
        const glm::quat frame = at.Rotation();
        EXPECT_LT(glm::length(marker.WorldPosition() - (at.position + frame * glm::vec3(1.5f, 0.25f, 0))),
                  1e-4f);
        // Sideways is across the path.
        EXPECT_NEAR(glm::dot(marker.WorldPosition() - at.position, at.forward), 0.0f, 1e-4f);

        const SceneObject& finish = *level.FindChild("finish");
        EXPECT_NEAR(Locate(path, finish.WorldPosition()).distance, path.Length() - 2, 1e-3);
        EXPECT_LT(Locate(path, finish.WorldPosition()).off, 1e-3f);
        finishes.push_back(finish.WorldPosition());

        // The road spans 4..10: its two ends (local z ±0.5 of a unit piece) lie on the path there.
        const SceneObject& road = *level.FindChild("road");
        const glm::vec3 start = road.TransformPoint({0, 0, -0.5f}), end = road.TransformPoint({0, 0, 0.5f});
        EXPECT_LT(glm::length(start - path.SampleAtDistance(4).position), 1e-3f);
        EXPECT_LT(glm::length(end - path.SampleAtDistance(10).position), 1e-3f);
        EXPECT_EQ(road.LocalScale().x, 3.0f);  // the authored width and thickness stay
        EXPECT_EQ(road.LocalScale().y, 0.5f);
        level.DestroyImmediate();
    }
    // The pieces did move with the reshaped path.
    EXPECT_GT(glm::length(finishes[0] - finishes[1]), 5.0f);
}

TEST_F(Placement, PathPointsAreLocalToThePathObject) {
    SceneObject& level = Build(kStraight);
    const Path& path = *level.FindChild("path")->GetComponent<Path>();
    EXPECT_LT(glm::length(path.SampleAtDistance(0).position - glm::vec3(2, 0, 1)), 1e-5f);
    EXPECT_LT(glm::length(level.FindChild("marker")->WorldPosition() - glm::vec3(2 + 1.5f, 0.25f, 13)),
              1e-4f);
}

TEST_F(Placement, PlaceAgainAfterThePathChangedFollowsIt) {
    SceneObject& level = Build(kStraight);
    Path& path = *level.FindChild("path")->GetComponent<Path>();
    path.points = {{0, 0, 0}, {0, 0, 10}, {10, 0, 20}};
    path.Rebuild();
    PathPlacement& marker = *level.FindChild("marker")->GetComponent<PathPlacement>();
    marker.Place();
    const Along along = Locate(path, marker.Object().WorldPosition());
    EXPECT_NEAR(along.distance, 12, 1e-3);
    EXPECT_NEAR(along.off, glm::length(glm::vec2(1.5f, 0.25f)), 1e-3f);
}

TEST_F(Placement, AFollowerInTheLevelStartsAtItsStartDistanceWhereverThePathIsListed) {
    dir.Write("levels/run.json", R"({"object": {"name": "level", "children": [
        {"name": "player", "components": [{"type": "PathFollower", "startDistance": 3}]},
        {"name": "path", "position": [0, 1, 0], "components": [{"type": "Path", "points": [[0, 0, 0], [0, 0, 10]]}]}
    ]}})");
    ContentErrors errors;
    auto templ = content.LoadTemplate("levels/run.json", errors);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    SceneObject& level = content.Instantiate(*templ, scene);
    const SceneObject& player = *level.FindChild("player");
    EXPECT_LT(glm::length(player.WorldPosition() - glm::vec3(0, 1, 3)), 1e-5f);
    EXPECT_NEAR(player.GetComponent<PathFollower>()->Progress(), 0.3, 1e-9);
}

TEST_F(Placement, ANegativeLengthIsRefusedWhereItIsWritten) {
    dir.Write("levels/bad.json", R"({"object": {"name": "level", "children": [
        {"name": "path", "components": [{"type": "Path", "points": [[0, 0, 0], [0, 0, 10]]}]},
        {"name": "road", "components": [{"type": "PathPlacement", "length": -1}]}]}})");
    ContentErrors errors;
    EXPECT_EQ(content.LoadTemplate("levels/bad.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].pointer, "/object/children/1/components/0/length");
}

}  // namespace
}  // namespace oob
