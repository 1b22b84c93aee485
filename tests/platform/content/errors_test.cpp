// Every kind of bad content is refused at load with the file, the place in it and what was wrong.
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

// Selects which loader call a case goes through. The three report differently: a scene load
// returns its errors, the other two fill a list passed in and return null.
enum class Load { Scene, Template, Asset };

// One row of the table below. Rows are filled by position, so the order of the members is part of
// the table's format, and a new member has to go at the end with a default or every row changes.
struct BadCase {
    const char* name;
    // Relative path and text of each file to write before loading. It is empty for the missing
    // scene, where the absence of the file is the mistake.
    std::vector<std::pair<std::string, std::string>> files;
    Load load;
    std::string path;       // what is loaded
    // Can differ from path: a scene that pulls in a broken template is what gets loaded, but the
    // error belongs to the template's file. In the two-file cycle, a.json is loaded and b.json is
    // blamed.
    std::string errorFile;  // where the error is, relative to the root
    // Steps from the top of the JSON to the bad value, with array elements given by index. It is
    // empty when the error concerns the file as a whole, such as an empty file, a syntax error or
    // a clip that is not JSON.
    std::string pointer;
    // A part of the message that must occur in it. The wording around it may change without
    // breaking the case.
    std::string phrase;
    // Position in the text, counted from 1 and expected only for the syntax error. The other rows
    // leave both at 0, as those errors are located by file and pointer.
    int line = 0;
    int column = 0;
};

// A scene of one object "a" (id "a") with the given components, and an object "b" (id "b") with a Mover.
std::string SceneWith(const std::string& components) {
    // The given components land in the first object, so pointers for a single one begin with
    // /objects/0/components/0. Object "b" has a Mover and nothing else, which lets a case refer to
    // a component that exists, to one of an unsuitable type, or to a Screen that is not there.
    return R"({"objects": [{"name": "a", "id": "a", "components": [)" + components +
           R"(]}, {"name": "b", "id": "b", "components": [{"type": "Mover"}]}]})";
}

const std::string kScene = "scenes/s.json";

// Each row holds one mistake, so the first error reported is the one meant. The rows run from
// field values and references through paths and templates to assets and whole-file mistakes. Rows
// for misspelt names also check the suggestion: "_sped" must bring up "_speed", not just a
// refusal.
std::vector<BadCase> Cases() {
    // Some locations need tracing. In "_weights" [0.5, 2] the element at index 1 is blamed, not
    // the list. A duplicate id is reported at its second use and names the first. In the cycle,
    // a.json leads to b.json, whose child asks for a.json while that is still loading, so the
    // error sits in b.json where the loop closes. The path levels/../../x.json steps into levels,
    // back to the root, then above it. In the syntax error the second comma is character 16 of the
    // second row.
    return {
        {"wrong value type",
         {{kScene, SceneWith(R"({"type": "Mover", "_speed": "fast"})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_speed",
         "expected a number, got \"fast\""},
        {"unknown component type",
         {{kScene, SceneWith(R"({"type": "Mvoer"})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/type",
         "unknown component type \"Mvoer\" (did you mean \"Mover\"?)"},
        {"unknown field",
         {{kScene, SceneWith(R"({"type": "Mover", "_sped": 2})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_sped",
         "unknown field \"_sped\" in Mover (did you mean \"_speed\"?)"},
        {"unknown object key",
         {{kScene, R"({"objects": [{"name": "a", "postion": [0, 0, 0]}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/postion",
         "did you mean \"position\""},
        {"object without name",
         {{kScene, R"({"objects": [{"components": []}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0",
         "needs a \"name\""},
        {"integer out of range",
         {{kScene, SceneWith(R"({"type": "Mover", "_count": 1e20})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_count",
         "out of range for an integer"},
        {"integer given a fraction",
         {{kScene, SceneWith(R"({"type": "Mover", "_count": 2.5})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_count",
         "expected an integer, got 2.5"},
        {"below a declared minimum",
         {{kScene, SceneWith(R"({"type": "Mover", "_count": -1})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_count",
         "-1 is out of range (at least 0)"},
        {"element outside a range",
         {{kScene, SceneWith(R"({"type": "Mover", "_weights": [0.5, 2]})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_weights/1",
         "2 is out of range (0 to 1)"},
        {"boolean given a number",
         {{kScene, SceneWith(R"({"type": "Mover", "_loop": 1})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_loop",
         "expected true or false, got 1"},
        {"vector of the wrong size",
         {{kScene, SceneWith(R"({"type": "Mover", "_direction": [1, 2]})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_direction",
         "expected an array of 3 numbers"},
        {"misspelt enum name",
         {{kScene, SceneWith(R"({"type": "Mover", "_mode": "Jmup"})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_mode",
         "unknown Mode \"Jmup\" (did you mean \"Jump\"?)"},
        {"enum number not listed",
         {{kScene, SceneWith(R"({"type": "Mover", "_mode": 7})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_mode",
         "7 is not a Mode (expected one of Idle, Run, Jump)"},
        {"dangling reference",
         {{kScene, SceneWith(R"({"type": "Mover", "_target": {"ref": "c"}})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_target",
         "no object with id \"c\""},
        {"object reference with a component",
         {{kScene, SceneWith(R"({"type": "Mover", "_target": {"ref": "b", "component": "Mover"}})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_target/component",
         "refers to an object"},
        {"component reference without its type",
         {{kScene, SceneWith(R"({"type": "Mover", "_follow": {"ref": "b"}})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_follow",
         "refers to a component"},
        {"component reference to a type that does not fit",
         {{kScene, SceneWith(R"({"type": "ScreenSwitch", "_screen": {"ref": "b", "component": "Mover"}})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_screen",
         "Mover is not a Screen"},
        {"component reference to a component the object lacks",
         {{kScene, SceneWith(R"({"type": "ScreenSwitch", "_screen": {"ref": "b", "component": "Screen"}})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_screen",
         "object \"b\" has no Screen component"},
        {"duplicate id",
         {{kScene,
           R"({"objects": [{"name": "a", "id": "x"}, {"name": "b", "children": [{"name": "c", "id": "x"}]}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/1/children/0/id",
         "duplicate id \"x\" (first at /objects/0/id)"},
        {"empty list where one is needed",
         {{kScene, SceneWith(R"({"type": "LevelList", "Levels": []})")}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/Levels",
         "must not be empty"},
        {"missing template file",
         {{kScene, R"({"objects": [{"name": "a", "template": "levels/nope.json"}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/template",
         "no such file: \"levels/nope.json\""},
        {"path leaving the root",
         {{kScene, R"({"objects": [{"name": "a", "template": "../outside.json"}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/template",
         "leaves the content root"},
        {"path leaving the root on the way",
         {{kScene, R"({"objects": [{"template": "levels/../../x.json"}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/template",
         "leaves the content root"},
        {"absolute path",
         {{kScene, R"({"objects": [{"name": "a", "template": "/etc/hostname"}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/template",
         "is absolute"},
        {"template cycle",
         {{"levels/a.json", R"({"object": {"name": "a", "children": [{"template": "levels/b.json"}]}})"},
          {"levels/b.json", R"({"object": {"name": "b", "children": [{"template": "levels/a.json"}]}})"}},
         Load::Template,
         "levels/a.json",
         "levels/b.json",
         "/object/children/0/template",
         "template cycle: levels/a.json -> levels/b.json -> levels/a.json"},
        {"template including itself",
         {{"levels/a.json", R"({"object": {"name": "a", "template": "levels/a.json"}})"}},
         Load::Template,
         "levels/a.json",
         "levels/a.json",
         "/object/template",
         "template cycle: levels/a.json -> levels/a.json"},
        {"error inside a nested template",
         {{kScene, R"({"objects": [{"template": "levels/a.json"}]})"},
          {"levels/a.json",
           R"({"object": {"name": "a", "components": [{"type": "Mover", "_speed": true}]}})"}},
         Load::Scene,
         kScene,
         "levels/a.json",
         "/object/components/0/_speed",
         "expected a number, got true"},
        {"unknown asset type",
         {{"data/x.json", R"({"type": "Tunning"})"}},
         Load::Asset,
         "data/x.json",
         "data/x.json",
         "/type",
         "unknown asset type \"Tunning\" (did you mean \"Tuning\"?)"},
        {"asset of a type that does not fit the field",
         {{kScene, SceneWith(R"({"type": "Holder", "_data": ["data/palette.json"]})")},
          {"data/palette.json", R"({"type": "Palette", "colors": []})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/components/0/_data/0",
         "is a Palette, not a DataHolder"},
        {"range in a record inside an asset",
         {{"data/sounds.json", R"({"type": "Sounds", "options": [{"volume": 1.5}]})"}},
         Load::Asset,
         "data/sounds.json",
         "data/sounds.json",
         "/options/0/volume",
         "1.5 is out of range (0 to 1)"},
        {"gameplay validator",
         {{"data/t.json", R"({"type": "Tuning", "minSpeed": 9, "maxSpeed": 3})"}},
         Load::Asset,
         "data/t.json",
         "data/t.json",
         "/minSpeed",
         "minSpeed is above maxSpeed"},
        {"custom loader refusing its file",
         {{"data/sounds.json", R"({"type": "Sounds", "options": [{"clip": "sounds/bad.clip"}]})"},
          {"sounds/bad.clip", "zero"}},
         Load::Asset,
         "data/sounds.json",
         "sounds/bad.clip",
         "",
         "expected a positive sample count"},
        {"reference in a data asset",
         {{"data/t.json", R"({"type": "Sounds", "options": [{"clip": {"ref": "a"}}]})"}},
         Load::Asset,
         "data/t.json",
         "data/t.json",
         "/options/0/clip",
         "expected a file path"},
        {"empty file", {{kScene, "  \n"}}, Load::Scene, kScene, kScene, "", "empty file"},
        {"top level not an object",
         {{kScene, "[1, 2]"}},
         Load::Scene,
         kScene,
         kScene,
         "",
         "expected a JSON object at the top level, got an array"},
        {"scene without objects",
         {{kScene, R"({"object": {"name": "a"}})"}},
         Load::Scene,
         kScene,
         kScene,
         "/object",
         "this file is a scene"},
        {"template without object",
         {{"levels/a.json", R"({"objects": []})"}},
         Load::Template,
         "levels/a.json",
         "levels/a.json",
         "/objects",
         "this file is a template"},
        {"duplicate key",
         {{kScene, R"({"objects": [{"name": "a", "name": "b"}]})"}},
         Load::Scene,
         kScene,
         kScene,
         "/objects/0/name",
         "duplicate key \"name\""},
        {"syntax error",
         {{kScene, "{\"objects\": [\n  {\"name\": \"a\",, }\n]}"}},
         Load::Scene,
         kScene,
         kScene,
         "",
         "syntax error",
         2,
         16},
        {"missing scene", {}, Load::Scene, kScene, kScene, "", "no such file"},
    };
}

TEST(ContentErrors, EachBadFileIsRefusedWithItsLocation) {
    TypeRegistry registry;
    // One registry serves all cases, since loading only needs the types to be known. Everything
    // that could carry state from one case to the next is made inside the loop.
    RegisterTestTypes(registry);
    for (const auto& bad : Cases()) {
        // Adds the case name to any failure below; without it, the shared checks would not tell
        // which row failed.
        SCOPED_TRACE(bad.name);
        // A fresh directory keeps files of earlier cases from satisfying a load that should fail.
        // Many cases write the same scene path, and the missing scene depends on it not existing.
        TempContent dir;
        for (const auto& [rel, text] : bad.files) dir.Write(rel, text);
        // A new loader per case as well, because a loader keeps answering for files it has already
        // loaded or refused.
        Content content(dir.Root(), registry);
        ContentErrors errors;
        Scene scene;
        switch (bad.load) {
            case Load::Scene:
                errors = content.LoadScene(bad.path, scene);
                break;
            case Load::Template:
                // Null is required along with the error, so a caller that tests only the pointer
                // still notices the failure.
                EXPECT_EQ(content.LoadTemplate(bad.path, errors), nullptr);
                break;
            case Load::Asset:
                // Asks for DataHolder so that one call serves the Tuning, Sounds and unknown-type
                // files alike. The expected phrase then tells the intended refusal from a mere
                // type mismatch.
                EXPECT_EQ(content.LoadAsset<DataHolder>(bad.path, errors), nullptr);
                break;
        }
        // Has to be fatal, because front() on an empty list is undefined. It ends the whole test,
        // so the rows after a failing one do not run.
        ASSERT_FALSE(errors.empty());
        // Only the first error is compared. A case may produce more, and each check prints the
        // full list when it fails.
        const ContentError& error = errors.front();
        // Reported paths start with "content/" followed by the path relative to the root, not with
        // the location of the temporary directory, so messages read the same wherever the root
        // lies.
        EXPECT_EQ(error.file, "content/" + bad.errorFile) << FormatErrors(errors);
        EXPECT_EQ(error.pointer, bad.pointer) << FormatErrors(errors);
        EXPECT_NE(error.message.find(bad.phrase), std::string::npos) << FormatErrors(errors);
        EXPECT_EQ(error.line, bad.line);
        EXPECT_EQ(error.column, bad.column);
        // Matters for the scene cases, where an object might have been added before the mistake
        // was found. Template and asset loads are not given the scene, so for them it holds
        // anyway.
        EXPECT_EQ(scene.RootCount(), 0u) << "nothing is built from a bad file";
    }
}

TEST(ContentErrors, MessagesReadAsFileLocationAndWhatWasExpected) {
    // Errors are filled in by hand here, so only the formatting is tested and no file has to
    // exist. With a pointer and no position, the form is file, pointer and message, each separated
    // by a colon and a space.
    const ContentError field{"content/levels/03-glass.json", "/objects/4/components/1/_speed",
                             "expected a number, got \"fast\""};
    EXPECT_EQ(
        field.ToString(),
        "content/levels/03-glass.json: /objects/4/components/1/_speed: expected a number, got \"fast\"");
    // With a position and no pointer, line and column are attached directly to the file name, as
    // compilers write them, and the empty pointer leaves no stray separator behind.
    const ContentError syntax{"content/scenes/main.json", "", "syntax error", 3, 14};
    EXPECT_EQ(syntax.ToString(), "content/scenes/main.json:3:14: syntax error");
}

TEST(ContentErrors, AllFieldErrorsOfAFileAreReportedAndABadSceneBuildsNothing) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    TempContent dir;
    // The valid object comes first on purpose: if objects were built while the file was still
    // being checked, its Registrar would be constructed before the first mistake turned up. The
    // three mistakes are spread over two objects, so checking must go on both within a component
    // and across objects.
    dir.Write(kScene, R"({"objects": [
        {"name": "fine", "components": [{"type": "Registrar"}]},
        {"name": "a", "components": [{"type": "Mover", "_speed": "fast", "_count": -2}]},
        {"name": "b", "components": [{"type": "Mover", "_label": 3}]}]})");
    Content content(dir.Root(), registry);
    Scene scene;
    // Other tests leave entries in the shared journal, and the last check needs it to be empty.
    Journal().clear();
    const auto errors = content.LoadScene(kScene, scene);
    // Fatal, since the next checks index the list. An exact count also rules out follow-on errors
    // caused by the first three.
    ASSERT_EQ(errors.size(), 3u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].pointer, "/objects/1/components/0/_speed");
    // Errors come in the order of the file: _speed before _count in one Mover, then the next
    // object. The value -2 has the right type but lies below the minimum of 0.
    EXPECT_EQ(errors[1].pointer, "/objects/1/components/0/_count");
    EXPECT_EQ(errors[2].pointer, "/objects/2/components/0/_label");
    // An empty scene does not prove that nothing ran, because objects could have been built and
    // removed again. The journal check that follows closes that gap.
    EXPECT_EQ(scene.RootCount(), 0u);
    EXPECT_TRUE(Journal().empty()) << "no constructor ran";
}

TEST(ContentErrors, ABadFileNamedTwiceIsReportedOnceAndStaysRefused) {
    TypeRegistry registry;
    RegisterTestTypes(registry);
    TempContent dir;
    // Well-formed JSON of a known type with one bad value, so the refusal comes from reading the
    // field and not from finding or parsing the file.
    dir.Write("data/t.json", R"({"type": "Tuning", "maxSpeed": "x"})");
    // Lists the same path twice in one field, so the loader meets the file again after it has
    // already been refused.
    dir.Write(kScene, SceneWith(R"({"type": "Holder", "_data": ["data/t.json", "data/t.json"]})"));
    Content content(dir.Root(), registry);
    Scene scene;
    const auto errors = content.LoadScene(kScene, scene);
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    // The one error names the asset file. The scene gets no error of its own for either mention,
    // yet its load still fails because the list is not empty.
    EXPECT_EQ(errors[0].file, "content/data/t.json");
    ContentErrors again;
    // Asks the same loader directly, with a new list. The file must still be refused, and with the
    // same errors, so a later caller learns the reason instead of getting a bare null.
    EXPECT_EQ(content.LoadAsset<Tuning>("data/t.json", again), nullptr);
    EXPECT_EQ(again, errors);
}

}  // namespace
}  // namespace oob::test
