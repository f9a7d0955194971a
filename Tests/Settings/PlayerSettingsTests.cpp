/*
 * Checks the defaults of PlayerSettings, its stored layout, its reading of older data and the
 * effects it has on color space and cursor. Storage tests write an instance to bytes and read it
 * back sequentially or guided by a type tree, in both byte orders. Several integer fields change
 * while they are transferred, so writing, describing or remapping an object can alter it. Graphics
 * questions are answered by the Device that the fixture installs, steered by two file-level flags
 * that a test must set before it depends on them. Offsets and row numbers follow the stored field
 * order and have to move with it.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Tests/Settings/SettingsTestSupport.h"
#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"

namespace player_settings_tests
{
namespace
{
// Byte positions in the sequential form of a default instance.
const size_t kGlesGraphicsOffset = 12;
// The first four bytes hold a bool and its padding and the following fields take four bytes each,
// so these early offsets do not depend on any string length.
const size_t kIOSGraphicsOffset = 16;
const size_t kResolutionOffset = 20;
// This and the later offsets hold while the strings stored before them keep their default lengths;
// a longer one pushes everything after it back in steps of four.
const size_t kAspectRatiosOffset = 184;
// Five bools and three padding bytes separate this from the aspect ratios: 184 + 5 + 3 = 192.
const size_t kBundleIdentifierOffset = 192;
// From 192, the identifier takes 4 + 23 + 1 bytes and ends at 220, the version takes 4 + 3 + 1 and
// ends at 228, then come the asset count and one padded bool, which gives 236.
const size_t kDefaultStoredSize = 236;

// Swapping the outer and the inner pair turns big-endian bytes into the order of a little-endian
// host, which this helper assumes. The offset needs no alignment, but four bytes must exist from
// there on.
int32_t ReadS32(const dynamic_array<uint8_t>& bytes, size_t at, bool bigEndian)
{
    uint8_t b[4];
    memcpy(b, bytes.data() + at, 4);
    if (bigEndian)
    {
        std::swap(b[0], b[3]);
        std::swap(b[1], b[2]);
    }
    int32_t v;
    memcpy(&v, b, 4);
    return v;
}

// An older stored layout: fields under their former names.
struct OldPlayerSettingsLayout
{
    // The values differ from the current defaults, 1280 against 960 for instance, so a former name
    // that is not recognised shows up as a default in the result.
    int32_t defaultWebScreenWidth = 1280;
    int32_t defaultWebScreenHeight = 720;
    EngineString iPhoneBundleIdentifier = "com.example.oldgame";
    EngineString iPhoneBundleVersion = "2.3";
    bool enableHWStatistics = false;
    int32_t targetResolution = 1;
    // The tree built from this struct carries the current class name, so the fields alone tell the
    // two layouts apart.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        t.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight");
        t.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        t.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        // The align flag pads the single bool byte to four, so targetResolution starts on a word
        // boundary in the bytes and the tree says so as well.
        t.Transfer(enableHWStatistics, "enableHWStatistics", kMetaFlagAlignBytes);
        t.Transfer(targetResolution, "targetResolution");
    }
};

// Logs the instance IDs in the order in which a remap asks for them. Each ID is returned
// unchanged, so the references of the visited object keep their values.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        visited.push_back(id);
        return id;
    }
    std::vector<int32_t> visited;
};

// Both flags keep their value from one test to the next, since SetUp does not reset them.
bool s_DevicePresent = false;
bool s_LinearSupported = false;

// The graphics device as the player settings ask about it.
class Device : public GfxDeviceServices
{
public:
    bool IsDeviceCreated() override { return s_DevicePresent; }
    bool SupportsLinearRendering() override { return s_LinearSupported; }
};

class PlayerSettingsTest : public SettingsObjectTest
{
protected:
    // The base class is set up first and torn down last, so the device is installed and removed
    // while the base fixture is in place.
    void SetUp() override
    {
        SettingsObjectTest::SetUp();
        GetGfxDeviceServicesSlot().Install(&m_Device);
    }
    void TearDown() override
    {
        // The slot was given the address of a fixture member, so it has to be released before the
        // fixture is destroyed.
        GetGfxDeviceServicesSlot().Uninstall(&m_Device);
        // The default cursor is global state; dropping it keeps a cursor set by one test from
        // being seen by the next.
        DestroyCursorState();
        SettingsObjectTest::TearDown();
    }
    Device m_Device;
    PlayerSettings* Make()
    {
        PlayerSettings* s = Create<PlayerSettings>(ClassID_PlayerSettings);
        EXPECT_NE(nullptr, s);
        return s;
    }
};
}

TEST_F(PlayerSettingsTest, NewInstanceHoldsTheDefaults)
{
    PlayerSettings* s = Make();
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("PlayerSettings", s->GetClassName());
    EXPECT_EQ(ClassID_GlobalGameManager, Object::GetSuperClassID(ClassID_PlayerSettings));
    EXPECT_EQ("com.Company.ProductName", s->bundleIdentifier);
    EXPECT_EQ("1.0", s->bundleVersion);
    EXPECT_EQ(1024, s->defaultScreenWidth);
    EXPECT_EQ(768, s->defaultScreenHeight);
    EXPECT_EQ(960, s->defaultScreenWidthWeb);
    EXPECT_EQ(600, s->defaultScreenHeightWeb);
    EXPECT_EQ(60, s->accelerometerFrequency);
    EXPECT_EQ(4, s->defaultScreenOrientation);
    EXPECT_EQ(2, s->targetDevice);
    EXPECT_EQ(-1, s->targetGlesGraphics);
    EXPECT_EQ(-1, s->targetIOSGraphics);
    EXPECT_EQ(0, s->targetResolution);
    EXPECT_EQ(1, s->m_RenderingPath);
    EXPECT_EQ(1, s->m_MobileRenderingPath);
    EXPECT_EQ(0, s->m_ActiveColorSpace);
    EXPECT_EQ(-1, s->iosShowActivityIndicatorOnLoading);
    EXPECT_EQ(2, s->macFullscreenMode);
    // Joined conditions keep the list short, but a failure reports the whole expression and not
    // which field was wrong.
    EXPECT_TRUE(s->m_MTRendering && s->m_UseDX11 && s->submitAnalytics && s->usePlayerLog && s->psp2AcquireBGM);
    EXPECT_FALSE(s->runInBackground || s->gpuSkinning || s->m_MobileMTRendering);
    for (int i = 0; i < AspectRatios::kAspectRatioCount; ++i)
        EXPECT_TRUE(s->m_SupportedAspectRatios.flags[i]) << "aspect ratio " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(s->IsOrientationAllowed(i));
    EXPECT_TRUE(s->companyName.empty() && s->absoluteURL.empty() && s->srcValue.empty());
    EXPECT_TRUE(s->preloadedAssets.empty());
}

TEST_F(PlayerSettingsTest, SequentialLayoutOfTheDefaults)
{
    PlayerSettings* s = Make();
    // Stored order is 4:3, 5:4, 16:10, 16:9, Others, although Others is flag 0. With Others and
    // 5:4 off, the stored bytes are 1 0 1 1 0; writing by flag index would give 0 1 0 1 1, so the
    // two orders cannot be confused.
    s->m_SupportedAspectRatios.flags[AspectRatios::kOthers] = false;
    s->m_SupportedAspectRatios.flags[AspectRatios::k5by4] = false;
    for (bool bigEndian : {false, true})
    {
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*s, bytes, bigEndian ? kSwapEndianess : 0u));
        ASSERT_EQ(kDefaultStoredSize, bytes.size());
        EXPECT_EQ(0, bytes[0]) << "AndroidProfiler";
        // The three bytes are combined with OR, so the result is zero just when every one of them
        // is.
        EXPECT_EQ(0, bytes[1] | bytes[2] | bytes[3]) << "alignment pads with zeros";
        EXPECT_EQ(4, ReadS32(bytes, 4, bigEndian)) << "defaultScreenOrientation";
        EXPECT_EQ(-1, ReadS32(bytes, kGlesGraphicsOffset, bigEndian));
        EXPECT_EQ(60, ReadS32(bytes, 24, bigEndian)) << "accelerometerFrequency";
        // Flags 1 to 4, then flag 0.
        const uint8_t ratios[5] = {1, 0, 1, 1, 0};
        EXPECT_EQ(0, memcmp(bytes.data() + kAspectRatiosOffset, ratios, 5));
        // The string is stored as its length, its characters without a terminator, and padding: 23
        // characters need one pad byte.
        EXPECT_EQ(23, ReadS32(bytes, kBundleIdentifierOffset, bigEndian));
        EXPECT_EQ(0, memcmp(bytes.data() + kBundleIdentifierOffset + 4, "com.Company.ProductName", 23));
        EXPECT_EQ(3, ReadS32(bytes, 220, bigEndian)) << "bundleVersion";
        // Comparing four bytes takes in the literal's terminator, which must match the zero pad
        // byte after "1.0".
        EXPECT_EQ(0, memcmp(bytes.data() + 224, "1.0", 4));
        EXPECT_EQ(0, ReadS32(bytes, 228, bigEndian)) << "no preloaded assets";
    }
}

// Three fields replace old stored codes right after every transfer of them.
TEST_F(PlayerSettingsTest, NormalisesStoredCodesInEveryTransferDirection)
{
    struct Case
    {
        // A pointer to member lets one loop run the same checks on three different fields.
        int32_t PlayerSettings::*field;
        size_t offset;
        int32_t stored;
        int32_t held;
    };
    // Gles code 0 becomes -1, iOS code 9000 becomes 4, and resolution codes 1 and 2 become 6 and
    // 0; the other values pass unchanged. Each replacement maps to itself, as in 1 to 6 to 6, so
    // transferring the same object again changes nothing more.
    const Case cases[] = {
        {&PlayerSettings::targetGlesGraphics, kGlesGraphicsOffset, 0, -1},
        {&PlayerSettings::targetGlesGraphics, kGlesGraphicsOffset, 2, 2},
        {&PlayerSettings::targetGlesGraphics, kGlesGraphicsOffset, -1, -1},
        {&PlayerSettings::targetIOSGraphics, kIOSGraphicsOffset, 9000, 4},
        {&PlayerSettings::targetIOSGraphics, kIOSGraphicsOffset, 4, 4},
        {&PlayerSettings::targetIOSGraphics, kIOSGraphicsOffset, 0, 0},
        {&PlayerSettings::targetResolution, kResolutionOffset, 1, 6},
        {&PlayerSettings::targetResolution, kResolutionOffset, 2, 0},
        {&PlayerSettings::targetResolution, kResolutionOffset, 6, 6},
        {&PlayerSettings::targetResolution, kResolutionOffset, 3, 3},
        {&PlayerSettings::targetResolution, kResolutionOffset, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", stored " << c.stored);
        for (bool bigEndian : {false, true})
        {
            const uint32_t flags = bigEndian ? kSwapEndianess : 0u;
            // The writer writes the held value, then normalises it.
            PlayerSettings* source = Make();
            // Assigning the field directly does not normalise it, so the old code stays in memory
            // until a transfer runs.
            source->*c.field = c.stored;
            dynamic_array<uint8_t> bytes;
            ASSERT_TRUE(WriteObjectToVector(*source, bytes, flags));
            // The old code must reach the bytes, or the two reads below would have nothing to
            // convert. The value in memory is already replaced by the time the write returns.
            EXPECT_EQ(c.stored, ReadS32(bytes, c.offset, bigEndian));
            EXPECT_EQ(c.held, source->*c.field) << "after writing";

            PlayerSettings* sequential = Make();
            ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
            EXPECT_EQ(c.held, sequential->*c.field) << "sequential read";

            TypeTree stored;
            ASSERT_TRUE(StoredTreeOf(*sequential, stored, bigEndian));
            PlayerSettings* guided = Make();
            EXPECT_LE(ReadObjectGuided(*guided, stored, bytes, flags), bytes.size()) << "a guided read never runs past the object";
            EXPECT_EQ(c.held, guided->*c.field) << "guided read";
        }

        // Describing the type runs the object through a transfer as well, so even this call
        // changes the field although no data is read or written.
        PlayerSettings* generated = Make();
        generated->*c.field = c.stored;
        TypeTree tree;
        GenerateTypeTree(*generated, tree, 0);
        EXPECT_EQ(c.held, generated->*c.field) << "type-tree generation";

        // A remap is concerned with references, yet the integer fields of the object are
        // normalised on the way. The functor is not inspected here; it just gives the remap
        // something to call.
        PlayerSettings* remapped = Make();
        remapped->*c.field = c.stored;
        PPtrRemapTransfer remap(0, false);
        RecordingFunctor functor;
        remap.SetGenerateIDFunctor(&functor);
        remapped->TransferRemapPPtrs(remap);
        EXPECT_EQ(c.held, remapped->*c.field) << "reference remap";
    }
}

TEST_F(PlayerSettingsTest, ConsistencyCheckClampsRenderingPathAndColorSpace)
{
    // Columns are the path and space put in, then the path and space expected. The path is limited
    // to 0 to 3 and the color space to 0 to 1: {7, 5} ends as 3 and 1, {-2, -1} as 0 and 0, and
    // {2, 1} stays as it is.
    const struct
    {
        int32_t renderingPath, colorSpace, expectedPath, expectedSpace;
    } cases[] = {{7, 5, 3, 1}, {-2, -1, 0, 0}, {2, 1, 2, 1}, {0, 0, 0, 0}, {3, 2, 3, 1}, {4, -7, 3, 0}};
    for (const auto& c : cases)
    {
        PlayerSettings* s = Make();
        s->m_RenderingPath = c.renderingPath;
        s->m_ActiveColorSpace = c.colorSpace;
        // 9 lies outside the range enforced on m_RenderingPath, so a clamp applied to this field
        // too would be visible.
        s->m_MobileRenderingPath = 9;
        s->CheckConsistency();
        EXPECT_EQ(c.expectedPath, s->m_RenderingPath) << c.renderingPath;
        EXPECT_EQ(c.expectedSpace, s->m_ActiveColorSpace) << c.colorSpace;
        EXPECT_EQ(9, s->m_MobileRenderingPath) << "not clamped";
    }
}

TEST_F(PlayerSettingsTest, OrientationFlagsAndOutOfRangeIndices)
{
    PlayerSettings* s = Make();
    // Portrait and landscape left are on and the other two off, so indices 0 and 3 must answer
    // true and 1 and 2 false.
    s->allowedAutorotateToPortrait = true;
    s->allowedAutorotateToPortraitUpsideDown = false;
    s->allowedAutorotateToLandscapeRight = false;
    s->allowedAutorotateToLandscapeLeft = true;
    CapturedMessages messages;
    EXPECT_TRUE(s->IsOrientationAllowed(0));
    EXPECT_FALSE(s->IsOrientationAllowed(1));
    EXPECT_FALSE(s->IsOrientationAllowed(2));
    EXPECT_TRUE(s->IsOrientationAllowed(3));
    EXPECT_EQ(0u, messages.Count());
    // 4 is the first index after the valid ones and -1 the last before them. Each returns false
    // and logs one message, which makes the two counted below; valid indices log nothing, even
    // when the answer is false.
    EXPECT_FALSE(s->IsOrientationAllowed(4));
    EXPECT_FALSE(s->IsOrientationAllowed(-1));
    EXPECT_EQ(2u, messages.CountOf("orientation out of range"));
}

TEST_F(PlayerSettingsTest, ActiveColorSpaceNeedsLinearSupport)
{
    PlayerSettings* s = Make();
    s->m_ActiveColorSpace = 1;
    s_LinearSupported = false;
    // The desired value reports the setting as stored. The active value drops to 0 when the device
    // cannot render in linear space and follows the setting again once it can, without any reload.
    EXPECT_EQ(1, s->GetDesiredColorSpace());
    EXPECT_EQ(0, s->GetActiveColorSpace());
    s_LinearSupported = true;
    EXPECT_EQ(1, s->GetActiveColorSpace());

    // The engine-wide query follows the manager in slot 0.
    GameManager* previous = GetManagerFromContext(kPlayerSettingsIndex);
    SetManagerInContext(kPlayerSettingsIndex, s);
    EXPECT_EQ(s, GetPlayerSettingsPtr());
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
    // The engine-wide answer follows the field at once, with no wake call in between. Linear
    // support is still on here, so the change to gamma comes from the setting alone.
    s->m_ActiveColorSpace = 0;
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    // The checks above are EXPECTs, so a failure still reaches this line and the shared context
    // gets its earlier manager back.
    SetManagerInContext(kPlayerSettingsIndex, previous);
}

TEST_F(PlayerSettingsTest, GuidedReadFindsFieldsUnderFormerNames)
{
    OldPlayerSettingsLayout old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    dynamic_array<uint8_t> bytes = WriteSequential(old, 0);

    PlayerSettings* s = Make();
    // Any value other than the default would do: it shows that a field missing from the tree keeps
    // what the instance held before the read.
    s->companyName = "kept";
    CapturedMessages messages;
    EXPECT_LE(ReadObjectGuided(*s, tree, bytes, 0), bytes.size()) << "a guided read never runs past the object";
    EXPECT_EQ(0u, messages.Count());
    EXPECT_EQ("com.example.oldgame", s->bundleIdentifier);
    EXPECT_EQ("2.3", s->bundleVersion);
    // The old web size lands in the web fields, while defaultScreenWidth at the end keeps its
    // default of 1024.
    EXPECT_EQ(1280, s->defaultScreenWidthWeb);
    EXPECT_EQ(720, s->defaultScreenHeightWeb);
    // The stored enableHWStatistics is false and the default of submitAnalytics is true, so false
    // can just come from the old field.
    EXPECT_FALSE(s->submitAnalytics);
    // The old layout stores 1, which becomes 6 by the rule for replaced resolution codes.
    EXPECT_EQ(6, s->targetResolution) << "normalised on the guided read too";
    EXPECT_EQ("kept", s->companyName) << "absent from the stored tree";
    EXPECT_EQ(1024, s->defaultScreenWidth);
}

TEST_F(PlayerSettingsTest, RoundTripsSequentiallyAndThroughStoredTreesInBothByteOrders)
{
    // These three serve as targets for references. Their instance IDs are compared afterwards, not
    // their contents, so it does not matter that none of them is a texture.
    PlayerSettings* cursor = Make();
    PlayerSettings* splash = Make();
    PlayerSettings* asset = Make();
    PlayerSettings* source = Make();
    source->AndroidProfiler = true;
    source->defaultScreenOrientation = 2;
    // 3 is not one of the replaced codes, so the value read back can be compared directly with the
    // one set here.
    source->targetIOSGraphics = 3;
    source->accelerometerFrequency = 0;
    source->companyName = "Studio";
    source->productName = "Game Name";
    source->cloudProjectId = "abc-123";
    source->defaultCursor = PPtr<Object>(cursor);
    // Both numbers are exact in binary floating point, which allows the plain equality checks
    // below.
    source->cursorHotspot = Vector2f(3.5f, -2.25f);
    source->defaultScreenWidth = 1920;
    source->m_RenderingPath = 2;
    source->m_ActiveColorSpace = 1;
    source->m_Stereoscopic3D = true;
    source->iosAppInBackgroundBehavior = 2;
    source->allowedAutorotateToLandscapeLeft = false;
    source->overrideIPodMusic = true;
    source->prepareIOSForRecording = true;
    source->reservedFlag = true;
    source->visibleInBackground = true;
    source->d3d11FullscreenMode = 3;
    // The top bit is set, so a change of sign or width during storage would show.
    source->xboxSpeechDB = 0x80000001u;
    source->xboxEnableGuest = true;
    source->xboxOneResolution = 5;
    source->ps3SplashScreen = PPtr<Object>(splash);
    source->psp2PowerMode = 7;
    source->m_SupportedAspectRatios.flags[AspectRatios::k16by9] = false;
    source->bundleIdentifier = "org.example.game";
    source->bundleVersion = "10.2.1";
    source->preloadedAssets.push_back(PPtr<Object>(asset));
    source->preloadedAssets.push_back(PPtr<Object>(cursor));
    source->xboxOneDisableKinectGpuReservation = true;

    // Compares with literal values and not with source, so a change that writing makes to source
    // cannot hide an error. It returns void, as ASSERT requires; a failed ASSERT leaves the lambda
    // but not the test.
    auto expectSame = [&](const PlayerSettings& r) {
        EXPECT_TRUE(r.AndroidProfiler);
        EXPECT_EQ(2, r.defaultScreenOrientation);
        EXPECT_EQ(3, r.targetIOSGraphics);
        EXPECT_EQ(0, r.accelerometerFrequency);
        EXPECT_EQ("Studio", r.companyName);
        EXPECT_EQ("Game Name", r.productName);
        EXPECT_EQ("abc-123", r.cloudProjectId);
        EXPECT_EQ(cursor->GetInstanceID(), r.defaultCursor.GetInstanceID());
        EXPECT_EQ(3.5f, r.cursorHotspot.x);
        EXPECT_EQ(-2.25f, r.cursorHotspot.y);
        EXPECT_EQ(1920, r.defaultScreenWidth);
        EXPECT_EQ(2, r.m_RenderingPath);
        EXPECT_EQ(1, r.m_ActiveColorSpace);
        EXPECT_TRUE(r.m_Stereoscopic3D);
        EXPECT_EQ(2, r.iosAppInBackgroundBehavior);
        EXPECT_FALSE(r.allowedAutorotateToLandscapeLeft);
        EXPECT_TRUE(r.overrideIPodMusic && r.prepareIOSForRecording && r.reservedFlag && r.visibleInBackground);
        EXPECT_EQ(3, r.d3d11FullscreenMode);
        EXPECT_EQ(0x80000001u, r.xboxSpeechDB);
        EXPECT_TRUE(r.xboxEnableGuest);
        EXPECT_EQ(5, r.xboxOneResolution);
        EXPECT_EQ(splash->GetInstanceID(), r.ps3SplashScreen.GetInstanceID());
        EXPECT_EQ(7, r.psp2PowerMode);
        EXPECT_FALSE(r.m_SupportedAspectRatios.flags[AspectRatios::k16by9]);
        EXPECT_TRUE(r.m_SupportedAspectRatios.flags[AspectRatios::kOthers]);
        EXPECT_EQ("org.example.game", r.bundleIdentifier);
        EXPECT_EQ("10.2.1", r.bundleVersion);
        // Must hold before the two elements are indexed.
        ASSERT_EQ(2u, r.preloadedAssets.size());
        EXPECT_EQ(asset->GetInstanceID(), r.preloadedAssets[0].GetInstanceID());
        EXPECT_EQ(cursor->GetInstanceID(), r.preloadedAssets[1].GetInstanceID());
        EXPECT_TRUE(r.xboxOneDisableKinectGpuReservation);
        EXPECT_FALSE(r.metroEnableLowLatencyPresentationAPI);
    };

    for (bool bigEndian : {false, true})
    {
        const uint32_t flags = bigEndian ? kSwapEndianess : 0u;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, flags));
        // The last stored field is a bool, so a total divisible by four depends on the padding
        // after it.
        EXPECT_EQ(0u, bytes.size() % 4);
        CapturedMessages messages;
        PlayerSettings* sequential = Make();
        ASSERT_TRUE(ReadObjectFromVector(*sequential, bytes, flags));
        expectSame(*sequential);

        TypeTree stored;
        ASSERT_TRUE(StoredTreeOf(*source, stored, bigEndian));
        PlayerSettings* guided = Make();
        EXPECT_LE(ReadObjectGuided(*guided, stored, bytes, flags), bytes.size()) << "a guided read never runs past the object";
        expectSame(*guided);
        EXPECT_EQ(0u, messages.Count());
    }
}

TEST_F(PlayerSettingsTest, TypeTreeNamesTypesAndAlignment)
{
    PlayerSettings* s = Make();
    TypeTree tree;
    GenerateTypeTree(*s, tree, 0);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("PlayerSettings", root.Type());
    EXPECT_EQ(6, root.GetNode().m_Version);
    // A field added, removed or moved in the stored form changes this count, and it also shifts
    // the row numbers below and the byte offsets at the top.
    EXPECT_EQ(71, CountTypeTreeChildren(root));

    std::vector<TypeTreeIterator> rows;
    // Copies the siblings into a vector so that rows can be reached by number. Rows count from 1
    // and the vector from 0, hence the row - 1 below.
    for (TypeTreeIterator it = root.Children(); !it.IsNull(); it = it.Next())
        rows.push_back(it);
    ASSERT_EQ(71u, rows.size());
    // Name and type are the stored ones and may differ from the member: overrideIPodMusic is
    // stored as "Override IPod Music", and a PPtr<Object> member appears as PPtr<Texture2D>.
    // Changing such a string changes the stored form even when the member stays the same.
    const struct
    {
        int row;
        const char* name;
        const char* type;
    } expected[] = {
        {1, "AndroidProfiler", "bool"},       {5, "targetIOSGraphics", "int"},
        {11, "defaultCursor", "PPtr<Texture2D>"}, {12, "cursorHotspot", "Vector2f"},
        {19, "m_ActiveColorSpace", "int"},    {39, "Override IPod Music", "bool"},
        {40, "Prepare IOS For Recording", "bool"}, {47, "gpuSkinning", "bool"},
        {57, "xboxSpeechDB", "unsigned int"}, {61, "ps3SplashScreen", "PPtr<Texture2D>"},
        {65, "m_SupportedAspectRatios", "AspectRatios"}, {66, "bundleIdentifier", "string"},
        {68, "preloadedAssets", "vector"},    {71, "xboxOneDisableKinectGpuReservation", "bool"},
    };
    for (const auto& e : expected)
    {
        EXPECT_STREQ(e.name, rows[e.row - 1].Name()) << "row " << e.row;
        EXPECT_STREQ(e.type, rows[e.row - 1].Type()) << "row " << e.row;
    }
    // rows[11] is row 12, cursorHotspot.
    EXPECT_EQ(0x200000u, rows[11].GetNode().m_MetaFlag & 0x200000u);
    EXPECT_STREQ("float", root.FindByPath("cursorHotspot.y").Type());
    EXPECT_STREQ("PPtr<Object>", root.FindByPath("preloadedAssets.Array.data").Type());

    // The rows followed by an alignment carry the align flag.
    const int alignedRows[] = {1, 7, 23, 34, 53, 56, 59, 60, 64, 71};
    for (int row = 1; row <= 71; ++row)
    {
        // The comparison works both ways: a listed row without the flag fails, and so does an
        // unlisted row with it.
        const bool aligned = std::find(std::begin(alignedRows), std::end(alignedRows), row) != std::end(alignedRows);
        // String rows are left out, so the list of aligned rows makes no statement about them.
        const bool isString = strcmp(rows[row - 1].Type(), "string") == 0;
        if (!isString)
        {
            EXPECT_EQ(aligned, (rows[row - 1].GetNode().m_MetaFlag & 0x4000u) != 0) << "row " << row;
        }
    }

    // The children follow the stored order, with Others last although it is flag 0.
    const char* const ratioNames[] = {"4:3", "5:4", "16:10", "16:9", "Others"};
    TypeTreeIterator ratio = rows[64].Children();
    for (const char* name : ratioNames)
    {
        ASSERT_FALSE(ratio.IsNull());
        EXPECT_STREQ(name, ratio.Name());
        EXPECT_STREQ("bool", ratio.Type());
        ratio = ratio.Next();
    }
    // Row 65 itself is not among the aligned rows; the flag on its last child accounts for the
    // three bytes that pad five bools to eight.
    EXPECT_EQ(0x4000u, rows[64].Children().Last().GetNode().m_MetaFlag & 0x4000u);
}

TEST_F(PlayerSettingsTest, ReferenceRemapVisitsCursorSplashThenPreloadedAssets)
{
    PlayerSettings* s = Make();
    // Plain IDs are enough because the functor just records them. Four distinct values make both
    // the order and a missing or repeated visit visible.
    s->defaultCursor.SetInstanceID(-100);
    s->ps3SplashScreen.SetInstanceID(-200);
    s->preloadedAssets.push_back(PPtr<Object>(-300));
    s->preloadedAssets.push_back(PPtr<Object>(-400));
    RecordingFunctor functor;
    PPtrRemapTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&functor);
    s->TransferRemapPPtrs(remap);
    // The order is that of the stored fields: cursor at row 11, splash screen at row 61, asset
    // list at row 68, with list elements from front to back.
    EXPECT_EQ((std::vector<int32_t>{-100, -200, -300, -400}), functor.visited);
}

TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedOnlyForTexturesAndLoadModesWithADevice)
{
    Object* texture = Object::CreateByClassID(ClassID_Texture2D, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, texture);
    // The texture is created directly and not through Make, so it has to be added to the fixture's
    // object list by hand.
    m_Objects.push_back(texture);
    PlayerSettings* notATexture = Make();
    PlayerSettings* s = Make();
    s->defaultCursor = PPtr<Object>(texture);
    s->cursorHotspot = Vector2f(4, 9);
    // Starts from no cursor at all, otherwise the first two checks could not tell an untouched
    // cursor from one that was just applied.
    DestroyCursorState();

    // The device is present for these three modes, so the load mode is the one reason left for not
    // applying the cursor. The next step reverses this, with a mode that applies it but no device.
    s_DevicePresent = true;
    for (AwakeFromLoadMode mode : {kAwakeDefault, kAwakeIntegratedFromFile, kAwakeInstantiated})
        s->OnCreatedOrLoaded(mode);
    EXPECT_FALSE(IsDefaultCursorSet()) << "new, integrated and cloned objects leave the cursor";
    s_DevicePresent = false;
    s->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    EXPECT_FALSE(IsDefaultCursorSet()) << "no graphics device";

    s_DevicePresent = true;
    s->OnCreatedOrLoaded(kAwakeLoadedFromFile);
    // ASSERT, because the lines below read the default cursor and need one to be set.
    ASSERT_TRUE(IsDefaultCursorSet());
    EXPECT_EQ(texture->GetInstanceID(), GetDefaultCursor().textureInstanceID);
    EXPECT_EQ(4.0f, GetDefaultCursor().hotspotX);
    EXPECT_EQ(9.0f, GetDefaultCursor().hotspotY);
    // A new hotspot makes the second load mode visible: if it were ignored, x would still be 4.
    s->cursorHotspot = Vector2f(5, 7);
    s->OnCreatedOrLoaded(kAwakeLoadedOnLoadingThread);
    EXPECT_EQ(5.0f, GetDefaultCursor().hotspotX) << "the main data load applies it too";

    // Calls ApplyDefaultCursor directly, which leaves the load mode out of the question, and the
    // device is still present. A reference to an object that is not a texture and an empty
    // reference both keep the earlier cursor, texture and hotspot alike.
    s->defaultCursor = PPtr<Object>(notATexture);
    s->ApplyDefaultCursor();
    s->defaultCursor = PPtr<Object>();
    s->ApplyDefaultCursor();
    EXPECT_EQ(texture->GetInstanceID(), GetDefaultCursor().textureInstanceID) << "no texture: the cursor stays";
    EXPECT_EQ(5.0f, GetDefaultCursor().hotspotX);
}
} // namespace player_settings_tests
