#pragma once
// The sources of the fixed battle board: the engine's test board (its cell
// prefab and built-in shaders) with the scene and settings of
// Tests/Common/BattleBoard, and the game's meshes, materials and shaders.
// Needs ORVIX_TEST_ASSETS and ORVIX_GAME_ASSETS.
#include <filesystem>
#include <system_error>

inline bool GatherBattleBoardAssets(const std::filesystem::path& assets)
{
    namespace fs = std::filesystem;
    const fs::path game = ORVIX_GAME_ASSETS;
    const fs::path board = ORVIX_TEST_ASSETS;
    const auto recursive = fs::copy_options::recursive;
    std::error_code error;
    fs::create_directories(assets / "Shaders", error);
    fs::create_directories(assets / "Materials", error);
    fs::copy(board.parent_path() / "BattleBoard", assets, recursive, error);
    if (!error)
        fs::copy(board / "Prefabs", assets / "Prefabs", recursive, error);
    if (!error)
        fs::copy(board / "DefaultResources", assets / "DefaultResources", recursive, error);
    if (!error)
        fs::copy(game / "Meshes", assets / "Meshes", recursive, error);
    for (const char* file : {"Shaders/Standard.shader", "Shaders/Skybox-Procedural.shader",
                             "Materials/Battle.asset.json", "Materials/Tiles.asset.json"})
        if (!error)
            fs::copy_file(game / file, assets / file, error);
    return !error;
}
