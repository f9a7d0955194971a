// Clones of procedural materials, the linked block a clone linked alone
// shares, "$time" animation, alpha sources and destroyed outputs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>


#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Services/TextureServices.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/GfxDevice/Formats/TextureFormats.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/Common/StoredAssetFile.h"
#include "Tests/ProceduralMaterials/ProceduralMaterialFixture.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace proceduralclone_tests
{
namespace
{
// The checker package with a "$time" input (UID 11) that no node reads.
std::vector<uint8_t> TimedCheckerPackage(const float first[4], const float second[4])
{
    ProceduralKit::Package package = MakeCheckerPackage(first, second);
    ProceduralKit::Input time;
    // MakeMaterial gives its "$time" input the same number; the UID is what ties a material's
    // input to the package's.
    time.uid = 11;
    time.name = "$time";
    package.inputs.push_back(time);
    return ProceduralKit::WritePackage(package);
}

const float kBlack[4] = {0, 0, 0, 1}, kWhite[4] = {1, 1, 1, 1};
const float kBlue[4] = {0, 0, 1, 1}, kGreen[4] = {0, 1, 0, 1};

class ProceduralCloneTest : public ProceduralMaterialFixture
{
protected:
    void SetUp() override { SetUpWithPackage(TimedCheckerPackage(kBlack, kWhite)); }
    // Builds a material over the checker with "mix" as input 0 and "$time" as input 1. Without an
    // archive argument it stays with the fixture's m_Archive. prototype is the name under which an
    // archive files linked blocks and which clones report as theirs.
    ProceduralMaterial* MakeMaterial(const char* prototype, SubstanceArchive* archive = nullptr)
    {
        ProceduralMaterial* material = MakeMaterialWith(prototype, MixInput());
        material->GetInputs().push_back(FloatInput("$time", 11));
        if (archive)
            material->SetPackage(archive);
        return material;
    }
    // Objects made by the code under test, destroyed with the fixture's.
    template<class T>
    T* Keep(T* object)
    {
        EXPECT_NE(nullptr, object);
        m_Objects.push_back(object);
        return object;
    }
    // A second archive with colours of its own, so the uploaded pixels tell which package a
    // material was linked from.
    SubstanceArchive* MakeArchive(const float first[4], const float second[4])
    {
        SubstanceArchive* archive = Make<SubstanceArchive>(ClassID_SubstanceArchive);
        const std::vector<uint8_t> package = TimedCheckerPackage(first, second);
        archive->SetPackageData(package.data(), package.size());
        return archive;
    }
};

TEST_F(ProceduralCloneTest, AnInstanceIsACloneSharingTheOutputsUntilItsFirstRebuild)
{
    ProceduralMaterial* source = MakeMaterial("Bricks");
    source->SetFlags(source->GetFlags() | ProceduralMaterial::kFlagSpecialInputsBaked | ProceduralMaterial::kFlagReadable |
                     ProceduralMaterial::kFlagAnimated);
    source->SetAnimationUpdateRate(7);
    ProceduralTexture* output = source->GetTextureOutputs()[0];
    const int mainTex = FastPropertyName::Intern("_MainTex");
    // Indexing for its side effect: the "_MainTex" entry has to exist before SetTexture binds the
    // output to it. The clone's rebinding is checked on this entry later.
    source->GetWritableSavedProperties().m_TexEnvs[mainTex];
    source->SetTexture(mainTex, output);
    // Generated before cloning, so the clone starts out sharing a finished texture.
    ASSERT_TRUE(source->RebuildTexturesImmediately());

    ProceduralTexture* renderer = Make<ProceduralTexture>(ClassID_ProceduralTexture); // any owner object
    ProceduralMaterial* clone = ObjectCast<ProceduralMaterial>(Keep(Orvix::GetInstantiatedMaterial(source, renderer)));
    ASSERT_NE(nullptr, clone);
    EXPECT_STREQ("Bricks (Instance)", clone->GetName());
    const unsigned flags = clone->GetFlags();
    EXPECT_TRUE(flags & ProceduralMaterial::kFlagClone);
    EXPECT_TRUE(flags & ProceduralMaterial::kFlagTexturesShared);
    EXPECT_TRUE(flags & ProceduralMaterial::kFlagReadable);
    EXPECT_FALSE(flags & ProceduralMaterial::kFlagSpecialInputsBaked);
    EXPECT_TRUE(GetSubstanceSystem()->IsAnimated(clone)); // an animated source's clone follows the game time too
    EXPECT_FALSE(flags & ProceduralMaterial::kFlagBroken);
    EXPECT_EQ(7, clone->GetAnimationUpdateRate());
    EXPECT_EQ("Bricks", clone->GetPrototypeName());
    EXPECT_EQ(m_Archive, clone->GetPackage());
    ASSERT_EQ(2u, clone->GetInputs().size());
    EXPECT_EQ(output, clone->GetTextureOutputs()[0]);
    EXPECT_EQ(nullptr, clone->GetSubstanceHandle());

    // Its inputs are its own; its first rebuild gives it its own output, bound where the source's was.
    clone->SetProceduralFloat("mix", 1.0f);
    EXPECT_EQ(0.0f, source->GetProceduralFloat("mix"));
    const int sourceUploads = device.count;
    ASSERT_TRUE(clone->RebuildTexturesImmediately());
    ProceduralTexture* own = Keep(clone->GetTextureOutputs()[0]);
    ASSERT_NE(output, own);
    EXPECT_FALSE(clone->GetFlags() & ProceduralMaterial::kFlagTexturesShared);
    EXPECT_EQ(clone, own->GetOwner());
    EXPECT_EQ(output->GetInstanceID(), own->GetSourceTextureID());
    // The upper 32 bits name the output within the package and must match the source's. The lower
    // half is not compared.
    EXPECT_EQ(output->GetSubstanceTextureUID() >> 32, own->GetSubstanceTextureUID() >> 32);
    EXPECT_TRUE(own->HasBeenGenerated());
    EXPECT_EQ(own->GetInstanceID(), clone->GetTextureInstanceID(mainTex));
    EXPECT_EQ(output->GetInstanceID(), source->GetTextureInstanceID(mainTex));
    EXPECT_GT(device.count, sourceUploads);
    // Byte 9 is the green of the third texel, which lies in the second checker cell. It would be
    // 255 if mix were still 0 and the cell white; the clone's mix of 1 brings it to 0.
    EXPECT_EQ(0, device.last[2 * 4 + 1]); // the clone's red, in its own texture
    EXPECT_EQ(source, output->GetOwner());
}

TEST_F(ProceduralCloneTest, TheTexturesACloneMadeForItselfGoWithIt)
{
    ProceduralMaterial* source = MakeMaterial("Bricks");
    ProceduralTexture* output = source->GetTextureOutputs()[0];
    ASSERT_TRUE(source->RebuildTexturesImmediately());
    ProceduralMaterial* clone = source->Clone();
    ASSERT_NE(nullptr, clone);
    ASSERT_TRUE(clone->RebuildTexturesImmediately());
    ProceduralTexture* own = clone->GetTextureOutputs()[0];
    ASSERT_NE(output, own);
    // The ID is noted while the texture exists. After the clone is destroyed own dangles, and
    // looking up the ID is how the test can still ask whether the object is gone.
    const int ownID = own->GetInstanceID();
    ASSERT_EQ(own, Object::IDToPointer(ownID));

    DestroyObjectWithChecks(clone);
    EXPECT_EQ(nullptr, Object::IDToPointer(ownID));
    // The source's output, which the clone shared until its rebuild, stays.
    EXPECT_EQ(output, Object::IDToPointer(output->GetInstanceID()));
    EXPECT_EQ(source, output->GetOwner());
    EXPECT_TRUE(source->RebuildTexturesImmediately());

    // A clone whose texture went first is destroyed without touching it again.
    clone = source->Clone();
    // This rebuild gives the clone a texture of its own, so the next line destroys that one and
    // not the output shared with the source.
    ASSERT_TRUE(clone->RebuildTexturesImmediately());
    DestroyObjectWithChecks(clone->GetTextureOutputs()[0]);
    DestroyObjectWithChecks(clone);
    EXPECT_EQ(output, Object::IDToPointer(output->GetInstanceID()));
}

TEST_F(ProceduralCloneTest, ADestroyedOutputLeavesTheClonesStillSharingIt)
{
    // With and without the substance system: the material and its clones all let the texture go.
    for (bool withSystem : {true, false})
    {
        if (withSystem)
            CreateSubstanceSystem();
        else
            DestroySubstanceSystem();
        ProceduralMaterial* source = MakeMaterial("Bricks");
        ProceduralTexture* output = source->GetTextureOutputs()[0];
        ASSERT_TRUE(source->RebuildTexturesImmediately());
        ProceduralMaterial* sharing = Keep(source->Clone());
        ProceduralMaterial* unique = Keep(source->Clone());
        // The rebuild separates this clone from the source's output. It serves as the control and
        // must come through the destruction of that output unharmed.
        ASSERT_TRUE(unique->RebuildTexturesImmediately());
        ProceduralTexture* own = unique->GetTextureOutputs()[0];
        ASSERT_EQ(output, sharing->GetTextureOutputs()[0]);

        DestroyNow(output);
        for (ProceduralMaterial* m : {source, sharing})
        {
            // The slot is emptied but not removed, so index 0 can still be read, and the material
            // counts as broken from then on.
            EXPECT_EQ(nullptr, m->GetTextureOutputs()[0]) << withSystem;
            EXPECT_TRUE(m->IsBroken()) << withSystem;
        }
        EXPECT_EQ(own, unique->GetTextureOutputs()[0]) << withSystem; // its own texture stays
        EXPECT_FALSE(unique->IsBroken()) << withSystem;

        // Nothing reaches the freed texture afterwards.
        sharing->SetLoadingBehavior(3);
        // A reload, a queued rebuild and an immediate rebuild could each lead back to the outputs.
        // On the broken material the immediate one has to report false.
        ReloadAllTextures(true, true, false);
        sharing->RebuildTextures();
        EXPECT_FALSE(sharing->RebuildTexturesImmediately());
        DestroyNow(sharing);
    }
    // The round without the system came last. This restores the system that other tests here find
    // at their start.
    CreateSubstanceSystem();
}

TEST_F(ProceduralCloneTest, ACloneLinkedAloneSharesTheBlockItsArchiveKeepsForItsPrototype)
{
    // Linked alone, a clone keeps its linked block in the archive; linked with others, or not a clone, it does not.
    ProceduralMaterial* plain = MakeMaterial("Plain");
    ProceduralMaterial::PackSubstances({plain});
    EXPECT_FALSE(m_Archive->HasLinkedData("Plain"));
    ProceduralMaterial* together = MakeMaterial("Together");
    // Setting the flag by hand makes this a clone as far as linking is concerned, while its
    // prototype name and archive stay as MakeMaterial set them.
    together->SetFlags(together->GetFlags() | ProceduralMaterial::kFlagClone);
    ProceduralMaterial* other = MakeMaterial("Other");
    ProceduralMaterial::PackSubstances({together, other});
    ASSERT_NE(nullptr, together->GetSubstanceHandle());
    EXPECT_FALSE(m_Archive->HasLinkedData("Together"));
    ProceduralMaterial* alone = MakeMaterial("Bricks");
    alone->SetFlags(alone->GetFlags() | ProceduralMaterial::kFlagClone);
    ProceduralMaterial::PackSubstances({alone});
    ASSERT_NE(nullptr, alone->GetSubstanceHandle());
    EXPECT_TRUE(m_Archive->HasLinkedData("Bricks"));

    // A block kept under the prototype is used as it is, without linking: here
    // one linked from a blue and green checker, though this archive's package is black and white.
    SubstanceArchive* colours = MakeArchive(kBlue, kGreen);
    ProceduralMaterial* donor = MakeMaterial("Walls", colours);
    donor->SetFlags(donor->GetFlags() | ProceduralMaterial::kFlagClone);
    ProceduralMaterial::PackSubstances({donor});
    ASSERT_TRUE(colours->HasLinkedData("Walls"));
    const std::vector<uint8_t>& block = colours->GetLinkedData("Walls");
    ASSERT_TRUE(m_Archive->SaveLinkedData("Walls", block.data(), block.size()));

    ProceduralMaterial* clone = MakeMaterial("Walls");
    clone->SetFlags(clone->GetFlags() | ProceduralMaterial::kFlagClone);
    // Nothing packed this clone beforehand, so the rebuild has to obtain the linked block itself.
    // Black and white pixels would mean that the archive's package was linked; blue and green show
    // that the kept block was used.
    ASSERT_TRUE(clone->RebuildTexturesImmediately());
    EXPECT_EQ(0, device.last[0]);
    EXPECT_EQ(0, device.last[1]);
    EXPECT_EQ(255, device.last[2]); // blue first cell
    EXPECT_EQ(255, device.last[2 * 4 + 1]); // green second cell
    // Its record holds no copy; releasing it leaves the archive's block.
    clone->ReleaseLinkedPackage();
    EXPECT_EQ(block.size(), m_Archive->GetLinkedData("Walls").size());
}

TEST_F(ProceduralCloneTest, TimeInputFollowsTheUpdateRate)
{
    ProceduralMaterial* material = MakeMaterial("Bricks");
    // The steps run on one material and build on each other. The interval counts from the last
    // update and not from the last call: 1.05 is 10 ms after the refused 1.04 but 50 ms after 1.0,
    // so it updates. The final 0.5 repeats the time just taken and changes nothing.
    struct Step
    {
        float time;
        float expected; // "$time" afterwards
        bool updates;
    } steps[] = {
        {1.0f, 1.0f, true},   {1.04f, 1.0f, false}, // within 42 ms
        {1.05f, 1.05f, true}, {0.5f, 0.5f, true},   // a time that goes back updates at once
        {0.5f, 0.5f, false},
    };
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    for (const Step& step : steps)
    {
        const int uploads = device.count;
        material->UpdateAnimation(step.time);
        // The rebuild runs as a job of the system, so the upload count means something only after
        // this wait.
        system.WaitFor(material);
        EXPECT_FLOAT_EQ(step.expected, material->GetProceduralFloat("$time")) << step.time;
        EXPECT_FLOAT_EQ(step.expected, material->GetLastAnimationTime()) << step.time;
        // Each update rebuilds the output "$time" alters.
        EXPECT_EQ(step.updates ? uploads + 1 : uploads, device.count) << step.time;
    }

    ProceduralMaterial* still = MakeMaterial("Still");
    // Rate 0 switches the animation off: even a jump from 0 to 3 seconds leaves the input alone.
    still->SetAnimationUpdateRate(0);
    still->UpdateAnimation(3.0f);
    EXPECT_EQ(0.0f, still->GetProceduralFloat("$time"));
    DestroySubstanceSystem();
}

// The time TestClock reports. It is a global because the hook is given a plain function, which
// cannot carry state. The value stays from one test to the next, so a test has to set it before
// use.
double s_ClockNow = 0.0;
double TestClock()
{
    return s_ClockNow;
}

TEST_F(ProceduralCloneTest, TheSystemPassesGameTimeToItsAnimatedMaterials)
{
    // The hook goes in before the manager is created, so no real clock value can get into its
    // starting time.
    ReplaceHook(GetTimeManagerClockHook(), &TestClock);
    s_ClockNow = 10.0;
    TimeManager* time = ObjectCast<TimeManager>(CreateManagerFromCode(ClassID_TimeManager));
    ASSERT_NE(nullptr, time);
    SetManagerInContext(kTimeManagerIndex, time);
    // Far above the half-second frames below, so the limit does not shorten them.
    time->SetMaximumDeltaTime(100.0f);
    time->ResetTime(true);
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();

    ProceduralMaterial* animated = MakeMaterial("Animated");
    animated->SetFlags(animated->GetFlags() | ProceduralMaterial::kFlagAnimated);
    ProceduralMaterial* still = MakeMaterial("Still");
    system.AddAnimatedMaterial(animated);
    // Added twice on purpose: after the one NotifyMaterialDestruction below the material must be
    // gone, so no second entry may remain.
    system.AddAnimatedMaterial(animated);
    system.AddAnimatedMaterial(still); // no animated flag
    EXPECT_TRUE(system.IsAnimated(animated));
    EXPECT_FALSE(system.IsAnimated(still));

    for (int frame = 0; frame < 4; ++frame)
    {
        s_ClockNow += 0.5;
        time->Update();
    }
    // Taken from the manager, since this is the value the system passes on. It has to exceed the
    // 42 ms update interval, or the animated material would skip this update and keep its 0.
    const float now = static_cast<float>(time->GetCurTime());
    ASSERT_GT(now, 0.1f);
    system.Update(0);
    EXPECT_FLOAT_EQ(now, animated->GetProceduralFloat("$time"));
    EXPECT_EQ(0.0f, still->GetProceduralFloat("$time"));
    system.WaitFor(animated); // the rebuild was queued
    EXPECT_TRUE(animated->GetTextureOutputs()[0]->HasBeenGenerated());

    system.NotifyMaterialDestruction(animated);
    EXPECT_FALSE(system.IsAnimated(animated));
    EXPECT_TRUE(animated->GetFlags() & ProceduralMaterial::kFlagRemoved);

    // The order matters: the system that reads the time goes first, then the context drops its
    // pointer, and only then is the manager deleted. The clock hook, which the manager uses, is
    // removed last.
    DestroySubstanceSystem();
    SetManagerInContext(kTimeManagerIndex, nullptr);
    DeleteObjectLocked(time);
    ReplaceHook(GetTimeManagerClockHook(), nullptr);
}

TEST_F(ProceduralCloneTest, AlphaSourcesGetThePackageUIDOfTheOutputOfTheirType)
{
    ProceduralMaterial* material = MakeMaterial("Bricks");
    ProceduralTexture* colour = material->GetTextureOutputs()[0];
    colour->SetType(1);
    ProceduralTexture* mask = Make<ProceduralTexture>(ClassID_ProceduralTexture);
    // A texture UID carries the output's package UID in its upper 32 bits. The shift binds tighter
    // than the or, so this is (21 << 32) | 21.
    mask->SetSubstanceTextureUID(uint64_t(21) << 32 | 21);
    mask->SetType(5);
    ProceduralTexture* named = Make<ProceduralTexture>(ClassID_ProceduralTexture); // already completed
    named->SetAlphaSource(5);
    named->SetAlphaSourceUID(uint64_t(99) << 32 | 3);
    ProceduralTexture* unknown = Make<ProceduralTexture>(ClassID_ProceduralTexture); // no output of that type
    unknown->SetAlphaSource(8);
    unknown->SetAlphaSourceUID(4);
    colour->SetAlphaSource(5);
    colour->SetAlphaSourceUID(7);
    // LinkAlphaSources searches this list for an output whose type equals the alpha source number.
    // colour asks for type 5 and finds mask, so 21 goes into its upper half while its own 7 stays
    // in the lower. named asks for 5 too, but its upper half already holds 99 and is kept. unknown
    // asks for type 8, which none of the four has, and keeps its 4.
    material->SetTextures({colour, mask, named, unknown});
    material->LinkAlphaSources();
    EXPECT_EQ(uint64_t(21) << 32 | 7, colour->GetAlphaSourceUID());
    EXPECT_EQ(0u, mask->GetAlphaSourceUID());
    EXPECT_EQ(uint64_t(99) << 32 | 3, named->GetAlphaSourceUID());
    EXPECT_EQ(4u, unknown->GetAlphaSourceUID());
}

// The checker (output 20) beside a constant output 21 of (0.5, 0.25, 0, 0.75).
std::vector<uint8_t> CheckerAndMaskPackage()
{
    ProceduralKit::Package package = MakeCheckerPackage(kBlack, kWhite);
    ProceduralKit::Output mask;
    mask.uid = 21;
    mask.name = "mask";
    // Sizes are given as exponents of two, so the mask is 4 by 4 texels.
    mask.log2Width = 2;
    mask.log2Height = 2;
    ProceduralKit::Node constant;
    const float value[4] = {0.5f, 0.25f, 0.0f, 0.75f};
    std::memcpy(constant.a, value, sizeof(value));
    // A single constant node makes up the output, so its texels are all equal and the expected
    // alpha does not depend on the position.
    mask.nodes = {constant};
    package.outputs.push_back(mask);
    return ProceduralKit::WritePackage(package);
}

TEST_F(ProceduralCloneTest, AnAlphaSourceGivesTheOutputItsAlphaAndRebuildsIt)
{
    SubstanceArchive* archive = Make<SubstanceArchive>(ClassID_SubstanceArchive);
    const std::vector<uint8_t> bytes = CheckerAndMaskPackage();
    archive->SetPackageData(bytes.data(), bytes.size());
    // Expected values in 8 bits: 0.5 * 255 = 127.5 is stored as 128, 0.75 * 255 = 191.25 as 191,
    // and inverting the latter gives 255 - 191 = 64. With grayscale set the alpha comes from the
    // mask's red, otherwise from its alpha.
    struct Case
    {
        int alphaSource;
        bool grayscale, inverted;
        int alpha; // of the checker's first texel
    } cases[] = {
        {0, true, false, 255}, // no source: its own alpha
        {2, true, false, 128}, // the mask's red
        {2, false, false, 191}, // the mask's alpha
        {2, false, true, 64},
    };
    for (const Case& c : cases)
    {
        SubstanceInput mix = MixInput();
        // Declares that mix alters the mask only. With an alpha source, output 20 has to be added
        // to the set, because the checker's alpha now depends on 21; without one the set stays at
        // 21 alone.
        mix.alteredTexturesUID = {21};
        ProceduralMaterial* material = MakeMaterialWith("Bricks", mix);
        material->SetPackage(archive);
        ProceduralTexture* colour = material->GetTextureOutputs()[0];
        colour->SetType(1);
        colour->SetAlphaSource(c.alphaSource);
        colour->SetAlphaSourceGrayscale(c.grayscale);
        colour->SetAlphaSourceInverted(c.inverted);
        ProceduralTexture* mask = Make<ProceduralTexture>(ClassID_ProceduralTexture);
        mask->SetSubstanceTextureUID(uint64_t(21) << 32 | 21);
        mask->SetOutputFormat(1);
        mask->RefreshFormat();
        mask->SetType(2);
        // colour comes first and the results follow this order, so results[0] below is the
        // checker.
        material->SetTextures({colour, mask});
        material->LinkAlphaSources();
        ProceduralMaterial::PackSubstances({material});
        ASSERT_NE(nullptr, material->GetSubstanceHandle());
        const std::set<unsigned> altered = c.alphaSource ? std::set<unsigned>{20, 21} : std::set<unsigned>{21};
        EXPECT_EQ(altered, material->GetInputs()[0].alteredTexturesUID);

        // Only the colour output's upload is checked: compute the mask first.
        ASSERT_TRUE(material->RebuildTexturesImmediately());
        material->SetReadable(true);
        std::vector<ProceduralMaterial::OutputResult> results;
        ASSERT_TRUE(material->ComputeOutputs(results));
        ASSERT_EQ(2u, results.size());
        const uint8_t* texel = static_cast<const uint8_t*>(results[0].pixels);
        EXPECT_EQ(colour, results[0].texture);
        EXPECT_EQ((std::vector<int>{0, 0, 0, c.alpha}), (std::vector<int>{texel[0], texel[1], texel[2], texel[3]}))
            << c.alphaSource << c.grayscale << c.inverted;
        ProceduralMaterial::FreeResults(results);
    }
}

TEST_F(ProceduralCloneTest, ReloadingEveryTextureGeneratesTheOutputsAgain)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* material = MakeMaterial("Bricks");
    ProceduralMaterial* never = MakeMaterial("Never"); // nothing on the device yet
    ProceduralTexture* output = material->GetTextureOutputs()[0];
    ASSERT_TRUE(material->RebuildTexturesImmediately());
    ASSERT_TRUE(output->HasBeenGenerated());

    // Unload and load: the generated output is dropped and generated again;
    // a material with an output that held nothing is left alone.
    int uploads = device.count;
    // The first argument asks for unloading and the second for loading. The three calls in this
    // test try both together and then each alone, and each call starts from the state the one
    // before it left.
    ReloadAllTextures(true, true, false);
    system.WaitFor(material);
    EXPECT_TRUE(output->HasBeenGenerated());
    EXPECT_EQ(uploads + 1, device.count);
    EXPECT_FALSE(never->GetTextureOutputs()[0]->HasBeenGenerated());

    // Unloading alone drops it from the device.
    ReloadAllTextures(true, false, false);
    EXPECT_EQ(ProceduralTexture::kUploadNone, output->GetUploadState());
    EXPECT_EQ(0, output->GetUploadedParameters().width);

    // Loading alone generates every material.
    uploads = device.count;
    ReloadAllTextures(false, true, false);
    system.WaitFor(material);
    system.WaitFor(never);
    EXPECT_TRUE(output->HasBeenGenerated());
    EXPECT_TRUE(never->GetTextureOutputs()[0]->HasBeenGenerated());
    // Two uploads: material lost its texture to the unload above, and never had not been generated
    // until now.
    EXPECT_EQ(uploads + 2, device.count);
}

TEST_F(ProceduralCloneTest, ReloadingAQueuedAfterLoadMaterialUploadsItsBakedOutputsFromTheirFileAgain)
{
    // An output with 2x2 baked pixels, stored as an asset and loaded back.
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    ProceduralTexture* written = Make<ProceduralTexture>(ClassID_ProceduralTexture);
    TextureParameters p;
    p.width = p.height = 2;
    p.mipLevels = 1;
    p.textureFormat = Orvix::kTexFormatRGBA32;
    written->SetBakedData(pixels.data(), pixels.size(), p);
    // Has to stay in scope up to the reload: the baked bytes leave memory after the first upload,
    // so they can then only come from this file.
    const StoredAssetFile file("baked.assets", *written);
    ASSERT_TRUE(file.IsWritten());
    ProceduralTexture* output = ObjectCast<ProceduralTexture>(file.Load());
    ASSERT_NE(nullptr, output);
    ASSERT_TRUE(output->IsPersistent());
    EXPECT_EQ(ProceduralTexture::kUploadBaked, output->GetUploadState());
    EXPECT_TRUE(output->GetBakedData().empty()); // dropped once on the device
    EXPECT_EQ(pixels, device.last);

    ProceduralMaterial* material = MakeMaterial("Baked");
    material->SetLoadingBehavior(3);
    material->SetTextures({output});

    // Unloaded and loaded, the output shows its baked pixels again rather than nothing.
    device.last.clear();
    // device.last was emptied just before, so a match afterwards cannot be left over from the
    // first upload.
    ReloadAllTextures(true, true, false);
    EXPECT_EQ(ProceduralTexture::kUploadBaked, output->GetUploadState());
    EXPECT_EQ(2, output->GetDataWidth());
    EXPECT_EQ(pixels, device.last);
    EXPECT_TRUE(output->GetBakedData().empty());

    // The material goes first; destroying the output under it would empty its slot and mark it
    // broken.
    DestroyNow(material);
    DestroyObjectWithChecks(output);
}

TEST_F(ProceduralCloneTest, DestroyingAnOutputDropsTheMaterialsFinishedJobAndBreaksIt)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* material = MakeMaterial("Bricks");
    ProceduralTexture* output = material->GetTextureOutputs()[0];
    system.QueueSubstance(material);
    // Stops at the point that matters: the job is computed but Update has not uploaded it, so a
    // finished result is still waiting for the output about to be destroyed.
    ASSERT_TRUE(WaitForFinishedJobs(system, 1));

    DestroyNow(output);
    EXPECT_EQ(0u, system.GetFinishedJobCount()); // nothing left to upload into the freed texture
    EXPECT_FALSE(system.IsProcessing(material));
    EXPECT_TRUE(material->IsBroken());
    EXPECT_EQ(nullptr, material->GetTextureOutputs()[0]);
    // An Update with nothing left to upload must pass without touching the freed texture, and a
    // broken material must not be accepted into the queue again.
    system.Update(0);
    system.QueueSubstance(material);
    EXPECT_FALSE(system.IsProcessing(material));
    DestroySubstanceSystem();
}
TEST_F(ProceduralCloneTest, AComputingMaterialHoldsItsGenerationBudgetAndGivesItBackAfterwards)
{
    CreateSubstanceSystem();
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* first = MakeMaterial("Bricks");
    ProceduralMaterial* second = MakeMaterial("Tiles");
    ProceduralMaterial::PackSubstances({first});
    // Packed in separate calls so that each material gets its own handle. Budgets are set on
    // handles, and a shared one could not show the two materials apart.
    ProceduralMaterial::PackSubstances({second});
    ASSERT_NE(nullptr, first->GetSubstanceHandle());
    ASSERT_NE(first->GetSubstanceHandle(), second->GetSubstanceHandle());

    // Generation cache size 0 and idle size 4: 64 MiB while computing, 1 byte idle.
    system.ApplyBudgetForCurrentJob(first);
    EXPECT_EQ(0x4000000u, substanceHandleGetMemoryBudget(first->GetSubstanceHandle()));
    second->SetCacheSize(1); // generation 2
    // Making second the computing material puts first back on its idle budget of 1 byte.
    // Generation size 2 means 0x10000000 bytes, 256 MiB; the SubstanceBudget test below checks the
    // whole table.
    system.ApplyBudgetForCurrentJob(second);
    EXPECT_EQ(1u, substanceHandleGetMemoryBudget(first->GetSubstanceHandle()));
    EXPECT_EQ(0x10000000u, substanceHandleGetMemoryBudget(second->GetSubstanceHandle()));
    // With both arguments false the budget is the one for cache size 1, 128 MiB, and not the
    // generation budget applied above.
    system.UpdateMemoryBudget(second, false, false);
    EXPECT_EQ(0x8000000u, substanceHandleGetMemoryBudget(second->GetSubstanceHandle()));
    system.UpdateMemoryBudget(second, true, true); // raised to 3: no limit
    EXPECT_EQ(3, second->GetGenerationCacheSize());
    EXPECT_EQ(0u, substanceHandleGetMemoryBudget(second->GetSubstanceHandle()));

    // The first computation after linking ends on the idle budget; so does one after ClearCache.
    ProceduralMaterial* fresh = MakeMaterial("Walls");
    ASSERT_TRUE(fresh->RebuildTexturesImmediately());
    EXPECT_EQ(1u, substanceHandleGetMemoryBudget(fresh->GetSubstanceHandle()));
    fresh->SetProceduralFloat("mix", 1.0f);
    ASSERT_TRUE(fresh->RebuildTexturesImmediately());
    // Unlike the first computation after linking, the second leaves the generation budget of 64
    // MiB in place. That makes the return to 1 byte after ClearCache visible.
    EXPECT_EQ(0x4000000u, substanceHandleGetMemoryBudget(fresh->GetSubstanceHandle()));
    fresh->CacheProceduralProperty("mix", true);
    fresh->ClearCache();
    EXPECT_FALSE(fresh->IsProceduralPropertyCached("mix"));
    // The budget and the flag are checked only after this wait, since they settle when the
    // material's work is done.
    system.WaitFor(fresh);
    EXPECT_EQ(1u, substanceHandleGetMemoryBudget(fresh->GetSubstanceHandle()));
    EXPECT_FALSE(fresh->GetFlags() & ProceduralMaterial::kFlagResetBudget);

    // Usage 2 and 3 run the worker at normal priority, the others at the lowest.
    EXPECT_EQ(1, ProceduralMaterial::GetProcessorUsage());
    EXPECT_EQ(Thread::kLowPriority, system.GetWorkerPriority());
    // The processor usage is a static setting shared by all materials. The list ends with 1, the
    // value found above, so later tests start from the same setting.
    for (int usage : {2, 3, 0, 1})
    {
        ProceduralMaterial::SetProcessorUsage(usage);
        EXPECT_EQ(usage, ProceduralMaterial::GetProcessorUsage());
        EXPECT_EQ(usage >= 2 ? Thread::kNormalPriority : Thread::kLowPriority, system.GetWorkerPriority()) << usage;
    }
    DestroySubstanceSystem();
}

TEST_F(ProceduralCloneTest, ALoadBatchIsCompleteOnceItsMaterialsAreUploaded)
{
    SubstanceSystem& system = *GetSubstanceSystem();
    ProceduralMaterial* older = MakeMaterial("Old");
    const uint32_t before = system.GetLoadBatch();
    // Raises the batch number. The material made after it carries the new number, while older
    // keeps the one it was created with.
    GetTextureServices().NotifyProceduralTextureLoadStarted(); // as a load starts
    EXPECT_EQ(before + 1, system.GetLoadBatch());
    ProceduralMaterial* loaded = MakeMaterial("New");
    EXPECT_EQ(system.GetLoadBatch(), loaded->GetLoadBatch());
    EXPECT_EQ(before, older->GetLoadBatch());

    // Waiting work of the earlier batch does not hold up the current one, so the batch still
    // counts as complete.
    system.QueueSubstance(older); // of an earlier batch
    EXPECT_TRUE(system.IsBatchComplete());
    system.QueueSubstance(loaded);
    EXPECT_FALSE(system.IsBatchComplete()); // until Update has uploaded it
    // Starts below the range of a progress value, so the 1.0 at the end must have been written
    // during WaitForBatch.
    float shown = -1.0f;
    SubstanceSystem::BatchProgress progress{&shown, 1.0f, 0.0f, 0.0f};
    system.WaitForBatch(&progress);
    EXPECT_TRUE(system.IsBatchComplete());
    EXPECT_TRUE(loaded->GetTextureOutputs()[0]->HasBeenGenerated());
    EXPECT_EQ(1.0f, shown);
}

} // namespace
} // namespace proceduralclone_tests

namespace proceduralbudget_tests
{
namespace
{
// Lists the cores marked for use. One byte per core lies at offsets 4 to 35: 9 counts as used, 1
// as unused, and another value fails the test.
std::vector<int> UsedCores(const SubstanceHardwareResources& block)
{
    std::vector<int> used;
    for (int core = 0; core < 32; ++core)
    {
        EXPECT_TRUE(block.bytes[4 + core] == 9 || block.bytes[4 + core] == 1) << core;
        if (block.bytes[4 + core] == 9)
            used.push_back(core);
    }
    return used;
}

TEST(SubstanceBudget, TheHardwareBlockUsesTheCoresOfTheProcessorUsage)
{
    std::vector<int> all;
    for (int core = 0; core < 32; ++core)
        all.push_back(core);
    // Usage 1 gives core 0 alone. Usage 2 gives half the processors, rounded down but at least
    // one: 7 processors give 3 cores, and 1 gives 1. Usages 3 and 0 mark all 32 cores, even with 4
    // or 2 processors.
    struct Case
    {
        int usage, processors;
        std::vector<int> cores;
    } cases[] = {
        {1, 8, {0}}, {2, 4, {0, 1}}, {2, 1, {0}}, {2, 7, {0, 1, 2}}, {3, 4, all}, {0, 2, all},
    };
    for (const Case& c : cases)
    {
        const SubstanceHardwareResources block = MakeSubstanceHardwareResources(c.usage, c.processors, 0x1234);
        EXPECT_EQ(c.cores, UsedCores(block)) << c.usage << " on " << c.processors;
        uint32_t budget = 0;
        std::memcpy(&budget, block.bytes + 68, 4);
        EXPECT_EQ(0x1234u, budget);
        // Offsets outside the two fields: 0 to 3 and 36 enclose the core bytes, 67 and 72 enclose
        // the budget at 68 to 71. A write that strays past either field shows up here.
        for (int i : {0, 1, 2, 3, 36, 67, 72, 87})
            EXPECT_EQ(0, block.bytes[i]) << i;
    }
    // Paired by index with sizes: 0, 1 and 2 give 64, 128 and 256 MiB, 3 gives 0 for no limit, and
    // both 4 and -1 give a single byte.
    const uint32_t budgets[] = {0x4000000, 0x8000000, 0x10000000, 0, 1, 1};
    const int sizes[] = {0, 1, 2, 3, 4, -1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(budgets[i], GetCacheSizeBudget(sizes[i])) << sizes[i];
}
} // namespace
} // namespace proceduralbudget_tests
