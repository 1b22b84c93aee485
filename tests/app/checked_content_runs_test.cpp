// What `oobleck --check` accepts, the game runs: each row copies the shipped content, changes one thing,
// runs the real checker, and runs every accepted copy headless for 120 frames with a tap on PLAY.
// A new component's needs get a row here: one that breaks them and, where it matters, one that is odd
// but legal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace oob {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What one run of the executable left behind, for the checker and the game alike. Comparing the
// code with 0 or 2 is enough to catch a crash or a hang, since -1 equals neither.
struct Outcome {
    int code = -1;  // -1: killed by a signal or by the time limit
    std::string out;
    std::string err;
};

// A hang shows as a run that the time limit ends, not as a test that never returns.
Outcome Exec(const std::string& args, const TempDir& dir) {
    // The pipe below carries stdout alone, so stderr takes a detour through a file. The next Exec
    // with the same directory overwrites that file, which is why its text is copied into the
    // Outcome before returning.
    const std::string errFile = dir / "stderr.txt";
    // The whole line goes through the shell, which splits args at spaces: one string can hold
    // several options, and a path inside it must not contain a space. KILL cannot be caught or
    // ignored, so even a hung process ends after 120 seconds.
    const std::string command =
        "timeout -s KILL 120 " + std::string(OOBLECK_EXE) + " " + args + " 2>" + errFile;
    Outcome run;
    FILE* pipe = popen(command.c_str(), "r");
    // The pipe is read to its end before pclose waits for the process. A process with much to
    // print would otherwise block on a full pipe and never exit.
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // timeout reports 124 when its limit ran out, or 137 (128 + 9) when the signal it sent was
    // KILL. Both become -1, while a plain exit such as the checker's 2 passes through unchanged.
    run.code = WIFEXITED(status) && WEXITSTATUS(status) != 124 && WEXITSTATUS(status) != 137
                   ? WEXITSTATUS(status)
                   : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
}

// A copy of the shipped content to change.
class ContentCopy {
public:
    // The copy goes into a folder that should not hold these files yet, since copying onto an
    // existing file throws. Each test makes its own copy, so changes never reach the shipped
    // content or another row.
    explicit ContentCopy(fs::path root) : _root(std::move(root)) {
        fs::copy(OOBLECK_SOURCE_CONTENT, _root, fs::copy_options::recursive);
    }
    const fs::path& Root() const { return _root; }

    // A missing file gives the parser empty input, which it rejects with an exception. A row with
    // a misspelt path therefore fails loudly instead of editing nothing.
    json Read(const std::string& rel) const { return json::parse(std::ifstream(_root / rel)); }
    // Replaces the whole file, or makes a new one along with the folders it needs, as the sandbox
    // rows do for their own scenes.
    void Write(const std::string& rel, const json& value) const {
        fs::create_directories((_root / rel).parent_path());
        std::ofstream(_root / rel) << value.dump(2);
    }
    // Reads the file completely before opening it for writing, because opening for writing empties
    // it. The change works on the parsed value in memory, and if it throws, the file stays as it
    // was.
    void Edit(const std::string& rel, const std::function<void(json&)>& change) const {
        json file = Read(rel);
        change(file);
        Write(rel, file);
    }
    void Remove(const std::string& rel) const { fs::remove(_root / rel); }

private:
    fs::path _root;
};

// The first object of a scene or template, depth first, that carries a component of this type.
json* ObjectWith(json& object, const std::string& type) {
    // The object's own components come before its children, so the outermost carrier wins. The
    // pointer returned points into the caller's json and holds until the array around it changes.
    if (object.contains("components")) {
        for (auto& component : object["components"]) {
            if (component["type"] == type) return &object;
        }
    }
    // A scene keeps its roots in "objects", a template has a single "object", and either nests
    // through "children". Trying all three lets one search serve whole files and single objects.
    // The contains test matters because [] on a json that can be changed would insert the missing
    // key.
    for (const char* key : {"objects", "object", "children"}) {
        if (!object.contains(key)) continue;
        json& inner = object[key];
        if (inner.is_object()) {
            if (json* found = ObjectWith(inner, type)) return found;
        } else {
            for (auto& child : inner) {
                if (json* found = ObjectWith(child, type)) return found;
            }
        }
    }
    return nullptr;
}

// Gives a reference into the file, so assigning to it or erasing a key changes what Edit writes
// back. If the shipped content no longer has the type, it throws, so a row cannot quietly run with
// nothing changed.
json& ComponentOf(json& file, const std::string& type) {
    json* object = ObjectWith(file, type);
    if (!object) throw std::runtime_error("no " + type + " in the shipped content");
    for (auto& component : (*object)["components"]) {
        if (component["type"] == type) return component;
    }
    // Not reached: ObjectWith has just found the type in this same component list.
    throw std::logic_error("unreachable");
}

// Takes away one component of the first object that has it; objects further on keep theirs. It
// returns right after the erase because the indexes behind the erased entry have shifted.
void RemoveComponent(json& file, const std::string& type) {
    json* object = ObjectWith(file, type);
    if (!object) throw std::runtime_error("no " + type + " in the shipped content");
    auto& components = (*object)["components"];
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i]["type"] == type) {
            components.erase(i);
            return;
        }
    }
}

// Drops every root object of the scene that carries a component of this type.
void RemoveRootWith(json& scene, const std::string& type) {
    auto& objects = scene["objects"];
    // Runs backwards so that an erase shifts only entries already visited. The test comes before
    // the decrement: with three objects i takes 2, 1 and 0 and then stops, without wrapping below
    // zero.
    for (std::size_t i = objects.size(); i-- > 0;) {
        // The search returns the address of the copy itself only when the root carries the type. A
        // match deeper in the tree has another address, and that root stays in the scene.
        json copy = objects[i];
        if (ObjectWith(copy, type) == &copy) objects.erase(i);
    }
}

constexpr const char* kScene = "scenes/main.json";

// One row of the table. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must be unique within its suite; the change is applied to a fresh
// copy.
struct Case {
    std::string name;
    std::function<void(const ContentCopy&)> change;
    // Empty: the check must accept the copy. Otherwise texts that the check's errors must contain.
    std::vector<std::string> refused;
    std::string extraArgs = "";  // for the game run, e.g. a sandbox scene
    bool eitherWay = false;      // generated: refused with any message, or accepted and run
};

void EditScene(const ContentCopy& c, const std::function<void(json&)>& change) { c.Edit(kScene, change); }

// A piece that is a row of `count` coins, and a level object laying `count` of those along the path.
void WriteCoinRow(const ContentCopy& c, int count) {
    // In these nested braces a list whose entries are all pairs starting with a string becomes a
    // JSON object, and any other list an array. The extra braces around the component are what
    // make "components" an array of one.
    c.Write("levels/pieces/coin_row.json",
            {{"object",
              {{"name", "Coins"},
               {"components",
                {{{"type", "PathRow"}, {"piece", "obstacles/coin.json"}, {"count", count}, {"spacing", 1}}}}}}});
}
json RowOf(int count) {
    return {{"name", "Rows"},
            {"components",
             {{{"type", "PathRow"}, {"piece", "levels/pieces/coin_row.json"}, {"count", count}, {"spacing", 2}}}}};
}

// Rows with texts in their refused list must fail the check, and rows with an empty list must pass
// it and run. Paths in the texts, such as /object/children/33, are positions in the shipped files,
// so a child inserted ahead of that place means updating the text here.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Broken: what a component reads without testing is missing.
        {"NullDataHolder",
         [](const ContentCopy& c) {
             EditScene(c,
                       [](json& s) { ComponentOf(s, "ScriptableInitializer")["_dataHolders"][1] = nullptr; });
         },
         {"content/scenes/main.json: /objects/0/components/0/_dataHolders/1: may not be null"}},
        {"ScreensWithoutGameData",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) {
                 ComponentOf(s, "ScriptableInitializer")["_dataHolders"] = {"data/sound_holder.json"};
             });
         },
         {"ProcessPanel needs a GameData in the scene"}},
        {"ScreensAndSoundtrackWithoutSoundHolder",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) {
                 ComponentOf(s, "ScriptableInitializer")["_dataHolders"] = {"data/game_data.json"};
             });
         },
         {"StartPanel needs a SoundHolder in the scene", "WinPanel needs a SoundHolder in the scene",
          "FailPanel needs a SoundHolder in the scene", "SoundtrackPlayer needs a SoundHolder in the scene"}},
        {"NoDataInitializer",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { RemoveRootWith(s, "ScriptableInitializer"); });
         },
         {"ProcessPanel needs a GameData in the scene", "StartPanel needs a SoundHolder in the scene"}},
        {"ScreensAndLevelsWithoutUIManager",
         [](const ContentCopy& c) { EditScene(c, [](json& s) { RemoveRootWith(s, "UIManager"); }); },
         {"StartPanel needs a UIManager in the scene",
          "content/levels/01-first.json: /object/children/33/components/0: CameraSystem needs a UIManager in "
          "the "
          "scene, and content/scenes/main.json has none"}},
        {"ScreensWithoutLevelManager",
         [](const ContentCopy& c) { EditScene(c, [](json& s) { RemoveRootWith(s, "LevelManager"); }); },
         {"StartPanel needs a LevelManager in the scene", "WinPanel needs a LevelManager in the scene"}},
        {"TwoLevelManagers",
         [](const ContentCopy& c) {
             // Pushes a copy of the object that is already there, so the scene ends up with two
             // complete managers and not two references to one.
             EditScene(c, [](json& s) { s["objects"].push_back(*ObjectWith(s, "LevelManager")); });
         },
         {"a scene holds at most one LevelManager, and content/scenes/main.json builds 2"}},
        {"LevelManagerInsideALevel",
         [](const ContentCopy& c) {
             // The scene keeps its own manager, so a stray one inside a level makes two once that
             // level is built. The check has to look into the levels to count it.
             c.Edit("levels/02-glass.json", [](json& l) {
                 l["object"]["children"].push_back(
                     {{"name", "Stray"},
                      {"components",
                       {{{"type", "LevelManager"}, {"Levels", {{{"LevelTemplate", nullptr}}}}}}}});
             });
         },
         {"content/levels/02-glass.json:", "a scene holds at most one LevelManager"}},
        {"TwoUIManagers",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { s["objects"].push_back(*ObjectWith(s, "UIManager")); });
         },
         {"a scene holds at most one UIManager"}},
        {"LevelsMissing",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "LevelManager").erase("Levels"); });
         },
         {"LevelManager needs \"Levels\""}},
        {"LevelsEmpty",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "LevelManager")["Levels"] = json::array(); });
         },
         {"/Levels: must not be empty"}},
        {"NoMainScene",
         [](const ContentCopy& c) { c.Remove(kScene); },
         {"content/scenes/main.json: missing"}},
        {"PanelReferenceNull",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "UIManager")["_winPanel"] = nullptr; });
         },
         {"/_winPanel: may not be null"}},
        {"PanelReferenceMissing",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "UIManager").erase("_failPanel"); });
         },
         {"UIManager needs \"_failPanel\""}},
        {"StartButtonMissing",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "StartPanel").erase("_buttonStart"); });
         },
         {"StartPanel needs \"_buttonStart\""}},
        {"GemImageNull",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "MoneyAnimation")["_moneyImage"] = nullptr; });
         },
         {"/_moneyImage: may not be null"}},
        {"PanelWithoutOpacityGroup",
         [](const ContentCopy& c) { EditScene(c, [](json& s) { RemoveComponent(s, "OpacityGroup"); }); },
         {"Panel needs an OpacityGroup on its own object"}},
        {"ScreenWithoutPanel",
         [](const ContentCopy& c) {
             // The component is copied before it is removed, then hung on the first child, whose
             // object has no Panel. That child already has two components, so the moved one lands
             // at index 2, as the expected path says.
             EditScene(c, [](json& s) {
                 json& win = *ObjectWith(s, "WinPanel");
                 json screen = ComponentOf(win, "WinPanel");
                 RemoveComponent(win, "WinPanel");
                 win["children"][0]["components"].push_back(screen);
             });
         },
         {"/children/0/components/2: WinPanel needs a Panel on its own object"}},
        {"SandboxOfShippedLevelsWithoutUIManager",
         [](const ContentCopy& c) {
             // The sandbox holds the LevelManager's object and nothing else, while its levels are
             // still the shipped ones, whose cameras need a UIManager. The check has to follow the
             // scene into its levels to notice.
             json scene = c.Read(kScene);
             c.Write("scenes/sandbox.json", {{"objects", json::array({*ObjectWith(scene, "LevelManager")})}});
         },
         {"content/levels/01-first.json: /object/children/33/components/0: CameraSystem needs a UIManager in "
          "the "
          "scene, and content/scenes/sandbox.json has none"},
         "--scene scenes/sandbox.json"},
        {"LevelCamerasMissing",
         [](const ContentCopy& c) {
             c.Edit("levels/01-first.json", [](json& l) { ComponentOf(l, "CameraSystem").erase("_winCam"); });
         },
         {"content/levels/01-first.json: /object/children/33/components/0: CameraSystem needs \"_winCam\""}},

        // Pieces laid along the path hold pieces of their own: every copy counts toward the objects one
        // build may make, as the check sees it, before anything is built.
        {"StretchOfStretches",
         [](const ContentCopy& c) {
             c.Write("levels/pieces/roads.json",
                     {{"object",
                       {{"name", "Roads"},
                        {"components",
                         {{{"type", "PathStretch"}, {"piece", "levels/pieces/road_day.json"}, {"length", 30}}}}}}});
             c.Edit("levels/01-first.json",
                    [](json& l) { ComponentOf(l, "PathStretch")["piece"] = "levels/pieces/roads.json"; });
         },
         {"content/levels/01-first.json: /object/children/1/components/0: PathStretch builds up to 256 copies of "
          "levels/pieces/roads.json ("}},
        {"RowOfRowsOfCoins",
         [](const ContentCopy& c) {
             // 200 rows of 1002 objects each come to 200400, past the limit of 100000, so this
             // single component is refused by itself.
             WriteCoinRow(c, 200);
             c.Edit("levels/01-first.json", [](json& l) { l["object"]["children"].push_back(RowOf(200)); });
         },
         {"content/levels/01-first.json: /object/children/36/components/0: PathRow builds 200 copies of "
          "levels/pieces/coin_row.json (1002 objects each, its holder included): more than the 100000 objects"}},
        {"RowsOfRowsPastTheLimitTogether",
         [](const ContentCopy& c) {
             WriteCoinRow(c, 200);
             c.Edit("levels/01-first.json", [](json& l) {
                 // Each of these makes 20 times 1002, or 20040 objects, which is under the limit
                 // alone. Six make 120240, so the message names the whole level object and not one
                 // component.
                 for (int i = 0; i < 6; ++i) l["object"]["children"].push_back(RowOf(20));
             });
         },
         {"content/levels/01-first.json: /object: one build would make more than 100000 objects"}},
        {"OverrideOfWhatARowBuilds",
         [](const ContentCopy& c) {
             c.Edit("levels/03-lagoon.json", [](json& l) {
                 l["object"]["children"][2]["overrides"] = {{".", {{"PathRow", {{"count", 200}}}}}};
             });
         },
         {"content/levels/03-lagoon.json: /object/children/2/overrides/./PathRow/count: \"count\" sets what "
          "PathRow builds"}},
        {"LevelLaidAsAPieceOfALevel",
         [](const ContentCopy& c) {
             // Laying the other level once is enough: it brings its own player and its own Path
             // next to those of this level, which makes two of each.
             c.Edit("levels/01-first.json", [](json& l) {
                 l["object"]["children"].push_back(
                     {{"name", "Another level"},
                      {"components", {{{"type", "PathRow"}, {"piece", "levels/02-glass.json"}, {"count", 1}}}}});
             });
         },
         {"levels/01-first.json: a level needs exactly one player (PlayerLifecycle), found 2",
          "levels/01-first.json: a level needs exactly one Path, found 2"}},

        // Odd but legal: these must run.
        {"Shipped", [](const ContentCopy&) {}, {}},
        // Every coin carries its glint: an effect's ranges keep a level of them drawable.
        {"CoinGlintPastItsRanges",
         [](const ContentCopy& c) {
             // Three values each break their own range, and all three messages are expected from
             // one check, so the check must go on after the first error.
             c.Edit("effects/coin_glint.json", [](json& e) {
                 json& effect = e["object"]["components"][0];
                 effect["maxParticles"] = 20000;
                 effect["rateOverTime"] = 10000;
                 effect["startSize"] = 1000;
             });
         },
         {"content/effects/coin_glint.json: /object/components/0/maxParticles: 20000 is out of range (1 to 5000)",
          "/object/components/0/rateOverTime: 10000 is out of range (0 to 5000)",
          "/object/components/0/startSize: 1000 is out of range (0 to 20)"}},
        {"CoinGlintAtTheTopOfItsRanges",
         [](const ContentCopy& c) {
             // update replaces the keys named here and keeps the others of the effect. The limits
             // themselves are legal: 5000 particles, a rate of 5000 and a size of 20 are the upper
             // ends quoted in the row above.
             c.Edit("effects/coin_glint.json", [](json& e) {
                 e["object"]["components"][0].update({{"duration", 3600},
                                                      {"looping", true},
                                                      {"maxParticles", 5000},
                                                      {"rateOverTime", 5000},
                                                      {"startLifetime", 600},
                                                      {"startSize", 20},
                                                      {"bursts", {{{"time", 0}, {"count", 5000}}}},
                                                      {"sizeOverLifetime", {{{"time", 0}, {"size", 20}}}}});
             });
         },
         {}},
        {"RowOfSmallRows",
         [](const ContentCopy& c) {
             WriteCoinRow(c, 4);
             c.Edit("levels/01-first.json", [](json& l) { l["object"]["children"].push_back(RowOf(3)); });
         },
         {}},
        {"SandboxWithoutTheScreens",
         [](const ContentCopy& c) {
             json scene = c.Read(kScene);
             for (const char* type : {"Canvas", "UIManager"}) RemoveRootWith(scene, type);
             // The levels' camera systems read the state machine: a sandbox without one builds a bare level.
             ComponentOf(scene, "LevelManager")["Levels"] = {{{"LevelTemplate", "levels/sandbox.json"}}};
             // Goes to a file of its own; the scene was changed in memory, so main.json in the
             // copy still has its screens and shipped levels.
             c.Write("scenes/sandbox.json", scene);
             c.Write("levels/sandbox.json",
                     {{"object", {{"name", "Bare level"}, {"components", json::array()}}}});
         },
         {},
         "--scene scenes/sandbox.json"},
        {"SecondEntryWithoutTemplate",
         [](const ContentCopy& c) {
             EditScene(c,
                       [](json& s) { ComponentOf(s, "LevelManager")["Levels"][1].erase("LevelTemplate"); });
         },
         {}},
        {"FirstEntryWithoutTemplate",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) { ComponentOf(s, "LevelManager")["Levels"][0] = json::object(); });
         },
         {}},
        {"NoEntryHasATemplate",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) {
                 // One entry has a null template and the other no template key at all, so both
                 // ways of naming no level are covered together.
                 ComponentOf(s, "LevelManager")["Levels"] = {{{"LevelTemplate", nullptr}}, json::object()};
             });
         },
         {}},
        {"LevelWithoutSky",
         [](const ContentCopy& c) {
             EditScene(c, [](json& s) {
                 for (auto& level : ComponentOf(s, "LevelManager")["Levels"]) level.erase("SkyboxMaterial");
             });
         },
         {}},
        {"NoSoundtrackAndNoScreenSounds",
         [](const ContentCopy& c) {
             // The sound holder stays in the scene with an empty list of packs, because the panels
             // are refused without a holder. What is tested is a sound that cannot be found, not a
             // missing holder.
             EditScene(c, [](json& s) { RemoveRootWith(s, "SoundtrackPlayer"); });
             c.Edit("data/sound_holder.json", [](json& h) { h["soundPacks"] = json::array(); });
         },
         {}},
    };
    return cases;
}

// Judges by shape: an object with a "ref", a string with a dot such as "obstacles/coin.json", or
// an array made up wholly of these. The empty array is ruled out by hand because all_of is true
// for it. An ordinary text with a full stop counts too, which costs an extra case but no false
// failure, as generated cases may go either way.
bool IsLink(const json& value) {
    const auto names = [](const json& v) {
        return (v.is_object() && v.contains("ref")) ||
               (v.is_string() && v.get<std::string>().find('.') != std::string::npos);
    };
    return names(value) ||
           (value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), names));
}

// Walks the object tree and notes each link as the JSON pointer of its component plus the key, for
// example "/objects/0/components/0" and "_dataHolders". It looks at a component's direct keys, so
// links nested deeper, like the templates inside "Levels", are not collected.
void CollectLinks(const json& object, const std::string& at,
                  std::vector<std::pair<std::string, std::string>>& out) {
    // These tests are needed because the json is const here, where [] with a missing key is
    // undefined behaviour.
    if (object.contains("components")) {
        for (std::size_t i = 0; i < object["components"].size(); ++i) {
            for (const auto& [key, value] : object["components"][i].items()) {
                if (IsLink(value)) out.emplace_back(at + "/components/" + std::to_string(i), key);
            }
        }
    }
    if (object.contains("children")) {
        for (std::size_t i = 0; i < object["children"].size(); ++i)
            CollectLinks(object["children"][i], at + "/children/" + std::to_string(i), out);
    }
}

// Every reference and file a component of the scene or of the first level names, left out and set to
// null, one at a time: whatever the check lets through must run.
std::vector<Case> EveryLinkLeftOutOrNull() {
    std::vector<Case> cases;
    for (const char* file : {kScene, "levels/01-first.json"}) {
        // Reads the shipped files themselves, as the list of cases is made before any test has a
        // copy. The pointers fit the copies because those start out identical.
        const json content = json::parse(std::ifstream(fs::path(OOBLECK_SOURCE_CONTENT) / file));
        std::vector<std::pair<std::string, std::string>> links;
        if (content.contains("objects")) {
            for (std::size_t i = 0; i < content["objects"].size(); ++i)
                CollectLinks(content["objects"][i], "/objects/" + std::to_string(i), links);
        } else {
            CollectLinks(content["object"], "/object", links);
        }
        for (const auto& [component, key] : links) {
            for (const bool null : {false, true}) {
                // The file, pointer, key and kind of change together keep names distinct.
                // "scenes/main.json", "/objects/0/components/0" and "_dataHolders" set to null
                // give scenes_main_json_objects_0_components_0__dataHolders_null.
                std::string name = std::string(file) + component + "/" + key + (null ? "/null" : "/out");
                for (char& ch : name) {
                    // The cast is needed because isalnum is undefined for negative values, which a
                    // plain char can have.
                    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                }
                // Everything is captured by value: the change runs long after this loop has ended
                // and the links it came from are gone.
                auto change = [file = std::string(file), component, key, null](const ContentCopy& c) {
                    c.Edit(file, [&](json& f) {
                        // at throws if the pointer leads nowhere, so a case cannot pass by
                        // changing nothing. The key is applied separately and needs no escaping
                        // for the pointer.
                        json& target = f.at(json::json_pointer(component));
                        if (null)
                            target[key] = nullptr;
                        else
                            target.erase(key);
                    });
                };
                cases.push_back({name, change, {}, "", true});
            }
        }
    }
    return cases;
}

// GoogleTest finds this through the namespace of Case and shows the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Under the asan preset a fault that does not crash still leaves its report on stderr.
void ExpectNoSanitizerReport(const Outcome& run) {
    // The undefined behaviour sanitizer can report and let the program carry on to a normal exit,
    // so the exit code alone would not show it.
    for (const char* mark : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"})
        EXPECT_EQ(run.err.find(mark), std::string::npos) << run.err;
}

class CheckedContent : public testing::TestWithParam<Case> {};

// Changes a copy, checks it, then takes one of two ways: a refused copy must name its place and
// still not crash the game, and an accepted one must play all its frames.
TEST_P(CheckedContent, IsRefusedWithItsPlaceOrRunsWithATapOnPlay) {
    const Case& c = GetParam();
    TempDir dir;
    // The folder has to be called content, since the expected messages begin with that name.
    const ContentCopy copy(dir.Path() / "content");
    c.change(copy);

    const Outcome check = Exec("--check --content " + copy.Root().string(), dir);
    // A generated case takes this way only on exit code 2. With 0 it goes on to the full run, and
    // with anything else, such as -1 after a crash, it fails at the assertion on the check's code
    // below.
    if (!c.refused.empty() || (c.eitherWay && check.code == 2)) {
        EXPECT_EQ(check.code, 2) << check.out << check.err;
        EXPECT_NE(check.err.find("content/"), std::string::npos) << "refused with its place: " << check.err;
        for (const auto& text : c.refused)
            EXPECT_NE(check.err.find(text), std::string::npos) << text << "\n" << check.err;
        // Whatever the check refuses, the game refuses at start too (or never reads): it never crashes.
        const Outcome game = Exec("--headless --frames 10 --content " + copy.Root().string() +
                                      " --data-dir " + dir / "data " + c.extraArgs,
                                  dir);
        // Exit code 0 is accepted because ten frames may pass without the game reading the changed
        // file. A crash or a hang gives -1 and fails.
        EXPECT_TRUE(game.code == 2 || game.code == 0) << "exit " << game.code << "\n" << game.err;
        ExpectNoSanitizerReport(check);
        ExpectNoSanitizerReport(game);
        return;
    }
    ASSERT_EQ(check.code, 0) << check.err;

    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the game opens it. A tap on frame 30 leaves 90 of the 120 frames to play the level.
    std::ofstream(dir / "tap.jsonl") << R"({"frame": 30, "tap": "StartButton"})"
                                     << "\n";
    // The blank at the end of "data " separates the data folder from the extra arguments; without
    // it the shell would join them into one word.
    const Outcome game = Exec("--headless --frames 120 --input " + dir / "tap.jsonl" + " --content " +
                                  copy.Root().string() + " --data-dir " + dir / "data " + c.extraArgs,
                              dir);
    // The reports are looked at before the exit code, because a failed ASSERT returns at once and
    // would hide them.
    ExpectNoSanitizerReport(check);
    ExpectNoSanitizerReport(game);
    ASSERT_EQ(game.code, 0) << game.err;
    // With exceptions turned off, output that is not JSON comes back as a discarded value, so the
    // next line can fail with the output shown.
    const auto summary = json::parse(game.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << game.out;
    EXPECT_EQ(summary["frames"], 120) << game.out;
}

// The lists of both suites are built when GoogleTest registers its tests, so the shipped files are
// read even if a filter then picks other tests.
INSTANTIATE_TEST_SUITE_P(Table, CheckedContent, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Mutations, CheckedContent, testing::ValuesIn(EveryLinkLeftOutOrNull()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace oob
