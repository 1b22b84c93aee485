// The glTF character reader on arbitrary bytes given as a .glb file. What it accepts is drawn with GPU
// skinning and sampled every frame, so everything its header promises is checked here.
// Byte flips of a seed rarely keep its JSON chunk parseable, so most mutations instead set one
// number of that chunk to a value at an edge (0, -1, 2^31, 2^62, 2^64 - 4 ...) and rebuild the file
// around it: counts, offsets, strides and indices are what a damaged file gets wrong.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "platform/anim/CharacterModel.h"

namespace {

// Aborts instead of using assert, so the check holds in every build type and libFuzzer records the
// input as a crash.
void Require(bool condition) {
    if (!condition) std::abort();
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The four vertex arrays must run in parallel, one entry per position; colours may be missing
// altogether but never partial. Triangles are a flat index list in groups of three.
void CheckMesh(const oob::MeshData& mesh, std::size_t boneCount) {
    const std::size_t n = mesh.positions.size();
    Require(n > 0 && mesh.normals.size() == n && mesh.joints.size() == n && mesh.weights.size() == n);
    Require(mesh.colours.empty() || mesh.colours.size() == n);
    Require(!mesh.triangles.empty() && mesh.triangles.size() % 3 == 0);
    for (std::uint32_t index : mesh.triangles) Require(index < n);
    for (std::size_t v = 0; v < n; ++v) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float weight = mesh.weights[v][k];
            Require(std::isfinite(weight) && weight >= 0.0f);
            // A slot with zero weight adds nothing to the skinned vertex, so its joint index may
            // be anything; only slots that count must name a real bone.
            if (weight > 0.0f) Require(mesh.joints[v][k] < boneCount);
            sum += weight;
        }
        Require(std::fabs(sum - 1.0f) <= 2 * oob::CharacterModel::kWeightTolerance);
    }
}

void CheckClip(const oob::AnimationClip& clip, std::size_t boneCount) {
    Require(std::isfinite(clip.duration) && clip.duration >= 0.0f);
    for (const oob::BoneChannels& channel : clip.channels) {
        Require(channel.bone >= 0 && static_cast<std::size_t>(channel.bone) < boneCount);
        for (const auto* times : {&channel.rotation.times, &channel.translation.times}) {
            // Key times must rise strictly: 0.5 followed by 0.5 fails. An empty or single-key
            // track passes because the loop starts at 1.
            for (std::size_t i = 1; i < times->size(); ++i) Require((*times)[i - 1] < (*times)[i]);
        }
        Require(channel.rotation.times.size() == channel.rotation.values.size());
        Require(channel.translation.times.size() == channel.translation.values.size());
    }
    std::vector<oob::BonePose> pose(boneCount);
    // Samples before the start, at it, inside, at the end and past it. The pose is not inspected;
    // a crash or sanitizer report is the failure looked for.
    for (float t : {-1.0f, 0.0f, clip.duration * 0.37f, clip.duration, clip.duration + 1.0f}) {
        clip.Sample(t, pose);
    }
}

std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Where the numbers of a JSON text start and end, outside strings, and whether the key they are the
// value of is one that places data: counts, offsets, lengths, strides and indices.
struct Number {
    std::size_t from, to;
    bool placing;
};
std::vector<Number> Numbers(const std::string& json) {
    static const char* const kPlacing[] = {"count", "byteOffset", "byteLength", "byteStride", "bufferView",
                                           "buffer", "indices", "inverseBindMatrices", "input", "output",
                                           "sampler", "node", "mesh", "skin", "componentType"};
    std::vector<Number> found;
    bool inString = false;
    std::size_t stringStart = 0;
    std::string lastKey;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                lastKey = json.substr(stringStart, i - stringStart);
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            stringStart = i + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            while (end < json.size() && std::strchr("0123456789.eE+-", json[end])) ++end;
            std::size_t before = i;
            while (before > 0 && (json[before - 1] == ' ' || json[before - 1] == '\n')) --before;
            bool placing = false;
            if (before > 0 && json[before - 1] == ':')
                for (const char* key : kPlacing) placing = placing || lastKey == key;
            found.push_back({i, end, placing});
            i = end - 1;
        }
    }
    return found;
}

// The input with one number of its JSON chunk replaced, or empty when it is no glb with such a chunk.
std::string WithEdgeNumber(const std::uint8_t* data, std::size_t size, std::minstd_rand& random) {
    static const char* const kEdges[] = {"0", "1", "-1", "3", "4", "252", "255", "65535", "65536",
                                         "2147483647", "2147483648", "4294967295", "4294967296",
                                         "4611686018427387904", "9223372036854775807",
                                         "18446744073709551612", "18446744073709551615", "1e300", "0.5"};
    if (size < 20 || std::memcmp(data, "glTF", 4) != 0 || std::memcmp(data + 16, "JSON", 4) != 0) return {};
    const std::uint32_t jsonLength = U32(data + 12);
    if (jsonLength > size - 20) return {};
    std::string json(reinterpret_cast<const char*>(data + 20), jsonLength);
    const std::vector<Number> numbers = Numbers(json);
    if (numbers.empty()) return {};
    std::vector<const Number*> placing;
    for (const Number& number : numbers)
        if (number.placing) placing.push_back(&number);
    // Mostly a number that places data; now and then any, a node's transform say.
    const Number& chosen = !placing.empty() && random() % 4 != 0 ? *placing[random() % placing.size()]
                                                                  : numbers[random() % numbers.size()];
    const std::size_t from = chosen.from, to = chosen.to;
    const std::size_t pick = random() % (std::size(kEdges) + 1);
    std::string value;
    if (pick < std::size(kEdges)) {
        value = kEdges[pick];
    } else {  // a near neighbour of the value there
        const long long old = std::strtoll(json.substr(from, to - from).c_str(), nullptr, 10);
        value = std::to_string(old + long(random() % 9) - 4);
    }
    json.replace(from, to - from, value);
    // The same length as before where the chunk's trailing spaces allow: libFuzzer caps a mutation at
    // the largest input it has, and the starting corpus file carries spaces for this.
    while (json.size() > jsonLength && json.back() == ' ') json.pop_back();
    if (json.size() < jsonLength) json.append(jsonLength - json.size(), ' ');
    while (json.size() % 4) json += ' ';
    const std::string rest(reinterpret_cast<const char*>(data + 20 + jsonLength), size - 20 - jsonLength);
    std::string out = "glTF";
    PutU32(out, 2);
    PutU32(out, std::uint32_t(20 + json.size() + rest.size()));
    PutU32(out, std::uint32_t(json.size()));
    out += "JSON";
    return out + json + rest;
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 4 != 0) {
        const std::string changed = WithEdgeNumber(data, size, random);
        if (!changed.empty() && changed.size() <= maxSize) {
            std::memcpy(data, changed.data(), changed.size());
            return changed.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    oob::CharacterFileError error;
    const auto model = oob::CharacterModel::Load(oob::fuzz::WriteScratch("input.glb", data, size), &error);
    if (!model) {
        Require(!error.message.empty());
        return 0;
    }
    const auto& bones = model->Bones();
    Require(!bones.empty() && bones.size() <= oob::CharacterModel::kMaxBones);
    Require(bones[0].parent == -1);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // Looking a name up must lead back to the same index, so two bones sharing a name fail
        // here.
        Require(model->BoneIndex(bones[i].name) == static_cast<int>(i));
        // Parents come before their children, which rules out cycles and leaves bone 0 as the only
        // root.
        if (i > 0) Require(bones[i].parent >= 0 && bones[i].parent < static_cast<int>(i));
        Require(Finite(bones[i].position) && Finite(bones[i].scale));
    }
    Require(model->Mesh() != nullptr);
    CheckMesh(*model->Mesh(), bones.size());
    for (const oob::AnimationClip& clip : model->Clips()) {
        // Compares addresses, so the lookup must return the model's own clip, and a duplicate clip
        // name fails.
        Require(model->FindClip(clip.name) == &clip);
        CheckClip(clip, bones.size());
    }
    return 0;
}
