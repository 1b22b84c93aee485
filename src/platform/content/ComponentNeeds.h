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
//         n.Copies(&PathRow::piece, &PathRow::count, PathRow::kMaxCount);  // builds copies of a piece
//     }
//
// Its fields that it reads without testing carry Required{} in Describe (FieldOptions.h). A scene that
// leaves the component out leaves out its needs as well. The scene-wide needs (Single, InScene) count
// everything one scene can hold: its objects, the templates they are built from, and the templates its
// components name in fields (level templates, which are built into the same scene later).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/content/Casts.h"

namespace oob {

class Template;

// Copies of a template that a component builds when it is created, by the names of its fields.
struct CopiesNeed {
    std::string pieceField;
    std::string countField;  // empty: always `most`
    int most = 0;
};

struct Need {
    enum class Kind { Single, OnObject, InParents, InScene };
    Kind kind;
    std::type_index type;   // what must be there (the component itself for Single)
    bool (*fits)(Thrower);  // whether a registered type is (or derives from) type
};

namespace needs_detail {
template <class T, class M>
struct FieldNameProbe {
    M T::*member;
    std::string_view name;
    template <class C, class N, class... Options>
    void Field(std::string_view fieldName, N C::*candidate, const Options&...) {
        if constexpr (std::is_same_v<N, M> && std::is_base_of_v<C, T>)
            if (static_cast<M T::*>(candidate) == member) name = fieldName;
    }
};
}  // namespace needs_detail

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

    // It builds copies of the template its field `piece` names when it is created (a row of coins, a
    // stretch of road): `most` of them, or as many as its integer field `count` says (`most` when left
    // out). The check counts them, a holder object each and the piece's own objects, with the objects
    // of the file, so pieces nested in pieces cannot ask for a build that never ends. An override may
    // not change these fields: they are fixed where the component is authored.
    template <class T>
    void Copies(std::shared_ptr<Template> T::*piece, int most) {
        _copies = CopiesNeed{FieldName<T>(piece), {}, most};
    }
    template <class T>
    void Copies(std::shared_ptr<Template> T::*piece, int T::*count, int most) {
        _copies = CopiesNeed{FieldName<T>(piece), FieldName<T>(count), most};
    }

    std::vector<Need> Take() { return std::move(_needs); }
    std::optional<CopiesNeed> TakeCopies() { return std::move(_copies); }

private:
    // The name T's Describe gives the member.
    template <class T, class M>
    static std::string FieldName(M T::*member);

    template <class T>
    void Add(Need::Kind kind) {
        _needs.push_back(
            {kind, typeid(T), [](Thrower thrower) { return CatchAs<T>(thrower, nullptr).has_value(); }});
    }
    std::vector<Need> _needs;
    std::optional<CopiesNeed> _copies;
};

template <class T, class M>
std::string ComponentNeeds::FieldName(M T::*member) {
    needs_detail::FieldNameProbe<T, M> probe{member, {}};
    T::Describe(probe);
    return std::string(probe.name);
}

}  // namespace oob
