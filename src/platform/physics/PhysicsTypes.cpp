/*
 * Tells the type registry which physics components, enums and settings asset exist, pairing each
 * C++ type with a name, and attaches the settings' own check as a validator. The strings are
 * separate from the C++ names, so renaming a class leaves its registered name unchanged.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/ConvexHullCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace oob {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.AddComponent<RigidBody>("RigidBody");
    registry.AddComponent<BoxCollider>("BoxCollider");
    registry.AddComponent<SphereCollider>("SphereCollider");
    registry.AddComponent<CapsuleCollider>("CapsuleCollider");
    registry.AddComponent<ConvexHullCollider>("ConvexHullCollider");
    registry.AddComponent<MeshCollider>("MeshCollider");
    registry.AddComponent<HingeJoint>("HingeJoint");
    registry.AddComponent<ConeTwistJoint>("ConeTwistJoint");
    registry.AddEnum<BodyType>({{"Dynamic", BodyType::Dynamic}, {"Kinematic", BodyType::Kinematic}, {"Static", BodyType::Static}});
    registry.AddEnum<CapsuleCollider::Axis>(
        {{"X", CapsuleCollider::Axis::X}, {"Y", CapsuleCollider::Axis::Y}, {"Z", CapsuleCollider::Axis::Z}});
    registry.AddAsset<PhysicsSettings>("PhysicsSettings");
    // Problems does the checking and this only forwards each field and message pair as an error,
    // so a rule added there is reported here too. Settings without problems add no errors.
    registry.AddValidator<PhysicsSettings>([](const PhysicsSettings& settings, ValidationContext& context) {
        for (const auto& [field, message] : settings.Problems()) context.Error(field, message);
    });
}

}  // namespace oob
