// A particle effect: emits, moves and ages sprites on the CPU in game time, from the settings
// authored on it (effect templates are object files under content/effects/). Gameplay spawns a
// template, may change its start values, plays it and removes it after Duration(); the SceneRenderer
// draws each effect as camera-facing (or flat) quads in one draw call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/content/FieldOptions.h"
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/particles/Particle.h"
#include "platform/particles/ParticleBurst.h"
#include "platform/particles/ParticleColor.h"
#include "platform/particles/ParticleCurves.h"
#include "platform/particles/ParticleValue.h"

namespace oob {

class ParticleEffect : public Component {
public:
    // Where new particles start and which way they fly, in the effect's local space:
    // Point: at the origin, in any direction. Sphere: inside `radius`, outward from the centre.
    // Cone: on a disc of `radius` across local +Y, within `angle` degrees of +Y.
    // Box: inside `boxSize` centred on the origin, along +Y.
    enum class Shape { Point, Sphere, Cone, Box };
    // Local: particles move with the object after birth. World: they stay where they were born.
    enum class Space { Local, World };
    enum class Blend { Alpha, Additive };
    // The procedural sprites (drawn once at start, like the gem); Square is a plain quad (confetti).
    enum class Sprite { SoftDot, Ring, Spark, Drop, Square };
    // Camera: quads facing the camera. Stretched: facing the camera, long along the velocity
    // (sparks, drops). Flat: lying in the object's local XZ plane (markers, ripples on the ground).
    enum class Facing { Camera, Stretched, Flat };

    // Live particles of every effect together, at most: an effect repeated along a level (a coin's
    // glint) may not add up to more than a frame can draw. An effect that finds none left emits fewer.
    static constexpr std::size_t kMaxLiveParticles = 20'000;

    explicit ParticleEffect(SceneObject& object);
    ~ParticleEffect() override;

    template <class F>
    static void Describe(F& f) {
        f.Field("duration", &ParticleEffect::_duration, Range{0.01, 3600});
        f.Field("looping", &ParticleEffect::_looping);
        f.Field("playOnStart", &ParticleEffect::_playOnStart);
        f.Field("removeAfterDuration", &ParticleEffect::_removeAfterDuration);
        // Counts and sizes stay within what a frame can draw when a level repeats the effect.
        f.Field("maxParticles", &ParticleEffect::_maxParticles, Range{1, 5000});
        f.Field("startLifetime", &ParticleEffect::_startLifetime, Range{0.01, 600});
        f.Field("startSize", &ParticleEffect::_startSize, Range{0, 20});
        f.Field("startSpeed", &ParticleEffect::_startSpeed, Range{-1000, 1000});
        f.Field("startColor", &ParticleEffect::_startColor, Range{0, 16});
        f.Field("startRotation", &ParticleEffect::_startRotation, Range{-3600, 3600});
        f.Field("angularVelocity", &ParticleEffect::_angularVelocity, Range{-36000, 36000});
        f.Field("gravityModifier", &ParticleEffect::_gravityModifier, Range{-100, 100});
        f.Field("drag", &ParticleEffect::_drag, Range{0, 100});
        f.Field("rateOverTime", &ParticleEffect::_rateOverTime, Range{0, 5000});
        f.Field("bursts", &ParticleEffect::_bursts);
        f.Field("shape", &ParticleEffect::_shape);
        f.Field("radius", &ParticleEffect::_radius, Range{0, 1000});
        f.Field("angle", &ParticleEffect::_angle, Range{0, 90});
        f.Field("boxSize", &ParticleEffect::_boxSize, Range{0, 1000});
        f.Field("colorOverLifetime", &ParticleEffect::_colorOverLifetime);
        f.Field("sizeOverLifetime", &ParticleEffect::_sizeOverLifetime);
        f.Field("simulationSpace", &ParticleEffect::_space);
        f.Field("blend", &ParticleEffect::_blend);
        f.Field("sprite", &ParticleEffect::_sprite);
        f.Field("facing", &ParticleEffect::_facing);
        f.Field("lengthScale", &ParticleEffect::_lengthScale, Range{0, 100});
        f.Field("sortOrder", &ParticleEffect::_sortOrder, Range{-1000, 1000});
    }

    // Whether effects simulate particles at all. Off by default: headless runs have nothing that looks
    // at them. A SceneRenderer turns it on when it is made; tests and benchmarks turn it on themselves.
    // Only the particles are skipped: the clock, IsPlaying and IsEmitting behave the same either way.
    static void SetSimulationEnabled(bool enabled);
    static bool SimulationEnabled();

    // Every effect on object and its descendants, in hierarchy order, inactive ones included.
    static std::vector<ParticleEffect*> InHierarchy(const SceneObject& object);
    // Gives every effect on object and its descendants this constant start colour (alpha included).
    static void SetStartColorInHierarchy(const SceneObject& object, glm::vec4 colour);

    // Starts emission from the clock's start; an effect that is emitting already goes on as it is.
    // Live particles of an earlier play stay. withChildren plays every effect below it as well.
    void Play(bool withChildren = true);
    // Emission stops; live particles finish their lives.
    void Stop(bool withChildren = true);
    // Live particles vanish at once; emission is left as it is.
    void Clear(bool withChildren = true);
    // Stop and Clear together: nothing is left.
    void StopAndClear(bool withChildren = true);

    // From Play until emission has ended (Stop, or a non-looping effect's duration) and the longest
    // possible start lifetime has passed after that. Decided by the clock alone, so it reads the same
    // whether or not particles are simulated. withChildren: true when any effect below it is playing.
    bool IsPlaying(bool withChildren = true) const;
    bool IsEmitting() const { return _emitting; }
    // Seconds on the effect's clock since Play (within the current cycle for a looping effect).
    float Time() const { return static_cast<float>(_time); }
    // The main duration: the length of one emission cycle, and what timed removal waits for.
    float Duration() const { return _duration; }
    bool IsLooping() const { return _looping; }
    // Where the particles live: the object's world position and rotation with its own local scale
    // only, so a scaled parent (a pool's box) does not stretch an effect placed inside it.
    glm::mat4 EffectMatrix() const;

    // Destroys this effect's object once Duration() of game time has passed.
    void RemoveAfterDuration();

    // Moves the effect's clock on by seconds (game time) and, when simulation is enabled, emits,
    // moves and ages the particles. The per-frame update calls it with the frame time.
    void Advance(float seconds);

    std::size_t ParticleCount() const { return _particles.size(); }
    static std::size_t LiveParticles();  // in every effect
    std::span<const Particle> Particles() const { return _particles; }

    // Start values, read and replaced at run time (new particles take them; live ones keep theirs).
    ParticleValue StartLifetime() const { return _startLifetime; }
    void SetStartLifetime(ParticleValue value) { _startLifetime = value; }
    ParticleValue StartSize() const { return _startSize; }
    void SetStartSize(ParticleValue value) { _startSize = value; }
    ParticleValue StartSpeed() const { return _startSpeed; }
    void SetStartSpeed(ParticleValue value) { _startSpeed = value; }
    ParticleColor StartColor() const { return _startColor; }
    void SetStartColor(ParticleColor colour) { _startColor = colour; }
    void SetStartColor(glm::vec4 colour) { _startColor = ParticleColor::Constant(colour); }

    // Authored settings the drawing and tools read.
    Space SimulationSpace() const { return _space; }
    Blend BlendMode() const { return _blend; }
    Sprite SpriteKind() const { return _sprite; }
    Facing FacingMode() const { return _facing; }
    float LengthScale() const { return _lengthScale; }
    int SortOrder() const { return _sortOrder; }
    std::size_t MaxParticles() const { return static_cast<std::size_t>(_maxParticles); }
    Shape EmitShape() const { return _shape; }
    float Radius() const { return _radius; }
    float Angle() const { return _angle; }
    glm::vec3 BoxSize() const { return _boxSize; }

    void OnCreated() override;
    void OnFirstEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void PlaySelf();
    void StopSelf();
    // Emission between two times of one cycle: bursts in [from, to) and the rate over that span.
    void EmitBetween(double from, double to);
    void Emit(int count);
    void Simulate(float seconds);
    void EndEmission();
    // Keeps the first count particles; the shared tally follows.
    void Keep(std::size_t count);

    // Authored.
    float _duration = 1;
    bool _looping = false;
    bool _playOnStart = true;
    bool _removeAfterDuration = false;
    std::int32_t _maxParticles = 1000;
    ParticleValue _startLifetime = ParticleValue::Constant(1);
    ParticleValue _startSize = ParticleValue::Constant(0.2f);
    ParticleValue _startSpeed = ParticleValue::Constant(1);
    ParticleColor _startColor;
    ParticleValue _startRotation;    // degrees
    ParticleValue _angularVelocity;  // degrees per second
    float _gravityModifier = 0;
    float _drag = 0;
    float _rateOverTime = 0;
    std::vector<ParticleBurst> _bursts;
    Shape _shape = Shape::Point;
    float _radius = 0.5f;
    float _angle = 25;
    glm::vec3 _boxSize{1};
    std::vector<ParticleColorKey> _colorOverLifetime;
    std::vector<ParticleSizeKey> _sizeOverLifetime;
    Space _space = Space::Local;
    Blend _blend = Blend::Alpha;
    Sprite _sprite = Sprite::SoftDot;
    Facing _facing = Facing::Camera;
    float _lengthScale = 0.15f;
    std::int32_t _sortOrder = 0;

    // State.
    Random _random;
    std::vector<Particle> _particles;
    bool _emitting = false;
    bool _played = false;
    double _time = 0;
    double _emitTime = 0;  // seconds of emission since Play, across cycles: the rate counts on it
    double _sinceEmissionEnd = 0;
    float _lifetimeCap = 0;  // the longest life a particle emitted since Play can have
};

}  // namespace oob
