#include <gtest/gtest.h>

#include <cstdint>
#include <chrono>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Textures/Images/SoftwareDecompression.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/NoRoomForThreads.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"
#include "Tests/Serialization/TransferTestSupport.h"

namespace proceduralmaterial_tests
{
namespace
{
class ProceduralMaterialTest : public ProceduralMaterialFixture
{
protected:
    void SetUp() override { SetUpWithPackage(ProceduralKit::WritePackage(MakeBlackWhiteCheckerPackage())); }
    ProceduralMaterial* MakeMaterial(const char* prototype, int outputFormat = 1)
    {
        return MakeMaterialWith(prototype, MixInput(), outputFormat);
    }
};

TEST_F(ProceduralMaterialTest, CheckerGraphIsComputedAndUploadedThenFollowsItsInput)
{
    ProceduralMaterial* material = MakeMaterial("Bricks");
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ASSERT_NE(nullptr, material->GetSubstanceHandle());
    ProceduralTexture* texture = material->GetTextureOutputs()[0];
    EXPECT_TRUE(texture->HasBeenGenerated());
    EXPECT_EQ(4, device.lastWidth);
    ASSERT_GE(device.last.size(), 4u * 4 * 4);
    EXPECT_EQ(0, device.last[0]);       // black cell
    EXPECT_EQ(255, device.last[2 * 4]); // white cell
    EXPECT_EQ(255, device.last[2 * 4 + 1]);

    material->SetProceduralFloat("mix", 1.0f);
    int uploads = device.count;
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(1.0f, material->GetProceduralFloat("mix"));
    EXPECT_EQ(uploads + 1, device.count);
    EXPECT_EQ(255, device.last[2 * 4]);
    EXPECT_EQ(0, device.last[2 * 4 + 1]); // red now

    // Nothing changed: nothing is computed.
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(uploads + 1, device.count);
}

// A value push and its hint fail alike for an input whose type the package
// does not have; the no-hint flag keeps the hint back. The output is still computed.
TEST_F(ProceduralMaterialTest, FailedPushesAreReportedAndTheInputFlagsClearedAllTheSame)
{
    struct Case
    {
        unsigned flags;
        bool hintReported;
    } cases[] = {
        {kSubstanceInputChanged, true},
        {kSubstanceInputChanged | kSubstanceInputNoHint, false},
    };
    for (const Case& c : cases)
    {
        SubstanceInput mix = MixInput();
        mix.internalType = 1; // two floats; the package's "mix" is one
        mix.flags = c.flags;
        ProceduralMaterial* material = MakeMaterialWith("Bricks", mix);
        CapturedConsole console;
        const int uploads = device.count;
        ASSERT_TRUE(material->RebuildTexturesImmediately());
        EXPECT_EQ(1, console.Count("Failed to apply substance input\n")) << c.flags;
        EXPECT_EQ(c.hintReported ? 1 : 0, console.Count("Failed to apply substance input as hint")) << c.flags;
        EXPECT_EQ(uploads + 1, device.count) << c.flags;
        EXPECT_EQ(c.flags & kSubstanceInputNoHint, material->GetInputs()[0].flags) << c.flags;
    }
}

// Once every output is uploaded, an input that alters none is pushed but starts no computation.
TEST_F(ProceduralMaterialTest, AChangeThatAltersNoOutputComputesNothing)
{
    SubstanceInput mix = MixInput();
    mix.alteredTexturesUID.clear();
    ProceduralMaterial* material = MakeMaterialWith("Bricks", mix);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    const int uploads = device.count;
    material->SetProceduralFloat("mix", 1.0f);
    material->CacheProceduralProperty("mix", true);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(uploads, device.count);
    EXPECT_EQ(unsigned(kSubstanceInputCached), material->GetInputs()[0].flags);

    // The readable flag computes every output.
    material->SetReadable(true);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(uploads + 1, device.count);
    EXPECT_EQ(255, device.last[2 * 4]);
    EXPECT_EQ(0, device.last[2 * 4 + 1]); // red: the value reached the kit
}

TEST_F(ProceduralMaterialTest, OnePrototypeTwiceInOnePassGetsFreshOutputUIDs)
{
    ProceduralMaterial* a = MakeMaterial("Bricks");
    ProceduralMaterial* b = MakeMaterial("Bricks");
    ProceduralMaterial::PackSubstances({a, b});
    ASSERT_FALSE(a->IsBroken());
    ASSERT_FALSE(b->IsBroken());
    EXPECT_EQ(a->GetSubstanceHandle(), b->GetSubstanceHandle());
    EXPECT_NE(a->GetTextureOutputs()[0]->GetPreFormatUID(), b->GetTextureOutputs()[0]->GetPreFormatUID());
    EXPECT_NE(a->GetInputs()[0].linkedIdentifier, b->GetInputs()[0].linkedIdentifier);
    EXPECT_EQ(20u, a->GetTextureOutputs()[0]->GetPackageUID());
    EXPECT_EQ(20u, b->GetTextureOutputs()[0]->GetPackageUID());
    EXPECT_FALSE(m_Archive->m_Pushed);
    EXPECT_TRUE(m_Archive->m_PushedPrototypes.empty());

    // Each computes its own copy: b's input leaves a alone.
    b->SetProceduralFloat("mix", 1.0f);
    ASSERT_TRUE(b->RebuildTexturesImmediately());
    EXPECT_EQ(0, device.last[2 * 4 + 1]);
    ASSERT_TRUE(a->RebuildTexturesImmediately());
    EXPECT_EQ(255, device.last[2 * 4 + 1]);
}

TEST_F(ProceduralMaterialTest, FailuresMarkTheMaterialBrokenAndKeepTheOthers)
{
    CapturedConsole console;
    // Alpha from an output the package does not have: reformatting fails.
    ProceduralMaterial* strayAlpha = MakeMaterial("StrayAlpha");
    strayAlpha->GetTextureOutputs()[0]->SetAlphaSource(1);
    strayAlpha->GetTextureOutputs()[0]->SetAlphaSourceUID(uint64_t(999) << 32);
    ProceduralMaterial* missingInput = MakeMaterial("Missing");
    missingInput->GetInputs()[0].internalIdentifier = 99;
    ProceduralMaterial* good = MakeMaterial("Good");
    ProceduralMaterial::PackSubstances({strayAlpha, missingInput, good});
    EXPECT_TRUE(strayAlpha->IsBroken());
    EXPECT_TRUE(console.Contains("Failed to pack substance (ShuffleOutputs, "));
    EXPECT_TRUE(missingInput->IsBroken());
    EXPECT_TRUE(console.Contains("Failed to pack substances (SubstanceInputDesc)"));
    EXPECT_FALSE(good->IsBroken());
    EXPECT_NE(nullptr, good->GetSubstanceHandle());
    EXPECT_FALSE(strayAlpha->RebuildTexturesImmediately());

    // A package the kit cannot read breaks its material; the pass releases what it made.
    ProceduralMaterial* corrupt = MakeMaterial("Corrupt");
    SubstanceArchive* bad = Make<SubstanceArchive>(ClassID_SubstanceArchive);
    const uint8_t junk[5] = {1, 2, 3, 4, 5};
    bad->SetPackageData(junk, sizeof(junk));
    corrupt->SetPackage(bad);
    EXPECT_FALSE(corrupt->RebuildTexturesImmediately());
    EXPECT_TRUE(corrupt->IsBroken());
    EXPECT_TRUE(console.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"));
    EXPECT_FALSE(bad->m_Pushed);
}

// What the linking hook saw: the materials in the order passes pushed them.
std::mutex s_PushLock;
std::vector<ProceduralMaterial*> s_Pushes;
std::atomic<ProceduralMaterial*> s_HoldAt{nullptr};
std::atomic<bool> s_Holding{false};

void RecordPush(ProceduralMaterial* pushed)
{
    {
        std::lock_guard<std::mutex> lock(s_PushLock);
        s_Pushes.push_back(pushed);
    }
    if (pushed == s_HoldAt.load())
    {
        // Stay inside this pass long enough for another thread's pass to run into it.
        s_Holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
}

TEST_F(ProceduralMaterialTest, LinkingPassesOnTwoThreadsRunOneAfterTheOther)
{
    ProceduralMaterial* a1 = MakeMaterial("A1");
    ProceduralMaterial* a2 = MakeMaterial("A2");
    ProceduralMaterial* b1 = MakeMaterial("B1");
    ProceduralMaterial* b2 = MakeMaterial("B2");
    s_Pushes.clear();
    s_HoldAt = a1;
    s_Holding = false;
    ProceduralMaterial::SetLinkingPushHook(&RecordPush);
    std::thread first([&] { ProceduralMaterial::PackSubstances({a1, a2}); });
    while (!s_Holding)
        std::this_thread::yield();
    std::thread second([&] { ProceduralMaterial::PackSubstances({b1, b2}); });
    first.join();
    second.join();
    ProceduralMaterial::SetLinkingPushHook(nullptr);
    EXPECT_EQ((std::vector<ProceduralMaterial*>{a1, a2, b1, b2}), s_Pushes);
    // Each pass rewrote only its own materials' UIDs: all four compute.
    for (ProceduralMaterial* m : {a1, a2, b1, b2})
    {
        ASSERT_FALSE(m->IsBroken()) << m->GetName();
        EXPECT_TRUE(m->RebuildTexturesImmediately()) << m->GetName();
    }
    EXPECT_EQ(a1->GetSubstanceHandle(), a2->GetSubstanceHandle());
    EXPECT_NE(a1->GetSubstanceHandle(), b1->GetSubstanceHandle());
}

TEST_F(ProceduralMaterialTest, AFailingPassReleasesTheHandlesItMade)
{
    auto live = [] {
        return std::vector<unsigned>{substanceLiveObjectCount(kProceduralLiveLinkerContexts),
                                     substanceLiveObjectCount(kProceduralLiveLinkerHandles),
                                     substanceLiveObjectCount(kProceduralLiveEngineHandles)};
    };
    SubstanceArchive* junk = Make<SubstanceArchive>(ClassID_SubstanceArchive);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    junk->SetPackageData(bytes, sizeof(bytes));
    struct Case
    {
        const char* message;
        std::function<void(ProceduralMaterial&)> spoil;
    } cases[] = {
        {"Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
         [&](ProceduralMaterial& m) { m.SetPackage(junk); }},
        {"Failed to pack substance (ShuffleOutputs, ",
         [](ProceduralMaterial& m) {
             // Alpha from an output the package does not have.
             m.GetTextureOutputs()[0]->SetAlphaSource(1);
             m.GetTextureOutputs()[0]->SetAlphaSourceUID(uint64_t(999) << 32);
         }},
        // Linked, then refused: the engine handle made for it goes again.
        {"Failed to pack substances (SubstanceInputDesc)", [](ProceduralMaterial& m) { m.GetInputs()[0].internalIdentifier = 99; }},
    };
    const std::vector<unsigned> before = live();
    EXPECT_EQ(0u, before[0]);
    EXPECT_EQ(0u, before[1]);
    for (const Case& c : cases)
    {
        CapturedConsole console;
        ProceduralMaterial* material = MakeMaterial("Spoilt");
        c.spoil(*material);
        ProceduralMaterial::PackSubstances({material});
        EXPECT_TRUE(material->IsBroken()) << c.message;
        EXPECT_TRUE(console.Contains(c.message)) << c.message;
        EXPECT_EQ(nullptr, material->GetSubstanceHandle()) << c.message;
        EXPECT_EQ(before, live()) << c.message;
    }
    // A pass that links keeps exactly the engine handle its material holds.
    ProceduralMaterial* good = MakeMaterial("Good");
    ProceduralMaterial::PackSubstances({good});
    ASSERT_NE(nullptr, good->GetSubstanceHandle());
    EXPECT_EQ((std::vector<unsigned>{0, 0, before[2] + 1}), live());
    good->ReleaseLinkedPackage();
    EXPECT_EQ(before, live());
}

// Every output choice links, the compressed ones (the default 0 among them)
// as well as the uncompressed ones, and the material computes its textures
// and uploads them in their texture format: the 4-bit-per-pixel ones decode
// to the checker (black cell at the origin, white beside it).
TEST_F(ProceduralMaterialTest, EveryOutputFormatLinksAndUploadsInItsTextureFormat)
{
    const int textureFormats[4] = {Orvix::kTexFormatPVRTC_RGBA_4BPP, Orvix::kTexFormatRGBA32,
                                   Orvix::kTexFormatPVRTC_RGB_4BPP, Orvix::kTexFormatRGBA32};
    for (int format = 0; format <= 3; ++format)
    {
        CapturedConsole console;
        ProceduralMaterial* material = MakeMaterial("Formats");
        ProceduralTexture* texture = material->GetTextureOutputs()[0];
        texture->SetOutputFormat(format);
        texture->RefreshFormat();
        ProceduralMaterial::PackSubstances({material});
        EXPECT_FALSE(material->IsBroken()) << "format " << format << "\n" << console.Text();
        EXPECT_NE(nullptr, material->GetSubstanceHandle()) << "format " << format;
        EXPECT_TRUE(material->RebuildTexturesImmediately()) << "format " << format;
        EXPECT_EQ(textureFormats[format], device.lastFormat) << "format " << format;
        EXPECT_EQ(size_t(Orvix::GetMipChainByteSize(4, 4, textureFormats[format], texture->CountMipmaps())), device.last.size())
            << "format " << format;
        std::vector<uint8_t> pixels(4 * 4 * 4, 0);
        if (Orvix::IsCompressedTextureFormat(textureFormats[format]))
            ASSERT_TRUE(Orvix::DecompressCompressedTexture(textureFormats[format], 4, 4, device.last.data(), 4, 4, pixels.data()));
        else
            std::copy(device.last.begin(), device.last.begin() + pixels.size(), pixels.begin());
        EXPECT_LT(pixels[0], 64) << "format " << format;
        EXPECT_GT(pixels[2 * 4], 192) << "format " << format;
        EXPECT_EQ(255, pixels[3]) << "format " << format;
        material->ReleaseLinkedPackage();
    }
}

TEST_F(ProceduralMaterialTest, InputValuesAreNormalisedAndMarkChanges)
{
    ProceduralMaterial* material = MakeMaterial("Bricks");
    SubstanceInput count;
    count.name = "count";
    count.internalType = 4;
    count.type = 4;
    count.flags = 0;
    SubstanceInput choice = count;
    choice.name = "choice";
    choice.type = 7;
    choice.enumValues = {{10, "ten"}, {20, "twenty"}};
    material->GetInputs().push_back(count);
    material->GetInputs().push_back(choice);
    material->SetLoadingBehavior(4);

    material->SetProceduralFloat("count", 2.5f);
    EXPECT_EQ(3.0f, material->GetProceduralFloat("count"));
    EXPECT_TRUE(material->FindInput("count")->flags & kSubstanceInputChanged);
    EXPECT_TRUE(material->GetFlags() & ProceduralMaterial::kFlagCacheStale);
    material->SetProceduralFloat("count", -2.5f);
    EXPECT_EQ(-2.0f, material->GetProceduralFloat("count"));

    material->SetProceduralFloat("choice", 15.0f);
    EXPECT_EQ(10.0f, material->GetProceduralFloat("choice"));
    EXPECT_EQ(0, material->GetProceduralEnum("choice"));
    material->SetProceduralEnum("choice", 1);
    EXPECT_EQ(1, material->GetProceduralEnum("choice"));
    material->SetProceduralEnum("choice", 2); // out of range: nothing
    EXPECT_EQ(1, material->GetProceduralEnum("choice"));
    EXPECT_EQ(-1, material->GetProceduralEnum("nope"));
    EXPECT_FALSE(material->HasProceduralProperty("nope"));

    struct CacheCase
    {
        int given, generation;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    for (const CacheCase& c : cases)
    {
        material->SetCacheSize(c.given);
        EXPECT_EQ(c.generation, material->GetGenerationCacheSize()) << c.given;
        EXPECT_EQ(c.given, material->GetIdleCacheSize());
    }
}

TEST_F(ProceduralMaterialTest, PresetsRoundTripThroughTheMaterial)
{
    ProceduralMaterial* material = MakeMaterial("Bricks");
    material->SetProceduralFloat("mix", 0.25f);
    std::string preset = material->GetPreset();
    material->SetProceduralFloat("mix", 0.75f);
    EXPECT_TRUE(material->SetPreset(preset));
    EXPECT_EQ(0.25f, material->GetProceduralFloat("mix"));
    EXPECT_FALSE(material->SetPreset("<?xml version=\"1.0\"?>\n" + preset));
}

// On a material with its engine handle a preset's values travel with the
// rebuild it asks for; a refused document asks for none.
TEST_F(ProceduralMaterialTest, APresetRebuildsALinkedMaterialWithItsValues)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* material = MakeMaterial("Bricks");
    material->SetProceduralFloat("mix", 0.25f);
    const std::string preset = material->GetPreset();
    material->SetProceduralFloat("mix", 1.0f);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ASSERT_NE(nullptr, material->GetSubstanceHandle());
    const int uploads = device.count;

    EXPECT_FALSE(material->SetPreset("<?xml version=\"1.0\"?>\n" + preset));
    EXPECT_FALSE(system.IsProcessing(material));
    EXPECT_TRUE(material->SetPreset(preset));
    EXPECT_TRUE(system.IsProcessing(material));
    system.WaitFor(material);
    EXPECT_EQ(0.25f, material->GetProceduralFloat("mix"));
    EXPECT_EQ(uploads + 1, device.count);

    // Cut off before its end tag: the complete lines still apply and rebuild.
    material->SetProceduralFloat("mix", 1.0f);
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_TRUE(material->SetPreset(preset.substr(0, preset.find(" </sbspreset>"))));
    system.WaitFor(material);
    EXPECT_EQ(0.25f, material->GetProceduralFloat("mix"));
    EXPECT_EQ(uploads + 3, device.count);
}

TEST_F(ProceduralMaterialTest, StoredFormKeepsInputsAndFixesFlagsOnRead)
{
    // What reading leaves, with no load-time computation clearing flags meanwhile.
    DestroySubstanceSystem();
    ProceduralMaterial* source = MakeMaterial("");
    source->SetName("Stone");
    SubstanceInput& mix = source->GetInputs()[0];
    mix.label = "Mix";
    mix.componentLabels = {"amount"};
    mix.enumValues = {{3, "three"}};
    mix.alteredTexturesUID = {20, 7};
    mix.flags = kSubstanceInputCached | kSubstanceInputHasRange;
    mix.value.scalar[0] = 0.5f;
    source->SetFlags(ProceduralMaterial::kFlagCacheStale | ProceduralMaterial::kFlagReadable | 0x1);
    source->SetLoadingBehavior(4);

    ProceduralMaterial* read = Make<ProceduralMaterial>(ClassID_ProceduralMaterial);
    ASSERT_TRUE(CopySerialized(*source, *read));
    EXPECT_EQ("Stone", read->GetPrototypeName()); // empty names take the object's
    ASSERT_EQ(1u, read->GetInputs().size());
    const SubstanceInput& in = read->GetInputs()[0];
    EXPECT_EQ("mix", in.name);
    EXPECT_EQ("Mix", in.label);
    EXPECT_EQ(std::vector<std::string>{"amount"}, in.componentLabels);
    ASSERT_EQ(1u, in.enumValues.size());
    EXPECT_EQ("three", in.enumValues[0].text);
    EXPECT_EQ((std::set<unsigned>{7, 20}), in.alteredTexturesUID);
    EXPECT_EQ(0.5f, in.value.scalar[0]);
    EXPECT_EQ(10u, in.internalIdentifier);
    // Reading drops the cached bit and asks for a push.
    EXPECT_EQ(kSubstanceInputHasRange | kSubstanceInputPushAgain, in.flags);
    // The cache-stale bit never survives, bit 0x1 moves into the loading behaviour.
    EXPECT_EQ(unsigned(ProceduralMaterial::kFlagReadable), read->GetFlags());
    EXPECT_EQ(4, read->GetLoadingBehavior());

    read->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_EQ(m_Archive, read->GetPackage());
    ASSERT_EQ(1u, read->GetTextureOutputs().size());
    EXPECT_EQ(source->GetTextureOutputs()[0], read->GetTextureOutputs()[0]);
    EXPECT_FALSE(read->IsBroken());

    ProceduralMaterial* empty = Make<ProceduralMaterial>(ClassID_ProceduralMaterial);
    empty->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_TRUE(empty->IsBroken());
}

// The size and mip fields of a material in its stored form: older forms
// write only those named, under the given class version.
struct StoredSizeFields
{
    int version = 5;
    bool hasMaximumSize = false, hasSides = false, hasMipmaps = false;
    int maximumSize = 0, width = 0, height = 0;
    bool mipmaps = false;
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template<class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        if (hasMaximumSize)
            t.Transfer(maximumSize, "m_MaximumSize");
        if (hasSides)
        {
            t.Transfer(width, "m_Width");
            t.Transfer(height, "m_Height");
        }
        if (hasMipmaps)
            t.Transfer(mipmaps, "m_GenerateMipmaps", kMetaFlagAlignBytes);
    }
};

struct MaterialFields
{
    ProceduralMaterial* material;
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template<class T>
    void Transfer(T& t)
    {
        material->Transfer(t);
    }
};

TEST_F(ProceduralMaterialTest, OlderStoredFormsGiveBothSidesAndMipMaps)
{
    struct Case
    {
        StoredSizeFields stored;
        int width, height;
        bool mipmaps;
    } cases[] = {
        {{2, true, false, true, 10, 0, 0, false}, 10, 10, false}, // one size for both sides
        {{1, false, false, false}, 9, 9, true},                   // neither: the default size
        {{2, true, true, true, 16, 64, 32, false}, 16, 16, false}, // the sides are not read then
        {{3, true, true, false, 16, 64, 32}, 64, 32, true},        // without the mip flag: mip maps
    };
    for (Case& c : cases)
    {
        MaterialFields read = {Make<ProceduralMaterial>(ClassID_ProceduralMaterial)};
        {
            // Start from values the read must replace.
            StoredSizeFields current;
            current.hasSides = current.hasMipmaps = true;
            current.width = current.height = 128;
            ReadStoredForm(current, read);
        }
        ReadStoredForm(c.stored, read);
        StoredSizeFields back;
        back.hasSides = back.hasMipmaps = true;
        ReadStoredForm(read, back);
        EXPECT_EQ(c.width, back.width) << c.stored.version;
        EXPECT_EQ(c.height, back.height) << c.stored.version;
        EXPECT_EQ(c.mipmaps, back.mipmaps) << c.stored.version;
    }
}

TEST_F(ProceduralMaterialTest, ArchivePackageBytesArePaddedToFourInTheStream)
{
    struct Case
    {
        size_t bytes, padding;
    } cases[] = {{0, 0}, {5, 3}, {8, 0}};
    for (const Case& c : cases)
    {
        SubstanceArchive* archive = Make<SubstanceArchive>(ClassID_SubstanceArchive);
        std::vector<uint8_t> package(c.bytes, 0xAB);
        archive->SetPackageData(package.data(), package.size());
        dynamic_array<uint8_t> stream;
        ASSERT_TRUE(WriteObjectToVector(*archive, stream, 0));
        // The name (empty: a zero length), then the count, the bytes and the padding.
        ASSERT_EQ(4 + 4 + c.bytes + c.padding, stream.size()) << c.bytes;
        uint32_t count = 0;
        std::memcpy(&count, stream.data() + 4, 4);
        EXPECT_EQ(c.bytes, count);
        SubstanceArchive* read = Make<SubstanceArchive>(ClassID_SubstanceArchive);
        ASSERT_TRUE(ReadObjectFromVector(*read, stream, 0));
        EXPECT_EQ(c.bytes, read->GetPackageSize());
    }
}

TEST_F(ProceduralMaterialTest, ArchiveKeepsTheFirstLinkedBlockPerPrototype)
{
    CapturedConsole console;
    const uint8_t first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
    EXPECT_TRUE(m_Archive->SaveLinkedData("Bricks", first, 4));
    EXPECT_FALSE(m_Archive->SaveLinkedData("Bricks", second, 4));
    EXPECT_EQ(1, console.Count("Trying to save linked substance data to a package that already has it"));
    ASSERT_TRUE(m_Archive->HasLinkedData("Bricks"));
    EXPECT_EQ(1, m_Archive->GetLinkedData("Bricks")[0]);
    EXPECT_FALSE(m_Archive->HasLinkedData("Brick"));
}
TEST_F(ProceduralMaterialTest, SystemComputesOnItsThreadAndUploadsAtMost41JobsPerUpdate)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 50; ++i)
        materials.push_back(MakeMaterial("Bricks"));
    for (ProceduralMaterial* m : materials)
        system.QueueSubstance(m);
    ASSERT_TRUE(WaitForFinishedJobs(system, 50));
    auto generated = [&] {
        int n = 0;
        for (ProceduralMaterial* m : materials)
            n += m->GetTextureOutputs()[0]->HasBeenGenerated() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(0, generated()); // nothing reaches a texture off the main thread
    // The player loop's integration step reaches the system through the texture services.
    ASSERT_TRUE(GetTextureServices().HasProceduralTextureSystem());
    GetTextureServices().IntegrateProceduralTextures(false);
    EXPECT_EQ(41, generated());
    system.Update(0);
    EXPECT_EQ(50, generated());

    // A broken material is never queued; WaitFor returns once a job is uploaded.
    ProceduralMaterial* broken = MakeMaterial("Broken");
    broken->SetFlags(broken->GetFlags() | ProceduralMaterial::kFlagBroken);
    system.QueueSubstance(broken);
    EXPECT_FALSE(system.IsProcessing(broken));
    materials[0]->SetProceduralFloat("mix", 1.0f);
    system.QueueSubstance(materials[0]);
    system.WaitFor(materials[0]);
    EXPECT_FALSE(system.IsProcessing(materials[0]));
    EXPECT_EQ(0, device.last[2 * 4 + 1]);

    // Destroying a queued material drops its job.
    system.QueueSubstance(materials[1]);
    system.NotifyMaterialDestruction(materials[1]);
    EXPECT_FALSE(system.IsProcessing(materials[1]));
    DestroySubstanceSystem();
}

// With no room for the worker's stack the system's passes run in Update and
// the waits: a material is linked and generated, and a changed input is
// computed again, instead of its waiter waiting forever.
TEST_F(ProceduralMaterialTest, WithoutItsWorkerTheSystemRunsItsJobsInUpdate)
{
#if defined(ORVIX_SANITIZE) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's reservations do not fit under an address-space cap";
#endif
    ProceduralMaterial* material = MakeMaterial("Bricks");
    const ChildResult child = RunInChild([&] {
        alarm(30); // ends a wait that never returns
        DestroySubstanceSystem();
        if (const int refused = CapAddressSpaceSoNoThreadStarts())
            return refused;
        CreateSubstanceSystem();
        SubstanceSystem& system = *GetSubstanceSystem();
        system.QueueSubstance(material);
        system.WaitFor(material);
        if (material->GetSubstanceHandle() == nullptr)
            return 10;
        if (!material->GetTextureOutputs()[0]->HasBeenGenerated())
            return 11;
        material->SetProceduralFloat("mix", 1.0f);
        system.QueueSubstance(material);
        system.WaitFor(material);
        if (device.last.size() < 4u * 4 * 4 || device.last[2 * 4 + 1] != 0)
            return 12; // not red: the new value was not computed
        return 0;
    });
    EXPECT_FALSE(child.signalled) << child.output;
    EXPECT_EQ(0, child.exitCode) << child.output;
}

// Values for a material with an engine handle travel with its next request;
// those that no request took along by the next Update are dropped.
TEST_F(ProceduralMaterialTest, InputsOfALinkedMaterialWaitForARequestWithinTheFrame)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* material = MakeMaterial("Bricks");
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ASSERT_NE(nullptr, material->GetSubstanceHandle());

    material->SetProceduralFloat("mix", 1.0f);
    EXPECT_EQ(0.0f, material->GetProceduralFloat("mix")); // not before its computation
    system.Update(0);
    const int uploads = device.count;
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    EXPECT_EQ(0.0f, material->GetProceduralFloat("mix"));
    EXPECT_EQ(uploads, device.count);

    // Set, then asked for in the same frame: applied before the computation, the last value winning.
    material->SetProceduralFloat("mix", 0.5f);
    material->SetProceduralFloat("mix", 1.0f);
    system.QueueSubstance(material);
    system.WaitFor(material);
    EXPECT_EQ(1.0f, material->GetProceduralFloat("mix"));
    EXPECT_EQ(uploads + 1, device.count);
    EXPECT_EQ(0, device.last[2 * 4 + 1]); // red
}

// A material without engine handle takes values at once and waits in the
// link queue; behaviours 0 and 5 generate after linking only when asked to.
TEST_F(ProceduralMaterialTest, MaterialsWithoutHandleAreLinkedByTheWorkerAndGeneratedByBehaviour)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    struct Case
    {
        int behavior;
        bool requested;
        bool generated;
    } cases[] = {{0, true, true}, {5, true, true}, {0, false, false}, {1, false, true}, {4, false, true}};
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = MakeMaterial("Bricks");
        material->SetLoadingBehavior(c.behavior);
        material->SetProceduralFloat("mix", 1.0f);
        EXPECT_EQ(1.0f, material->GetProceduralFloat("mix"));
        if (c.requested)
            system.QueueSubstance(material);
        else
            system.QueueForLinking(material);
        EXPECT_TRUE(system.IsProcessing(material) || material->GetSubstanceHandle()) << c.behavior;
        system.WaitFor(material);
        EXPECT_NE(nullptr, material->GetSubstanceHandle()) << c.behavior;
        EXPECT_EQ(c.generated, material->GetTextureOutputs()[0]->HasBeenGenerated()) << c.behavior << c.requested;
    }
}

// An archive going away takes the jobs of its materials with it: the worker
// may be linking from the package bytes it frees.
TEST_F(ProceduralMaterialTest, DestroyingTheArchiveDropsTheJobsOfItsMaterials)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    SubstanceArchive* other = Make<SubstanceArchive>(ClassID_SubstanceArchive);
    const std::vector<uint8_t> package = ProceduralKit::WritePackage(MakeBlackWhiteCheckerPackage());
    other->SetPackageData(package.data(), package.size());
    ProceduralMaterial* kept = MakeMaterial("Bricks");
    ProceduralMaterial* orphan = MakeMaterial("Tiles");
    orphan->SetPackage(other);
    system.QueueSubstance(kept);
    system.QueueSubstance(orphan);
    ASSERT_TRUE(WaitForFinishedJobs(system, 2));

    DestroyNow(other);
    orphan->SetPackage(nullptr);
    EXPECT_EQ(1u, system.GetFinishedJobCount());
    EXPECT_FALSE(system.IsProcessing(orphan));
    EXPECT_TRUE(system.IsProcessing(kept));
    system.Update(0);
    EXPECT_TRUE(kept->GetTextureOutputs()[0]->HasBeenGenerated());
    EXPECT_FALSE(orphan->GetTextureOutputs()[0]->HasBeenGenerated());
    DestroySubstanceSystem();
}
} // namespace
} // namespace proceduralmaterial_tests
