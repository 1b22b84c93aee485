// What the loader refuses before the JSON library sees a file: deep nesting, large files and
// paths that lead out of the content root.
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/content/JsonFile.h"

namespace oob::test {
namespace {

namespace fs = std::filesystem;

class ContentLimits : public ::testing::Test {
protected:
    ContentLimits() { RegisterTestTypes(registry); }
    ContentErrors LoadPalette(const std::string& rel) {
        ContentErrors errors;
        Content content(dir.Root(), registry);
        palette = content.LoadAsset<Palette>(rel, errors);
        return errors;
    }

    TempContent dir;
    TypeRegistry registry;
    std::shared_ptr<Palette> palette;
};

std::string Nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(ContentLimits, NestingDeeperThan64IsRefusedAtItsLineAndColumn) {
    // The top-level object is one level, so 63 arrays inside it reach the limit exactly.
    dir.Write("data/at-limit.json", "{\"type\": \"Palette\",\n\"colors\": " + Nested(63) + "}");
    auto errors = LoadPalette("data/at-limit.json");
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].line, 0) << "parsed; only the value is wrong: " << errors[0].ToString();
    EXPECT_EQ(errors[0].pointer, "/colors/0");

    dir.Write("data/deep.json", "{\"type\": \"Palette\",\n\"colors\": " + Nested(64) + "}");
    errors = LoadPalette("data/deep.json");
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].ToString(), "content/data/deep.json:2:74: nesting deeper than 64 levels");

    // Brackets inside strings are text, not nesting.
    dir.Write("data/text.json", "{\"type\": \"Palette\", \"note\": \"" + Nested(200) + "\"}");
    errors = LoadPalette("data/text.json");
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].pointer, "/note") << "an unknown field, not a nesting error";

    dir.Write("data/bomb.json", std::string(1'000'000, '['));
    errors = LoadPalette("data/bomb.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("nesting deeper than 64"), std::string::npos);
}

TEST_F(ContentLimits, FilesOver16MiBAreRefused) {
    const std::string head = R"({"type": "Palette", "colors": [[1, 1, 1, 1]]})";
    dir.Write("data/full.json", head + std::string(kMaxContentFileBytes - head.size(), ' '));
    auto errors = LoadPalette("data/full.json");
    EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->colors.size(), 1u);

    dir.Write("data/over.json", head + std::string(kMaxContentFileBytes - head.size() + 1, ' '));
    errors = LoadPalette("data/over.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "content/data/over.json");
    EXPECT_NE(errors[0].message.find("larger than 16 MiB"), std::string::npos);
}

TEST_F(ContentLimits, SymlinksMayNotLeadOutOfTheRoot) {
    const std::string text = R"({"type": "Palette", "colors": []})";
    dir.Write("data/real.json", text);
    std::ofstream(dir.Outside() / "secret.json") << text;
    fs::create_directories(dir.Outside() / "elsewhere");
    std::ofstream(dir.Outside() / "elsewhere" / "a.json") << text;
    fs::create_symlink(dir.Root() / "data" / "real.json", dir.Root() / "data" / "inside.json");
    fs::create_symlink(dir.Outside() / "secret.json", dir.Root() / "data" / "out.json");
    fs::create_directory_symlink(dir.Outside() / "elsewhere", dir.Root() / "data" / "linked");

    EXPECT_TRUE(LoadPalette("data/inside.json").empty());
    for (const char* rel : {"data/out.json", "data/linked/a.json", "data/../../secret.json"}) {
        SCOPED_TRACE(rel);
        const auto errors = LoadPalette(rel);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].message.find("leads out of the content root") != std::string::npos ||
                    errors[0].message.find("leaves the content root") != std::string::npos)
            << errors[0].ToString();
        EXPECT_EQ(palette, nullptr);
    }
}

}  // namespace
}  // namespace oob::test
