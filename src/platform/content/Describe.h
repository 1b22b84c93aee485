// How authored classes expose their fields to the content loader. Every component, data asset
// and plain record that content can set declares, by the game's own field names:
//
//     template <class F> static void Describe(F& f) {
//         f.Field("_hideOnStart", &Panel::_hideOnStart);
//         f.Field("_animDuration", &Panel::_animDuration);
//     }
//
// and is registered by type name in the app's TypeRegistry (see TypeRegistry.h).
// Field types the loader understands: bool, int (std::int32_t), float, double, std::string,
// glm::vec2/vec3/vec4 (arrays), Color (= glm::vec4), enums (by their integer value, or by name when the
// enum is registered with names), Ref<SceneObject> and Ref<SomeComponent> ({"ref": "id"} /
// {"ref": "id", "component": "Type"}), std::shared_ptr<Asset> (a path relative to the content
// root, loaded once and shared; Template for object files), plain records with their own Describe,
// and std::vector of any of these.
//
// A field may carry rules from FieldOptions.h, checked at load: f.Field("volume", &SoundOption::volume,
// Range{0, 1}), f.Field("Levels", &LevelManager::Levels, Required{}, NonEmpty{}). What a component needs
// beyond its own fields (other components, data assets, being the only one) it declares in a static
// Needs beside Describe (ComponentNeeds.h). A derived class that wants its
// base's fields as well calls Base::Describe(f) from its own Describe. Fields that are not authored
// keep the value the constructor gave them; authored keys that Describe does not name are errors.
#pragma once
