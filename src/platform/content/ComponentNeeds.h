// What a component needs around it to run, declared by the component beside its Describe and checked
// by the loader whenever a file is checked or a scene is loaded, so content that passes the check
// cannot crash the game by leaving out something a component reads without testing:
//
//     static void Needs(ComponentNeeds& n) {
//         n.Single();               // at most one in a scene (it is reached through Default())
//         n.OnObject<Panel>();      // read with GetComponent<Panel>()
//         n.InParents<Panel>();     // read with GetComponentInParent<Panel>()
//         n.InScene<UIManager>();   // read through UIManager::Default()
//         n.InScene<SoundHolder>(); // a data asset: met by one a Publishes{} field names
//     }
//
// Its fields that it reads without testing carry Required{} in Describe (FieldOptions.h). A scene that
// leaves the component out leaves out its needs as well. The scene-wide needs (Single, InScene) count
// everything one scene can hold: its objects, the templates they are built from, and the templates its
// components name in fields (level templates, which are built into the same scene later).
#pragma once

#include <typeindex>
#include <vector>

#include "platform/content/Casts.h"

namespace oob {

struct Need {
    enum class Kind { Single, OnObject, InParents, InScene };
    Kind kind;
    std::type_index type;   // what must be there (the component itself for Single)
    bool (*fits)(Thrower);  // whether a registered type is (or derives from) type
};

class ComponentNeeds {
public:
    void Single() { _needs.push_back({Need::Kind::Single, typeid(void), nullptr}); }
    template <class T>
    void OnObject() {
        Add<T>(Need::Kind::OnObject);
    }
    // On its own object or one of its ancestors. Checked where the ancestors are known: inside one file.
    template <class T>
    void InParents() {
        Add<T>(Need::Kind::InParents);
    }
    // A component of the scene, or a data asset that a Publishes{} field of the scene names.
    template <class T>
    void InScene() {
        Add<T>(Need::Kind::InScene);
    }

    std::vector<Need> Take() { return std::move(_needs); }

private:
    template <class T>
    void Add(Need::Kind kind) {
        _needs.push_back(
            {kind, typeid(T), [](Thrower thrower) { return CatchAs<T>(thrower, nullptr).has_value(); }});
    }
    std::vector<Need> _needs;
};

}  // namespace oob
