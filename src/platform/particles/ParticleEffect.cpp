/*
 * Runs a particle effect's clock and, when simulation is enabled, the birth, motion and death of
 * its particles. Each frame OnFrame calls Advance, which first ages and moves the live particles,
 * then walks the clock through the emission cycles. EmitBetween turns each stretch of a cycle into
 * a number of births and Emit makes them. All effects share the simulation switch and the live
 * tally. Emit raises the tally and Keep lowers it, so the particle list may change size only
 * through those two.
 */
#include "platform/particles/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace oob {

namespace {

bool gSimulationEnabled = false;
std::size_t gLiveParticles = 0;  // in every effect

// Far more cycles than one frame can hold means the duration is tiny against the frame; the rest
// of the frame is skipped rather than spinning.
constexpr int kMaxCyclesPerAdvance = 64;

float Unit(Random& random) { return static_cast<float>(random.Unit()); }

// Uniform over the sphere: equal slices of height have equal area, so a uniform height and a
// uniform turn are enough. The max stops rounding from giving sqrt a negative number near the
// poles.
glm::vec3 RandomDirection(Random& random) {
    const float z = 2 * Unit(random) - 1;
    const float phi = glm::two_pi<float>() * Unit(random);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), z, r * std::sin(phi)};
}

// In the effect's local space, with direction of unit length: Emit multiplies it by the speed and
// does any move to world space.
struct Birth {
    glm::vec3 position;
    glm::vec3 direction;
};

Birth SampleShape(const ParticleEffect& effect, Random& random) {
    switch (effect.EmitShape()) {
        case ParticleEffect::Shape::Point:
            return {glm::vec3(0), RandomDirection(random)};
        case ParticleEffect::Shape::Sphere: {
            const glm::vec3 direction = RandomDirection(random);
            // Volume grows with the cube of the radius, so the cube root spreads births evenly: a
            // draw of 0.125 lands at half the radius, which encloses an eighth of the volume.
            return {direction * (effect.Radius() * std::cbrt(Unit(random))), direction};
        }
        case ParticleEffect::Shape::Cone: {
            const float phi = glm::two_pi<float>() * Unit(random);
            const float maxAngle = glm::radians(effect.Angle());
            const glm::vec2 around{std::cos(phi), std::sin(phi)};
            float tilt;
            glm::vec3 position(0);
            if (effect.Radius() > 0) {
                // Uniform over the disc; the tilt grows with the distance from the axis, so the
                // cone's sides start at the disc's edge.
                const float fraction = std::sqrt(Unit(random));
                // With radius 2 and angle 30, a draw of 0.25 gives fraction 0.5: born 1 unit from
                // the axis and tilted 15 degrees.
                position = glm::vec3(around.x, 0, around.y) * (effect.Radius() * fraction);
                tilt = maxAngle * fraction;
            } else {
                // Uniform over the cap of directions.
                tilt = std::acos(1 - Unit(random) * (1 - std::cos(maxAngle)));
            }
            const float s = std::sin(tilt);
            return {position, {around.x * s, std::cos(tilt), around.y * s}};
        }
        case ParticleEffect::Shape::Box: {
            const glm::vec3 u{Unit(random), Unit(random), Unit(random)};
            return {(u - 0.5f) * effect.BoxSize(), {0, 1, 0}};
        }
    }
    return {glm::vec3(0), {0, 1, 0}};
}

}  // namespace

ParticleEffect::ParticleEffect(SceneObject& object) : Component(object) {
    // One draw from the scene's sequence whether or not particles are ever simulated, so gameplay's
    // draws are the same in a window and headless; the effect's own draws stay its own.
    Random& scene = object.GetScene().GetRandom();
    // Separate statements fix the order of the two draws. Adding, dropping or swapping one would
    // change this effect's seed or shift every later draw from the scene's sequence.
    const auto high = static_cast<std::uint64_t>(scene.Range(0, 1 << 30));
    const auto low = static_cast<std::uint64_t>(scene.Range(0, 1 << 30));
    _random.Seed((high << 30) ^ low ^ 0x9e3779b97f4a7c15ull);
}

void ParticleEffect::SetSimulationEnabled(bool enabled) { gSimulationEnabled = enabled; }
bool ParticleEffect::SimulationEnabled() { return gSimulationEnabled; }

std::vector<ParticleEffect*> ParticleEffect::InHierarchy(const SceneObject& object) {
    return object.GetComponentsInChildren<ParticleEffect>(true);
}

void ParticleEffect::SetStartColorInHierarchy(const SceneObject& object, glm::vec4 colour) {
    for (ParticleEffect* effect : InHierarchy(object)) effect->SetStartColor(colour);
}

// The curve functions need keys in time order. The sort is stable, so entries with equal times
// keep their authored order.
void ParticleEffect::OnCreated() {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    std::stable_sort(_colorOverLifetime.begin(), _colorOverLifetime.end(), byTime);
    std::stable_sort(_sizeOverLifetime.begin(), _sizeOverLifetime.end(), byTime);
    std::stable_sort(_bursts.begin(), _bursts.end(), byTime);
}

void ParticleEffect::OnFirstEnabled() {
    if (_playOnStart) PlaySelf();
}

void ParticleEffect::OnFrame() { Advance(static_cast<float>(GetTime().deltaTime)); }

void ParticleEffect::Play(bool withChildren) {
    if (!withChildren) return PlaySelf();
    for (ParticleEffect* effect : InHierarchy(Object())) effect->PlaySelf();
}

void ParticleEffect::Stop(bool withChildren) {
    if (!withChildren) return StopSelf();
    for (ParticleEffect* effect : InHierarchy(Object())) effect->StopSelf();
}

void ParticleEffect::Clear(bool withChildren) {
    if (!withChildren) return Keep(0);
    for (ParticleEffect* effect : InHierarchy(Object())) effect->Keep(0);
}

// Given back at once, not when the grave is cleared at the end of the frame.
void ParticleEffect::OnDestroyed() { Keep(0); }
// Covers an effect that goes without OnDestroyed; after OnDestroyed the list is empty and this
// subtracts nothing.
ParticleEffect::~ParticleEffect() { Keep(0); }

std::size_t ParticleEffect::LiveParticles() { return gLiveParticles; }

// count must not exceed the current size, or the unsigned subtraction wraps and corrupts the
// tally. With 10 particles, Keep(4) lowers the tally by 6.
void ParticleEffect::Keep(std::size_t count) {
    gLiveParticles -= _particles.size() - count;
    _particles.resize(count);
}

void ParticleEffect::StopAndClear(bool withChildren) {
    Stop(withChildren);
    Clear(withChildren);
}

void ParticleEffect::PlaySelf() {
    if (_emitting) return;
    _emitting = true;
    _played = true;
    _time = 0;
    _emitTime = 0;
    _sinceEmissionEnd = 0;
    _lifetimeCap = 0;
    if (_removeAfterDuration) RemoveAfterDuration();
}

void ParticleEffect::StopSelf() {
    if (_emitting) EndEmission();
}

// Restarts the tail that IsPlaying measures. Advance then overwrites the zero with the part of the
// frame that lay past the end.
void ParticleEffect::EndEmission() {
    _emitting = false;
    _sinceEmissionEnd = 0;
}

bool ParticleEffect::IsPlaying(bool withChildren) const {
    const bool self = _emitting || (_played && _sinceEmissionEnd < _lifetimeCap);
    if (self || !withChildren) return self;
    // InHierarchy already lists every descendant, so each is asked only about itself.
    for (const ParticleEffect* effect : InHierarchy(Object()))
        if (effect != this && effect->IsPlaying(false)) return true;
    return false;
}

glm::mat4 ParticleEffect::EffectMatrix() const {
    const SceneObject& object = Object();
    return glm::translate(glm::mat4(1), object.WorldPosition()) * glm::mat4_cast(object.WorldRotation()) *
           glm::scale(glm::mat4(1), object.LocalScale());
}

void ParticleEffect::RemoveAfterDuration() { GetScene().DestroyAfter(Object(), _duration); }

void ParticleEffect::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0)) return;
    // Before emission, so particles born in this step are first seen at age 0, where they were
    // born.
    if (gSimulationEnabled) Simulate(seconds);
    if (!_emitting) {
        _sinceEmissionEnd += seconds;
        return;
    }
    const double duration = _duration;
    double from = _time;
    double to = _time + seconds;
    // Looping with duration 1, time 0.9 and a step of 0.3: emits for 0.9 to 1, then for 0 to 0.2,
    // and the clock rests at 0.2. Without looping, emission ends and 0.2 s already counts towards
    // the tail.
    for (int cycle = 0;; ++cycle) {
        const double end = std::min(to, duration);
        EmitBetween(from, end);
        if (to < duration) {
            _time = to;
            return;
        }
        if (!_looping) {
            _time = duration;
            EndEmission();
            _sinceEmissionEnd = to - duration;
            return;
        }
        from = 0;
        to -= duration;
        if (cycle == kMaxCyclesPerAdvance) {
            _time = std::fmod(to, duration);
            return;
        }
    }
}

// The span is half-open, so a burst on a boundary between two frames fires once. As the span stops
// at the duration, a burst timed at or after it never fires.
void ParticleEffect::EmitBetween(double from, double to) {
    int count = 0;
    for (const ParticleBurst& burst : _bursts)
        if (burst.time >= from && burst.time < to) count += burst.count;
    // Counted on the whole emission time, so frame lengths and cycle ends lose no fractions.
    const double rate = _rateOverTime;
    // Births are the whole numbers crossed by rate times emission time. At rate 50 with 0.03 s
    // frames the product goes 1.5, then 3, giving 1 and then 2 births. The small addition keeps a
    // sum that rounds just under a whole number from delaying a birth.
    const double before = std::floor(rate * _emitTime + 1e-9);
    _emitTime += to - from;
    count += static_cast<int>(std::floor(rate * _emitTime + 1e-9) - before);
    if (count <= 0) return;
    // Set before the simulation check so that IsPlaying agrees with simulation off. Both ends are
    // compared because a pair may be given larger first.
    _lifetimeCap = std::max({_lifetimeCap, _startLifetime.min, _startLifetime.max});
    if (gSimulationEnabled) Emit(count);
}

void ParticleEffect::Emit(int count) {
    // Sizes are unsigned, hence the comparison before subtracting. With a maximum of 1000 and 990
    // alive, a count of 50 yields at most 10; the rest are dropped, not postponed.
    const std::size_t room = MaxParticles() > _particles.size() ? MaxParticles() - _particles.size() : 0;
    const std::size_t shared = kMaxLiveParticles - std::min(kMaxLiveParticles, gLiveParticles);
    const std::size_t n = std::min({room, shared, static_cast<std::size_t>(count)});
    gLiveParticles += n;
    const bool world = _space == Space::World;
    const glm::mat4 place = world ? EffectMatrix() : glm::mat4(1);
    for (std::size_t i = 0; i < n; ++i) {
        const Birth birth = SampleShape(*this, _random);
        Particle p;
        const float speed = _startSpeed.Pick(Unit(_random));
        p.position = birth.position;
        p.velocity = birth.direction * speed;
        if (world) {
            p.position = glm::vec3(place * glm::vec4(p.position, 1));
            // Rotated but not scaled: the object's scale changes where a world-space particle is
            // born, not its speed.
            p.velocity = Object().WorldRotation() * p.velocity;
        }
        // The floor keeps Simulate's division by lifetime away from zero.
        p.lifetime = std::max(0.001f, _startLifetime.Pick(Unit(_random)));
        p.startSize = _startSize.Pick(Unit(_random));
        p.startColor = _startColor.Pick(Unit(_random));
        p.rotation = glm::radians(_startRotation.Pick(Unit(_random)));
        p.angularVelocity = glm::radians(_angularVelocity.Pick(Unit(_random)));
        // Simulate rewrites size and colour only where a curve has keys; otherwise these values
        // last the particle's whole life.
        p.size = p.startSize * EvaluateSize(_sizeOverLifetime, 0);
        p.color = p.startColor * EvaluateColor(_colorOverLifetime, 0);
        _particles.push_back(p);
    }
}

void ParticleEffect::Simulate(float seconds) {
    if (_particles.empty()) return;
    glm::vec3 gravity = glm::vec3(0, -9.81f, 0) * _gravityModifier;
    if (_space == Space::Local && _gravityModifier != 0) {
        // Local particles are drawn through the object's transform: undo its rotation and scale.
        const SceneObject& object = Object();
        const glm::vec3 scale = object.LocalScale();
        gravity = glm::inverse(object.WorldRotation()) * gravity;
        // At scale 2, local gravity becomes -4.905 and is drawn as -9.81. An axis of zero scale
        // gets none, which avoids dividing by zero.
        for (int axis = 0; axis < 3; ++axis) gravity[axis] = scale[axis] != 0 ? gravity[axis] / scale[axis] : 0;
    }
    const glm::vec3 dv = gravity * seconds;
    // Exponential, so the damping does not depend on frame length: two steps of 0.5 s multiply to
    // the same factor as one of 1 s.
    const float damping = _drag > 0 ? std::exp(-_drag * seconds) : 1.0f;
    const bool sizeCurve = !_sizeOverLifetime.empty();
    const bool colourCurve = !_colorOverLifetime.empty();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.age += seconds;
        if (p.age >= p.lifetime) continue;
        // Velocity is updated first and the new value moves the particle; swapping the two would
        // change every trajectory.
        p.velocity = (p.velocity + dv) * damping;
        p.position += p.velocity * seconds;
        p.rotation += p.angularVelocity * seconds;
        const float age = p.age / p.lifetime;
        if (sizeCurve) p.size = p.startSize * EvaluateSize(_sizeOverLifetime, age);
        if (colourCurve) p.color = p.startColor * EvaluateColor(_colorOverLifetime, age);
        // Survivors slide down in order over the expired. kept never passes i, so no unread
        // particle is overwritten: if 1 and 3 of five expire, 0, 2 and 4 end up in the first three
        // slots.
        _particles[kept++] = p;
    }
    Keep(kept);
}

}  // namespace oob
