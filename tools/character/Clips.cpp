/*
 * Makes the player's animation clips from formulas and samples them into keys. Plans lists the
 * clips, each with a function that takes a phase from 0 to 1 and adds turns in degrees, by bone
 * name, to an empty Pose. PlayerClips calls it at evenly spaced phases, then converts the poses to
 * hip positions and to bone rotations relative to the parent, using the plan's rest frames. Bone
 * names are the link between the two: a turn for a name the plan lacks is dropped without a
 * message.
 */
#include "Clips.h"

#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>

namespace oob::character {

namespace {

constexpr float kTau = glm::two_pi<float>();

// Turns in degrees about the figure's axes, applied z first, then y, then x; and a hip offset.
struct Pose {
    // Keyed by bone name. The figure faces +z with y up, so a positive turn about x tips an
    // upright part forwards and swings a hanging one back: a spine leans forward with plus, a
    // thigh lifts with minus.
    std::map<std::string, glm::vec3> turn;
    glm::vec3 hips{0};

    // Creates a zero turn on first use, so merely naming a bone here gives it a rotation track in
    // the clip.
    glm::vec3& operator[](const std::string& bone) { return turn[bone]; }
    // The same turn on the figure's other side: swings about x stay, turns about y and z change sign.
    void Both(const std::string& stem, glm::vec3 left) {
        // Turns add up per axis, so several calls can build on one bone in any order. A left turn
        // of (0, 0, -30) puts (0, 0, 30) on the right.
        turn[stem + ".L"] += left;
        turn[stem + ".R"] += glm::vec3(left.x, -left.y, -left.z);
    }
    // Turns one side only. The turn is always given as for the left and is mirrored here when it
    // goes to the right, so callers must not flip signs themselves.
    void Side(const std::string& stem, bool left, glm::vec3 leftTurn) {
        if (left)
            turn[stem + ".L"] += leftTurn;
        else
            turn[stem + ".R"] += glm::vec3(leftTurn.x, -leftTurn.y, -leftTurn.z);
    }
};

// A clip before sampling. The keys count both ends, so there must be at least two; the pose
// function adds to a Pose that starts empty.
struct ClipPlan {
    std::string name;
    bool loop;
    float duration;
    int keys;
    std::function<void(float phase, Pose&)> pose;
};

// A sine in turns rather than radians; the shift is a fraction of a cycle, so 0.25 starts at the
// crest and 0.5 flips the sign. A looping clip needs its waves to end on the value they began
// with, which whole cycles do.
float Wave(float phase, float cycles = 1, float shift = 0) {
    return std::sin(kTau * (phase * cycles + shift));
}
// Keeps the upper half of a wave and holds 0 through the other half, for moves that rest between
// beats.
float Positive(float x) { return x > 0 ? x : 0; }
// Eases from 0 to 1 with no speed at either end, and clamps input outside that range. 0.25 gives
// 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5.
float Smooth(float x) {
    x = std::fmin(1.0f, std::fmax(0.0f, x));
    return x * x * (3 - 2 * x);
}
// 0 at the start, 1 at `peak`, back to `settle` at the end.
float Bump(float phase, float peak, float settle = 0) {
    // The peak must be below 1, or the second part divides by zero. With peak 0.45 and settle 0.7,
    // phase 0.225 gives 0.5, 0.45 gives 1, 0.725 is halfway down at 0.85, and 1 ends on 0.7.
    return phase < peak ? Smooth(phase / peak)
                        : settle + (1 - settle) * (1 - Smooth((phase - peak) / (1 - peak)));
}

// Legs and arms in a running stride; `left` leads with the left leg when the phase starts.
void Stride(Pose& pose, float phase, float legSwing, float armSwing) {
    const float s = Wave(phase);
    pose["UpperLeg.L"].x += -legSwing * s;
    pose["UpperLeg.R"].x += legSwing * s;
    // The knee bends between 15 and 80 degrees. With the shift of 0.15 it is most bent at phase
    // 0.1, while the thigh is still coming forward to its limit at 0.25. The right knee's 0.65 is
    // the same half a cycle later.
    pose["LowerLeg.L"].x += 15 + 65 * Positive(Wave(phase, 1, 0.15f));
    pose["LowerLeg.R"].x += 15 + 65 * Positive(Wave(phase, 1, 0.65f));
    pose["Foot.L"].x += -10 * s;
    pose["Foot.R"].x += 10 * s;
    pose.Both("UpperArm", {0, 0, -30});
    // Opposite in sign to the leg on the same side, so arm and leg swing against each other.
    pose["UpperArm.L"].x += armSwing * s;
    pose["UpperArm.R"].x += -armSwing * s;
    pose.Both("LowerArm", {-75, 0, 0});
}

// A short jump start: push off one leg, the other knee and the opposite arm up.
void JumpStart(Pose& pose, float phase, bool leftPush, bool armsHigh) {
    // Ends at 0.7 rather than 0, so the clip finishes with most of the pose still held: the raised
    // thigh peaks at -85 and ends at -59.5.
    const float e = Bump(phase, 0.45f, 0.7f);
    const bool raised = !leftPush;  // the knee that comes up
    pose.Side("UpperLeg", raised, {-85 * e, 0, 0});
    pose.Side("LowerLeg", raised, {95 * e, 0, 0});
    pose.Side("Foot", raised, {-20 * e, 0, 0});
    pose.Side("UpperLeg", !raised, {25 * e, 0, 0});
    pose.Side("LowerLeg", !raised, {20 * e, 0, 0});
    if (armsHigh) {
        pose.Both("UpperArm", {-20 * e, 0, 115 * e});
        pose.Both("LowerArm", {-25 * e, 0, 0});
    } else {
        // The arm on the pushing side turns back while the one on the raised knee's side comes
        // forward.
        pose.Side("UpperArm", leftPush, {50 * e, 0, 10 * e});
        pose.Side("UpperArm", !leftPush, {-80 * e, 0, 20 * e});
        pose.Both("LowerArm", {-60 * e, 0, 0});
    }
    pose["Spine"].x += -6 * e;
    pose["Head"].x += -10 * e;
    // A central bone has no twin to mirror onto, so the sign is flipped by hand.
    pose["Chest"].y += (leftPush ? 12.0f : -12.0f) * e;
    pose.hips.y += 0.03f * e;
}

// The clips in the order they are written out. Amplitudes are in degrees and hip offsets in the
// plan's length units; durations are in seconds.
std::vector<ClipPlan> Plans() {
    std::vector<ClipPlan> plans;
    plans.push_back({"Idle", true, 2.4f, 13, [](float p, Pose& pose) {
                         pose["Chest"].x += 3 * Wave(p);
                         pose["Head"].x += -2 * Wave(p, 1, 0.1f);
                         pose["Head"].y += 6 * Wave(p);
                         pose.Both("UpperArm", {4 * Wave(p, 1, 0.2f), 0, -28 + 4 * Wave(p)});
                         pose.Both("LowerArm", {-15 - 5 * Wave(p), 0, 0});
                         pose.hips.y += 0.006f * Wave(p, 1, 0.25f);
                         // Half a cycle is 0 at both ends and positive between, so the hips drift
                         // to one side by 0.01 and return, and the loop still closes.
                         pose.hips.x += 0.01f * Wave(p, 0.5f);
                     }});
    plans.push_back({"IdleLookAround", true, 3.0f, 17, [](float p, Pose& pose) {
                         pose["Neck"].y += 15 * Wave(p);
                         pose["Head"].y += 30 * Wave(p);
                         pose["Head"].x += -8 * Positive(Wave(p, 2));
                         pose["Chest"].y += 8 * Wave(p);
                         pose["UpperArm.L"] += glm::vec3(25, 0, -10);
                         pose["LowerArm.L"] += glm::vec3(-95, 0, 0);
                         pose.Side("UpperArm", false, {0, 0, -25 + 5 * Wave(p, 2)});
                         // Four cycles over 16 intervals put a key on each quarter cycle, so every
                         // tap of the foot hits its full 20 degrees. Fewer keys could miss the
                         // peaks.
                         pose["Foot.R"].x += -20 * Positive(Wave(p, 4));
                         pose.hips.y += 0.005f * Wave(p, 2);
                     }});
    plans.push_back({"WinCheer", true, 0.9f, 13, [](float p, Pose& pose) {
                         // The hop fills the first half of the loop; in the second half it is 0
                         // and the legs are back at rest.
                         const float hop = Positive(Wave(p));
                         pose.hips.y += 0.09f * hop;
                         pose.Both("UpperArm", {-20 + 10 * Wave(p, 2), 0, 105 + 12 * Wave(p, 2)});
                         pose.Both("LowerArm", {-20 - 20 * hop, 0, 0});
                         pose.Both("Hand", {0, 0, 20 * Wave(p, 2)});
                         pose.Both("UpperLeg", {-35 * hop, 0, 5 * hop});
                         pose.Both("LowerLeg", {60 * hop, 0, 0});
                         pose["Head"].x += -15 + 5 * hop;
                         pose["Spine"].x += -8 * hop;
                     }});
    plans.push_back({"WinDance", true, 1.2f, 17, [](float p, Pose& pose) {
                         const float s = Wave(p);
                         pose["UpperArm.L"] += glm::vec3(-20, 0, 60 + 70 * Positive(s));
                         // Mirrored by hand because it runs on -s: when the left arm is up at 130,
                         // the right one waits at 60.
                         pose["UpperArm.R"] += glm::vec3(-20, 0, -(60 + 70 * Positive(-s)));
                         pose.Both("LowerArm", {-70, 0, 0});
                         pose["LowerArm.L"].x += 40 * Positive(s);
                         pose["LowerArm.R"].x += 40 * Positive(-s);
                         pose["Hips"].y += 25 * s;
                         pose["Chest"].z += 10 * s;
                         pose["Head"].z += -12 * s;
                         pose.Both("UpperLeg", {-20 - 15 * (0.5f + 0.5f * Wave(p, 2, 0.25f)), 0, 0});
                         pose.Both("LowerLeg", {35 + 30 * (0.5f + 0.5f * Wave(p, 2, 0.25f)), 0, 0});
                         // Runs on the same wave as the knees, so the hips are lowest, at -0.045,
                         // just when the knees are most bent, at 65.
                         pose.hips.y += -0.025f - 0.02f * Wave(p, 2, 0.25f);
                         pose.hips.x += 0.03f * s;
                     }});
    plans.push_back({"Run", true, 0.6f, 17, [](float p, Pose& pose) {
                         Stride(pose, p, 45, 50);
                         pose["Spine"].x += 10;
                         pose["Chest"].y += 12 * Wave(p);
                         pose["Hips"].y += -8 * Wave(p);
                         pose["Head"].x += -8;
                         // The absolute value gives two bounces a stride, one per step. The hips
                         // are highest, at 0.015, as the legs pass at phases 0 and 0.5, and
                         // lowest, at -0.02, when they are furthest apart.
                         pose.hips.y += 0.035f * std::fabs(Wave(p, 1, 0.25f)) - 0.02f;
                     }});
    plans.push_back({"Fall", true, 0.8f, 17, [](float p, Pose& pose) {
                         pose["UpperArm.L"] += glm::vec3(35 * Wave(p, 2), 0, 95 + 30 * Wave(p));
                         // The half-cycle shift in z makes the arms flap in turn: one is at 125
                         // when the other is at 65.
                         pose["UpperArm.R"] +=
                             glm::vec3(-35 * Wave(p, 2, 0.3f), 0, -(95 + 30 * Wave(p, 1, 0.5f)));
                         pose["LowerArm.L"].x += -35 + 30 * Wave(p, 2, 0.2f);
                         pose["LowerArm.R"].x += -35 + 30 * Wave(p, 2, 0.7f);
                         pose.Both("Hand", {0, 0, 25 * Wave(p, 2)});
                         pose["UpperLeg.L"].x += -35 + 25 * Wave(p);
                         pose["UpperLeg.R"].x += -15 - 25 * Wave(p);
                         pose["LowerLeg.L"].x += 45 + 20 * Wave(p, 1, 0.25f);
                         pose["LowerLeg.R"].x += 45 - 20 * Wave(p, 1, 0.25f);
                         pose["Spine"].x += -10;
                         pose["Head"].x += -12 + 6 * Wave(p, 2);
                     }});
    plans.push_back({"Drown", true, 1.0f, 17, [](float p, Pose& pose) {
                         pose["UpperArm.L"] += glm::vec3(-30 + 40 * Wave(p), 0, 110 + 25 * Wave(p, 2));
                         pose["UpperArm.R"] +=
                             glm::vec3(-30 - 40 * Wave(p), 0, -(110 + 25 * Wave(p, 2, 0.5f)));
                         pose["LowerArm.L"].x += -45 + 35 * Wave(p, 2);
                         pose["LowerArm.R"].x += -45 + 35 * Wave(p, 2, 0.5f);
                         pose.Both("Hand", {30 * Wave(p, 2), 0, 0});
                         pose["Head"] += glm::vec3(-28 + 8 * Wave(p, 2), 15 * Wave(p), 0);
                         pose["Chest"].y += 15 * Wave(p);
                         pose["Spine"].x += -8 + 6 * Wave(p, 2);
                         // The legs kick in opposition at two beats a loop, each 30 degrees either
                         // side of -20.
                         pose["UpperLeg.L"].x += -20 + 30 * Wave(p, 2);
                         pose["UpperLeg.R"].x += -20 - 30 * Wave(p, 2);
                         pose.Both("LowerLeg", {40, 0, 0});
                         pose.hips.y += 0.02f * Wave(p, 2);
                     }});
    plans.push_back({"DrownArmsDown", true, 0.7f, 13, [](float p, Pose& pose) {
                         pose.Both("UpperArm", {25 * Wave(p), 0, -20 + 15 * Wave(p, 1, 0.25f)});
                         pose.Both("LowerArm", {-30 + 15 * Wave(p), 0, 0});
                         pose["Head"].x += -20;
                         pose["UpperLeg.L"].x += -25 + 30 * Wave(p, 2);
                         pose["UpperLeg.R"].x += -25 - 30 * Wave(p, 2);
                         pose.Both("LowerLeg", {35 + 15 * Wave(p, 2), 0, 0});
                         pose.hips.y += 0.015f * Wave(p);
                     }});
    plans.push_back({"DrownArmsUp1", false, 0.5f, 11, [](float p, Pose& pose) {
                         // Settles at 0.4, so the arms reach 120 and end at 48 instead of dropping
                         // back to rest.
                         const float e = Bump(p, 0.35f, 0.4f);
                         pose.Both("UpperArm", {-15 * e, 0, 120 * e});
                         pose.Both("LowerArm", {-10 * e, 0, 0});
                         pose["Head"].x += -30 * e;
                         pose.Both("UpperLeg", {-40 * e, 0, 0});
                         pose.Both("LowerLeg", {70 * e, 0, 0});
                         pose.hips.y += 0.05f * e;
                     }});
    plans.push_back({"DrownArmsUp2", false, 0.5f, 11, [](float p, Pose& pose) {
                         // Two envelopes with the same end value but different peaks, so the right
                         // arm follows the left and both come to rest together.
                         const float e = Bump(p, 0.3f, 0.3f), late = Bump(p, 0.5f, 0.3f);
                         pose.Side("UpperArm", true, {-30 * e, 0, 125 * e});
                         pose.Side("UpperArm", false, {-20 * late, 0, 110 * late});
                         pose.Both("LowerArm", {-30 * late, 0, 0});
                         pose["Head"] += glm::vec3(-25 * e, 15 * e, 0);
                         pose["Chest"].y += 15 * e;
                         pose["UpperLeg.L"].x += -50 * e;
                         pose["LowerLeg.L"].x += 80 * e;
                         pose.hips.y += 0.04f * e;
                     }});
    plans.push_back({"Land", false, 0.45f, 10, [](float p, Pose& pose) {
                         // With no settle value the pose returns fully to rest at the end.
                         const float e = Bump(p, 0.3f);
                         pose.hips.y += -0.09f * e;
                         pose.Both("UpperLeg", {-55 * e, 0, 4 * e});
                         pose.Both("LowerLeg", {95 * e, 0, 0});
                         // Cancels the leg above it: -55 at the thigh and 95 at the knee leave 40,
                         // and -40 here brings the sole back to level at every stage of the
                         // crouch.
                         pose.Both("Foot", {-40 * e, 0, 0});
                         pose["Spine"].x += 22 * e;
                         pose["Head"].x += -15 * e;
                         pose.Both("UpperArm", {-35 * e, 0, 20 * e});
                         pose.Both("LowerArm", {-40 * e, 0, 0});
                     }});
    for (int mirror = 0; mirror < 2; ++mirror)
        for (int variant = 1; variant <= 2; ++variant) {
            // Gives JumpStart1 and JumpStart2, then their Mirror versions with the other leg
            // pushing. The lambda copies both flags, since it is called after these variables are
            // gone.
            const bool leftPush = mirror == 0, armsHigh = variant == 2;
            plans.push_back({std::string("JumpStart") + char('0' + variant) + (mirror ? "Mirror" : ""), false,
                             0.5f, 11, [=](float p, Pose& pose) { JumpStart(pose, p, leftPush, armsHigh); }});
        }
    plans.push_back({"DashPose1", true, 0.6f, 9, [](float p, Pose& pose) {
                         // Head first: arms reach ahead and down, legs trail.
                         pose["Spine"].x += 25 + 3 * Wave(p);
                         pose["Chest"].x += 15;
                         // Takes back 35 of the 40 degrees that spine and chest lean forward, so
                         // the face still looks ahead.
                         pose["Head"].x += -35;
                         pose.Both("UpperArm", {-150 + 6 * Wave(p), 0, -20});
                         pose.Both("LowerArm", {-5, 0, 0});
                         pose.Both("UpperLeg", {25 + 5 * Wave(p, 1, 0.3f), 0, 6});
                         pose.Both("LowerLeg", {30, 0, 0});
                         pose.Both("Foot", {35, 0, 0});
                     }});
    plans.push_back({"DashPose2", true, 0.6f, 9, [](float p, Pose& pose) {
                         // A ball: knees to the chest, arms round them.
                         pose["Spine"].x += 25;
                         pose["Chest"].x += 15;
                         pose["Head"].x += 10 + 4 * Wave(p);
                         pose.Both("UpperLeg", {-105 + 5 * Wave(p), 0, 8});
                         pose.Both("LowerLeg", {125, 0, 0});
                         pose.Both("UpperArm", {-70, 0, -25 + 5 * Wave(p, 1, 0.5f)});
                         pose.Both("LowerArm", {-95, 0, 0});
                     }});
    return plans;
}

// The rightmost factor acts first, which gives the z, y, x order that the poses are written for.
// Swapping factors would change any pose that turns a bone about two axes.
glm::quat Turn(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.x, glm::vec3(1, 0, 0)) * glm::angleAxis(r.y, glm::vec3(0, 1, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

// Samples every plan against the rest pose. Bone 0 must be the root, as the hip offsets are added
// to its head.
std::vector<BakedClip> PlayerClips(const BodyPlan& plan) {
    std::vector<BakedClip> clips;
    for (const ClipPlan& clipPlan : Plans()) {
        BakedClip clip;
        clip.name = clipPlan.name;
        clip.loop = clipPlan.loop;
        std::vector<Pose> poses;
        for (int k = 0; k < clipPlan.keys; ++k) {
            // Thirteen keys make twelve intervals, so key 6 of Idle is at phase 0.5 and time 1.2.
            // The time uses this phase even for a loop's last key, which is posed at phase 0 but
            // stays at the full duration.
            const float phase = float(k) / float(clipPlan.keys - 1);
            clip.times.push_back(clipPlan.duration * phase);
            Pose pose;
            // A loop's last key is its first, so it wraps without a jump.
            clipPlan.pose(clipPlan.loop && k == clipPlan.keys - 1 ? 0.0f : phase, pose);
            poses.push_back(pose);
            clip.hipPositions.push_back(plan.bones[0].head + pose.hips);
        }
        for (std::size_t b = 0; b < plan.bones.size(); ++b) {
            const PlanBone& bone = plan.bones[b];
            bool moves = false;
            // A bone named in any key gets a track with a rotation for every key. One never named
            // gets none and is left to its rest rotation.
            for (const Pose& pose : poses) moves = moves || pose.turn.count(bone.name);
            if (!moves) continue;
            BakedBone baked;
            baked.bone = int(b);
            const glm::quat parentRest =
                bone.parent >= 0 ? plan.bones[std::size_t(bone.parent)].rotation : glm::quat(1, 0, 0, 0);
            // The rest rotation relative to the parent. Multiplied by the inverse of the bone's
            // world rotation below it leaves the parent's inverse, so the key is inverse(parent) *
            // turn * bone. With the parent at rest, the bone's world rotation is then exactly turn
            // * bone.
            const glm::quat restLocal = glm::normalize(glm::inverse(parentRest) * bone.rotation);
            for (Pose& pose : poses) {
                // Looked up with find, because the operator would add an entry. A key without this
                // bone uses no turn, and the product below then comes out as the rest rotation.
                const auto found = pose.turn.find(bone.name);
                const glm::quat turn = found == pose.turn.end() ? glm::quat(1, 0, 0, 0) : Turn(found->second);
                // The turn is about the figure's axes at the joint, seen in the rest pose: conjugated into
                // the bone's own frame it follows whatever its parents do.
                baked.rotations.push_back(
                    glm::normalize(restLocal * glm::inverse(bone.rotation) * turn * bone.rotation));
            }
            clip.bones.push_back(std::move(baked));
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace oob::character
