// orvix-fuzz-corpus <corpus folder>: writes the seed inputs of every fuzz
// target as <folder>/<target>/seed-<n>, replacing the seeds written before
// (the inputs under "regressions" stay). Every seed is made by our own
// writers: the persistent manager's serialized-file writer, the data
// builder, the test suites' container builders and LZMA encoder, and the
// cache's info formatters. Seeds are kept small; the fuzzer grows them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Containers/ArchiveFormat.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Startup/EngineRuntime.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Navigation/NavMesh/NavMesh.h"
#include "Runtime/Serialization/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Tests/Containers/Streams/StreamTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/FuzzTargets.h"

namespace
{
namespace fs = std::filesystem;

typedef std::map<std::string, FuzzSeeds> SeedsByTarget;

std::string ReadFileBytes(const std::string& path)
{
    EngineString bytes;
    if (!ReadWholeFileToString(bytes, path.c_str()))
    {
        fprintf(stderr, "orvix-fuzz-corpus: cannot read %s\n", path.c_str());
        exit(1);
    }
    return std::string(bytes.data(), bytes.size());
}

std::string U32(uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(value >> shift);
    return bytes;
}

Object* NewObjectOfClass(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        fprintf(stderr, "orvix-fuzz-corpus: class %d cannot be made\n", classID);
        exit(1);
    }
    return object;
}

// Writes the objects as a serialized file in memory and returns its bytes;
// the objects are detached from it again (they stay alive).
std::string WriteObjects(const std::vector<Object*>& objects, const SerializedFileWriterOptions& options)
{
    static int counter = 0;
    const std::string path = "mem:/corpus-" + std::to_string(counter++);
    MountFuzzMemoryFileSystem();
    PersistentManager& manager = GetPersistentManager();
    if (!manager.WriteFile(path.c_str(), objects.data(), objects.size(), options))
    {
        fprintf(stderr, "orvix-fuzz-corpus: writing %zu objects (type trees %d, big-endian %d) failed\n",
                objects.size(), int(options.typeTrees), int(options.bigEndian));
        exit(1);
    }
    for (Object* object : objects)
        manager.DetachObject(object->GetInstanceID(), false);
    const std::string bytes = ReadFileBytes(path);
    manager.UnloadFile(path.c_str(), true);
    DeletePath(path.c_str());
    return bytes;
}

// The four writer variants: {without, with} type trees x {little, big} endian.
std::vector<SerializedFileWriterOptions> WriterVariants()
{
    std::vector<SerializedFileWriterOptions> variants;
    for (int variant = 0; variant < 4; ++variant)
    {
        SerializedFileWriterOptions options;
        options.typeTrees = (variant & 1) != 0;
        options.bigEndian = (variant & 2) != 0;
        variants.push_back(options);
    }
    return variants;
}

// The data builder's "mainData" (global managers and the first level's game
// objects and transforms) and "sharedassets0.assets" as written, then the
// objects of "mainData" written again in every writer variant.
void AddDataBuilderFiles(SeedsByTarget& seeds)
{
    char pattern[] = "/tmp/orvix-fuzz-corpus-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        exit(1);
    const std::string folder = pattern;
    // Script components are looked up in the build's assemblies, which the
    // builder expects in the data folder it writes.
    std::error_code copyFailure;
    fs::copy(fs::path(ORVIX_FUZZ_BUILD_FOLDER) / "Data" / "Managed", fs::path(folder) / "Managed",
             fs::copy_options::recursive, copyFailure);
    if (copyFailure)
    {
        fprintf(stderr, "orvix-fuzz-corpus: cannot copy the build's managed assemblies: %s\n",
                copyFailure.message().c_str());
        exit(1);
    }
    EngineString error;
    if (!BuildPlayerData(folder.c_str(), error))
    {
        fprintf(stderr, "orvix-fuzz-corpus: the data builder failed: %s\n", error.c_str());
        exit(1);
    }
    const std::string mainData = ReadFileBytes(folder + "/" + kDataBuilderMainDataName);
    const std::string sharedAssets = ReadFileBytes(folder + "/" + kDataBuilderSharedAssetsName);
    for (const std::string& file : {mainData, sharedAssets})
    {
        seeds["objects"].Add(std::string(1, '\0') + file);
        seeds["objects"].Add(std::string(1, '\1') + file);
        seeds["serializedfile"].Add(std::string(1, '\0') + file);
    }

    PersistentManager& manager = GetPersistentManager();
    const std::string mainPath = folder + "/" + kDataBuilderMainDataName;
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    // What loads is written again; a refused file just gives fewer seeds.
    static_cast<void>(manager.LoadFileObjects(mainPath.c_str(), nullptr, instanceIDs, -1, false, nullptr));
    manager.LoadAndIntegrateAll();
    std::vector<Object*> objects;
    for (int instanceID : instanceIDs)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            objects.push_back(object);
    }
    const std::vector<SerializedFileWriterOptions> variants = WriterVariants();
    for (size_t i = 1; i < variants.size(); ++i)
        seeds["objects"].Add(std::string(1, '\0') + WriteObjects(objects, variants[i]));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A bundle's main file: the bundle object listing a material and a texture
// (or, for a scene bundle, a scene path), then those assets.
std::string BundleFile(const char* name, bool scene, bool typeTrees)
{
    Object* material = NewObjectOfClass(ClassID_Material);
    Object* texture = NewObjectOfClass(ClassID_Texture2D);
    AssetBundle* bundle = ObjectCast<AssetBundle>(NewObjectOfClass(ClassID_AssetBundle));
    if (bundle == nullptr)
        exit(1);
    bundle->m_AssetBundleName = name;
    bundle->m_IsStreamedSceneAssetBundle = scene;
    bundle->m_RuntimeCompatibility = 1;
    const char* keys[] = {"assets/mat.mat", "assets/tex.png"};
    Object* assets[] = {material, texture};
    for (int i = 0; i < 2; ++i)
    {
        AssetInfo info;
        info.preloadIndex = int32_t(bundle->m_PreloadTable.size());
        info.preloadSize = 1;
        info.asset = PPtr<Object>(assets[i]->GetInstanceID());
        bundle->m_PreloadTable.push_back(PPtr<Object>(assets[i]->GetInstanceID()));
        bundle->AddAsset(scene ? "assets/level.scene" : keys[i], info);
    }
    bundle->m_MainAsset.asset = PPtr<Object>(material->GetInstanceID());
    SerializedFileWriterOptions options;
    options.typeTrees = typeTrees;
    const std::string bytes = WriteObjects({bundle, material, texture}, options);
    for (Object* object : {static_cast<Object*>(bundle), material, texture})
        DeleteObject(object);
    return bytes;
}

void AddContainerSeeds(SeedsByTarget& seeds)
{
    const NamedFiles packFiles = {{"CAB-pack", BundleFile("pack", false, false)}, {"CAB-pack.resS", Pattern(600, 7)}};
    const NamedFiles sceneFiles = {{"CAB-scene", BundleFile("scene", true, true)}};
    const NamedFiles plainFiles = {{"data.assets", Pattern(300, 1)}, {"empty", std::string()},
                                   {"dir/tail.bytes", Pattern(97, 3)}};

    // Bundles from memory: stored and LZMA-coded containers, checked or not,
    // with and without loading everything.
    for (const NamedFiles* files : {&packFiles, &sceneFiles})
    {
        const std::string raw = MakeRawContainer(*files).Build();
        const std::string web = MakeWebContainer(*files).Build();
        seeds["bundle"].Add(std::string(1, '\1') + raw);
        seeds["bundle"].Add(std::string(1, '\3') + web);
        seeds["bundle"].Add(std::string(1, '\2') + raw);
        seeds["bundle"].Add(std::string(1, '\6') + raw);
    }

    // Streams: both forms, format versions 1 to 4, on this thread and through
    // the web stream, with and without the files' CRC.
    for (const NamedFiles* files : {&packFiles, &plainFiles})
    {
        for (uint32_t version = 1; version <= 4; ++version)
        {
            const StreamedContainer raw = MakeRawContainer(*files, version);
            seeds["webstream"].Add(std::string(1, '\0') + U32(version * 7919) + raw.Build());
        }
        const StreamedContainer web = MakeWebContainer(*files);
        const StreamedContainer unknownSize = MakeWebContainer(*files, 1u << 12, kLzmaSizeUnknown);
        seeds["webstream"].Add(std::string(1, '\0') + U32(17) + web.Build());
        seeds["webstream"].Add(std::string(1, '\0') + U32(4099) + unknownSize.Build());
        seeds["webstream"].Add(std::string(1, '\2') + U32(5) + U32(web.FilesCRC()) + web.Build());
        // Through the web stream's own thread.
        seeds["webstream"].Add(std::string(1, char(0x81)) + U32(65537) + web.Build());
        seeds["webstream"].Add(std::string(1, char(0x83)) + U32(3) + U32(web.FilesCRC()) + web.Build());
    }

    // Archives: format 5 over stored blocks, with a directory node and files
    // across block boundaries; the same data in run-length-coded blocks
    // (whole and in steps) for the target's codec; and the old forms.
    const std::string data = packFiles[0].second + packFiles[1].second;
    Archive5 archive;
    archive.nodes = {{"CAB-pack", 0, packFiles[0].second.size(), 0},
                     {"CAB-pack.resS", packFiles[0].second.size(), packFiles[1].second.size(), 0},
                     {"folder", 0, 0, kArchiveNodeDirectory}};
    archive.SetStoredData(data, 512);
    seeds["archive"].Add(std::string(1, '\0') + U32(11) + archive.Build());

    Archive5 coded = archive;
    coded.blockStarts.clear();
    coded.blocks.clear();
    coded.stored.clear();
    for (size_t start = 0; start < data.size(); start += 700)
    {
        const std::string plain = data.substr(start, 700);
        std::string runs;
        for (size_t i = 0; i < plain.size(); ++i)
        {
            size_t n = 1;
            while (i + n < plain.size() && plain[i + n] == plain[i] && n < 255)
                ++n;
            runs += char(n);
            runs += plain[i];
            i += n - 1;
        }
        coded.blockStarts.push_back(start);
        const uint32_t flags = (start / 700) % 2 == 0 ? 0u : uint32_t(kArchiveBlockDecodeInSteps);
        coded.blocks.push_back({coded.stored.size(), 2, flags});
        coded.stored += runs;
    }
    coded.blockStarts.push_back(data.size());
    coded.blocks.push_back({coded.stored.size(), 0, 0});
    seeds["archive"].Add(std::string(1, char(0x80)) + U32(29) + coded.Build());

    for (uint32_t version : {1u, 3u, 4u})
    {
        OldForm old;
        old.version = version;
        old.SetFiles(plainFiles);
        old.completeFileSize = uint32_t(old.Build().size());
        seeds["archive"].Add(std::string(1, char(0x08)) + U32(version) + old.Build());
    }
}

void AddTextSeeds(SeedsByTarget& seeds)
{
    CacheFileNameArray names;
    names.push_back("CAB-level");
    names.push_back("CAB-level.resS");
    const EngineString entryInfo = FormatBundleInfo(names, 1700000000);
    const EngineString cacheInfo = FormatCacheInfo(1712960000, 1699990000);
    for (char mode : {'\0', '\1', '\3'})
        seeds["cacheinfo"].Add(std::string(1, mode) + std::string(entryInfo.data(), entryInfo.size()));
    for (char mode : {'\2', '\3'})
        seeds["cacheinfo"].Add(std::string(1, mode) + std::string(cacheInfo.data(), cacheInfo.size()));

    static const char kPlayerLine[] = "orvix-player\0-batchmode\0-logFile\0out.txt\0-screen-width\0" "1024";
    static const char kOddLine[] = "player\0-AUTOMATED\0-runUnitTests\0a\0b\0-\0--x\0";
    seeds["commandline"].Add(std::string(kPlayerLine, sizeof(kPlayerLine) - 1));
    seeds["commandline"].Add(std::string(kOddLine, sizeof(kOddLine) - 1));

    const char* urls[] = {"https://user:secret@host.example:8443/path/level.bundle?token=1#top",
                          "http://host/b/level.bundle", "//name@host/a@b", "file:///data/CAB-pack.resS",
                          "BuildPlayer-level1.assets", "CustomAssetBundle-1234/CAB-x"};
    char mode = 0;
    for (const char* url : urls)
    {
        std::string version(16, '\0');
        version[15] = char(mode);
        seeds["url"].Add(std::string(1, mode) + version + url);
        mode = char((mode + 1) & 3);
    }

    // Response headers: a redirect round then the final response, repeated
    // and empty names, folded and odd lines.
    seeds["httpheaders"].Add("HTTP/1.1 302 Found\r\nLocation: /b\r\nSet-Cookie: a=1\r\n\r\n"
                             "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nset-cookie: b=2\r\n"
                             "Set-Cookie:c=3\r\nContent-Length: 5\r\n\r\n");
    seeds["httpheaders"].Add("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"r\", nonce=\"n\"\r\n"
                             ":no-name\r\nno colon\r\n\tfolded value\r\nX-Empty:\r\n\r\n");
    seeds["httpheaders"].Add("HTTP/1.0 100 Continue\n\nHTTP/1.0 200 OK\nA: 1\na: 2\nA\r: 3\r\r\n");

    // Property lists: a full document, profiles around binary, nesting, a broken dictionary.
    static const char* const kPropertyListSeeds[] = {
        "\x00<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n\t<key>Name</key><string>A &amp; B &#x263A;</string>\n\t<key>Big</key><integer>-9007199254740993</integer>\n\t<key>Ratio</key><real>0.25</real>\n\t<key>Yes</key><true/>\n\t<key>Bytes</key><data>AAEC/w==</data>\n\t<key>When</key><date>2015-03-01T12:00:00Z</date>\n\t<key>List</key><array><integer>1</integer><dict/><array/><string/></array>\n</dict>\n</plist>\n",
        "\x01" "0\x82\x1f\x00 binary header <?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ProvisionedDevices</key><array><string>device</string></array><key>Entitlements</key><dict><key>get-task-allow</key><true/></dict></dict></plist> signature",
        "\x01header <plist version=\"1.0\"><dict><key>ProvisionsAllDevices</key><true/></dict></plist>",
        "\x00<plist><array><array><array><array><false/></array></array></array></array></plist>",
        "\x00<plist><dict><key>a</key></dict></plist>",
    };
    const size_t kPropertyListSeedSizes[] = {516, 228, 88, 84, 41};
    for (size_t i = 0; i < sizeof(kPropertyListSeedSizes) / sizeof(kPropertyListSeedSizes[0]); ++i)
        seeds["plist"].Add(std::string(kPropertyListSeeds[i], kPropertyListSeedSizes[i]));
}

// Navigation tiles from the suites' tile builder: a grid with holes, one
// without a bounding-volume tree, one with detail vertices; each alone and
// with a neighbour copy (mode bit 1), and in the other byte order (bit 0).
void AddNavMeshTileSeeds(FuzzSeeds& seeds)
{
    std::vector<NavMeshTest::TileBlob> tiles;
    tiles.push_back(NavMeshTest::MakeGridTile(0, 0, 4.0f, 3, {4}));
    NavMeshTest::TileBuilder flat(1, -1, 4.0f);
    flat.AddSquare(4.0f, -4.0f, 6.0f, -2.0f);
    flat.AddSquare(6.0f, -4.0f, 8.0f, -2.0f, 0.25f, 3);
    flat.WithoutTree();
    tiles.push_back(flat.Build());
    NavMeshTest::TileBuilder detailed(0, 0, 4.0f);
    const int poly = detailed.AddSquare(0.0f, 0.0f, 4.0f, 4.0f);
    detailed.AddDetailVerts(poly, {Vector3f(1.0f, 0.5f, 1.0f), Vector3f(3.0f, 0.0f, 2.0f)});
    tiles.push_back(detailed.Build());
    for (NavMeshTest::TileBlob& tile : tiles)
    {
        const std::string native(reinterpret_cast<const char*>(tile.data()), tile.size());
        seeds.Add(std::string(1, '\0') + native);
        seeds.Add(std::string(1, '\2') + native);
        // To the other byte order: data first, then header.
        if (!dtNavMeshDataSwapEndian(tile.data(), tile.size()) || !dtNavMeshHeaderSwapEndian(tile.data(), tile.size()))
        {
            fputs("orvix-fuzz-corpus: a navigation tile could not change byte order\n", stderr);
            exit(1);
        }
        seeds.Add(std::string(1, '\3') + std::string(reinterpret_cast<const char*>(tile.data()), tile.size()));
    }
}

// Replaces the seed files of the targets named in `seeds`; a target without
// seeds stops the maker.
void WriteSeeds(const fs::path& corpus, const std::vector<std::string>& targets, const SeedsByTarget& seeds)
{
    for (const std::string& name : targets)
    {
        const fs::path folder = corpus / name;
        fs::create_directories(folder);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        {
            if (entry.is_regular_file() && entry.path().filename().string().compare(0, 5, "seed-") == 0)
                fs::remove(entry.path());
        }
        const SeedsByTarget::const_iterator found = seeds.find(name);
        if (found == seeds.end() || found->second.inputs.empty())
        {
            fprintf(stderr, "orvix-fuzz-corpus: no seeds for %s\n", name.c_str());
            exit(1);
        }
        size_t total = 0;
        for (size_t n = 0; n < found->second.inputs.size(); ++n)
        {
            const std::string& input = found->second.inputs[n];
            char file[32];
            snprintf(file, sizeof(file), "seed-%02zu", n);
            std::ofstream out(folder / file, std::ios::binary);
            out.write(input.data(), std::streamsize(input.size()));
            total += input.size();
        }
        printf("%-15s %3zu seeds, %7zu bytes\n", name.c_str(), found->second.inputs.size(), total);
    }
}

// The script-field seeds need a launched player, which does not share a
// process with the data builder's engine: they are made by a run of their own.
const char kPlayerSeedsTarget[] = "scriptfields";
}

int main(int argc, char** argv)
{
    const bool playerSeeds = argc == 3 && strcmp(argv[1], "--player-seeds") == 0;
    if (argc != 2 && !playerSeeds)
    {
        fputs("usage: orvix-fuzz-corpus [--player-seeds] <corpus folder>\n", stderr);
        return 1;
    }
    EngineRuntimeStartup();
    SeedsByTarget seeds;
    if (playerSeeds)
    {
        MakeScriptFieldsFuzzSeeds(seeds[kPlayerSeedsTarget]);
        WriteSeeds(argv[2], {kPlayerSeedsTarget}, seeds);
        return 0;
    }
    StartFuzzEngine();
    MakeTypeTreeFuzzSeeds(seeds["typetree"]);
    MakeSerializedFileFuzzSeeds(seeds["serializedfile"]);
    AddDataBuilderFiles(seeds);
    AddContainerSeeds(seeds);
    AddTextSeeds(seeds);
    MakeProgramBinaryFuzzSeeds(seeds["programbinary"]);
    MakeCrashReportFuzzSeeds(seeds["crashreport"]);
    AddNavMeshTileSeeds(seeds["navmeshtile"]);
    const FuzzObjectWriter write = [](const std::vector<Object*>& objects, bool typeTrees) {
        SerializedFileWriterOptions options;
        options.typeTrees = typeTrees;
        return WriteObjects(objects, options);
    };
    MakeAudioDecodeFuzzSeeds(seeds["audiodecode"]);
    MakeShaderTextFuzzSeeds(seeds["shadertext"]);
    MakeImageFuzzSeeds(seeds["image"], write);
    MakeMeshFuzzSeeds(seeds["mesh"], write);
    MakeParticleSystemFuzzSeeds(seeds["particlesystem"], write);
    MakeAudioClipFuzzSeeds(seeds["audioclip"], write);
    MakeAnimationClipFuzzSeeds(seeds["animclip"], write);
    MakeFontFuzzSeeds(seeds["font"], write);
    MakeMovieFuzzSeeds(seeds["movie"]);
    MakeGltfFuzzSeeds(seeds["gltf"]);
    MakeControllerFuzzSeeds(seeds["controller"], write);
    MakeAvatarFuzzSeeds(seeds["avatar"], write);
    MakeNetworkMessageFuzzSeeds(seeds["netmessage"]);
    MakeNetworkDatabaseFuzzSeeds(seeds["netdatabase"]);
    MakeTerrainDataFuzzSeeds(seeds["terrain"], write);
    MakeProceduralFuzzSeeds(seeds["procedural"]);
    MakeGIDataFuzzSeeds(seeds["gidata"]);
    seeds["assemblyimage"].Add(ReadFileBytes(std::string(ORVIX_FUZZ_BUILD_FOLDER) + "/fuzz/FuzzScripts.dll"));
    seeds["symbolfile"].Add(ReadFileBytes(std::string(ORVIX_FUZZ_BUILD_FOLDER) + "/fuzz/FuzzScripts.dll.mdb"));
    std::vector<std::string> targets;
    for (size_t i = 0; i < GetFuzzTargetCount(); ++i)
    {
        if (strcmp(GetFuzzTarget(i).name, kPlayerSeedsTarget) != 0)
            targets.push_back(GetFuzzTarget(i).name);
    }
    WriteSeeds(argv[1], targets, seeds);
    return 0;
}
