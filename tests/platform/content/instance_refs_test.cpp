// Reaching into template instances: references by id path and overrides of the instance's fields,
// each copy wired to itself, and errors that name the file, the place and the missing piece.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

using ::testing::Contains;

// A player made of a nested body template, with a model that refers into its own body.
void WritePlayer(const TempContent& dir) {
    // The child's name and id differ on purpose: references go by "target", while the tests look
    // the object up by "camera target". Confusing the two would make one of them fail.
    dir.Write("templates/body.json", R"({"object": {"name": "body", "components": [
        {"type": "Mover", "_speed": 2, "_label": "body"}],
        "children": [{"name": "camera target", "id": "target"}]}})");
    // The path "body/target" crosses a file boundary: "body" is an id in this file, and "target"
    // is an id inside the template that instance is built from. The label and speed differ between
    // the Movers, so a value that reaches the wrong one shows.
    dir.Write("templates/player.json", R"({"object": {"name": "player", "components": [
        {"type": "Mover", "_speed": 1, "_label": "root"}],
        "children": [
          {"id": "body", "template": "templates/body.json"},
          {"name": "model", "id": "model", "components": [
            {"type": "Mover", "_label": "model", "_target": {"ref": "body/target"}}]}]}})");
}

class InstanceRefs : public ::testing::Test {
protected:
    InstanceRefs() {
        RegisterTestTypes(registry);
        Journal().clear();
        // Writes both templates up front. Nothing is loaded yet, so each test can still add its
        // own level or scene that uses them.
        WritePlayer(dir);
    }
    TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
};

// Dereferences without a check, so the object must have a Mover. The object is const but the
// component returned is not.
Mover& MoverOf(const SceneObject& object) { return *object.GetComponent<Mover>(); }

TEST_F(InstanceRefs, ReferencesAndOverridesReachTheirOwnCopyOnly) {
    // In "overrides", "." stands for the instance's root and other keys are id paths inside the
    // instance. The reference to "marker" is written in this file and resolves here, although the
    // field it fills belongs to the player template. The fourth child is a second player without
    // overrides, there to show that nothing leaks into the shared template.
    dir.Write("levels/level.json", R"({"object": {"name": "level", "children": [
        {"id": "player", "template": "templates/player.json", "overrides": {
            ".": {"Mover": {"_speed": 9, "_target": {"ref": "marker"}}},
            "body": {"Mover": {"_label": "tuned"}},
            "model": {"Mover": {"_count": 3}}}},
        {"name": "marker", "id": "marker"},
        {"name": "cameras", "components": [{"type": "Mover",
            "_target": {"ref": "player/body/target"},
            "_follow": {"ref": "player/body", "component": "Mover"}}]},
        {"name": "other", "id": "other", "template": "templates/player.json"}]}})");
    ContentErrors errors;
    auto level = content.LoadTemplate("levels/level.json", errors);
    ASSERT_TRUE(level) << FormatErrors(errors);

    // Builds twice from one loaded template, so a reference that pointed into the first copy would
    // fail in the second.
    for (int copy = 0; copy < 2; ++copy) {
        SceneObject& built = content.Instantiate(*level, scene);
        // Children keep their file order: player 0, marker 1, cameras 2, other 3. Inside the
        // player, body is 0 and model is 1.
        SceneObject& player = built.Child(0);
        SceneObject& body = player.Child(0);
        SceneObject& model = player.Child(1);
        SceneObject& other = built.Child(3);

        const Mover& cameras = MoverOf(built.Child(2));
        // The path goes through two templates: "player" in the level, "body" in player.json,
        // "target" in body.json.
        EXPECT_EQ(cameras._target.Get(), body.FindChild("camera target"));
        EXPECT_EQ(cameras._follow.Get(), &MoverOf(body));

        // Overridden fields change; the template's other values stay.
        EXPECT_EQ(MoverOf(player)._speed, 9);
        EXPECT_EQ(MoverOf(player)._target.Get(), built.FindChild("marker"));
        // The override for the root names only _speed and _target, so the label is still the one
        // from player.json.
        EXPECT_EQ(MoverOf(player)._label, "root");
        EXPECT_EQ(MoverOf(body)._label, "tuned");
        // The reverse of the root: here the label is overridden and the speed of 2 from body.json
        // remains.
        EXPECT_EQ(MoverOf(body)._speed, 2);
        EXPECT_EQ(MoverOf(model)._count, 3);
        // The template's own reference into its nested instance.
        EXPECT_EQ(MoverOf(model)._target.Get(), body.FindChild("camera target"));

        // The second instance of the same template is untouched.
        EXPECT_EQ(MoverOf(other)._speed, 1);
        EXPECT_EQ(MoverOf(other.Child(0))._label, "body");
        // Same path as in the tuned player, but it must end in this instance's own body.
        EXPECT_EQ(MoverOf(other.Child(1))._target.Get(), other.Child(0).FindChild("camera target"));
    }
    // Overrides are in place before any creation step sees the fields.
    EXPECT_THAT(Journal(), Contains("created Mover player target=marker"));
}

TEST_F(InstanceRefs, ASceneFileReachesIntoItsInstancesToo) {
    dir.Write("scenes/s.json", R"({"objects": [
        {"id": "player", "template": "templates/player.json", "overrides": {"body": {"Mover": {"_count": 7}}}},
        {"name": "watcher", "components": [{"type": "Mover", "_follow": {"ref": "player/body", "component": "Mover"}}]}]})");
    const auto errors = content.LoadScene("scenes/s.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    // The player is the first root object and body its first child. Keeping a reference to the
    // component lets the last check compare addresses, so an equal but separate Mover would not
    // pass.
    const Mover& body = MoverOf(scene.Root(0).Child(0));
    EXPECT_EQ(body._count, 7);
    EXPECT_EQ(MoverOf(scene.Root(1))._follow.Get(), &body);
}

TEST_F(InstanceRefs, MistakesAreLocatedAndSayWhatIsMissing) {
    struct Case {
        // Starts with a comma when not empty, because it is pasted directly after the instance's
        // "template" value.
        const char* instanceExtra;  // more keys of the player instance
        const char* reference;      // the cameras' _follow or _target field
        const char* pointer;
        const char* phrase;
    };
    // The cameras object follows the player and the marker, hence index 2. Override mistakes are
    // located under index 0, the player.
    const char* kFollow = "/object/children/2/components/0/_follow";
    const char* kTarget = "/object/children/2/components/0/_target";
    // The first six rows put the mistake in a reference, the rest in "overrides". The message
    // names the step that failed: for "player/body/targt" the first two ids resolve, so it speaks
    // of "targt" inside "player/body" and suggests "target". An unknown id in an override is
    // located at the component key beneath it, and "." appears in the pointer as written.
    const Case cases[] = {
        {"", R"("_target": {"ref": "player/nobody"})", kTarget,
         R"(no object with id "nobody" inside "player" (templates/player.json))"},
        {"", R"("_target": {"ref": "player/body/targt"})", kTarget,
         R"(no object with id "targt" inside "player/body" (templates/body.json) (did you mean "target"?))"},
        {"", R"("_target": {"ref": "ghost/body"})", kTarget, R"(no object with id "ghost" in this file)"},
        {"", R"("_target": {"ref": "marker/x"})", kTarget, R"("marker" is not built from a template)"},
        {"", R"("_target": {"ref": "player/model/x"})", kTarget,
         R"("player/model" is not built from a template)"},
        {"", R"("_follow": {"ref": "player/body", "component": "Screen"})", kFollow,
         R"(object "player/body" has no Screen component)"},
        {R"(, "overrides": {"body": {"Mover": {"_speeed": 1}}})", "",
         "/object/children/0/overrides/body/Mover/_speeed", "unknown field \"_speeed\""},
        {R"(, "overrides": {"body": {"Movr": {}}})", "", "/object/children/0/overrides/body/Movr",
         "unknown component type \"Movr\""},
        {R"(, "overrides": {"nobody": {"Mover": {}}})", "", "/object/children/0/overrides/nobody/Mover",
         "no object with id \"nobody\""},
        {R"(, "overrides": {".": {"Screen": {}}})", "", "/object/children/0/overrides/./Screen",
         "the instance's root has no Screen component"},
        {R"(, "overrides": {"body": {"Mover": {"_count": -1}}})", "",
         "/object/children/0/overrides/body/Mover/_count", "out of range"},
        {R"(, "overrides": {"body": {"Mover": {"_target": {"ref": "nothere"}}}})", "",
         "/object/children/0/overrides/body/Mover/_target", "no object with id \"nothere\" in this file"},
        {R"(, "overrides": {"body": 5})", "", "/object/children/0/overrides/body",
         "expected {\"ComponentType\""},
        {R"(, "overrides": {"body": {"Mover": {"type": "Mover"}}})", "",
         "/object/children/0/overrides/body/Mover/type", "remove \"type\""},
    };
    for (const Case& c : cases) {
        // Every row writes levels/bad.json, so each gets its own directory and loader. Only the
        // type registry is taken from the fixture.
        TempContent fresh;
        WritePlayer(fresh);
        // Pastes the two fragments into a level that is otherwise valid. The comma before the
        // reference is added only when there is one, as a trailing comma would be a syntax error
        // and hide the mistake under test.
        fresh.Write("levels/bad.json", std::string(R"({"object": {"name": "level", "children": [
            {"id": "player", "template": "templates/player.json")") +
                                           c.instanceExtra + R"(},
            {"name": "marker", "id": "marker"},
            {"name": "cameras", "components": [{"type": "Mover")" +
                                           (*c.reference ? ", " : "") + c.reference + R"(}]}]}})");
        Content loader(fresh.Root(), registry);
        ContentErrors errors;
        EXPECT_EQ(loader.LoadTemplate("levels/bad.json", errors), nullptr) << c.phrase;
        // Exactly one error: a failed reference or override must not set off further complaints
        // about the same instance.
        ASSERT_EQ(errors.size(), 1u) << c.phrase << "\n" << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "content/levels/bad.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.phrase;
        EXPECT_NE(errors[0].message.find(c.phrase), std::string::npos) << errors[0].message;
    }
}

TEST_F(InstanceRefs, OverridesNeedAnInstance) {
    // The override's content is itself meaningless for a plain object, so the error has to point
    // at the "overrides" key and not at "x" inside it.
    dir.Write("levels/bad.json", R"({"object": {"name": "level", "children": [
        {"name": "plain", "overrides": {"x": {}}}]}})");
    ContentErrors errors;
    EXPECT_EQ(content.LoadTemplate("levels/bad.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_EQ(errors[0].pointer, "/object/children/0/overrides");
    EXPECT_NE(errors[0].message.find("only an object built from a \"template\""), std::string::npos);
}

}  // namespace
}  // namespace oob::test
