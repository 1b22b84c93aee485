// Texts stay on the screen while they animate: the game's own scene plays each tutorial line's pop-in,
// whose elastic overshoot grows it past its settled size, and every label's letters are laid out as they
// are drawn, frame by frame, at a small and a tall phone's size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "app/Game.h"
#include "platform/core/Log.h"
#include "platform/render/LabelLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLabel.h"
#include "ui/ProcessPanel.h"

namespace oob {
namespace {

std::vector<const TextLabel*> ShownLabels(const Scene& scene) {
    std::vector<const TextLabel*> labels;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        for (const TextLabel* label : scene.Root(i).GetComponentsInChildren<TextLabel>())
            if (label->IsEnabled() && label->EffectiveOpacity() > 0) labels.push_back(label);
    return labels;
}

TEST(TextFit, EveryLabelStaysInTheSafeAreaThroughoutEachPromptsPopIn) {
    std::string error;
    const auto font = Font::FromFile(Font::DefaultPath(), &error);
    ASSERT_TRUE(font) << error;
    const std::vector<std::string> prompts{"HOLD TO JUMP, RELEASE TO HIT DOWN", "TAP-TAP-TAP TO GET UP",
                                           "DON'T HIT THE GLASS"};
    const glm::ivec2 screens[] = {{540, 960}, {1080, 2400}};
    Log::SetEchoToStderr(false);
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        TempDir dir;
        std::ofstream(dir / "tap.jsonl") << R"({"frame": 30, "tap": "StartButton"})" << "\n";
        Options options;
        options.headless = true;
        options.contentDir = OOBLECK_SOURCE_CONTENT;
        options.dataDir = dir / "data";
        options.inputFile = dir / "tap.jsonl";
        options.level = 2;  // no tutorial of its own to change the line meanwhile
        std::ostringstream err;
        int code = 0;
        auto game = Game::Create(options, err, code);
        ASSERT_TRUE(game) << err.str();
        Canvas::SetScreenSize(screen.x, screen.y);
        const Rect2 safe = Canvas::SafeRect();
        for (int frame = 0; frame < 60; ++frame) game->Frame(1.0 / 60);
        // Game time stands still, as in a tutorial's freeze, so the run goes on; the line animates in real time.
        game->GetScene().GetTime().timeScale = 0;
        for (const std::string& prompt : prompts) {
            SCOPED_TRACE(prompt);
            ProcessPanel::Default().SetTutorialText(prompt);
            float widest = 0;
            // The shrink, then the 4 s pop-in and a little after, as the window draws them.
            for (int frame = 0; frame < 4.5 * 60; ++frame) {
                game->Frame(1.0 / 60);
                for (const TextLabel* label : ShownLabels(game->GetScene())) {
                    const TextLayout layout = LayOutLabel(*font, *label);
                    if (layout.quads.empty()) continue;
                    const QuadBounds bounds = BoundsOf(layout);
                    if (label->text == prompt) widest = std::max(widest, bounds.max.x - bounds.min.x);
                    ASSERT_GE(bounds.min.x, safe.x - 0.5f) << label->text << " at frame " << frame;
                    ASSERT_LE(bounds.max.x, safe.Max().x + 0.5f) << label->text << " at frame " << frame;
                    ASSERT_GE(bounds.min.y, safe.y - 0.5f) << label->text << " at frame " << frame;
                    ASSERT_LE(bounds.max.y, safe.Max().y + 0.5f) << label->text << " at frame " << frame;
                }
            }
            // The overshoot was among the frames: at its peak the line is wider than once settled.
            const TextLabel* line = nullptr;
            for (const TextLabel* label : ShownLabels(game->GetScene()))
                if (label->text == prompt) line = label;
            ASSERT_TRUE(line) << "the prompt is shown";
            const QuadBounds settled = BoundsOf(LayOutLabel(*font, *line));
            EXPECT_GT(widest, (settled.max.x - settled.min.x) * 1.2f);
        }
        std::ostringstream out;
        game->Finish(out);
    }
    Canvas::SetScreenSize(1080, 1920);
    Log::SetEchoToStderr(true);
}

}  // namespace
}  // namespace oob
