// Registers the physics components, their enums and the project settings asset under the names
// content uses ("RigidBody", "BoxCollider", "PhysicsSettings", ...). Called once by the app's type list.
#pragma once

namespace oob {

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace oob
