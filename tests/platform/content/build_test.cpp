// Building scenes and templates: construction before creation steps, fields and references inside
// each copy, the authored transform under a parent, and templates inside templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "TempContent.h"
#include "TestTypes.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

using ::testing::ElementsAre;

// Compares each component with an absolute tolerance of 1e-4, since vectors turned through
// quaternions carry rounding noise where an exact 0 or 1 is expected. One component out of
// tolerance fails the check, and the message then prints both vectors whole.
void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// Gives each test its own directory, registry, loader and scene. The journal is not a member: it
// is reached through a free function and outlives a test, so the constructor empties it before
// exact sequences are compared.
class ContentBuild : public ::testing::Test {
protected:
    ContentBuild() {
        // Runs after content was constructed from the same registry, because members are
        // initialized before the constructor body. The tests therefore rely on the loader seeing
        // types that are registered later.
        RegisterTestTypes(registry);
        Journal().clear();
    }
    // Records a failure with the formatted errors but does not stop the test, so the result can
    // still be null. Callers assert on it before dereferencing.
    std::shared_ptr<oob::Template> LoadGood(const std::string& rel) {
        ContentErrors errors;
        auto templ = content.LoadTemplate(rel, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        return templ;
    }

    // Declaration order matters: content is constructed from dir and registry, so both must come
    // first. Destruction runs in reverse, so the scene and its objects go before the loader, the
    // registry and the directory.
    TempContent dir;
    TypeRegistry registry;
    Content content{dir.Root(), registry};
    Scene scene;
};

TEST_F(ContentBuild, AllConstructorsRunBeforeCreationStepsWhichFollowCreationOrder) {
    // The order in the file is deliberate: Reader comes before the Registrar it looks for, the
    // Mover before its target, and Early last among the components, so no expected result can come
    // from file order alone.
    dir.Write("scenes/s.json", R"({"objects": [
        {"name": "reader", "components": [{"type": "Reader"}]},
        {"name": "m", "components": [{"type": "Mover", "_target": {"ref": "t"}}]},
        {"name": "registrar", "components": [{"type": "Registrar"}]},
        {"name": "early", "components": [{"type": "Early"}]},
        {"name": "target", "id": "t"}]})");
    const auto errors = content.LoadScene("scenes/s.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    // The four constructors follow file order. In the creation steps Early moves to the front and
    // the rest keep their file order. Reader already sees the registrar although "created
    // Registrar" comes last, so what it sees depends on construction, not on that step. Mover m
    // prints its target's name, so references are resolved before creation steps run.
    EXPECT_THAT(Journal(), ElementsAre("ctor Reader", "ctor Mover m", "ctor Registrar", "ctor Early",
                                       "created Early", "created Reader sees registrar=yes",
                                       "created Mover m target=target", "created Registrar"));
    // The target has no components and leaves nothing in the journal, so the count is what shows
    // that it was built too.
    EXPECT_EQ(scene.RootCount(), 5u);
}

TEST_F(ContentBuild, FieldsAndReferencesAreSetIncludingForwardOnesAndBaseClassFields) {
    // The first object refers to "start" and "fail", which appear further down, so ids have to be
    // known for the whole file before references are resolved. The two Mover objects at the end
    // cover the plain field types, with the enum given once by name and once by number.
    dir.Write("scenes/s.json", R"({"objects": [
        {"name": "ui", "components": [{"type": "ScreenSwitch",
            "_screen": {"ref": "start", "component": "StartScreen"},
            "_screens": [{"ref": "fail", "component": "Screen"}, {"ref": "start", "component": "StartScreen"}]}]},
        {"name": "Start", "id": "start", "layer": "UI", "tag": "Menu",
         "components": [{"type": "StartScreen", "_hideOnStart": true, "_title": "Go"}]},
        {"name": "Fail", "id": "fail", "active": false, "components": [{"type": "Screen"}, {"type": "Mover"}]},
        {"name": "runner", "components": [{"type": "Mover", "_speed": 2.5, "_count": 3, "_loop": true,
            "_label": "fast", "_direction": [0, 1, 0], "_mode": "Jump", "_weights": [0, 0.5, 1],
            "_target": {"ref": "start"}, "_follow": {"ref": "fail", "component": "Mover"}}]},
        {"name": "numbered", "components": [{"type": "Mover", "_mode": 1, "_count": 4.0}]}]})");
    const auto errors = content.LoadScene("scenes/s.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);

    auto* screens = scene.FindObject("ui")->GetComponent<ScreenSwitch>();
    SceneObject* start = scene.FindObject("Start");
    // The lookup has to find inactive objects as well, since this one is loaded with "active"
    // false.
    SceneObject* fail = scene.FindObject("Fail");
    auto* startScreen = start->GetComponent<StartScreen>();
    // The reference names StartScreen while _screens also takes a plain Screen. Comparing pointers
    // shows that the very component on the object is stored.
    EXPECT_EQ(screens->_screen.Get(), startScreen);
    ASSERT_EQ(screens->_screens.size(), 2u);
    EXPECT_EQ(screens->_screens[0].Get(), fail->GetComponent<Screen>());
    EXPECT_EQ(screens->_screens[1].Get(), startScreen);
    EXPECT_TRUE(startScreen->_hideOnStart);
    EXPECT_EQ(startScreen->_title, "Go");
    EXPECT_EQ(start->Layer(), "UI");
    EXPECT_EQ(start->Tag(), "Menu");

    const auto* runner = scene.FindObject("runner")->GetComponent<Mover>();
    EXPECT_EQ(runner->_speed, 2.5f);
    EXPECT_EQ(runner->_count, 3);
    EXPECT_TRUE(runner->_loop);
    EXPECT_EQ(runner->_label, "fast");
    ExpectNear(runner->_direction, {0, 1, 0});
    EXPECT_EQ(runner->_mode, Mode::Jump);
    // Exact comparison is fine here: 0, 0.5 and 1 have exact binary forms, as does the 2.5 above.
    EXPECT_THAT(runner->_weights, ElementsAre(0.f, 0.5f, 1.f));
    EXPECT_EQ(runner->_target.Get(), start);
    EXPECT_EQ(runner->_follow.Get(), fail->GetComponent<Mover>());
    const auto* numbered = scene.FindObject("numbered")->GetComponent<Mover>();
    // The number 1 selects Run, the same enumerator its name would select.
    EXPECT_EQ(numbered->_mode, Mode::Run);
    // A number written as 4.0 is accepted for an integer field because it has no fractional part;
    // 2.5 would be refused.
    EXPECT_EQ(numbered->_count, 4);

    // An inactive object's components wait for its activation to run their creation step.
    EXPECT_FALSE(fail->ActiveSelf());
    EXPECT_FALSE(fail->GetComponent<Mover>()->HasRunCreation());
    // Activation runs the pending creation step before SetActive returns, so no frame is needed
    // before the next check.
    fail->SetActive(true);
    EXPECT_TRUE(fail->GetComponent<Mover>()->HasRunCreation());
}

// Root and child refer to each other, so one template exercises references in both directions. The
// root's "id" is written after the child that uses it, so resolving must not depend on key order.
// Rotation is in degrees, and the single number for scale applies to all three axes.
const char* kGate = R"({"object": {
    "name": "Gate", "position": [1, 2, 3], "rotation": [90, 90, 0], "scale": 0.5,
    "components": [{"type": "Mover", "_target": {"ref": "door"}}],
    "children": [{"name": "Door", "id": "door", "components": [{"type": "Mover", "_follow": {"ref": "gate", "component": "Mover"}}]}],
    "id": "gate"}})";

TEST_F(ContentBuild, EachCopyOfATemplateRefersWithinItself) {
    dir.Write("levels/gate.json", kGate);
    const auto gate = LoadGood("levels/gate.json");
    ASSERT_TRUE(gate);
    // Both copies share a parent and have identical names and ids, so a reference resolved by
    // searching the scene could land in the wrong copy.
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& first = content.Instantiate(*gate, &parent);
    SceneObject& second = content.Instantiate(*gate, &parent);
    ASSERT_NE(&first, &second);
    ASSERT_EQ(parent.ChildCount(), 2u);
    for (SceneObject* copy : {&first, &second}) {
        SCOPED_TRACE(copy == &first ? "first" : "second");
        EXPECT_EQ(copy->Parent(), &parent);
        SceneObject* door = copy->FindChild("Door");
        ASSERT_NE(door, nullptr);
        // Checked in both directions for each copy: root to door here, door back to the root's
        // Mover next.
        EXPECT_EQ(copy->GetComponent<Mover>()->_target.Get(), door);
        EXPECT_EQ(door->GetComponent<Mover>()->_follow.Get(), copy->GetComponent<Mover>());
    }
    // Gate and Door make 2. The count belongs to the template and does not grow with the copies
    // made from it.
    EXPECT_EQ(gate->ObjectCount(), 2);
}

TEST_F(ContentBuild, InstantiateTakesTheAuthoredTransformAsLocalToTheParentAndRunsCreationInside) {
    dir.Write("levels/gate.json", kGate);
    const auto gate = LoadGood("levels/gate.json");
    ASSERT_TRUE(gate);
    SceneObject& parent = scene.CreateObject("parent");
    // Every part of the parent's transform differs from identity, so a mix-up of local and world
    // values shows. Local (1, 2, 3) is first doubled to (2, 4, 6), then the quarter turn about Y
    // maps (x, y, z) to (z, y, -x), giving (6, 4, -2), and the offset of 10 is added last.
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    parent.SetLocalScale(glm::vec3(2));
    Journal().clear();

    SceneObject& copy = content.Instantiate(*gate, &parent);
    // The authored values must come back unchanged as local ones, whatever the parent's transform
    // is.
    ExpectNear(copy.LocalPosition(), {1, 2, 3});
    ExpectNear(copy.LocalScale(), glm::vec3(0.5f));
    // Z, then X, then Y: forward turns down about X and stays down about Y; right ends up backwards.
    ExpectNear(copy.LocalRotation() * glm::vec3(0, 0, 1), {0, -1, 0});
    // Right lies on the X axis, so the X turn leaves it alone and only the turn about Y moves it.
    // With the two turns swapped it would end up elsewhere, which makes this a check of their
    // order.
    ExpectNear(copy.LocalRotation() * glm::vec3(1, 0, 0), {0, 0, -1});
    // Parent turned a quarter about Y and doubled: local (1, 2, 3) lands at 10 + (6, 4, -2).
    ExpectNear(copy.WorldPosition(), {16, 4, -2});

    // Both constructors run before either creation step, and the root comes before its child in
    // each phase. The dash is what a Mover prints when its _target is unset, as Door's is.
    EXPECT_THAT(Journal(), ElementsAre("ctor Mover Gate", "ctor Mover Door", "created Mover Gate target=Door",
                                       "created Mover Door target=-"));
    auto* mover = copy.GetComponent<Mover>();
    EXPECT_TRUE(mover->HasRunCreation());
    // Instantiate runs creation steps itself but leaves the first-enabled step to the next Frame
    // call, so code that instantiates cannot count on that step having happened when it gets the
    // object back.
    EXPECT_FALSE(mover->HasRunFirstEnabled());
    scene.Frame(1.0 / 60);
    EXPECT_TRUE(mover->HasRunFirstEnabled());
}

TEST_F(ContentBuild, NestedTemplatesBuildInPlaceWithOverridesAndRefsIntoTheirRoots) {
    // Gate is used at two depths: twice inside Pair and once directly in Level. Its ids "gate" and
    // "door" thus occur three times in one build without clashing, because ids belong to the file
    // that declares them.
    dir.Write("levels/pieces/gate.json", kGate);
    dir.Write("levels/pieces/pair.json", R"({"object": {"name": "Pair", "children": [
        {"template": "levels/pieces/gate.json", "name": "Left", "position": [-1, 0, 0]},
        {"template": "levels/pieces/gate.json", "name": "Right", "id": "right"}]}})");
    // Neither instance gives a name, so they keep the template roots' names, Pair and Gate, which
    // the lookups below use. The components and children listed on "extra" are added to those of
    // the gate.
    dir.Write("levels/level.json", R"({"object": {"name": "Level", "children": [
        {"template": "levels/pieces/pair.json", "id": "pair", "active": false},
        {"template": "levels/pieces/gate.json", "id": "extra", "position": [0, 0, 9], "scale": [1, 2, 3],
         "components": [{"type": "Screen"}], "children": [{"name": "Lamp"}]},
        {"name": "watcher", "components": [{"type": "Mover", "_target": {"ref": "pair"},
                                             "_follow": {"ref": "extra", "component": "Mover"}},
                                            {"type": "ScreenSwitch", "_screen": {"ref": "extra", "component": "Screen"}}]}]}})");
    const auto level = LoadGood("levels/level.json");
    ASSERT_TRUE(level);
    // Level is 1, Pair is 1 plus two gates of 2 objects, the extra gate is 2 plus Lamp, and
    // watcher is 1: 1 + 5 + 3 + 1 = 10.
    EXPECT_EQ(level->ObjectCount(), 1 + (1 + 2 * 2) + (2 + 1) + 1);

    SceneObject& root = content.Instantiate(*level, scene);
    SceneObject* pair = root.FindChild("Pair");
    SceneObject* extra = root.FindChild("Gate");
    SceneObject* watcher = root.FindChild("watcher");
    ASSERT_TRUE(pair && extra && watcher);
    EXPECT_FALSE(pair->ActiveSelf()) << "the referring object's values override the template root's";
    ExpectNear(extra->LocalPosition(), {0, 0, 9});
    // The three-number scale replaces the template's 0.5 outright; multiplying the two would give
    // (0.5, 1, 1.5).
    ExpectNear(extra->LocalScale(), {1, 2, 3});
    ASSERT_NE(extra->FindChild("Lamp"), nullptr);
    EXPECT_EQ(extra->FindChild("Door")->GetComponent<Mover>()->_follow.Get(), extra->GetComponent<Mover>());

    SceneObject* left = pair->FindChild("Left");
    SceneObject* right = pair->FindChild("Right");
    ASSERT_TRUE(left && right);
    ExpectNear(left->LocalPosition(), {-1, 0, 0});
    ExpectNear(right->LocalPosition(), {1, 2, 3});  // not overridden: the template root's own
    EXPECT_EQ(left->GetComponent<Mover>()->_target.Get(), left->FindChild("Door"));
    EXPECT_EQ(right->GetComponent<Mover>()->_target.Get(), right->FindChild("Door"));

    const auto* mover = watcher->GetComponent<Mover>();
    EXPECT_EQ(mover->_target.Get(), pair);
    // This Mover comes from the gate template, while the Screen checked next is added in
    // level.json. A reference by id and type reaches both alike.
    EXPECT_EQ(mover->_follow.Get(), extra->GetComponent<Mover>());
    EXPECT_EQ(watcher->GetComponent<ScreenSwitch>()->_screen.Get(), extra->GetComponent<Screen>());
}

TEST_F(ContentBuild, LevelManagerStyleInstantiationFromACreationStepThroughCurrent) {
    dir.Write("levels/gate.json", kGate);
    dir.Write("scenes/s.json", R"({"objects": [{"name": "levels", "components": [
        {"type": "LevelList", "Levels": [{"LevelTemplate": "levels/gate.json", "title": "One"}]}]}]})");
    // Current is shared by the whole program rather than held by the fixture, so this test sets it
    // before anything can ask for it.
    Content::SetCurrent(&content);
    const auto errors = content.LoadScene("scenes/s.json", scene);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    SceneObject* manager = scene.FindObject("levels");
    const auto& levels = manager->GetComponent<LevelList>()->Levels;
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].title, "One");
    ASSERT_TRUE(levels[0].LevelTemplate);
    // Compares the shared pointers, not the contents: loading the path again must return the same
    // template object.
    EXPECT_EQ(levels[0].LevelTemplate, LoadGood("levels/gate.json")) << "templates are loaded once per path";
    SceneObject& level = Content::Current().Instantiate(*levels[0].LevelTemplate, manager);
    EXPECT_EQ(level.Parent(), manager);
    // The content object dies with the fixture, so the shared pointer to it must not outlive this
    // test.
    Content::SetCurrent(nullptr);
}

}  // namespace
}  // namespace oob::test
