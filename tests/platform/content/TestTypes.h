// Small component, asset and record types that the content tests and benchmark load, with the
// registry that names them. They record what happens to them in a shared journal.
#pragma once

#include <fstream>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/content/FieldOptions.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace oob::test {

// A static inside an inline function is one object for the whole program, so all files that
// include this header write to the same list. Entries stay until a test clears them, and a test
// that compares the journal must start from a known state.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

enum class Mode { Idle = 0, Run = 1, Jump = 2 };

// Carries one field of each common kind: numbers, flag, text, vector, enum, references to an
// object and to a component, and a list. The initial values are what a test sees when the content
// leaves a field out.
class Mover : public Component {
public:
    explicit Mover(SceneObject& object) : Component(object) {
        // Fields are set through member pointers on an existing object, so at this point they
        // still hold their defaults. Only the object's name is worth recording.
        Journal().push_back("ctor Mover " + object.Name());
    }
    void OnCreated() override {
        // The target's name, or "-" when the reference is empty, shows in the journal whether
        // references were already resolved when this hook ran.
        Journal().push_back("created Mover " + Object().Name() +
                            " target=" + (_target ? _target->Name() : "-"));
    }

    float _speed = 1;
    int _count = 0;
    bool _loop = false;
    std::string _label;
    glm::vec3 _direction{0};
    Mode _mode = Mode::Idle;
    Ref<SceneObject> _target;
    Ref<Mover> _follow;
    std::vector<float> _weights;

    template <class F>
    static void Describe(F& f) {
        // The strings are the keys in the JSON, and they also appear in error paths such as
        // /object/components/0/_count.
        f.Field("_speed", &Mover::_speed);
        // Range{0} sets a lower bound alone: -5 is refused with "at least 0", while large counts
        // pass. The weights below also have an upper bound of 1.
        f.Field("_count", &Mover::_count, Range{0});
        f.Field("_loop", &Mover::_loop);
        f.Field("_label", &Mover::_label);
        f.Field("_direction", &Mover::_direction);
        f.Field("_mode", &Mover::_mode);
        f.Field("_target", &Mover::_target);
        f.Field("_follow", &Mover::_follow);
        f.Field("_weights", &Mover::_weights, Range{0, 1});
    }
};

// A base and a derived component, for references typed by the base.
class Screen : public Component {
public:
    using Component::Component;
    bool _hideOnStart = false;
    template <class F>
    static void Describe(F& f) {
        f.Field("_hideOnStart", &Screen::_hideOnStart);
    }
};

class StartScreen : public Screen {
public:
    using Screen::Screen;
    std::string _title;
    template <class F>
    static void Describe(F& f) {
        // A static Describe hides that of the base class, so the base fields have to be added by
        // this call. Without it _hideOnStart would be missing from a StartScreen.
        Screen::Describe(f);
        f.Field("_title", &StartScreen::_title);
    }
};

// Its references name the base type, so both a plain Screen and a StartScreen are valid targets,
// alone or in a list.
class ScreenSwitch : public Component {
public:
    using Component::Component;
    Ref<Screen> _screen;
    std::vector<Ref<Screen>> _screens;
    template <class F>
    static void Describe(F& f) {
        f.Field("_screen", &ScreenSwitch::_screen);
        f.Field("_screens", &ScreenSwitch::_screens);
    }
};

// Registers itself at construction, as the game's managers do, so creation steps can find it.
class Registrar : public Component {
public:
    explicit Registrar(SceneObject& object) : Component(object) {
        // The newest instance takes over the pointer.
        current = this;
        Journal().push_back("ctor Registrar");
    }
    ~Registrar() override {
        // The check matters when two instances overlap: destroying the older one must not clear
        // the pointer to the newer one.
        if (current == this) current = nullptr;
    }
    void OnCreated() override { Journal().push_back("created Registrar"); }
    static inline Registrar* current = nullptr;
};

// Notes whether a Registrar exists by the time this component's hook runs. The journal thus tells
// whether construction of the components comes before the creation hooks, even if the Registrar is
// listed later.
class Reader : public Component {
public:
    explicit Reader(SceneObject& object) : Component(object) { Journal().push_back("ctor Reader"); }
    void OnCreated() override {
        Journal().push_back(std::string("created Reader sees registrar=") +
                            (Registrar::current ? "yes" : "no"));
    }
};

class Early : public Component {
public:
    explicit Early(SceneObject& object) : Component(object) { Journal().push_back("ctor Early"); }
    // Asks for a place in the order of the creation hooks. The constructor and the hook write
    // separate journal lines, so a test can tell the order of construction from the order of
    // creation.
    int CreationOrder() const override { return -10; }
    void OnCreated() override { Journal().push_back("created Early"); }
};

// A clip made by a custom loader from a text file holding its sample count.
struct Clip {
    int samples = 0;
    std::string path;
};

// A plain struct that is not registered by name: it is read as part of the list in Sounds, through
// its own Describe. The clip is an asset of its own, made by the loader registered below.
struct SoundOption {
    std::shared_ptr<Clip> clip;
    float volume = 1;
    template <class F>
    static void Describe(F& f) {
        f.Field("clip", &SoundOption::clip);
        f.Field("volume", &SoundOption::volume, Range{0, 1});
    }
};

// The common base lets one list hold different kinds of data. Being abstract, it cannot be created
// itself; the content names a derived type such as Tuning or Sounds.
class DataHolder {
public:
    virtual ~DataHolder() = default;
    virtual std::string Kind() const = 0;
};

class Tuning : public DataHolder {
public:
    std::string Kind() const override { return "Tuning"; }
    float minSpeed = 0;
    float maxSpeed = 0;
    // A single value fills all four components, so the default tint is opaque white.
    glm::vec4 tint{1};
    Mode startMode = Mode::Idle;
    template <class F>
    static void Describe(F& f) {
        f.Field("minSpeed", &Tuning::minSpeed);
        f.Field("maxSpeed", &Tuning::maxSpeed);
        f.Field("tint", &Tuning::tint);
        f.Field("startMode", &Tuning::startMode);
    }
};

class Sounds : public DataHolder {
public:
    std::string Kind() const override { return "Sounds"; }
    std::vector<SoundOption> options;
    template <class F>
    static void Describe(F& f) {
        f.Field("options", &Sounds::options);
    }
};

// An asset that is not a DataHolder.
struct Palette {
    std::vector<glm::vec4> colors;
    template <class F>
    static void Describe(F& f) {
        f.Field("colors", &Palette::colors);
    }
};

class Holder : public Component {
public:
    using Component::Component;
    // Elements are stored by base pointer, so a reader needs Kind() or a dynamic_cast to get at
    // the fields of the derived type. A Palette does not fit here.
    std::vector<std::shared_ptr<DataHolder>> _data;
    template <class F>
    static void Describe(F& f) {
        f.Field("_data", &Holder::_data);
    }
};

struct Level {
    // Holds the template and not a live object; objects come into being when the template is
    // passed to Content::Instantiate.
    std::shared_ptr<Template> LevelTemplate;
    std::string title;
    template <class F>
    static void Describe(F& f) {
        f.Field("LevelTemplate", &Level::LevelTemplate);
        f.Field("title", &Level::title);
    }
};

class LevelList : public Component {
public:
    using Component::Component;
    std::vector<Level> Levels;
    std::shared_ptr<Palette> _palette;
    template <class F>
    static void Describe(F& f) {
        f.Field("Levels", &LevelList::Levels, NonEmpty{});
        f.Field("_palette", &LevelList::_palette);
    }
};

// Fills a registry that must be ready before content is loaded with it. The strings are the "type"
// names used in the JSON. DataHolder and SoundOption are absent because no file names them as its
// type.
inline void RegisterTestTypes(TypeRegistry& registry) {
    registry.AddComponent<Mover>("Mover");
    registry.AddComponent<Screen>("Screen");
    registry.AddComponent<StartScreen>("StartScreen");
    registry.AddComponent<ScreenSwitch>("ScreenSwitch");
    registry.AddComponent<Registrar>("Registrar");
    registry.AddComponent<Reader>("Reader");
    registry.AddComponent<Early>("Early");
    registry.AddComponent<Holder>("Holder");
    registry.AddComponent<LevelList>("LevelList");
    registry.AddAsset<Tuning>("Tuning");
    registry.AddAsset<Sounds>("Sounds");
    registry.AddAsset<Palette>("Palette");
    // Content spells enum values by these names, for example "Run", and not by number.
    registry.AddEnum<Mode>({{"Idle", Mode::Idle}, {"Run", Mode::Run}, {"Jump", Mode::Jump}});
    // Compares two fields, which a range on one field cannot do. Equal values pass; a minimum of 5
    // with a maximum of 3 is reported at minSpeed.
    registry.AddValidator<Tuning>([](const Tuning& tuning, ValidationContext& ctx) {
        if (tuning.minSpeed > tuning.maxSpeed) ctx.Error("minSpeed", "minSpeed is above maxSpeed");
    });
    registry.AddAssetLoader<Clip>(
        [](const LoadContext& context, ContentError& error) -> std::shared_ptr<Clip> {
            std::ifstream in(context.file);
            auto clip = std::make_shared<Clip>();
            clip->path = context.path;
            // A file that cannot be opened fails the extraction too, so it gives the same message
            // as text that is no number. "10" yields ten samples, while "0" and "-3" are refused.
            if (!(in >> clip->samples) || clip->samples <= 0) {
                error.message = "expected a positive sample count";
                return nullptr;
            }
            return clip;
        },
        {"sounds/*.clip"});
}

}  // namespace oob::test
