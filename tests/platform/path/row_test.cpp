// A row of copies of a piece along the path (a coin row): each copy on the path at its distance,
// lifted in the path's frame and in place before its own creation step, and none past the path's end.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "../content/TempContent.h"
#include "Footprint.h"
#include "platform/content/Content.h"
#include "platform/core/Scene.h"
#include "platform/path/PathRow.h"

namespace oob {
namespace {

using test::Footprint;

// Fixture for rows built from real level files: each test writes a level into a temporary folder,
// loads it as a template and instantiates it in the scene. The coin piece carries a Footprint, so
// a test can compare where a copy was created with where it ended up.
class Row : public ::testing::Test {
protected:
    Row() {
        registry.AddComponent<Path>("Path");
        registry.AddComponent<PathRow>("PathRow");
        registry.AddComponent<Footprint>("Footprint");
        Content::SetCurrent(&content);
        dir.Write("pieces/coin.json", R"({"object": {"name": "coin", "components": [{"type": "Footprint"}]}})");
    }
    // Runs before the members are destroyed, so the current pointer never outlives the content it
    // points to.
    ~Row() override { Content::SetCurrent(nullptr); }

    SceneObject& Build(const std::string& points, const std::string& row) {
        // A fresh name for each level, since a template is loaded once per path and a reused name
        // would bring back the earlier level.
        const std::string file = fmt::format("levels/level{}.json", _built++);
        // Doubled braces are literal ones to fmt. The row text lands after a comma inside the
        // component, so it must be bare JSON members, at least one, without braces of its own.
        dir.Write(file, fmt::format(R"({{"object": {{"name": "level", "children": [
            {{"name": "path", "components": [{{"type": "Path", "points": {}}}]}},
            {{"name": "row", "components": [{{"type": "PathRow", "piece": "pieces/coin.json", {}}}]}}]}}}})",
                                    points, row));
        ContentErrors errors;
        auto templ = content.LoadTemplate(file, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return content.Instantiate(*templ, scene);
    }
    int _built = 0;

    // The folder and registry must stay above content, whose initializer uses both.
    test::TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
};

TEST_F(Row, CopiesStandOnThePathAtTheirDistancesAndStopAtItsEnd) {
    struct Case {
        const char* name;
        const char* points;
        int count;
        int built;  // copies within the path
    };
    const Case cases[] = {
        {"straight", "[[0, 0, 0], [0, 0, 40]]", 5, 5},
        {"bend", "[[0, 0, 0], [0, 0, 10], [10, 0, 20], [20, 0, 20]]", 6, 6},
        {"past the end", "[[0, 0, 0], [0, 0, 12]]", 8, 4},  // 4, 6.5, 9, 11.5 fit; 14 does not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& level =
            Build(c.points, fmt::format(R"("distance": 4, "count": {}, "spacing": 2.5, "height": 1.5)", c.count));
        const Path& path = *level.FindChild("path")->GetComponent<Path>();
        const SceneObject& row = *level.FindChild("row");
        // Fatal checks, because the loop below indexes children up to this count.
        ASSERT_EQ(row.GetComponent<PathRow>()->PieceCount(), c.built);
        ASSERT_EQ(row.ChildCount(), static_cast<std::size_t>(c.built));
        for (int i = 0; i < c.built; ++i) {
            const SceneObject& holder = row.Child(static_cast<std::size_t>(i));
            // Copy 3 of the last case is at 4 + 2.5 * 3 = 11.5, still inside its 12 units.
            const PathSample at = path.SampleAtDistance(4 + 2.5 * i);
            const glm::vec3 lift = at.Rotation() * glm::vec3(0, 1.5f, 0);
            EXPECT_LT(glm::length(holder.WorldPosition() - (at.position + lift)), 1e-3f) << "copy " << i;
            // The row's child is a holder that carries the placement; the coin hangs below it.
            const SceneObject& coin = holder.Child(0);
            // Compared exactly: even a slight move after creation fails.
            EXPECT_EQ(coin.GetComponent<Footprint>()->created, coin.WorldPosition()) << "copy " << i;
        }
        // The cases share one scene, so each level goes before the next is built.
        level.DestroyImmediate();
    }
}

}  // namespace
}  // namespace oob
