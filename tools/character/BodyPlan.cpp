/*
 * Describes the player character as a skeleton with rounded shapes attached, and answers geometric
 * questions about the resulting body. Player() fills in bones, shapes, eye decals and colours, all
 * in one model space with +y up and the face towards +z. Distance() blends the shapes into one
 * smooth surface and Gradient() gives its slope, while Nearest() picks a single shape for
 * colouring and the torso test. The queries depend on the order in which Player() adds things:
 * bones 0 to 3 are the torso, and shapes 0, 2 and 3 supply its colours.
 */
#include "BodyPlan.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace oob::character {

namespace {

// Rounded cone between two spheres (exact enough for meshing: the radii change slowly).
float RoundCone(glm::vec3 p, glm::vec3 a, glm::vec3 b, float ra, float rb) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    // t is the closest place on the axis, held between the two ends. If both ends coincide it
    // stays 0, which leaves a sphere of radius ra and avoids dividing by zero.
    const float t = length2 > 0 ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t)) - (ra + (rb - ra) * t);
}

// The usual first-order ellipsoid distance: right at the surface, a fair bound near it.
float Ellipsoid(glm::vec3 p, glm::vec3 centre, glm::vec3 radii) {
    const glm::vec3 q = p - centre;
    // k0 is below 1 inside and above 1 outside, which gives the sign. For a sphere of radius r the
    // result is exactly |q| - r. At the centre k1 is 0, so the smallest radius is returned as the
    // depth instead.
    const float k0 = glm::length(q / radii);
    const float k1 = glm::length(q / (radii * radii));
    return k1 > 0 ? k0 * (k0 - 1.0f) / k1 : -std::min(radii.x, std::min(radii.y, radii.z));
}

// Plain minimum once the distances differ by k or more; closer than that, the result dips below
// both and fills the joint. With a equal to b it is a - k / 4, so a blend of 0.04 adds 0.01.
float SmoothMin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

float ShapeDistance(const Shape& shape, glm::vec3 p) {
    return shape.ellipsoid ? Ellipsoid(p, shape.a, shape.radii)
                           : RoundCone(p, shape.a, shape.b, shape.ra, shape.rb);
}

// Local +y along the bone; local x as close to world x as the direction allows, so knees and elbows
// bend about it.
glm::quat FrameAlong(glm::vec3 direction) {
    // The direction must not have zero length, so a bone's head and tail have to differ.
    const glm::vec3 y = glm::normalize(direction);
    glm::vec3 x = glm::vec3(1, 0, 0) - y * y.x;
    // For a bone along world x almost nothing is left after the projection, so world z takes its
    // place.
    if (glm::length(x) < 1e-3f) x = glm::vec3(0, 0, 1) - y * y.z;
    x = glm::normalize(x);
    const glm::vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace

BodyPlan BodyPlan::Player() {
    BodyPlan plan;
    // These values index plan.colours, so both lists must keep the same order.
    enum Colour { Suit, Skin, Dark };
    plan.colours = {{0.96f, 0.45f, 0.10f, 1}, {0.99f, 0.92f, 0.80f, 1}, {0.12f, 0.16f, 0.36f, 1}};

    // Returns the new bone's index, which later bones take as their parent; parents are therefore
    // added before their children.
    auto bone = [&](const char* name, int parent, glm::vec3 head, glm::vec3 tail, float radius) {
        PlanBone b;
        b.name = name;
        b.parent = parent;
        b.head = head;
        b.tail = tail;
        b.rotation = FrameAlong(tail - head);
        b.radius = radius;
        plan.bones.push_back(b);
        return int(plan.bones.size()) - 1;
    };
    auto cone = [&](int onBone, glm::vec3 a, glm::vec3 b, float ra, float rb, int colour,
                    float blend = 0.04f) {
        Shape s;
        s.bone = onBone;
        s.a = a;
        s.b = b;
        s.ra = ra;
        s.rb = rb;
        s.colour = colour;
        s.blend = blend;
        plan.shapes.push_back(s);
    };
    // The centre is stored in a, and b is left alone because an ellipsoid does not use it.
    auto ellipsoid = [&](int onBone, glm::vec3 centre, glm::vec3 radii, int colour, float blend = 0.05f) {
        Shape s;
        s.bone = onBone;
        s.ellipsoid = true;
        s.a = centre;
        s.radii = radii;
        s.colour = colour;
        s.blend = blend;
        plan.shapes.push_back(s);
    };

    // Arms hang 55 degrees out from straight down.
    const float armAngle = glm::radians(55.0f);
    // A unit vector, about (0.82, -0.57, 0), so multiplying it by a length gives a true distance
    // along the arm.
    const glm::vec3 armDir(std::sin(armAngle), -std::cos(armAngle), 0);
    const float upperArm = 0.15f, lowerArm = 0.14f, hand = 0.09f;

    // Hips, spine, chest and neck must stay the first four bones, because IsTorso and ColourAt
    // take any index up to 3 as torso.
    const int hips = bone("Hips", -1, {0, 0.50f, 0}, {0, 0.60f, 0}, 0.12f);
    const int spine = bone("Spine", hips, {0, 0.60f, 0}, {0, 0.71f, 0}, 0.12f);
    const int chest = bone("Chest", spine, {0, 0.71f, 0}, {0, 0.84f, 0}, 0.13f);
    const int neck = bone("Neck", chest, {0, 0.84f, 0}, {0, 0.90f, 0}, 0.05f);
    const int head = bone("Head", neck, {0, 0.90f, 0}, {0, 1.25f, 0}, 0.17f);
    int arms[2][3];
    for (int side = 0; side < 2; ++side) {
        // The .L side lies at positive x and the .R side mirrors it. For .L the elbow comes to
        // about (0.263, 0.714, 0).
        const float s = side == 0 ? 1.0f : -1.0f;
        const glm::vec3 dir(armDir.x * s, armDir.y, 0);
        const glm::vec3 shoulder(0.14f * s, 0.80f, 0);
        const glm::vec3 elbow = shoulder + dir * upperArm;
        const glm::vec3 wrist = elbow + dir * lowerArm;
        const char* names[2][3] = {{"UpperArm.L", "LowerArm.L", "Hand.L"},
                                   {"UpperArm.R", "LowerArm.R", "Hand.R"}};
        arms[side][0] = bone(names[side][0], chest, shoulder, elbow, 0.05f);
        arms[side][1] = bone(names[side][1], arms[side][0], elbow, wrist, 0.045f);
        arms[side][2] = bone(names[side][2], arms[side][1], wrist, wrist + dir * hand, 0.05f);
    }
    int legs[2][3];
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const char* names[2][3] = {{"UpperLeg.L", "LowerLeg.L", "Foot.L"},
                                   {"UpperLeg.R", "LowerLeg.R", "Foot.R"}};
        const glm::vec3 hip(0.085f * s, 0.45f, 0), knee(0.085f * s, 0.27f, 0.005f),
            ankle(0.085f * s, 0.085f, -0.01f);
        legs[side][0] = bone(names[side][0], hips, hip, knee, 0.07f);
        legs[side][1] = bone(names[side][1], legs[side][0], knee, ankle, 0.06f);
        legs[side][2] = bone(names[side][2], legs[side][1], ankle, {0.085f * s, 0.04f, 0.13f}, 0.05f);
    }

    // Body: a pear of pelvis and chest, a short neck and a big round head with two dark eyes.
    ellipsoid(hips, {0, 0.50f, 0}, {0.145f, 0.11f, 0.115f}, Dark);
    // Pelvis, spine, chest and neck become shapes 0 to 3 in this order, and ColourAt reads shapes
    // 0, 2 and 3 by number. A shape put in between would shift the torso colours.
    ellipsoid(spine, {0, 0.62f, 0}, {0.14f, 0.10f, 0.11f}, Suit);
    ellipsoid(chest, {0, 0.74f, 0.005f}, {0.155f, 0.11f, 0.115f}, Suit);
    cone(neck, {0, 0.82f, 0}, {0, 0.92f, 0}, 0.055f, 0.05f, Skin);
    ellipsoid(head, {0, 1.06f, 0.01f}, {0.185f, 0.175f, 0.17f}, Skin, 0.06f);
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        Decal eye;
        eye.bone = head;
        // The same point as the centre of the head ellipsoid, so move both together. Decals are
        // kept apart from the shapes and do not change the surface.
        eye.from = {0, 1.06f, 0.01f};
        eye.direction = glm::normalize(glm::vec3(0.36f * s, 0.12f, 0.92f));
        eye.radii = {0.029f, 0.037f, 0.008f};
        eye.colour = Dark;
        plan.decals.push_back(eye);
    }
    plan.waist = 0.545f;
    plan.collar = 0.845f;
    for (int side = 0; side < 2; ++side) {
        // References into plan.bones stay valid in this loop because it adds only shapes; adding a
        // bone here could move the array.
        const PlanBone& upper = plan.bones[std::size_t(arms[side][0])];
        const PlanBone& lower = plan.bones[std::size_t(arms[side][1])];
        const PlanBone& palm = plan.bones[std::size_t(arms[side][2])];
        cone(arms[side][0], upper.head, upper.tail, 0.055f, 0.047f, Suit);
        cone(arms[side][1], lower.head, lower.tail, 0.047f, 0.04f, Suit);
        ellipsoid(arms[side][2], (palm.head + palm.tail) * 0.5f, {0.058f, 0.058f, 0.05f}, Skin, 0.03f);
        const PlanBone& thigh = plan.bones[std::size_t(legs[side][0])];
        const PlanBone& shin = plan.bones[std::size_t(legs[side][1])];
        const PlanBone& foot = plan.bones[std::size_t(legs[side][2])];
        cone(legs[side][0], thigh.head, thigh.tail, 0.075f, 0.06f, Dark);
        cone(legs[side][1], shin.head, shin.tail, 0.06f, 0.052f, Dark);
        cone(legs[side][2], foot.head + glm::vec3(0, -0.01f, -0.01f), foot.tail, 0.06f, 0.052f, Skin, 0.03f);
    }
    return plan;
}

// Needs at least one shape. Each shape is joined to everything before it using its own blend, so
// the order affects the surface slightly and the first shape's blend goes unused.
float BodyPlan::Distance(glm::vec3 p) const {
    float d = ShapeDistance(shapes.front(), p);
    for (std::size_t i = 1; i < shapes.size(); ++i)
        d = SmoothMin(d, ShapeDistance(shapes[i], p), shapes[i].blend);
    return d;
}

// Central differences over 1e-3 on each axis, at the cost of six Distance() calls. The result
// points out of the body and is not normalised.
glm::vec3 BodyPlan::Gradient(glm::vec3 p) const {
    const float e = 1e-3f;
    const glm::vec3 g(Distance(p + glm::vec3(e, 0, 0)) - Distance(p - glm::vec3(e, 0, 0)),
                      Distance(p + glm::vec3(0, e, 0)) - Distance(p - glm::vec3(0, e, 0)),
                      Distance(p + glm::vec3(0, 0, e)) - Distance(p - glm::vec3(0, 0, e)));
    return g / (2 * e);
}

bool BodyPlan::IsTorso(glm::vec3 p) const { return shapes[Nearest(p)].bone <= 3; }

// Compares the unblended distances, so a point in a smoothed joint still belongs to one shape. On
// a tie the earlier shape wins.
std::size_t BodyPlan::Nearest(glm::vec3 p) const {
    std::size_t best = 0;
    float bestDistance = ShapeDistance(shapes[0], p);
    for (std::size_t i = 1; i < shapes.size(); ++i) {
        const float d = ShapeDistance(shapes[i], p);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

glm::vec4 BodyPlan::ColourAt(glm::vec3 p) const {
    const Shape& shape = shapes[Nearest(p)];
    const bool torso = shape.bone <= 3;  // hips, spine, chest, neck
    // The torso is coloured by height, not by nearest shape, which gives level edges at belt and
    // collar. With Player()'s values, y = 0.50 is Dark, 0.70 is Suit and 0.90 is Skin. Limbs and
    // head keep their own shape's colour at any height.
    if (torso)
        return colours[std::size_t(p.y < waist    ? shapes[0].colour
                                   : p.y < collar ? shapes[2].colour
                                                  : shapes[3].colour)];
    return colours[std::size_t(shape.colour)];
}

void BodyPlan::Bounds(glm::vec3& lo, glm::vec3& hi) const {
    // Starts inside out, so the first shape sets both corners.
    lo = glm::vec3(1e9f);
    hi = glm::vec3(-1e9f);
    for (const Shape& s : shapes) {
        // A cone takes its larger radius at both ends, which may make the box a little too big but
        // never too small for that shape.
        const glm::vec3 r = s.ellipsoid ? s.radii : glm::vec3(std::max(s.ra, s.rb));
        lo = glm::min(lo, glm::min(s.a, s.ellipsoid ? s.a : s.b) - r);
        hi = glm::max(hi, glm::max(s.a, s.ellipsoid ? s.a : s.b) + r);
    }
    // Blending can push the surface outside the separate shapes, by 0.015 where two equal
    // distances meet with a blend of 0.06, and the margin leaves room for that.
    lo -= glm::vec3(0.05f);
    hi += glm::vec3(0.05f);
}

}  // namespace oob::character
