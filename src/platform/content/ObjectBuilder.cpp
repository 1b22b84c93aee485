/*
 * Carries out a plan in three passes: Node creates objects and components and files them by slot,
 * Imports fetches pointers out of nested template copies, and Fields runs the setters. Setters
 * receive the slot tables, so these must be complete before the first one runs. A nested template
 * goes through all three passes while its object's Node is still running, so its own fields are
 * set before the outer file's overrides. The tables last only as long as the build.
 */
#include "platform/content/ObjectBuilder.h"

#include <memory>
#include <unordered_map>

#include "platform/content/ParseContext.h"
#include "platform/content/Template.h"
#include "platform/core/Scene.h"

namespace oob {

Template::Template(std::string path, std::unique_ptr<content_detail::FilePlan> plan)
    : _path(std::move(path)), _plan(std::move(plan)) {}
// Destroying the unique_ptr needs the complete FilePlan, which is known here.
Template::~Template() = default;
int Template::ObjectCount() const { return _plan->objectCount; }

namespace content_detail {

namespace {

// One built copy of a file: its slots, and the copies of the templates it built, by object slot, so
// that references and overrides into them can be carried out.
struct Copy {
    BuildEnv env;
    std::unordered_map<int, std::unique_ptr<Copy>> instances;
};

class Builder {
public:
    Builder(Scene& scene, const FilePlan& plan, Copy& copy) : _scene(scene), _plan(plan), _copy(copy) {
        // Sized up front because slots are stored by index, not appended. The slot numbers come
        // from the compiler and must lie below these counts.
        _copy.env.objects.resize(static_cast<std::size_t>(plan.objectSlots));
        _copy.env.components.resize(static_cast<std::size_t>(plan.componentSlots));
    }

    SceneObject& Node(const ObjectPlan& plan, SceneObject* parent, std::vector<Component*>* rootComponents) {
        BuildEnv& env = _copy.env;
        SceneObject* object;
        if (plan.templ) {
            std::vector<Component*> inner;
            // The template gets a Copy of its own, so its slot numbers, which also start over for
            // its file, do not clash with this one's.
            auto& copy = _copy.instances[plan.slot];
            copy = std::make_unique<Copy>();
            object = &BuildInto(*plan.templ, _scene, parent, &inner, *copy);
            // Gives the template's root components slots in this file as well. The two lists match
            // by index: with mirroredSlots {5, 6}, inner[0] goes to slot 5 and inner[1] to slot 6.
            for (std::size_t i = 0; i < inner.size(); ++i) {
                env.components[static_cast<std::size_t>(plan.mirroredSlots[i])] = inner[i];
            }
            if (rootComponents) rootComponents->insert(rootComponents->end(), inner.begin(), inner.end());
            if (plan.hasName) object->SetName(plan.name);
            // Both values are applied here, because the template's root may itself have been
            // authored inactive.
            if (plan.active) object->SetActive(*plan.active);
        } else {
            object = &_scene.CreateObject(plan.name, parent);
            // Before the components come, so that those of an inactive object wait for its activation.
            if (plan.active && !*plan.active) object->SetActive(false);
        }
        // Only authored values are set, so whatever the file leaves out keeps the template's or
        // the new object's value.
        if (plan.layer) object->SetLayer(*plan.layer);
        if (plan.tag) object->SetTag(*plan.tag);
        if (plan.position) object->SetLocalPosition(*plan.position);
        if (plan.rotation) object->SetLocalRotation(*plan.rotation);
        if (plan.scale) object->SetLocalScale(*plan.scale);
        env.objects[static_cast<std::size_t>(plan.slot)] = object;
        for (const auto& component : plan.components) {
            Component& made = component.type->add(*object);
            env.components[static_cast<std::size_t>(component.slot)] = &made;
            // Own components follow those of the template, the same order RootComponentTypes
            // gives.
            if (rootComponents) rootComponents->push_back(&made);
        }
        // Children pass no list, as only the components of the root are mirrored outward.
        for (const auto& child : plan.children) Node(child, object, nullptr);
        return *object;
    }

    // Once every object of the copy exists: what references and overrides take from the instances.
    void Imports() {
        for (const Import& import : _plan.imports) {
            const Copy* copy = _copy.instances.at(import.instance).get();
            // Each link is an object slot in the copy reached so far: instance 4 with chain {2, 7}
            // goes to the copy at slot 4, then to slot 2 inside it, then to slot 7 inside that.
            // The inner slot is looked up in the last one.
            for (int link : import.chain) copy = copy->instances.at(link).get();
            const auto inner = static_cast<std::size_t>(import.inner);
            const auto slot = static_cast<std::size_t>(import.slot);
            if (import.component)
                _copy.env.components[slot] = copy->env.components[inner];
            else
                _copy.env.objects[slot] = copy->env.objects[inner];
        }
    }

    void Fields(const ObjectPlan& plan) {
        const BuildEnv& env = _copy.env;
        for (const auto& component : plan.components) {
            if (component.setter)
                component.setter(*env.components[static_cast<std::size_t>(component.slot)], env);
        }
        // Runs after the template's own setters, which finished inside Node, so an override has
        // the last word over the template's value.
        for (const auto& override : plan.overrides)
            override.setter(*env.components[static_cast<std::size_t>(override.slot)], env);
        for (const auto& child : plan.children) Fields(child);
    }

    static SceneObject& BuildInto(const Template& templ, Scene& scene, SceneObject* parent,
                                  std::vector<Component*>* rootComponents, Copy& copy) {
        const FilePlan& plan = templ.Plan();
        Builder builder(scene, plan, copy);
        SceneObject& root = builder.Node(plan.roots.front(), parent, rootComponents);
        builder.Imports();
        builder.Fields(plan.roots.front());
        return root;
    }

private:
    Scene& _scene;
    const FilePlan& _plan;
    Copy& _copy;
};

}  // namespace

void BuildRoots(const FilePlan& plan, Scene& scene) {
    Copy copy;
    Builder builder(scene, plan, copy);
    // All roots are created before any field is set, so a field in the first root can refer to an
    // object in the last.
    for (const auto& root : plan.roots) builder.Node(root, nullptr, nullptr);
    builder.Imports();
    for (const auto& root : plan.roots) builder.Fields(root);
}

SceneObject& BuildCopy(const Template& templ, Scene& scene, SceneObject* parent,
                       std::vector<Component*>* rootComponents) {
    Copy copy;
    return Builder::BuildInto(templ, scene, parent, rootComponents, copy);
}

}  // namespace content_detail
}  // namespace oob
