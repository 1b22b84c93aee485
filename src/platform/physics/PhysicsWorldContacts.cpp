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

// The colliders a collision object stands for, and the body they are parts of.
struct Stand {
    const ColliderState* single = nullptr;               // a collider's own object
    const std::vector<ColliderState*>* parts = nullptr;  // a body's compound
    const BodyState* body = nullptr;
    std::size_t Count() const { return parts ? parts->size() : (single ? 1 : 0); }
    const ColliderState& At(std::size_t i) const { return parts ? *(*parts)[i] : *single; }
};

Stand StandOf(const btCollisionObject* object) {
    Stand stand;
    if (object->getUserIndex() == 1) {
        stand.single = static_cast<const ColliderState*>(object->getUserPointer());
        stand.body = stand.single->body;
    } else if (object->getUserIndex() == 2) {
        stand.body = static_cast<const BodyState*>(object->getUserPointer());
        stand.parts = &stand.body->parts;
    }
    return stand;
}

bool ObjectHears(const SceneObject& object, const Component& other, const Component* otherBody) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (object.ComponentAt(i).HearsCollisionWith(other, otherBody)) return true;
    }
    return false;
}

// Whether any receiver on `to` (Receivers) would hear a touch from any collider of `from`.
bool Hears(const Stand& to, const Stand& from) {
    const Component* fromBody = from.body ? from.body->body : nullptr;
    const SceneObject* bodyObject = to.body ? &to.body->body->Object() : nullptr;
    for (std::size_t i = 0; i < to.Count(); ++i) {
        const SceneObject& own = to.At(i).collider->Object();
        for (std::size_t j = 0; j < from.Count(); ++j) {
            const Component& other = *from.At(j).collider;
            if (ObjectHears(own, other, fromBody)) return true;
            if (bodyObject && bodyObject != &own && ObjectHears(*bodyObject, other, fromBody)) return true;
        }
    }
    return false;
}

}  // namespace

bool PhysicsWorldImpl::Unheard(const btCollisionObject* a, const btCollisionObject* b) const {
    if (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject()) return false;
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    const Stand sa = StandOf(a);
    const Stand sb = StandOf(b);
    if (sa.Count() == 0 || sb.Count() == 0) return false;
    return !Hears(sa, sb) && !Hears(sb, sa);
}

// Where the last step left the body: what it touches that moves by code or stands still, as the step
// would have found it had it looked.
void PhysicsWorldImpl::RefreshTouches(BodyState& state) {
    if (!state.inWorld || !state.rb->isStaticOrKinematicObject()) return;
    const auto still = [](const btCollisionObject* object) {
        return object && object->isStaticOrKinematicObject() && object->hasContactResponse();
    };
    const auto part = [&state](std::uint64_t serial) {
        return std::any_of(state.parts.begin(), state.parts.end(),
                           [serial](const ColliderState* p) { return p->collider->_serial == serial; });
    };
    std::erase_if(_touching, [&](const auto& entry) {
        const auto& [key, touch] = entry;
        if (touch.trigger) return false;
        const bool first = part(key.first);
        if (!first && !part(key.second)) return false;
        auto other = _colliders.find(first ? key.second : key.first);
        return other != _colliders.end() && other->second->inWorld && still(ObjectOf(*other->second));
    });
    struct Found : btCollisionWorld::ContactResultCallback {
        std::vector<std::pair<btManifoldPoint, std::pair<const btCollisionObject*, const btCollisionObject*>>> points;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (point.getDistance() <= 0) points.push_back({point, {a->getCollisionObject(), b->getCollisionObject()}});
            return 0;
        }
    } found;
    const btBroadphaseProxy* proxy = state.rb->getBroadphaseHandle();
    found.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
    found.m_collisionFilterMask = proxy->m_collisionFilterMask;
    _world->contactTest(state.rb.get(), found);
    for (const auto& [point, objects] : found.points) {
        const auto [a, b] = objects;
        if (!still(a) || !still(b)) continue;
        bool aFirst = false;
        const std::optional<PairKey> key = KeyOf(a, b, point, aFirst);
        if (!key || _touching.count(*key)) continue;
        PairTouch touch;
        touch.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
        touch.normal = aFirst ? ToGlm(point.m_normalWorldOnB) : -ToGlm(point.m_normalWorldOnB);
        _touching.emplace(*key, touch);
    }
}

std::optional<PairKey> PhysicsWorldImpl::KeyOf(const btCollisionObject* a, const btCollisionObject* b,
                                               const btManifoldPoint& point, bool& aFirst) const {
    ColliderState* ca = ColliderOf(a, point.m_index0);
    ColliderState* cb = ColliderOf(b, point.m_index1);
    if (!ca || !cb || ca == cb) return std::nullopt;
    const std::uint64_t sa = ca->collider->_serial;
    const std::uint64_t sb = cb->collider->_serial;
    aFirst = sa < sb;
    return aFirst ? PairKey{sa, sb} : PairKey{sb, sa};
}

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
            bool aFirst = false;
            const std::optional<PairKey> key = KeyOf(a, b, point, aFirst);
            if (!key || now.count(*key)) continue;
            PairTouch touch;
            touch.trigger = !a->hasContactResponse() || !b->hasContactResponse();
            // Midway between the two surfaces, so that it does not depend on which side Bullet calls a.
            touch.point = 0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
            // Bullet's normal points from b towards a.
            const glm::vec3 normal = ToGlm(point.m_normalWorldOnB);
            const glm::vec3 relative = VelocityAt(a, point.getPositionWorldOnB()) - VelocityAt(b, point.getPositionWorldOnB());
            touch.normal = aFirst ? normal : -normal;
            touch.relativeVelocity = aFirst ? relative : -relative;
            now.emplace(*key, touch);
        }
        // Pairs without a response keep stale points otherwise, and their exits would come a step late.
        const bool noResponse = !a->hasContactResponse() || !b->hasContactResponse() ||
                                (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
        if (noResponse) manifold->clearManifold();
    }
    // Bullet does not look at pairs whose objects both sleep, nor the step at unheard ones; such a pair
    // is as it was.
    for (const auto& [key, touch] : _touching) {
        if (now.count(key)) continue;
        auto ia = _colliders.find(key.first);
        auto ib = _colliders.find(key.second);
        if (ia == _colliders.end() || ib == _colliders.end()) continue;
        const btCollisionObject* a = ia->second->inWorld ? ObjectOf(*ia->second) : nullptr;
        const btCollisionObject* b = ib->second->inWorld ? ObjectOf(*ib->second) : nullptr;
        if (!a || !b) continue;
        // An unheard pair only while its boxes still overlap: once they part, so have the two.
        const bool unheard = Unheard(a, b) && _world->getPairCache()->findPair(
                                                  const_cast<btBroadphaseProxy*>(a->getBroadphaseHandle()),
                                                  const_cast<btBroadphaseProxy*>(b->getBroadphaseHandle()));
        if ((!a->isActive() && !b->isActive()) || unheard) now.emplace(key, touch);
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
