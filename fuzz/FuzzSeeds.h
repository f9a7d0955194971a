#pragma once
// Seed inputs of the corpus, made by our own writers. The corpus maker
// (fuzz/MakeCorpus.cpp) writes them under fuzz/corpus/<target>/; the seeds
// that need a target's own types come from that target's file.
#include <functional>
#include <string>
#include <vector>

class Object;

struct FuzzSeeds
{
    std::vector<std::string> inputs;
    void Add(const std::string& input) { inputs.push_back(input); }
};

void MakeTypeTreeFuzzSeeds(FuzzSeeds& seeds);
void MakeSerializedFileFuzzSeeds(FuzzSeeds& seeds);
void MakeProgramBinaryFuzzSeeds(FuzzSeeds& seeds);
void MakeCrashReportFuzzSeeds(FuzzSeeds& seeds);
// Launches a player (its own process: run it apart from the other makers).
void MakeScriptFieldsFuzzSeeds(FuzzSeeds& seeds);

// Writes objects as a serialized file (with or without type trees) and
// returns its bytes; the corpus maker's writer.
typedef std::function<std::string(const std::vector<Object*>& objects, bool typeTrees)> FuzzObjectWriter;

// fuzz/MakeMediaSeeds.cpp
void MakeAudioDecodeFuzzSeeds(FuzzSeeds& seeds);
void MakeShaderTextFuzzSeeds(FuzzSeeds& seeds);
void MakeImageFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
void MakeMeshFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
void MakeParticleSystemFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
void MakeAudioClipFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
void MakeAnimationClipFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
// A grid font, a dynamic font over OS fonts by name and one with its own bytes.
void MakeFontFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
// Lossless and raw clips in Matroska, NUT, AVI and QuickTime, and a YUV4MPEG stream.
void MakeMovieFuzzSeeds(FuzzSeeds& seeds);
// A triangle (text and binary), a skinned quad with a morph target, strided and normalised channels.
void MakeGltfFuzzSeeds(FuzzSeeds& seeds);

// fuzz/targets/ControllerFuzzer.cpp: a built two-layer controller.
void MakeControllerFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
// fuzz/targets/AvatarFuzzer.cpp: a built human (with a finger) and a built generic avatar.
void MakeAvatarFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);

// fuzz/targets/NetworkMessageFuzzer.cpp: each kind of message our writers put on the wire.
void MakeNetworkMessageFuzzSeeds(FuzzSeeds& seeds);
// fuzz/targets/NetworkDatabaseFuzzer.cpp: database messages, a host table and the master server's answers.
void MakeNetworkDatabaseFuzzSeeds(FuzzSeeds& seeds);
// fuzz/targets/TerrainDataFuzzer.cpp: a terrain with heights, splat layers, details and trees.
void MakeTerrainDataFuzzSeeds(FuzzSeeds& seeds, const FuzzObjectWriter& write);
// fuzz/targets/ProceduralFuzzer.cpp: a package of every node kind and its linked form.
void MakeProceduralFuzzSeeds(FuzzSeeds& seeds);
// fuzz/targets/GIDataFuzzer.cpp: the files the data builder's GI baker writes for a floor and a wall.
void MakeGIDataFuzzSeeds(FuzzSeeds& seeds);
