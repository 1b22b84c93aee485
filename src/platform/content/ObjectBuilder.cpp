#include "platform/content/ObjectBuilder.h"

#include "platform/content/ParseContext.h"
#include "platform/content/Template.h"
#include "platform/core/Scene.h"

namespace oob {

Template::Template(std::string path, std::unique_ptr<content_detail::FilePlan> plan)
    : _path(std::move(path)), _plan(std::move(plan)) {}
Template::~Template() = default;
int Template::ObjectCount() const { return _plan->objectCount; }

namespace content_detail {

namespace {

class Builder {
public:
    Builder(Scene& scene, const FilePlan& plan) : _scene(scene) {
        _env.objects.resize(static_cast<std::size_t>(plan.objectSlots));
        _env.components.resize(static_cast<std::size_t>(plan.componentSlots));
    }

    SceneObject& Node(const ObjectPlan& plan, SceneObject* parent, std::vector<Component*>* rootComponents) {
        SceneObject* object;
        if (plan.templ) {
            std::vector<Component*> inner;
            object = &BuildCopy(*plan.templ, _scene, parent, &inner);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                _env.components[static_cast<std::size_t>(plan.mirroredSlots[i])] = inner[i];
            }
            if (rootComponents) rootComponents->insert(rootComponents->end(), inner.begin(), inner.end());
            if (plan.hasName) object->SetName(plan.name);
            if (plan.active) object->SetActive(*plan.active);
        } else {
            object = &_scene.CreateObject(plan.name, parent);
            // Before the components come, so that those of an inactive object wait for its activation.
            if (plan.active && !*plan.active) object->SetActive(false);
        }
        if (plan.layer) object->SetLayer(*plan.layer);
        if (plan.tag) object->SetTag(*plan.tag);
        if (plan.position) object->SetLocalPosition(*plan.position);
        if (plan.rotation) object->SetLocalRotation(*plan.rotation);
        if (plan.scale) object->SetLocalScale(*plan.scale);
        _env.objects[static_cast<std::size_t>(plan.slot)] = object;
        for (const auto& component : plan.components) {
            Component& made = component.type->add(*object);
            _env.components[static_cast<std::size_t>(component.slot)] = &made;
            if (rootComponents) rootComponents->push_back(&made);
        }
        for (const auto& child : plan.children) Node(child, object, nullptr);
        return *object;
    }

    void Fields(const ObjectPlan& plan) {
        for (const auto& component : plan.components) {
            if (component.setter)
                component.setter(*_env.components[static_cast<std::size_t>(component.slot)], _env);
        }
        for (const auto& child : plan.children) Fields(child);
    }

private:
    Scene& _scene;
    BuildEnv _env;
};

}  // namespace

void BuildRoots(const FilePlan& plan, Scene& scene) {
    Builder builder(scene, plan);
    for (const auto& root : plan.roots) builder.Node(root, nullptr, nullptr);
    for (const auto& root : plan.roots) builder.Fields(root);
}

SceneObject& BuildCopy(const Template& templ, Scene& scene, SceneObject* parent,
                       std::vector<Component*>* rootComponents) {
    const FilePlan& plan = templ.Plan();
    Builder builder(scene, plan);
    SceneObject& root = builder.Node(plan.roots.front(), parent, rootComponents);
    builder.Fields(plan.roots.front());
    return root;
}

}  // namespace content_detail
}  // namespace oob
