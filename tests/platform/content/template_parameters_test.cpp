// Template parameters: values given under "with" reach the fields and transforms that name them, the
// defaults stand in for the rest, two uses with different values build different copies, and a wrong
// value is refused where it was given, naming the file, the place and what was expected.
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

// A segment-like template: a mover whose speed, count and label come from parameters, under a holder
// placed by one.
constexpr const char* kPiece = R"({
  "parameters": {
    "speed": {"default": 2.5, "min": 0, "max": 10},
    "count": {"default": 3, "min": 1, "max": 8},
    "label": {"default": "plain"},
    "at": {"default": [0, 0, 0]}
  },
  "object": {"name": "piece", "position": {"param": "at"}, "children": [
    {"name": "mover", "components": [{"type": "Mover", "_speed": {"param": "speed"},
                                      "_count": {"param": "count"}, "_label": {"param": "label"}}]}]}
})";

// The loader is constructed from the directory's path and the registry, so both must stay declared
// above it. The constructor body runs after all members exist: it registers the test types and
// writes the piece, and only then can a test load anything.
class TemplateParameters : public ::testing::Test {
protected:
    TemplateParameters() {
        RegisterTestTypes(registry);
        dir.Write("pieces/piece.json", kPiece);
    }

    // A level of two uses of the piece, with what each gives under "with" (or nothing).
    ContentErrors Level(const std::string& firstWith, const std::string& secondWith,
                        std::shared_ptr<oob::Template>* out = nullptr) {
        // Builds the JSON of one child. The text for "with" is pasted in raw, so a test can also
        // pass a wrong shape such as [3]. An empty string leaves the key out altogether: use("b",
        // "") gives {"name": "b", "template": "pieces/piece.json"}.
        const auto use = [](const char* name, const std::string& with) {
            return std::string(R"({"name": ")") + name + R"(", "template": "pieces/piece.json")" +
                   (with.empty() ? "" : ", \"with\": " + with) + "}";
        };
        // A file of its own each time: templates are loaded once per path.
        const std::string file = "levels/level" + std::to_string(_levels++) + ".json";
        dir.Write(file, R"({"object": {"name": "level", "children": [)" + use("a", firstWith) + ", " +
                            use("b", secondWith) + "]}}");
        ContentErrors errors;
        auto templ = content.LoadTemplate(file, errors);
        // The result is handed out even when loading reported errors, so a caller has to check the
        // returned list before it dereferences the template.
        if (out) *out = templ;
        return errors;
    }

    // Follows use, then "mover", then the component, without checking any step, so call it only on
    // a level that loaded without errors. "mover" sits directly under the use because the object
    // built from the piece carries the name of the use, not the template's "piece".
    const Mover& MoverOf(SceneObject& level, const char* use) {
        return *level.FindChild(use)->FindChild("mover")->GetComponent<Mover>();
    }

    // Numbers the level files within one test: level0.json, level1.json and so on. GoogleTest
    // makes a new fixture for each test, so the count restarts at 0.
    int _levels = 0;
    TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
};

TEST_F(TemplateParameters, GivenValuesReachTheirPlacesAndTheDefaultsFillTheRest) {
    std::shared_ptr<oob::Template> level;
    // The first use gives three of the four parameters and leaves out "count"; the second gives
    // none. One level thus shows given values and defaults side by side.
    const auto errors = Level(R"({"speed": 7, "label": "fast", "at": [1, 2, 3]})", "", &level);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    SceneObject& built = content.Instantiate(*level, scene);
    const Mover& a = MoverOf(built, "a");
    const Mover& b = MoverOf(built, "b");
    EXPECT_FLOAT_EQ(a._speed, 7);
    EXPECT_EQ(a._count, 3) << "not given: the default";
    EXPECT_EQ(a._label, "fast");
    // "at" feeds the position of the template's root object, not a component field, so the value
    // has to show on the use itself.
    EXPECT_EQ(built.FindChild("a")->LocalPosition(), glm::vec3(1, 2, 3));
    // The second use gave nothing: the defaults, not the first use's values.
    EXPECT_FLOAT_EQ(b._speed, 2.5f);
    EXPECT_EQ(b._label, "plain");
    EXPECT_EQ(built.FindChild("b")->LocalPosition(), glm::vec3(0));
}

TEST_F(TemplateParameters, ATemplateLoadedOnItsOwnTakesItsDefaults) {
    ContentErrors errors;
    auto piece = content.LoadTemplate("pieces/piece.json", errors);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    // Here the root of the built tree is the piece itself, with no level around it, so the mover
    // is looked up directly beneath it and MoverOf does not fit.
    SceneObject& built = content.Instantiate(*piece, scene);
    EXPECT_EQ(built.FindChild("mover")->GetComponent<Mover>()->_count, 3);
}

// Only the first use gets the wrong value, so exactly one error is due and its pointer starts at
// child 0. It ends at the parameter when one is named, as in "/with/speed" for {"speed": 11}; for
// [3] there is no name to point to and it stops at "/with".
TEST_F(TemplateParameters, AWrongValueIsReportedWhereItWasGiven) {
    struct Case {
        const char* with;
        const char* pointer;  // of the error in the level file
        const char* says;
    };
    const Case cases[] = {
        {R"({"speed": 11})", "/object/children/0/with/speed", "expected a number in [0, 10], got 11"},
        {R"({"speed": "fast"})", "/object/children/0/with/speed", "expected a number in [0, 10], got \"fast\""},
        // A count is whole: the default says so.
        {R"({"count": 2.5})", "/object/children/0/with/count", "expected a whole number in [1, 8], got 2.5"},
        {R"({"at": [1, 2]})", "/object/children/0/with/at", "expected an array of 3, got [1,2]"},
        {R"({"sped": 3})", "/object/children/0/with/sped", "unknown parameter \"sped\""},
        {R"([3])", "/object/children/0/with", "expected {\"parameter\": value, ...}, got [3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with);
        const auto errors = Level(c.with, "");
        // An assertion rather than an expectation: it leaves the test when the list is empty,
        // before errors[0] is read below.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. The number that follows the prefix differs from case to case.
        EXPECT_EQ(errors[0].file.rfind("content/levels/level", 0), 0u) << errors[0].file;
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].message;
    }
}

// Each error must name the piece and a place inside it, even when the level supplied the value. In
// the last case "count" declares no minimum, so -2 passes as a parameter and is refused only by
// the field that takes it; the pointer is therefore that of the field.
TEST_F(TemplateParameters, FaultsOfTheTemplateItselfAreTheTemplates) {
    struct Case {
        const char* name;
        const char* piece;
        const char* with;  // what the level gives, or empty
        const char* file;
        const char* pointer;
        const char* says;
    };
    const Case cases[] = {
        {"an unknown name in the template",
         R"({"parameters": {"speed": {"default": 1}}, "object": {"name": "p", "components": [
             {"type": "Mover", "_speed": {"param": "sped"}}]}})",
         "", "content/pieces/piece.json", "/object/components/0/_speed", "unknown parameter \"sped\""},
        {"a declaration without a default", R"({"parameters": {"speed": {"min": 1}}, "object": {"name": "p"}})",
         "", "content/pieces/piece.json", "/parameters/speed", "expected {\"default\": value}"},
        {"a default out of its own range",
         R"({"parameters": {"speed": {"default": 20, "max": 10}}, "object": {"name": "p"}})",
         "", "content/pieces/piece.json", "/parameters/speed", "the default lies outside"},
        {"a value the field refuses",
         R"({"parameters": {"count": {"default": 1}}, "object": {"name": "p", "components": [
             {"type": "Mover", "_count": {"param": "count"}}]}})",
         R"({"count": -2})", "content/pieces/piece.json", "/object/components/0/_count", "-2 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same two paths, so a loader kept from an earlier case could
        // answer with that case's piece.
        dir.Write("pieces/piece.json", c.piece);
        Content fresh{dir.Root(), registry};  // templates are kept once loaded
        // Tests the first character: an empty C string leaves "with" out, and any other text is
        // added after a comma as a further key of the child.
        const std::string with = *c.with ? std::string(", \"with\": ") + c.with : "";
        dir.Write("levels/level.json", R"({"object": {"name": "level", "children": [
            {"name": "a", "template": "pieces/piece.json")" + with + "}]}}");
        ContentErrors errors;
        fresh.LoadTemplate("levels/level.json", errors);
        ASSERT_FALSE(errors.empty());
        // One single error has to match in file, pointer and message together. Other errors may
        // stand beside it, which is why the count is not checked here.
        bool found = false;
        for (const auto& e : errors)
            found |= e.file == c.file && e.pointer == c.pointer && e.message.find(c.says) != std::string::npos;
        EXPECT_TRUE(found) << FormatErrors(errors);
    }
}

TEST_F(TemplateParameters, WithNeedsATemplateThatTakesParameters) {
    dir.Write("pieces/plain.json", R"({"object": {"name": "plain"}})");
    dir.Write("levels/level.json", R"({"object": {"name": "level", "children": [
        {"name": "a", "template": "pieces/plain.json", "with": {"speed": 1}},
        {"name": "b", "with": {"speed": 1}}]}})");
    ContentErrors errors;
    content.LoadTemplate("levels/level.json", errors);
    // Both mistakes are reported by one load: the first does not stop the reading, and the errors
    // come in the order of the children. That order is what lets the checks below use fixed
    // indices.
    ASSERT_EQ(errors.size(), 2u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].pointer, "/object/children/0/with");
    EXPECT_NE(errors[0].message.find("takes no parameters"), std::string::npos);
    EXPECT_EQ(errors[1].pointer, "/object/children/1/with");
    EXPECT_NE(errors[1].message.find("needs \"template\""), std::string::npos);
}

}  // namespace
}  // namespace oob::test
