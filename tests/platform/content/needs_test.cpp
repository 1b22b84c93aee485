// What components declare they need (Required fields, ComponentNeeds) is refused with its place when
// missing, by the check and by scene load alike, and met by whatever can meet it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempContent.h"
#include "platform/content/ComponentNeeds.h"
#include "platform/content/Content.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace oob::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Carries nothing; it is there to be found, or missed, by its type.
class Group : public Component {
public:
    using Component::Component;
};

// Reads the Group on its own object.
class Pane : public Component {
public:
    using Component::Component;
    // Needs is static: it states what the type requires and reads no object, so it can be asked
    // before anything is built. OnObject looks at the component's own object only; a Group on a
    // child does not count.
    static void Needs(ComponentNeeds& n) { n.OnObject<Group>(); }
};

// Reads the Pane on its object or above.
class Badge : public Component {
public:
    using Component::Component;
    // The search starts at the Badge's own object and goes up. It does not stop at the edge of a
    // template: the objects above the place where the template is built count too.
    static void Needs(ComponentNeeds& n) { n.InParents<Pane>(); }
};

// The one state machine, reached through a Default.
class Director : public Component {
public:
    using Component::Component;
    Ref<Pane> _pane;
    Ref<SceneObject> _spare;
    template <class F>
    static void Describe(F& f) {
        // Required refuses a field in two ways: left out, the error is at the component (Director
        // needs "_pane"); set to null, it is at the field itself. The _spare field has no such
        // option and may be null or left out.
        f.Field("_pane", &Director::_pane, Required{});
        f.Field("_spare", &Director::_spare);
    }
    // At most one Director per scene, not exactly one: a scene without any passes unless another
    // component needs it. Those inside templates are counted too, once for each time the template
    // is built.
    static void Needs(ComponentNeeds& n) { n.Single(); }
};

// A common base, so that one list or field can hold Settings and Other alike; which of them a file
// gives is told by its "type".
class Asset {
public:
    virtual ~Asset() = default;
};
class Settings : public Asset {
public:
    float speed = 0;
    template <class F>
    static void Describe(F& f) {
        f.Field("speed", &Settings::speed);
    }
};
// Can be published just as Settings can, but is of another type, so it shows that a need is met by
// type and not by whatever asset is published.
class Other : public Asset {};

// Reads Director::Default() and Settings::Default().
class Listener : public Component {
public:
    using Component::Component;
    // One need is a component and the other a data asset; InScene takes both. The component may be
    // anywhere in the scene, while the asset counts only through a field that publishes it.
    static void Needs(ComponentNeeds& n) {
        n.InScene<Director>();
        n.InScene<Settings>();
    }
};

// Registers the assets it lists as their Defaults when created.
class Initializer : public Component {
public:
    using Component::Component;
    std::vector<std::shared_ptr<Asset>> _assets;
    template <class F>
    static void Describe(F& f) {
        // On a list, Required applies to the field and to each entry: a null entry is refused at
        // its index, but an empty list is accepted. Publishes makes the assets named here count
        // for InScene.
        f.Field("_assets", &Initializer::_assets, Required{}, Publishes{});
    }
};

// Names assets without registering them.
class Keeper : public Component {
public:
    using Component::Component;
    std::shared_ptr<Asset> _asset;
    template <class F>
    static void Describe(F& f) {
        // Without Publishes, naming data/settings.json here leaves a Listener's need for Settings
        // unmet.
        f.Field("_asset", &Keeper::_asset);
    }
};

// Builds the templates it names into the scene later, as a level list does.
class Stage : public Component {
public:
    using Component::Component;
    std::vector<std::shared_ptr<Template>> _levels;
    template <class F>
    static void Describe(F& f) {
        // Templates named by a field are counted as part of the scene: a Director in one counts
        // toward the limit of one, and a Listener in one must find what it needs in the scene.
        f.Field("_levels", &Stage::_levels, Required{});
    }
};

// These names are what "type" gives in the JSON and what the expected error messages use.
void Register(TypeRegistry& registry) {
    registry.AddComponent<Group>("Group");
    registry.AddComponent<Pane>("Pane");
    registry.AddComponent<Badge>("Badge");
    registry.AddComponent<Director>("Director");
    registry.AddComponent<Listener>("Listener");
    registry.AddComponent<Initializer>("Initializer");
    registry.AddComponent<Keeper>("Keeper");
    registry.AddComponent<Stage>("Stage");
    registry.AddAsset<Settings>("Settings");
    registry.AddAsset<Other>("Other");
}

constexpr const char* kScene = "scenes/s.json";
// A scene that meets every need of Director and Listener.
constexpr const char* kDirector =
    R"({"name": "d", "components": [{"type": "Director", "_pane": {"ref": "p", "component": "Pane"}}]})";
// The id is what the "ref" in kDirector points to, so wherever kDirector is used kPane must come
// along, in the scene or in the same template. The Group is there for the Pane's own need.
constexpr const char* kPane =
    R"({"name": "p", "id": "p", "components": [{"type": "Group"}, {"type": "Pane"}]})";
// Meets a Listener's need for Settings by publishing one from a list.
constexpr const char* kInit =
    R"({"name": "i", "components": [{"type": "Initializer", "_assets": ["data/settings.json"]}]})";
// Written for every case, used or not. A file that merely lies in the content folder meets no
// need: the scene with only a Listener still lacks Settings.
const std::map<std::string, std::string> kData = {{"data/settings.json", R"({"type": "Settings"})"},
                                                  {"data/other.json", R"({"type": "Other"})"}};

// Joins the objects with commas, none before the first. An empty list gives {"objects": []}, which
// is still valid JSON.
std::string SceneText(const std::vector<std::string>& objects) {
    std::string text = R"({"objects": [)";
    for (std::size_t i = 0; i < objects.size(); ++i) text += (i ? ", " : "") + objects[i];
    return text + "]}";
}

struct NeedCase {
    const char* name;
    std::string scene;
    std::map<std::string, std::string> files;  // besides the scene and kData
    // Compared as a whole list, so the order and the number of errors matter, not only their text.
    std::vector<std::string> errors;           // as ContentError::ToString shows them; none: it loads
};

// A repeated single component is reported at the later one, so Directors at objects 0 and 2 give
// /objects/2. When the repeat comes from a template, the error names the template's file and its
// message names the scene, since only the scene makes it one too many. An override is judged by
// what it sets: leaving _pane out is fine because the template has it, setting it to null is not.
std::vector<NeedCase> Cases() {
    // Alone it has two unmet needs, so each place it stands in gives two errors, in the order
    // Listener::Needs declares them: Director, then Settings. The next object's errors follow.
    const std::string listener = R"({"name": "l", "components": [{"type": "Listener"}]})";
    return {
        {"all needs met", SceneText({kInit, kDirector, kPane, listener}), {}, {}},
        {"a required reference left out",
         SceneText({R"({"name": "d", "components": [{"type": "Director"}]})"}),
         {},
         {"content/scenes/s.json: /objects/0/components/0: Director needs \"_pane\""}},
        {"a required reference set to null",
         SceneText({R"({"name": "d", "components": [{"type": "Director", "_pane": null}]})"}),
         {},
         {"content/scenes/s.json: /objects/0/components/0/_pane: may not be null: the game reads it"}},
        {"an optional reference may be null",
         SceneText({R"({"name": "d", "components": [{"type": "Director", "_spare": null,
                    "_pane": {"ref": "p", "component": "Pane"}}]})",
                    kPane}),
         {},
         {}},
        {"a null entry in a required list",
         SceneText({R"({"name": "i", "components": [{"type": "Initializer",
                    "_assets": ["data/settings.json", null]}]})"}),
         {},
         {"content/scenes/s.json: /objects/0/components/0/_assets/1: may not be null: the game reads it"}},
        {"a required list may be empty",
         SceneText({R"({"name": "i", "components": [{"type": "Initializer",
                                                   "_assets": []}]})"}),
         {},
         {}},
        {"two of a single component",
         SceneText({kDirector, kPane, kDirector}),
         {},
         {"content/scenes/s.json: /objects/2/components/0: a scene holds at most one Director, and "
          "content/scenes/s.json builds 2"}},
        {"a single component in a template built twice",
         SceneText({R"({"template": "parts/d.json"})", R"({"template": "parts/d.json"})"}),
         {{"parts/d.json", R"({"object": {"name": "d", "children": [)" + std::string(kPane) +
                               R"(], "components": [{"type": "Director",
                                   "_pane": {"ref": "p", "component": "Pane"}}]}})"}},
         {"content/parts/d.json: /object/components/0: a scene holds at most one Director, and "
          "content/scenes/s.json builds 2"}},
        {"a single component in a template a field names",
         SceneText({kDirector, kPane,
                    R"({"name": "s", "components": [{"type": "Stage", "_levels": ["parts/d.json"]}]})"}),
         {{"parts/d.json", R"({"object": {"name": "d", "children": [)" + std::string(kPane) +
                               R"(], "components": [{"type": "Director",
                                   "_pane": {"ref": "p", "component": "Pane"}}]}})"}},
         {"content/parts/d.json: /object/components/0: a scene holds at most one Director, and "
          "content/scenes/s.json builds 2"}},
        {"an override names only the fields it changes",
         SceneText({R"({"template": "parts/d.json", "overrides": {".": {"Director": {"_spare": null}}}})"}),
         {{"parts/d.json", R"({"object": {"name": "d", "children": [)" + std::string(kPane) +
                               R"(], "components": [{"type": "Director",
                                   "_pane": {"ref": "p", "component": "Pane"}}]}})"}},
         {}},
        {"an override may not set a required field to null",
         SceneText({R"({"template": "parts/d.json", "overrides": {".": {"Director": {"_pane": null}}}})"}),
         {{"parts/d.json", R"({"object": {"name": "d", "children": [)" + std::string(kPane) +
                               R"(], "components": [{"type": "Director",
                                   "_pane": {"ref": "p", "component": "Pane"}}]}})"}},
         {"content/scenes/s.json: /objects/0/overrides/./Director/_pane: may not be null: the game reads it"}},
        {"a component missing from its own object",
         SceneText({R"({"name": "p", "components": [{"type": "Pane"}], "children": [{"name": "g",
                    "components": [{"type": "Group"}]}]})"}),
         {},
         {"content/scenes/s.json: /objects/0/components/0: Pane needs a Group on its own object"}},
        {"its own object's component may come from the object's template",
         SceneText({R"({"template": "parts/g.json", "components": [{"type": "Pane"}]})"}),
         {{"parts/g.json", R"({"object": {"name": "g", "components": [{"type": "Group"}]}})"}},
         {}},
        {"a component found above",
         SceneText({R"({"name": "p", "components": [{"type": "Group"}, {"type": "Pane"}],
                                             "children": [{"name": "b", "components": [{"type": "Badge"}]}]})"}),
         {},
         {}},
        {"a component missing above",
         SceneText({R"({"name": "x", "children": [{"name": "b", "components": [{"type": "Badge"}]}]})"}),
         {},
         {"content/scenes/s.json: /objects/0/children/0/components/0: Badge needs a Pane on its own object "
          "or one "
          "above it"}},
        {"a template may be built below what it needs",
         SceneText({R"({"name": "p", "components": [{"type": "Group"}, {"type": "Pane"}],
                    "children": [{"template": "parts/b.json"}]})"}),
         {{"parts/b.json", R"({"object": {"name": "b", "components": [{"type": "Badge"}]}})"}},
         {}},
        {"nothing in the scene meets a scene-wide need",
         SceneText({listener}),
         {},
         {"content/scenes/s.json: /objects/0/components/0: Listener needs a Director in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes it)",
          "content/scenes/s.json: /objects/0/components/0: Listener needs a Settings in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes "
          "it)"}},
        {"every place with an unmet scene-wide need is reported, not only the first",
         SceneText({kPane, listener, listener}),
         {},
         {"content/scenes/s.json: /objects/1/components/0: Listener needs a Director in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes it)",
          "content/scenes/s.json: /objects/1/components/0: Listener needs a Settings in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes it)",
          "content/scenes/s.json: /objects/2/components/0: Listener needs a Director in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes it)",
          "content/scenes/s.json: /objects/2/components/0: Listener needs a Settings in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes "
          "it)"}},
        {"an asset that is named but not published does not count",
         SceneText(
             {kDirector, kPane, listener,
              R"({"name": "k", "components": [{"type": "Keeper", "_asset": "data/settings.json"}]})",
              R"({"name": "i", "components": [{"type": "Initializer", "_assets": ["data/other.json"]}]})"}),
         {},
         {"content/scenes/s.json: /objects/2/components/0: Listener needs a Settings in the scene, and "
          "content/scenes/s.json has none (as a component, or as a data asset in a field that publishes "
          "it)"}},
        {"needs met from inside templates, in either direction",
         SceneText({R"({"template": "parts/top.json"})",
                    R"({"name": "s", "components": [{"type": "Stage", "_levels": ["parts/level.json"]}]})"}),
         {{"parts/top.json", R"({"object": {"name": "top", "children": [)" + std::string(kInit) + ", " +
                                 kDirector + ", " + kPane + "]}}"},
          {"parts/level.json", R"({"object": {"name": "level", "children": [)" + listener + "]}}"}},
         {}},
        {"a template's unmet need is reported in the template, naming the scene",
         SceneText(
             {R"({"name": "s", "components": [{"type": "Stage", "_levels": ["parts/level.json"]}]})", kInit}),
         {{"parts/level.json", R"({"object": {"name": "level", "children": [)" + listener + "]}}"}},
         {"content/parts/level.json: /object/children/0/components/0: Listener needs a Director in the "
          "scene, "
          "and content/scenes/s.json has none (as a component, or as a data asset in a field that publishes "
          "it)"}},
    };
}

// Each case goes through CheckScene and LoadScene over the same files and against the same list of
// errors, so a need enforced by only one of them fails here.
TEST(ComponentNeeds, EachUnmetNeedIsRefusedWithItsPlaceByCheckAndLoadAlike) {
    TypeRegistry registry;
    Register(registry);
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        // New for each case, so a template left by one case, such as parts/d.json, cannot serve a
        // later one that forgot to list it.
        TempContent dir;
        dir.Write(kScene, c.scene);
        for (const auto& [rel, text] : kData) dir.Write(rel, text);
        for (const auto& [rel, text] : c.files) dir.Write(rel, text);

        std::vector<std::string> checked;
        for (const auto& error : Content(dir.Root(), registry).CheckScene(kScene))
            checked.push_back(error.ToString());
        EXPECT_EQ(checked, c.errors);

        // A second Content, so the load reads and judges the files itself rather than reusing what
        // the check found.
        Content content(dir.Root(), registry);
        Scene scene;
        std::vector<std::string> loaded;
        for (const auto& error : content.LoadScene(kScene, scene)) loaded.push_back(error.ToString());
        EXPECT_EQ(loaded, c.errors);
        if (c.errors.empty()) {
            // Without this, a load that reported nothing and built nothing would pass.
            EXPECT_GT(scene.RootCount(), 0u);
        } else {
            // One error is enough to keep the whole scene empty, even when the other objects in it
            // have all they need.
            EXPECT_EQ(scene.RootCount(), 0u) << "nothing is built";
        }
    }
}

// Both calls use one folder: the first finds only scenes/other.json, which does not stand in for
// the main scene; the second finds both and must have nothing more to say.
TEST(ComponentNeeds, TheGameCheckRefusesARootWithoutItsSceneAndNothingElse) {
    TypeRegistry registry;
    Register(registry);
    TempContent dir;
    dir.Write("scenes/other.json", SceneText({kPane}));
    std::vector<std::string> errors;
    for (const auto& error : CheckGameContent(dir.Root(), registry)) errors.push_back(error.ToString());
    EXPECT_THAT(errors, ElementsAre("content/scenes/main.json: missing: the game starts from this scene"));

    // A lone Pane with its Group is enough: no Director or Settings is asked for, as no component
    // here needs one.
    dir.Write("scenes/main.json", SceneText({kPane}));
    EXPECT_THAT(CheckGameContent(dir.Root(), registry), IsEmpty());
}

}  // namespace
}  // namespace oob::test
