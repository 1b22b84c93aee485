/*
 * Turns a finished character into a binary glTF and a JSON ragdoll description. The glTF writer
 * adds the bones first, so that a bone's index is also its node and skin joint index, then packs
 * mesh, inverse binds and clips into one shared byte buffer that the views and accessors point
 * into. That buffer is handed to the model after the last append. The ragdoll writer sizes
 * capsules from the same bones and picks masses and joint limits by bone name. Both return false
 * on failure with a message in error, which must not be null.
 */
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "Character.h"

namespace oob::character {

namespace {

// The model's one binary buffer while it grows. Views keep offsets into it rather than pointers,
// so a reallocation does no harm, but bytes once added must stay where they are.
struct Bytes {
    std::vector<unsigned char> data;

    // Appends a view of raw values, 4-byte aligned; returns the view's index.
    template <class T>
    int Add(tinygltf::Model& model, const std::vector<T>& values, int target) {
        while (data.size() % 4) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        // Taken after the padding, so the view itself starts aligned. Three 16-bit indices
        // starting at 0 fill 6 bytes; the float view added next gets two zero bytes before it and
        // starts at 8.
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(T);
        view.target = target;
        const auto* raw = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), raw, raw + view.byteLength);
        model.bufferViews.push_back(view);
        return int(model.bufferViews.size()) - 1;
    }
};

// Describes how a view is read and returns the accessor's index. The count is in elements, not in
// floats: ten positions are 30 floats in the view but a count of 10. No offset is set, so the
// elements start at the view's first byte.
int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, std::size_t count,
                bool normalized = false) {
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.normalized = normalized;
    model.accessors.push_back(accessor);
    return int(model.accessors.size()) - 1;
}

// tinygltf keeps node transforms and accessor bounds as doubles. The pointer must have n floats
// behind it.
std::vector<double> ToDoubles(const float* values, int n) { return std::vector<double>(values, values + n); }

// Four decimals are plenty for authored sizes and keep the file readable.
double Round(float value) { return std::round(double(value) * 1e4) / 1e4; }

}  // namespace

bool WriteGlb(const Character& character, const std::filesystem::path& file, std::string* error) {
    const BodyPlan& plan = character.plan;
    const MeshData& mesh = character.mesh;
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "oobleck tools/character";
    Bytes bytes;

    // Bone nodes first, in depth-first order, with their rest pose local to the parent bone.
    std::vector<float> inverseBinds;
    for (std::size_t b = 0; b < plan.bones.size(); ++b) {
        const PlanBone& bone = plan.bones[b];
        tinygltf::Node node;
        node.name = bone.name;
        glm::vec3 position = bone.head;
        glm::quat rotation = bone.rotation;
        if (bone.parent >= 0) {
            const PlanBone& parent = plan.bones[std::size_t(bone.parent)];
            // A glTF node is placed relative to its parent, while the plan holds world frames, so
            // the parent's rotation is undone. A child whose head is at the tail of a 0.2 long
            // parent ends up at (0, 0.2, 0), because local +y runs along the parent.
            const glm::quat toParent = glm::inverse(parent.rotation);
            position = toParent * (bone.head - parent.head);
            rotation = glm::normalize(toParent * bone.rotation);
            // The parent's node must exist already; the depth-first bone order guarantees it.
            model.nodes[std::size_t(bone.parent)].children.push_back(int(b));
        }
        node.translation = ToDoubles(glm::value_ptr(position), 3);
        // glTF wants x, y, z, w, whereas glm's constructor takes w first.
        node.rotation = {rotation.x, rotation.y, rotation.z, rotation.w};
        model.nodes.push_back(node);
        // The bone's rest frame in the world. Its inverse carries a vertex into the bone's own
        // space, and in the rest pose the node's transform cancels it, so the unposed mesh keeps
        // its shape. glm and glTF both store matrices by column, so the 16 floats are copied as
        // they lie.
        const glm::mat4 world = glm::translate(glm::mat4(1), bone.head) * glm::mat4_cast(bone.rotation);
        const glm::mat4 inverse = glm::inverse(world);
        inverseBinds.insert(inverseBinds.end(), glm::value_ptr(inverse), glm::value_ptr(inverse) + 16);
    }

    std::vector<float> positions, normals, colours, weights;
    std::vector<std::uint8_t> joints;
    // Starts inside out, so that the first vertex sets both corners.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const glm::vec3 p = mesh.positions[v], n = mesh.normals[v];
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
        // Three channels, to match the VEC3 accessor below; the fourth is dropped.
        colours.insert(colours.end(), {mesh.colours[v].x, mesh.colours[v].y, mesh.colours[v].z});
        for (int i = 0; i < 4; ++i) {
            // One byte per joint, so the plan can have at most 256 bones; a higher index would
            // wrap to another bone.
            joints.push_back(std::uint8_t(mesh.joints[v][i]));
            weights.push_back(mesh.weights[v][i]);
        }
    }
    // Larger indices would be cut to 16 bits here, but the vertex count check returns before they
    // are used.
    std::vector<std::uint16_t> indices(mesh.triangles.begin(), mesh.triangles.end());
    // With 65535 vertices the highest index is 65534. The value 65535 itself is kept free, since
    // glTF reserves it as the primitive restart value.
    if (mesh.positions.size() > 65535) {
        *error = "too many vertices for 16-bit indices";
        return false;
    }

    const std::size_t count = mesh.positions.size();
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    // Material, mesh and skin are referred to by index 0 before they exist, so the first one
    // pushed of each must be the one meant here.
    primitive.material = 0;
    const int position = AddAccessor(model, bytes.Add(model, positions, TINYGLTF_TARGET_ARRAY_BUFFER),
                                     TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
    // glTF requires bounds on the position accessor; viewers use them for framing and culling.
    model.accessors[std::size_t(position)].minValues = ToDoubles(glm::value_ptr(lo), 3);
    model.accessors[std::size_t(position)].maxValues = ToDoubles(glm::value_ptr(hi), 3);
    primitive.attributes["POSITION"] = position;
    primitive.attributes["NORMAL"] =
        AddAccessor(model, bytes.Add(model, normals, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
    primitive.attributes["COLOR_0"] =
        AddAccessor(model, bytes.Add(model, colours, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
    primitive.attributes["JOINTS_0"] =
        AddAccessor(model, bytes.Add(model, joints, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, count);
    primitive.attributes["WEIGHTS_0"] =
        AddAccessor(model, bytes.Add(model, weights, TINYGLTF_TARGET_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, count);
    // Target 0, here and for the animation data, because these are neither vertex attributes nor
    // indices.
    const int inverseBindAccessor =
        AddAccessor(model, bytes.Add(model, inverseBinds, 0), TINYGLTF_COMPONENT_TYPE_FLOAT,
                    TINYGLTF_TYPE_MAT4, plan.bones.size());
    primitive.indices =
        AddAccessor(model, bytes.Add(model, indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, indices.size());
    for (const BakedClip& clip : character.clips) {
        tinygltf::Animation animation;
        animation.name = clip.name;
        if (clip.loop)
            animation.extras = tinygltf::Value(tinygltf::Value::Object{{"loop", tinygltf::Value(true)}});
        // One time accessor serves all channels of the clip, so each must bring exactly one value
        // per key.
        const int times = AddAccessor(model, bytes.Add(model, clip.times, 0), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                      TINYGLTF_TYPE_SCALAR, clip.times.size());
        // Bounds are required on key times too. The times ascend, so the ends are the extremes; a
        // clip without keys would break this.
        model.accessors[std::size_t(times)].minValues = {clip.times.front()};
        model.accessors[std::size_t(times)].maxValues = {clip.times.back()};
        auto addChannel = [&](int node, const char* path, const std::vector<float>& values, int type) {
            tinygltf::AnimationSampler sampler;
            sampler.input = times;
            sampler.interpolation = "LINEAR";
            sampler.output = AddAccessor(model, bytes.Add(model, values, 0), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                         type, clip.times.size());
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = int(animation.samplers.size()) - 1;
            channel.target_node = node;
            channel.target_path = path;
            animation.channels.push_back(channel);
        };
        std::vector<float> hips;
        for (const glm::vec3& p : clip.hipPositions) hips.insert(hips.end(), {p.x, p.y, p.z});
        // Node 0 is the root bone. It has no parent, so the clip's world hip positions serve as
        // its local translation.
        addChannel(0, "translation", hips, TINYGLTF_TYPE_VEC3);
        for (const BakedBone& bone : clip.bones) {
            std::vector<float> rotations;
            for (const glm::quat& q : bone.rotations) rotations.insert(rotations.end(), {q.x, q.y, q.z, q.w});
            addChannel(bone.bone, "rotation", rotations, TINYGLTF_TYPE_VEC4);
        }
        model.animations.push_back(std::move(animation));
    }
    while (bytes.data.size() % 4) bytes.data.push_back(0);

    // The views all name buffer 0, which is this one. Appending to bytes after the move would be
    // lost.
    tinygltf::Buffer buffer;
    buffer.data = std::move(bytes.data);
    model.buffers.push_back(std::move(buffer));

    tinygltf::Material material;
    material.name = "Player";
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.7;
    model.materials.push_back(material);

    tinygltf::Mesh gltfMesh;
    gltfMesh.name = "Player";
    gltfMesh.primitives.push_back(primitive);
    model.meshes.push_back(gltfMesh);

    tinygltf::Skin skin;
    skin.name = "Player";
    skin.inverseBindMatrices = inverseBindAccessor;
    skin.skeleton = 0;
    // Skin joint b is node b, so the bone indices in the mesh's joints need no remapping.
    for (std::size_t b = 0; b < plan.bones.size(); ++b) skin.joints.push_back(int(b));
    model.skins.push_back(skin);

    // Added after the bones so that it does not shift their indices, and placed in the scene
    // beside the root bone, since the skin and not a parent node moves it.
    tinygltf::Node body;
    body.name = "Body";
    body.mesh = 0;
    body.skin = 0;
    model.nodes.push_back(body);

    tinygltf::Scene scene;
    scene.name = "Player";
    scene.nodes = {0, int(model.nodes.size()) - 1};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    tinygltf::TinyGLTF writer;
    // The flags are, in order: embed images, embed buffers, no pretty printing, and binary output,
    // which makes a single self-contained file.
    if (!writer.WriteGltfSceneToFile(&model, file.string(), true, true, false, true)) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool WriteRagdoll(const Character& character, const std::filesystem::path& file, std::string* error) {
    using nlohmann::ordered_json;
    // Limits for one joint; swing1, swing2 and twist belong to a ConeTwist, low and high to a
    // Hinge, and the unused ones stay 0.
    struct Joint {
        const char* type;
        float swing1, swing2, twist, low, high;
    };
    // Per bone name stem: capsule across the body (torso) or along the bone, mass in kg, joint limits.
    auto jointFor = [](const std::string& name) -> Joint {
        if (name == "Hips") return {"None", 0, 0, 0, 0, 0};
        if (name == "Spine" || name == "Chest") return {"ConeTwist", 20, 15, 15, 0, 0};
        if (name == "Neck") return {"ConeTwist", 30, 30, 30, 0, 0};
        if (name == "Head") return {"ConeTwist", 35, 25, 45, 0, 0};
        if (name.starts_with("UpperArm")) return {"ConeTwist", 80, 80, 45, 0, 0};
        // The rest pose is at one end of the range, so the elbow bends one way only; the knee does
        // the same on the positive side. Prefix tests let one line serve both the left and the
        // right bone.
        if (name.starts_with("LowerArm")) return {"Hinge", 0, 0, 0, -140, 0};
        if (name.starts_with("Hand")) return {"ConeTwist", 40, 40, 20, 0, 0};
        if (name.starts_with("UpperLeg")) return {"ConeTwist", 60, 35, 20, 0, 0};
        if (name.starts_with("LowerLeg")) return {"Hinge", 0, 0, 0, 0, 140};
        return {"Hinge", 0, 0, 0, -30, 30};  // feet
    };
    // A barrier's knock is a fixed impulse on every part within a unit of the hit, so the masses set how
    // far it throws the character: at about 92 kg in all it flies a metre or two back and lands on the
    // road; a quarter of that launched it tens of metres up and off the level.
    auto massFor = [](const std::string& name) {
        // With one of each central bone and two of each limb bone this sums to 36 + 10 + 2 + 16 +
        // 28 = 92. The results must all be floats, or the lambda's return type cannot be deduced.
        if (name == "Hips" || name == "Chest" || name == "Head") return 12.0f;
        if (name == "Spine") return 10.0f;
        if (name == "Neck") return 2.0f;
        if (name.starts_with("UpperArm")) return 4.0f;
        if (name.starts_with("LowerArm")) return 2.8f;
        if (name.starts_with("Hand")) return 1.2f;
        if (name.starts_with("UpperLeg")) return 7.2f;
        if (name.starts_with("LowerLeg")) return 4.8f;
        return 2.0f;
    };

    const BodyPlan& plan = character.plan;
    ordered_json bones = ordered_json::array();
    for (const PlanBone& bone : plan.bones) {
        const float length = glm::length(bone.tail - bone.head);
        const bool torso = bone.name == "Hips" || bone.name == "Spine" || bone.name == "Chest";
        // The ordered kind of object writes keys in the order they are assigned, so moving these
        // lines changes the file.
        ordered_json entry;
        entry["name"] = bone.name;
        entry["parent"] = bone.parent >= 0 ? plan.bones[std::size_t(bone.parent)].name : "";
        if (torso) {
            // Across the body: as wide as the hips and chest, as deep as they are thick.
            entry["radius"] = Round(bone.name == "Chest" ? 0.1f : 0.09f);
            entry["height"] = Round(0.11f);
            entry["axis"] = "X";
        } else {
            // Capped at half the length so that short bones do not get a ball wider than they are
            // long. Length 0.2 and radius 0.05 give radius 0.05 and height 0.15; length 0.06 gives
            // 0.03 and 0.03.
            const float radius = std::min(bone.radius, length * 0.5f);
            entry["radius"] = Round(radius);
            entry["height"] = Round(std::max(0.0f, length - radius));
            entry["axis"] = "Y";
        }
        // In the bone's own frame, halfway from head to tail along +y, also for the torso capsules
        // that lie across.
        entry["center"] = {0, Round(length * 0.5f), 0};
        // Rounding goes through double: 2.8f widened is about 2.79999995 and would be printed with
        // that tail, but comes out as 2.8.
        entry["mass"] = Round(massFor(bone.name));
        const Joint joint = jointFor(bone.name);
        entry["joint"] = joint.type;
        // The type is a character pointer, so == would compare addresses. "None" matches neither
        // branch and gets no limits.
        if (std::strcmp(joint.type, "ConeTwist") == 0) {
            entry["swing1"] = joint.swing1;
            entry["swing2"] = joint.swing2;
            entry["twist"] = joint.twist;
        } else if (std::strcmp(joint.type, "Hinge") == 0) {
            entry["hingeAxis"] = {1, 0, 0};
            entry["low"] = joint.low;
            entry["high"] = joint.high;
        }
        bones.push_back(entry);
    }
    ordered_json document;
    document["type"] = "RagdollDescription";
    document["bones"] = bones;
    // Binary mode keeps the line ends the same on every platform. If the file cannot be opened the
    // stream is already in a failed state, the write does nothing, and the test below reports it.
    std::ofstream out(file, std::ios::binary);
    out << document.dump(2) << '\n';
    if (!out) {
        *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace oob::character
