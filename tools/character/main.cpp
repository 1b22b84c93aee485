// oobleck_character OUTDIR: writes the player character (player.glb) and its ragdoll description
// (player_ragdoll.json) into OUTDIR, and prints their size. The output depends on nothing but this code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Character.h"
#include "SurfaceNets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: oobleck_character OUTDIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto character = oob::character::Character::Player();
    if (!oob::character::IsClosedManifold(character.mesh)) {
        std::fprintf(stderr, "oobleck_character: the mesh is not closed\n");
        return 1;
    }
    std::string error;
    if (!oob::character::WriteGlb(character, dir / "player.glb", &error) ||
        !oob::character::WriteRagdoll(character, dir / "player_ragdoll.json", &error)) {
        std::fprintf(stderr, "oobleck_character: %s\n", error.c_str());
        return 1;
    }
    std::printf("player.glb: %zu triangles, %zu vertices, %zu bones\n", character.mesh.TriangleCount(),
                character.mesh.positions.size(), character.plan.bones.size());
    return 0;
}
