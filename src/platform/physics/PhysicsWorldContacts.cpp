// The contact half of PhysicsWorldImpl: touching pairs read from Bullet's manifolds after the step,
// compared with the previous step's, and handed to the components in a stable order.
#include <algorithm>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace oob {
namespace {

const btCollisionObject* ObjectOf(const ColliderState& state) {
    if (state.object) return state.object.get();
    if (state.body && state.body->inWorld) return state.body->rb.get();
    return nullptr;
}

// A dynamic body's velocity as the step began (after the step a landing has already stopped it);
// a kinematic body's is the move it made in the step.
glm::vec3 VelocityAt(const btCollisionObject* object, const btVector3& point) {
    const btRigidBody* rb = btRigidBody::upcast(object);
    if (!rb || object->getUserIndex() != 2) return glm::vec3(0);
    const btVector3 arm = point - rb->getCenterOfMassPosition();
    if (rb->isKinematicObject()) return ToGlm(rb->getVelocityInLocalPoint(arm));
    const auto* state = static_cast<const BodyState*>(object->getUserPointer());
    return ToGlm(state->stepLinear + state->stepAngular.cross(arm));
}

// One side of a pair, held by references so that a callback destroying anything is safe.
struct Side {
    Ref<Collider> collider;
    Ref<Component> body;
};

Side SideOf(const ColliderState& state) {
    Side side{Ref<Collider>(state.collider), {}};
    if (state.body) side.body = Ref<Component>(state.body->body);
    return side;
}

// The components that hear about the side's contacts: its collider's object, then its body's object.
std::vector<Ref<Component>> Receivers(const Side& side) {
    std::vector<Ref<Component>> out;
    Collider* collider = side.collider.Get();
    if (!collider) return out;
    const SceneObject& own = collider->Object();
    for (std::size_t i = 0; i < own.ComponentCount(); ++i) out.emplace_back(&own.ComponentAt(i));
    if (Component* body = side.body.Get(); body && &body->Object() != &own) {
        const SceneObject& bodyObject = body->Object();
        for (std::size_t i = 0; i < bodyObject.ComponentCount(); ++i) out.emplace_back(&bodyObject.ComponentAt(i));
    }
    return out;
}

enum class Kind { Exit, Enter, Begin };

struct Event {
    Kind kind;
    Side low, high;  // the earlier-created collider and the later one
    PairTouch touch;
};

void Deliver(const Event& event, const Side& to, const Side& from, bool flip) {
    for (const Ref<Component>& receiver : Receivers(to)) {
        Component* component = receiver.Get();
        Collider* other = from.collider.Get();
        if (!component || !other || !to.collider) continue;
        switch (event.kind) {
            case Kind::Exit: component->OnTriggerExit(*other); break;
            case Kind::Enter: component->OnTriggerEnter(*other); break;
            case Kind::Begin: {
                Contact contact;
                contact.other = other;
                contact.otherBody = from.body.Get();
                contact.point = event.touch.point;
                contact.normal = flip ? -event.touch.normal : event.touch.normal;
                contact.relativeVelocity = flip ? -event.touch.relativeVelocity : event.touch.relativeVelocity;
                component->OnCollisionBegin(contact);
                break;
            }
        }
    }
}

}  // namespace

void PhysicsWorldImpl::CollectAndDispatch() {
    std::map<PairKey, PairTouch> now;
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (point.getDistance() > 0) continue;
            ColliderState* ca = ColliderOf(a, point.m_index0);
            ColliderState* cb = ColliderOf(b, point.m_index1);
            if (!ca || !cb || ca == cb) continue;
            const std::uint64_t sa = ca->collider->_serial;
            const std::uint64_t sb = cb->collider->_serial;
            const PairKey key = sa < sb ? PairKey{sa, sb} : PairKey{sb, sa};
            if (now.count(key)) continue;
            PairTouch touch;
            touch.trigger = !a->hasContactResponse() || !b->hasContactResponse();
            // Midway between the two surfaces, so that it does not depend on which side Bullet calls a.
            touch.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
            // Bullet's normal points from b towards a.
            const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            const glm::vec3 relative = VelocityAt(a, point.getPositionWorldOnB()) - VelocityAt(b, point.getPositionWorldOnB());
            touch.normal = sa < sb ? normal : -normal;
            touch.relativeVelocity = sa < sb ? relative : -relative;
            now.emplace(key, touch);
        }
        // Pairs without a response keep stale points otherwise, and their exits would come a step late.
        const bool noResponse = !a->hasContactResponse() || !b->hasContactResponse() ||
                                (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
        if (noResponse) manifold->clearManifold();
    }
    // Bullet does not look at pairs whose objects both sleep; such a pair is as it was.
    for (const auto& [key, touch] : _touching) {
        if (now.count(key)) continue;
        auto ia = _colliders.find(key.first);
        auto ib = _colliders.find(key.second);
        if (ia == _colliders.end() || ib == _colliders.end()) continue;
        const btCollisionObject* a = ia->second->inWorld ? ObjectOf(*ia->second) : nullptr;
        const btCollisionObject* b = ib->second->inWorld ? ObjectOf(*ib->second) : nullptr;
        if (a && b && !a->isActive() && !b->isActive()) now.emplace(key, touch);
    }

    std::vector<Event> events;
    auto side = [this](std::uint64_t serial) { return SideOf(*_colliders.at(serial)); };
    auto alive = [this](const PairKey& key) { return _colliders.count(key.first) && _colliders.count(key.second); };
    for (const auto& [key, touch] : _touching) {
        if (touch.trigger && !now.count(key) && alive(key)) {
            events.push_back({Kind::Exit, side(key.first), side(key.second), touch});
        }
    }
    for (const auto& [key, touch] : now) {
        if (_touching.count(key)) continue;
        events.push_back({touch.trigger ? Kind::Enter : Kind::Begin, side(key.first), side(key.second), touch});
    }
    std::stable_partition(events.begin(), events.end(), [](const Event& e) { return e.kind != Kind::Begin; });
    _touching = std::move(now);

    for (const Event& event : events) {
        Deliver(event, event.low, event.high, false);
        Deliver(event, event.high, event.low, true);
    }
}

}  // namespace oob
