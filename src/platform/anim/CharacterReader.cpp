/*
 * Turns a parsed glTF document into a CharacterModel, refusing what the game cannot draw. Read
 * runs the steps in a fixed order: ReadBones picks the skin, lists its joints depth first and
 * fills the map from the file's joint numbers to bone indices, which ReadMesh then uses to rewrite
 * the vertices' joints. Both fetch numbers through ReadFloats and ReadInts, which rely on Locate
 * to prove that an accessor lies inside its buffer before a byte is read. A failure anywhere goes
 * through Fail, which keeps the first error, and the half-built model is dropped.
 */
#include "platform/anim/CharacterReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <set>

namespace oob {

namespace {

// Zero marks a type this reader does not take; the COLOR_0 check in ReadMesh relies on that to
// refuse it.
int Components(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// A node gives its transform either as 16 numbers, column by column as glm stores them, or as
// separate parts. The parts combine as translation * rotation * scale, so scale acts on a point
// first; parts the file leaves out count as identity.
glm::mat4 NodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(node.matrix[std::size_t(i)]);
        return m;
    }
    glm::mat4 m(1);
    if (node.translation.size() == 3)
        m = glm::translate(m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores a quaternion as x, y, z, w, but glm's constructor takes w first.
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(float(node.rotation[3]), float(node.rotation[0]),
                                      float(node.rotation[1]), float(node.rotation[2])));
    if (node.scale.size() == 3) m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Splits a matrix into the parts CharacterBone stores: the last column is the position, the
// lengths of the other three are the scale, and those columns divided by their lengths form the
// rotation. False when an axis has no length, since the division would have no result.
bool Decompose(const glm::mat4& m, glm::vec3& position, glm::quat& rotation, glm::vec3& scale) {
    position = glm::vec3(m[3]);
    scale =
        glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    if (scale.x <= 0 || scale.y <= 0 || scale.z <= 0) return false;
    const glm::mat3 r{glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y, glm::vec3(m[2]) / scale.z};
    rotation = glm::normalize(glm::quat_cast(r));
    return true;
}

bool Finite(const glm::mat4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(glm::value_ptr(m)[i])) return false;
    return true;
}

}  // namespace

// Keeps only the first error, the one nearest the cause, and returns false so that a caller can
// write "return Fail(...)".
bool CharacterReader::Fail(std::string pointer, std::string message) {
    if (_error.message.empty()) _error = {std::move(pointer), std::move(message)};
    return false;
}

// Finds the first value of an accessor and sets stride, the distance in bytes between values, and
// elementSize, the bytes of one value. Null after a Fail. The checks build on each other: indices
// are proven before they are used, then the view is held to the buffer, the accessor's offset to
// the view and the values to what remains. Callers may therefore read count values without further
// bounds checks.
const unsigned char* CharacterReader::Locate(int index, const std::string& at, int type, std::size_t& stride,
                                             std::size_t& elementSize) {
    if (index < 0 || std::size_t(index) >= _gltf.accessors.size()) {
        Fail(at, fmt::format("accessor {} does not exist", index));
        return nullptr;
    }
    const tinygltf::Accessor& accessor = _gltf.accessors[std::size_t(index)];
    const std::string where = fmt::format("/accessors/{}", index);
    if (accessor.type != type) {
        Fail(where + "/type", fmt::format("expected {} components a value", Components(type)));
        return nullptr;
    }
    // Sparse accessors keep some of their values in a separate place, so reading the plain bytes
    // would give wrong numbers.
    if (accessor.sparse.isSparse) {
        Fail(where + "/sparse", "sparse accessors are not supported");
        return nullptr;
    }
    const int componentSize = tinygltf::GetComponentSizeInBytes(std::uint32_t(accessor.componentType));
    if (componentSize <= 0) {
        Fail(where + "/componentType", "unknown component type");
        return nullptr;
    }
    if (accessor.bufferView < 0 || std::size_t(accessor.bufferView) >= _gltf.bufferViews.size()) {
        Fail(where + "/bufferView", "missing or unknown buffer view");
        return nullptr;
    }
    const tinygltf::BufferView& view = _gltf.bufferViews[std::size_t(accessor.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= _gltf.buffers.size()) {
        Fail(fmt::format("/bufferViews/{}/buffer", accessor.bufferView), "unknown buffer");
        return nullptr;
    }
    const tinygltf::Buffer& buffer = _gltf.buffers[std::size_t(view.buffer)];
    elementSize = std::size_t(componentSize) * std::size_t(Components(type));
    // A byteStride of 0 means that the values are tightly packed.
    stride = view.byteStride ? view.byteStride : elementSize;
    const std::string viewAt = fmt::format("/bufferViews/{}", accessor.bufferView);
    if (stride < elementSize) {
        Fail(viewAt + "/byteStride", fmt::format("{} bytes, less than the {} of a value of accessor {}",
                                                 stride, elementSize, index));
        return nullptr;
    }
    // Every bound is checked by subtracting what is known to fit, never by adding or multiplying: a
    // damaged offset or count near 2^64 would wrap a sum into a small number that passes.
    const std::size_t bufferSize = buffer.data.size();
    if (view.byteOffset > bufferSize || view.byteLength > bufferSize - view.byteOffset) {
        Fail(viewAt, fmt::format("bytes {} + {} reach outside buffer {} of {} bytes", view.byteOffset,
                                 view.byteLength, view.buffer, bufferSize));
        return nullptr;
    }
    if (accessor.byteOffset > view.byteLength) {
        Fail(where + "/byteOffset", fmt::format("{} lies past the end of buffer view {} ({} bytes)",
                                                accessor.byteOffset, accessor.bufferView, view.byteLength));
        return nullptr;
    }
    const std::size_t room = view.byteLength - accessor.byteOffset;
    // The last value needs only its own bytes, not a whole stride. With room 44, elementSize 12
    // and stride 16, (44 - 12) / 16 = 2, so count - 1 may be 2: three values start at 0, 16 and 32
    // and end exactly at 44. Testing elementSize against room first keeps the subtraction from
    // wrapping below zero. An accessor of no values passes.
    if (accessor.count > 0 && (elementSize > room || (accessor.count - 1) > (room - elementSize) / stride)) {
        Fail(where + "/count", fmt::format("{} values of {} bytes, {} apart, do not fit the {} bytes of buffer view {} "
                                           "after byte {}",
                                           accessor.count, elementSize, stride, room, accessor.bufferView,
                                           accessor.byteOffset));
        return nullptr;
    }
    // From here count * components cannot overflow either: count is at most the buffer's size.
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    return buffer.data.data() + start;
}

// Reads an accessor into one flat list, n floats per value: value i, component c lands at i * n +
// c. Floats are taken as they are, and unsigned bytes and shorts only when marked normalized,
// scaled to 0..1. When it returns false, out may be partly filled and must not be used.
bool CharacterReader::ReadFloats(int index, const std::string& at, int type, std::vector<float>& out) {
    std::size_t stride = 0, elementSize = 0;
    const unsigned char* data = Locate(index, at, type, stride, elementSize);
    if (!data) return false;
    const tinygltf::Accessor& accessor = _gltf.accessors[std::size_t(index)];
    const int n = Components(type);
    out.resize(accessor.count * std::size_t(n));
    for (std::size_t i = 0; i < accessor.count; ++i)
        for (int c = 0; c < n; ++c) {
            const unsigned char* p = data + i * stride;
            float value = 0;
            switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied rather than cast, because nothing checked here guarantees that the
                    // address is aligned for a float.
                    std::memcpy(&value, p + c * 4, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    if (!accessor.normalized)
                        return Fail(fmt::format("/accessors/{}/normalized", index),
                                    "expected normalized integers");
                    // The full integer range maps to 0..1, so 255 becomes 1 and 51 becomes 0.2.
                    value = float(p[c]) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    if (!accessor.normalized)
                        return Fail(fmt::format("/accessors/{}/normalized", index),
                                    "expected normalized integers");
                    std::uint16_t v;
                    std::memcpy(&v, p + c * 2, 2);
                    value = float(v) / 65535.0f;
                    break;
                }
                default:
                    return Fail(fmt::format("/accessors/{}/componentType", index), "expected floats");
            }
            // NaN makes every ordered comparison false, so it would slip through later tests such
            // as the one on the sum of a vertex's weights.
            if (!std::isfinite(value))
                return Fail(fmt::format("/accessors/{}", index), "holds a value that is not a number");
            out[i * std::size_t(n) + std::size_t(c)] = value;
        }
    return true;
}

// The integer counterpart of ReadFloats, with the same flat layout, for joint numbers and triangle
// indices. Narrower unsigned types are widened to 32 bits; signed and float types are refused.
bool CharacterReader::ReadInts(int index, const std::string& at, int type, std::vector<std::uint32_t>& out) {
    std::size_t stride = 0, elementSize = 0;
    const unsigned char* data = Locate(index, at, type, stride, elementSize);
    if (!data) return false;
    const tinygltf::Accessor& accessor = _gltf.accessors[std::size_t(index)];
    const int n = Components(type);
    out.resize(accessor.count * std::size_t(n));
    for (std::size_t i = 0; i < accessor.count; ++i)
        for (int c = 0; c < n; ++c) {
            const unsigned char* p = data + i * stride;
            std::uint32_t value = 0;
            switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    value = p[c];
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v;
                    std::memcpy(&v, p + c * 2, 2);
                    value = v;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&value, p + c * 4, 4);
                    break;
                default:
                    return Fail(fmt::format("/accessors/{}/componentType", index),
                                "expected unsigned integers");
            }
            out[i * std::size_t(n) + std::size_t(c)] = value;
        }
    return true;
}

// The error pointer must not be null, as it is written without a test; CharacterModel::Load sees
// to that. The || chain stops at the first step that fails, so a later step never works on
// incomplete bones.
std::shared_ptr<CharacterModel> CharacterReader::Read(CharacterFileError* error) {
    auto model = std::make_shared<CharacterModel>();
    std::vector<int> jointToBone;
    if (!ReadBones(*model, jointToBone) || !ReadMesh(*model, jointToBone) || !ReadClips(*model)) {
        *error = _error;
        return nullptr;
    }
    return model;
}

// Builds the bone list in four stages: find each node's parent, check the joints and find their
// single root, walk down from it depth first, then attach the inverse bind matrices. On success
// jointToBone holds a valid bone index for each joint of the skin, which ReadMesh uses without
// checking.
bool CharacterReader::ReadBones(CharacterModel& model, std::vector<int>& jointToBone) {
    if (_gltf.skins.size() != 1)
        return Fail("/skins", fmt::format("expected one skin, found {}", _gltf.skins.size()));
    _skin = 0;
    const tinygltf::Skin& skin = _gltf.skins[0];
    if (skin.joints.empty()) return Fail("/skins/0/joints", "the skin has no joints");
    if (skin.joints.size() > CharacterModel::kMaxBones)
        return Fail("/skins/0/joints", fmt::format("{} joints, at most {} are drawn", skin.joints.size(),
                                                   CharacterModel::kMaxBones));

    const std::size_t nodes = _gltf.nodes.size();
    // glTF lists only children, so the parent links are derived here. A child that is out of
    // range, already has a parent or is its own parent is refused; the child indices used further
    // down need no range check because of this.
    std::vector<int> parentOf(nodes, -1);
    for (std::size_t n = 0; n < nodes; ++n)
        for (std::size_t c = 0; c < _gltf.nodes[n].children.size(); ++c) {
            const int child = _gltf.nodes[n].children[c];
            if (child < 0 || std::size_t(child) >= nodes || parentOf[std::size_t(child)] >= 0 ||
                std::size_t(child) == n)
                return Fail(fmt::format("/nodes/{}/children/{}", n, c), "not a node of its own");
            parentOf[std::size_t(child)] = int(n);
        }
    // The reverse of skin.joints: node index to joint number, -1 for a node that is not a joint.
    std::vector<int> jointOfNode(nodes, -1);
    std::set<std::string> names;
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        const std::string at = fmt::format("/skins/0/joints/{}", j);
        if (node < 0 || std::size_t(node) >= nodes)
            return Fail(at, fmt::format("node {} does not exist", node));
        if (jointOfNode[std::size_t(node)] >= 0) return Fail(at, "the same node twice");
        jointOfNode[std::size_t(node)] = int(j);
        const std::string& name = _gltf.nodes[std::size_t(node)].name;
        if (name.empty()) return Fail(fmt::format("/nodes/{}/name", node), "a bone needs a name");
        // Names must be unique because BoneIndex finds a bone by name and returns the first match.
        if (!names.insert(name).second)
            return Fail(fmt::format("/nodes/{}/name", node),
                        fmt::format("bone name \"{}\" used twice", name));
    }
    // Exactly one joint whose parent is not a joint: the root.
    int root = -1;
    for (int node : skin.joints) {
        const int parent = parentOf[std::size_t(node)];
        // A joint below another joint is an inner bone, not a candidate for the root.
        if (parent >= 0 && jointOfNode[std::size_t(parent)] >= 0) continue;
        if (root >= 0)
            return Fail(
                "/skins/0/joints",
                fmt::format("the joints form more than one tree (\"{}\" and \"{}\")",
                            _gltf.nodes[std::size_t(root)].name, _gltf.nodes[std::size_t(node)].name));
        root = node;
    }
    // Reached when each joint has a joint as parent, which is possible only if the links close
    // into a loop.
    if (root < 0) return Fail("/skins/0/joints", "the joints have no root");

    // Depth-first listing; nodes below a joint that are not joints end that branch.
    jointToBone.assign(skin.joints.size(), -1);
    glm::mat4 above(1);  // non-joint ancestors of the root fold into its rest pose
    // Goes upwards and multiplies on the left, so the outermost ancestor ends up leftmost: with
    // parent P and grandparent G the result is G * P.
    for (int p = parentOf[std::size_t(root)]; p >= 0; p = parentOf[std::size_t(p)])
        above = NodeMatrix(_gltf.nodes[std::size_t(p)]) * above;
    // Each entry is a node still to visit and the bone index of its parent, -1 for the root.
    std::vector<std::pair<int, int>> stack = {{root, -1}};
    std::vector<glm::mat4> world;
    while (!stack.empty()) {
        const auto [node, parentBone] = stack.back();
        stack.pop_back();
        const tinygltf::Node& gltfNode = _gltf.nodes[std::size_t(node)];
        CharacterBone bone;
        bone.name = gltfNode.name;
        bone.parent = parentBone;
        const glm::mat4 local = parentBone < 0 ? above * NodeMatrix(gltfNode) : NodeMatrix(gltfNode);
        // Finite has to come first: a NaN scale is not <= 0, so Decompose alone would accept it.
        if (!Finite(local) || !Decompose(local, bone.position, bone.rotation, bone.scale))
            return Fail(fmt::format("/nodes/{}", node), "the bone's rest transform is not usable");
        // Kept parallel to model._bones. A parent is always listed before its children, so its
        // world matrix already exists here.
        world.push_back(parentBone < 0 ? local : world[std::size_t(parentBone)] * local);
        const int index = int(model._bones.size());
        jointToBone[std::size_t(jointOfNode[std::size_t(node)])] = index;
        model._bones.push_back(bone);
        // The stack returns the last entry first, so children go on in reverse. For children A and
        // B, B is pushed and then A; A comes off next and its whole subtree is listed before B,
        // which gives the order that Bones() promises.
        for (auto child = gltfNode.children.rbegin(); child != gltfNode.children.rend(); ++child)
            if (jointOfNode[std::size_t(*child)] >= 0) stack.emplace_back(*child, index);
    }
    // Maps a node index to its bone index, with -1 for nodes that are not joints.
    _boneOfNode.assign(nodes, -1);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        if (jointToBone[j] >= 0) _boneOfNode[std::size_t(skin.joints[j])] = jointToBone[j];
        // A joint under a non-joint was already refused as a second root, so a joint left
        // unvisited belongs to a loop of joints apart from the tree.
        if (jointToBone[j] < 0)
            return Fail(fmt::format("/skins/0/joints/{}", j),
                        "this joint is not below the root through joints only");
    }

    if (skin.inverseBindMatrices >= 0) {
        std::vector<float> values;
        if (!ReadFloats(skin.inverseBindMatrices, "/skins/0/inverseBindMatrices", TINYGLTF_TYPE_MAT4, values))
            return false;
        if (values.size() != skin.joints.size() * 16)
            return Fail("/skins/0/inverseBindMatrices", "expected one matrix per joint");
        // The matrices follow the file's joint order while the bones are depth first, so each one
        // goes through jointToBone. If joint 0 is bone 2, the first matrix goes to bone 2. The 64
        // bytes are 16 floats, column by column in both glTF and glm.
        for (std::size_t j = 0; j < skin.joints.size(); ++j) {
            glm::mat4 m;
            std::memcpy(glm::value_ptr(m), &values[j * 16], 64);
            model._bones[std::size_t(jointToBone[j])].inverseBind = m;
        }
    } else {
        // Without matrices in the file, the rest pose serves as the bind pose: a bone's world
        // matrix times this inverse is the identity, so the mesh stays where it is while the
        // skeleton rests.
        for (std::size_t b = 0; b < model._bones.size(); ++b)
            model._bones[b].inverseBind = glm::inverse(world[b]);
    }
    return true;
}

// Gathers the primitives of the skinned mesh into one MeshData, moving joint numbers to bone
// indices and cutting each vertex down to two weights. The whole mesh is refused at the first
// fault, and the model receives it only at the end.
bool CharacterReader::ReadMesh(CharacterModel& model, const std::vector<int>& jointToBone) {
    int meshIndex = -1;
    // If several nodes show a mesh with this skin, the last one in node order is taken.
    for (std::size_t n = 0; n < _gltf.nodes.size(); ++n)
        if (_gltf.nodes[n].mesh >= 0 && _gltf.nodes[n].skin == _skin) meshIndex = _gltf.nodes[n].mesh;
    if (meshIndex < 0 || std::size_t(meshIndex) >= _gltf.meshes.size())
        return Fail("/nodes", "no node shows a mesh with the skin");
    auto mesh = std::make_shared<MeshData>();
    const tinygltf::Mesh& gltfMesh = _gltf.meshes[std::size_t(meshIndex)];
    for (std::size_t p = 0; p < gltfMesh.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = gltfMesh.primitives[p];
        const std::string at = fmt::format("/meshes/{}/primitives/{}", meshIndex, p);
        // A mode of -1 means that none was set, and glTF's default is triangles.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1)
            return Fail(at + "/mode", "expected triangles");
        // Gives the accessor index of an attribute, or -1 when the primitive does not have it.
        auto attribute = [&](const char* name) {
            auto found = primitive.attributes.find(name);
            return found == primitive.attributes.end() ? -1 : found->second;
        };
        // Only the first set of four is read, so further influences would be lost without notice.
        if (attribute("JOINTS_1") >= 0 || attribute("WEIGHTS_1") >= 0)
            return Fail(at + "/attributes", "more than four weights a vertex (JOINTS_1, WEIGHTS_1)");
        for (const char* required : {"POSITION", "NORMAL", "JOINTS_0", "WEIGHTS_0"})
            if (attribute(required) < 0)
                return Fail(at + "/attributes", fmt::format("{} is missing", required));
        std::vector<float> positions, normals, colours, weights;
        std::vector<std::uint32_t> joints, indices;
        if (!ReadFloats(attribute("POSITION"), at + "/attributes/POSITION", TINYGLTF_TYPE_VEC3, positions) ||
            !ReadFloats(attribute("NORMAL"), at + "/attributes/NORMAL", TINYGLTF_TYPE_VEC3, normals) ||
            !ReadInts(attribute("JOINTS_0"), at + "/attributes/JOINTS_0", TINYGLTF_TYPE_VEC4, joints) ||
            !ReadFloats(attribute("WEIGHTS_0"), at + "/attributes/WEIGHTS_0", TINYGLTF_TYPE_VEC4, weights))
            return false;
        const std::size_t count = positions.size() / 3;
        int colourComponents = 0;
        if (const int colour = attribute("COLOR_0"); colour >= 0) {
            // The type is looked up before ReadFloats can check the index, so it needs its own
            // range test. An index out of range leaves 0 components and fails just below.
            if (std::size_t(colour) < _gltf.accessors.size())
                colourComponents = Components(_gltf.accessors[std::size_t(colour)].type);
            if (colourComponents != 3 && colourComponents != 4)
                return Fail(at + "/attributes/COLOR_0", "expected 3 or 4 components");
            if (!ReadFloats(colour, at + "/attributes/COLOR_0",
                            colourComponents == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, colours))
                return false;
        }
        // The vertex loop indexes these lists by the number of positions, so a shorter one would
        // be read past its end.
        if (normals.size() != count * 3 || joints.size() != count * 4 || weights.size() != count * 4 ||
            (colourComponents && colours.size() != count * std::size_t(colourComponents)))
            return Fail(at + "/attributes", "the attributes have different counts");
        if (primitive.indices < 0) return Fail(at, "expected indexed triangles");
        if (!ReadInts(primitive.indices, at + "/indices", TINYGLTF_TYPE_SCALAR, indices)) return false;
        if (indices.size() % 3)
            return Fail(fmt::format("/accessors/{}/count", primitive.indices),
                        "not a whole number of triangles");

        // Indices in the file count from the start of their own primitive. If the primitives
        // before this one added 100 vertices, base is 100 and index 5 becomes 105.
        const std::uint32_t base = std::uint32_t(mesh->positions.size());
        for (std::size_t v = 0; v < count; ++v) {
            mesh->positions.emplace_back(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
            mesh->normals.emplace_back(normals[v * 3], normals[v * 3 + 1], normals[v * 3 + 2]);
            // Starts as opaque white, which stays when the file has no colours; with three
            // components alpha remains 1.
            glm::vec4 colour(1);
            for (int c = 0; c < colourComponents; ++c)
                colour[c] = colours[v * std::size_t(colourComponents) + std::size_t(c)];
            mesh->colours.push_back(colour);
            glm::uvec4 joint(0);
            glm::vec4 weight(0);
            float sum = 0;
            for (int i = 0; i < 4; ++i) {
                const float w = weights[v * 4 + std::size_t(i)];
                const std::uint32_t j = joints[v * 4 + std::size_t(i)];
                if (w < 0)
                    return Fail(at + "/attributes/WEIGHTS_0",
                                fmt::format("vertex {} has a negative weight", v));
                // The joint number in a slot of weight 0 has no effect, so it may be out of range;
                // the slot is then stored as bone 0 and jointToBone is not read.
                if (w > 0 && j >= jointToBone.size())
                    return Fail(
                        at + "/attributes/JOINTS_0",
                        fmt::format("vertex {} names joint {}, the skin has {}", v, j, jointToBone.size()));
                joint[i] = w > 0 ? std::uint32_t(jointToBone[j]) : 0;
                weight[i] = w;
                sum += w;
            }
            // Exporters round, so a small error is allowed: a sum of 0.9995 passes and 0.998 does
            // not.
            if (std::abs(sum - 1.0f) > CharacterModel::kWeightTolerance)
                return Fail(at + "/attributes/WEIGHTS_0",
                            fmt::format("the weights of vertex {} sum to {}, not 1", v, sum));
            // Strongest first; a third and fourth bone only thin out the two that the shaders use.
            std::array<int, 4> order = {0, 1, 2, 3};
            // The sort is stable, so equal weights keep the file's order and the same file always
            // keeps the same two bones.
            std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return weight[l] > weight[r]; });
            // Weights 0.5, 0.1, 0.3, 0.1 keep 0.5 and 0.3, so kept is 0.8 and the stored pair is
            // 0.625 and 0.375. The division is sound because the four weights are not negative and
            // sum to about 1, so the two largest hold at least about half.
            const float kept = weight[order[0]] + weight[order[1]];
            mesh->joints.emplace_back(joint[order[0]], weight[order[1]] > 0 ? joint[order[1]] : 0, 0, 0);
            mesh->weights.emplace_back(weight[order[0]] / kept, weight[order[1]] / kept, 0, 0);
        }
        for (std::size_t i = 0; i < indices.size(); ++i) {
            // Compared with this primitive's own vertex count before base is added; otherwise an
            // index could reach into the vertices of another primitive.
            if (indices[i] >= count)
                return Fail(at + "/indices",
                            fmt::format("index {} is {}, past the {} vertices", i, indices[i], count));
            mesh->triangles.push_back(base + indices[i]);
        }
    }
    // Catches a mesh without primitives as well as primitives whose index lists are empty.
    if (mesh->triangles.empty())
        return Fail(fmt::format("/meshes/{}", meshIndex), "the mesh has no triangles");
    model._mesh = std::move(mesh);
    return true;
}

}  // namespace oob
