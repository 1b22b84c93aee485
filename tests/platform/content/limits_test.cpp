// What the loader refuses before the JSON library sees a file (deep nesting, large files, paths that
// lead out of the content root), numbers no field can hold, and template trees too deep or too big to build.
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/content/JsonFile.h"
#include "platform/content/Template.h"

namespace oob::test {
namespace {

namespace fs = std::filesystem;

class ContentLimits : public ::testing::Test {
protected:
    ContentLimits() { RegisterTestTypes(registry); }
    // Each call uses a new Content, so nothing loaded by an earlier call is reused. The palette
    // member is overwritten each time, with null when the load is refused, and keeps the asset
    // after the Content is gone.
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

// All the opening brackets, then as many closing ones: Nested(2) is "[[]]".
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

    // The brackets are never closed, so the text is malformed as well; the error must be about the
    // nesting and not about the missing end.
    dir.Write("data/bomb.json", std::string(1'000'000, '['));
    errors = LoadPalette("data/bomb.json");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("nesting deeper than 64"), std::string::npos);
}

TEST_F(ContentLimits, FilesOver16MiBAreRefused) {
    const std::string head = R"({"type": "Palette", "colors": [[1, 1, 1, 1]]})";
    // Trailing spaces are legal JSON and bring the file to an exact size without changing its
    // value. A file of exactly kMaxContentFileBytes loads and one more space is refused, so the
    // limit is inclusive.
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
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a load. Its text is a valid palette, which leaves its place as the only reason to
    // refuse it.
    std::ofstream(dir.Outside() / "secret.json") << text;
    fs::create_directories(dir.Outside() / "elsewhere");
    std::ofstream(dir.Outside() / "elsewhere" / "a.json") << text;
    // This link ends inside the root and must keep working: links are judged by where they lead.
    fs::create_symlink(dir.Root() / "data" / "real.json", dir.Root() / "data" / "inside.json");
    fs::create_symlink(dir.Outside() / "secret.json", dir.Root() / "data" / "out.json");
    fs::create_directory_symlink(dir.Outside() / "elsewhere", dir.Root() / "data" / "linked");

    EXPECT_TRUE(LoadPalette("data/inside.json").empty());
    // Three ways out: a link to a file, a plain file below a linked folder, and a path that climbs
    // (data/.. is the root, the next .. its parent). Either of two messages will do.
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

struct NumberCase {
    const char* name;
    const char* text;     // a Tuning data asset
    const char* where;    // "line:column" of a parse error, or the pointer of a field error; empty: loads
    const char* message;  // a part of it
};

const NumberCase kNumberCases[] = {
    {"beyond a double", "{\"type\": \"Tuning\",\n \"minSpeed\": 1e309}", "2:14", "1e309 is too large"},
    {"beyond a double, negative", "{\"type\": \"Tuning\",\n\"maxSpeed\": -1e309}", "2:13",
     "-1e309 is too large"},
    {"beyond a double, in an array", "{\"type\": \"Tuning\", \"tint\": [0, 1e400, 0, 1]}", "1:32",
     "too large"},
    {"a double but beyond a float", R"({"type": "Tuning", "minSpeed": 1e39})", "/minSpeed",
     "out of range for a float"},
    {"beyond a float in a vector", R"({"type": "Tuning", "tint": [0, 0, -3.5e38, 1]})", "/tint/2",
     "out of range for a float"},
    {"the largest float fits", R"({"type": "Tuning", "minSpeed": -3.4e38, "maxSpeed": 3.4e38})", "", ""},
    {"an integer beyond a float", R"({"type": "Tuning", "maxSpeed": 18446744073709551615})", "", ""},
};

TEST_F(ContentLimits, NumbersThatDoNotFitTheirFieldAreLocatedErrors) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.name);
        dir.Write("data/tuning.json", c.text);
        ContentErrors errors;
        Content content(dir.Root(), registry);
        const auto tuning = content.LoadAsset<Tuning>("data/tuning.json", errors);
        if (std::string(c.where).empty()) {
            EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
            EXPECT_TRUE(tuning);
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        const ContentError& error = errors[0];
        EXPECT_EQ(error.file, "content/data/tuning.json");
        // Parse errors have a line above 0 and field errors have a pointer, so one string covers
        // both, and an error of the wrong kind shows up as a mismatch.
        const std::string where =
            error.line > 0 ? std::to_string(error.line) + ":" + std::to_string(error.column) : error.pointer;
        EXPECT_EQ(where, c.where) << error.ToString();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.ToString();
        // The JSON library's own exception text must not leak into the message.
        EXPECT_EQ(error.message.find("json.exception"), std::string::npos) << error.ToString();
    }
}

// Templates t0 -> t1 -> ... -> t<count-1>, each holding the next as its one child.
void WriteChain(const TempContent& dir, int count) {
    for (int i = 0; i < count; ++i) {
        // The last file gets a plain child, so the chain ends without naming a missing file. A
        // count of 2 writes t0 holding t1, and t1 holding "end".
        const std::string child = i + 1 < count
                                      ? R"({"template": "levels/t)" + std::to_string(i + 1) + R"(.json"})"
                                      : R"({"name": "end"})";
        dir.Write("levels/t" + std::to_string(i) + ".json",
                  R"({"object": {"name": "t)" + std::to_string(i) + R"(", "children": [)" + child + "]}}");
    }
}

TEST_F(ContentLimits, TemplatesNestAtMost32Deep) {
    struct Case {
        int chain;
        bool refused;
    };
    for (const Case c :
         {Case{kMaxTemplateDepth, false}, Case{kMaxTemplateDepth + 1, true}, Case{3000, true}}) {
        SCOPED_TRACE(c.chain);
        // A folder of its own for each chain, so that CheckAll below sees only this chain's files.
        TempContent fresh;
        WriteChain(fresh, c.chain);
        Content content(fresh.Root(), registry);
        ContentErrors errors;
        const auto top = content.LoadTemplate("levels/t0.json", errors);
        if (!c.refused) {
            EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
            ASSERT_TRUE(top);
            // The root of a named file takes the place of the reference, so each file adds one
            // object and the plain "end" adds the last: 32 files make 33 objects.
            EXPECT_EQ(top->ObjectCount(), c.chain + 1);
            continue;
        }
        EXPECT_FALSE(top);
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        // Refused where the 33rd file is named, in the 32nd.
        EXPECT_EQ(errors[0].file, "content/levels/t" + std::to_string(kMaxTemplateDepth - 1) + ".json");
        EXPECT_EQ(errors[0].pointer, "/object/children/0/template");
        EXPECT_NE(
            errors[0].message.find("files nest deeper than 32 levels: levels/t0.json -> levels/t1.json"),
            std::string::npos)
            << errors[0].ToString();

        // The whole check says the same once, however many files of the chain it visits.
        const auto all = Content(fresh.Root(), registry).CheckAll();
        EXPECT_FALSE(all.empty());
        for (const auto& error : all) EXPECT_NE(error.message.find("nest deeper"), std::string::npos);
    }
}

// A template of `plain` objects under its root and `refs` copies of levels/leaf.json (1000 objects).
std::string Fan(int refs, int plain) {
    // Both loops add a comma only when something is there already, so either count may be 0. The
    // total is 1 + refs * 1000 + plain, so Fan(0, 999) makes the 1000 objects of the leaf itself.
    std::string children;
    for (int i = 0; i < refs; ++i)
        children += std::string(children.empty() ? "" : ",") + R"({"template": "levels/leaf.json"})";
    for (int i = 0; i < plain; ++i) children += std::string(children.empty() ? "" : ",") + R"({"name": "p"})";
    return R"({"object": {"name": "fan", "children": [)" + children + "]}}";
}

TEST_F(ContentLimits, OneBuildMakesAtMost100000Objects) {
    dir.Write("levels/leaf.json", Fan(0, 999));
    struct Case {
        const char* name;
        int refs, plain;
        bool refused;
    };
    // 1 + 99 * 1000 + 999 = 100,000 is allowed, one plain object more makes 100,001, and 1 + 101 *
    // 1000 = 101,001 passes the limit through copies alone.
    const Case cases[] = {
        {"exactly the limit", 99, 999, false},
        {"one more", 99, 1000, true},
        {"copies past the limit", 101, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("levels/fan.json", Fan(c.refs, c.plain));
        Content content(dir.Root(), registry);
        ContentErrors errors;
        const auto fan = content.LoadTemplate("levels/fan.json", errors);
        if (!c.refused) {
            EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
            ASSERT_TRUE(fan);
            EXPECT_EQ(fan->ObjectCount(), 1 + c.refs * 1000 + c.plain);
            continue;
        }
        EXPECT_FALSE(fan);
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].ToString(),
                  "content/levels/fan.json: /object: one build would make more than 100000 objects "
                  "(templates included)");
    }
}

// Ten copies of the next level at every level: eight levels would make 11 million objects.
TEST_F(ContentLimits, ATreeThatFansOutToMillionsIsRefusedWhereItPassesTheLimit) {
    for (int level = 0; level < 8; ++level) {
        std::string children;
        // The test on level leaves f7 without children, which ends the tree. Counting up from it,
        // each level is ten times the one below plus 1: 1, 11, 111, 1,111, 11,111, and 111,111 at
        // f2.
        for (int i = 0; i < 10 && level < 7; ++i)
            children += std::string(i ? "," : "") + R"({"template": "levels/f)" + std::to_string(level + 1) +
                        R"(.json"})";
        dir.Write("levels/f" + std::to_string(level) + ".json",
                  R"({"object": {"name": "f", "children": [)" + children + "]}}");
    }
    dir.Write("scenes/main.json", R"({"objects": [{"template": "levels/f0.json"}]})");
    Content content(dir.Root(), registry);
    const auto errors = content.CheckScene("scenes/main.json");
    // The levels f1 and f0 and the scene contain f2 and are over the limit too, yet add no errors
    // of their own.
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    // f7 holds 1 object, f2 111,111: the first over the limit.
    EXPECT_EQ(errors[0].file, "content/levels/f2.json");
    EXPECT_EQ(errors[0].pointer, "/object");
    EXPECT_NE(errors[0].message.find("more than 100000 objects"), std::string::npos);
}

TEST_F(ContentLimits, ASceneOfManyLegalTemplatesIsRefusedAtTheRootThatPassesTheLimit) {
    dir.Write("levels/leaf.json", Fan(0, 999));
    dir.Write("levels/fan.json", Fan(90, 0));  // 90,001 objects: legal on its own
    dir.Write(
        "scenes/main.json",
        R"({"objects": [{"name": "camera"}, {"template": "levels/fan.json"}, {"template": "levels/fan.json"}]})");
    Content content(dir.Root(), registry);
    const auto errors = content.CheckScene("scenes/main.json");
    // The limit counts the scene as a whole: the camera and the first fan make 1 + 90,001 = 90,002
    // objects, and the second fan brings that to 180,003, so index 2 is the place reported.
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].file, "content/scenes/main.json");
    EXPECT_EQ(errors[0].pointer, "/objects/2");
}

}  // namespace
}  // namespace oob::test
