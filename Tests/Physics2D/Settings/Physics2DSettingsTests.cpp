/*
 * Exercises the 2D physics settings object that the fixture shares as `settings`: its defaults,
 * its clamping setters, its stored form, and how a change reaches the solver record and the live
 * Box2D world. Small structs that report the settings' type name play the part of stored files; a
 * value tree and bytes are written from them and read back into the live object. Reading keeps raw
 * values and CheckConsistency brings them into range, so the load tests call it before they look
 * for clamped numbers. Bodies made directly in Box2D are remembered by the fixture and destroyed
 * before the base teardown.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace physics2d_settings_tests
{
using namespace Physics2DTest;

// Settings as an older file stored them: the callback switch under its former name.
struct OldPhysics2DSettings
{
    // Differs from the default gravity of (0, -9.81), so finding it after a load proves that it
    // came from the bytes.
    Vector2f gravity = Vector2f(1.0f, -4.0f);
    // Below the minimum of one, so the consistency check has to raise it to 1 after the load.
    int velocityIterations = 0;
    bool deleteStopsCallbacks = true;

    static const char* GetTypeString() { return "Physics2DSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        // This name is absent from the field list the settings write today, so the value can
        // arrive only if the reader maps the former name to the new field.
        transfer.Transfer(deleteStopsCallbacks, "m_DeleteStopsCallbacks");
    }
};

// Values a damaged or hand-edited file may hold.
struct BadPhysics2DSettings
{
    // With the exception of the angular correction, the values here break a limit: the iteration
    // counts end as 1, NaN and -2 as 0.0001, the penetration of 5 as 1, and 1e9 as 1000000.
    int velocityIterations = -3;
    int positionIterations = 0;
    float maxLinearCorrection = std::numeric_limits<float>::quiet_NaN();
    // Lies within the range on purpose: it must survive the check, which shows that one bad field
    // does not throw the others back to their defaults.
    float maxAngularCorrection = 0.5f;
    float minPenetrationForPenalty = 5.0f;
    float baumgarteScale = 1e9f;
    float timeToSleep = -2.0f;

    static const char* GetTypeString() { return "Physics2DSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        transfer.Transfer(positionIterations, "m_PositionIterations");
        transfer.Transfer(maxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(maxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(minPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(baumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(timeToSleep, "m_TimeToSleep");
    }
};

// Walks from the first child along its siblings and does not descend, so the parts inside a
// compound field such as m_Gravity are not listed. A node without children gives an empty vector.
std::vector<std::string> ChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}

class Physics2DSettingsTest : public Physics2DFixture
{
protected:
    void TearDown() override
    {
        // A test may end without a world; the stored pointers are then dropped without being used.
        if (b2World* world = GetPhysics2DWorld())
        {
            for (b2Body* body : bodies)
                world->DestroyBody(body);
        }
        // DestroyBody frees the body, so the pointers must not outlive the loop above.
        bodies.clear();
        Physics2DFixture::TearDown();
    }

    // Makes a body without fixtures, so no contact can wake it and its awake state reflects only
    // what the test does. The body is recorded for TearDown; a test must not destroy it itself.
    b2Body* NewBody(b2BodyType type, float gravityScale, bool awake)
    {
        b2BodyDef def;
        def.type = type;
        def.gravityScale = gravityScale;
        def.awake = awake;
        b2Body* body = GetPhysics2DWorld()->CreateBody(&def);
        bodies.push_back(body);
        return body;
    }

    std::vector<b2Body*> bodies;
};

TEST_F(Physics2DSettingsTest, ResetGivesTheDefaultsAndTheStoredFieldOrder)
{
    EXPECT_EQ(Vector2f(0.0f, -9.81f), settings->GetGravity());
    EXPECT_EQ(8, settings->GetVelocityIterations());
    EXPECT_EQ(3, settings->GetPositionIterations());
    // Paired by index with the getters in `actual`. A new entry must go into both arrays at the
    // same position, because the loop takes its length from this one.
    const float expected[] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    const float actual[] = {settings->GetVelocityThreshold(),  settings->GetMaxLinearCorrection(),   settings->GetMaxAngularCorrection(),
                            settings->GetMaxTranslationSpeed(), settings->GetMaxRotationSpeed(),     settings->GetMinPenetrationForPenalty(),
                            settings->GetBaumgarteScale(),     settings->GetBaumgarteTOIScale(),     settings->GetTimeToSleep(),
                            settings->GetLinearSleepTolerance(), settings->GetAngularSleepTolerance()};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << i;
    EXPECT_TRUE(settings->GetRaycastsHitTriggers());
    EXPECT_TRUE(settings->GetRaycastsStartInColliders());
    EXPECT_FALSE(settings->GetChangeStopsCallbacks());
    ASSERT_EQ(32u, settings->GetLayerCollisionMatrix().size());
    // A set bit means that the two layers collide, so a full row lets its layer meet all 32.
    for (uint32_t row : settings->GetLayerCollisionMatrix())
        EXPECT_EQ(0xFFFFFFFFu, row);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(0, 31));

    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    // Vector equality compares position as well as content, so moving a field in the settings'
    // Transfer fails here even when no name changes.
    const std::vector<std::string> names = {
        "m_Gravity", "m_DefaultMaterial", "m_VelocityIterations", "m_PositionIterations", "m_VelocityThreshold", "m_MaxLinearCorrection",
        "m_MaxAngularCorrection", "m_MaxTranslationSpeed", "m_MaxRotationSpeed", "m_MinPenetrationForPenalty", "m_BaumgarteScale",
        "m_BaumgarteTimeOfImpactScale", "m_TimeToSleep", "m_LinearSleepTolerance", "m_AngularSleepTolerance", "m_RaycastsHitTriggers",
        "m_RaycastsStartInColliders", "m_ChangeStopsCallbacks", "m_LayerCollisionMatrix"};
    EXPECT_EQ(names, ChildNames(tree.Root()));
}

TEST_F(Physics2DSettingsTest, IterationSettersKeepAtLeastOne)
{
    struct Case
    {
        int given;
        int stored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {20, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // The two counts have separate setters but share the lower limit: 0 and -5 become 1, while
        // 20 passes through unchanged.
        settings->SetVelocityIterations(c.given);
        settings->SetPositionIterations(c.given);
        EXPECT_EQ(c.stored, settings->GetVelocityIterations());
        EXPECT_EQ(c.stored, settings->GetPositionIterations());
    }
}

// Plain function pointers rather than member-function pointers: GCC 12 with
// -fsanitize=undefined at -O1 reads an unwritten spill slot for `this` on the
// non-virtual branch of a member-pointer call.
#define ORVIX_TUNING_ACCESSORS(Name)                                      \
    [](Physics2DSettings& s, float value) { s.Set##Name(value); },        \
        [](const Physics2DSettings& s) { return s.Get##Name(); }

// The cases show a lower bound of 0.0001 and an upper bound of 1000000, except for the
// penetration, which stops at 1. NaN has to be caught too: comparisons with it are false, so a
// clamp built carelessly from them could let it through. It ends at the lower bound.
TEST_F(Physics2DSettingsTest, TuningSettersClampIntoTheirRange)
{
    struct Case
    {
        const char* name;
        // The lambdas from the macro capture nothing, which is what lets them convert to plain
        // function pointers.
        void (*set)(Physics2DSettings&, float);
        float (*get)(const Physics2DSettings&);
        float given;
        float stored;
    } cases[] = {
        {"angular correction 0", ORVIX_TUNING_ACCESSORS(MaxAngularCorrection), 0.0f, 0.0001f},
        {"baumgarte huge", ORVIX_TUNING_ACCESSORS(BaumgarteScale), 5000000.0f, 1000000.0f},
        {"penetration 3", ORVIX_TUNING_ACCESSORS(MinPenetrationForPenalty), 3.0f, 1.0f},
        {"penetration tiny", ORVIX_TUNING_ACCESSORS(MinPenetrationForPenalty), -1.0f, 0.0001f},
        {"threshold NaN", ORVIX_TUNING_ACCESSORS(VelocityThreshold), std::numeric_limits<float>::quiet_NaN(), 0.0001f},
        {"sleep time kept", ORVIX_TUNING_ACCESSORS(TimeToSleep), 2.5f, 2.5f},
        {"toi scale kept", ORVIX_TUNING_ACCESSORS(BaumgarteTOIScale), 0.5f, 0.5f},
        {"translation huge", ORVIX_TUNING_ACCESSORS(MaxTranslationSpeed), 2e6f, 1e6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Settings are not reset between cases. That is harmless because a case writes the very
        // property it then reads.
        c.set(*settings, c.given);
        EXPECT_FLOAT_EQ(c.stored, c.get(*settings));
    }
}
#undef ORVIX_TUNING_ACCESSORS

TEST_F(Physics2DSettingsTest, TuningValuesReachTheSolverRecordInRadians)
{
    // Angles are set in degrees and reach the solver record in radians: 90 becomes 90 * pi / 180 =
    // 1.5708.
    settings->SetMaxAngularCorrection(90.0f);
    settings->SetMaxRotationSpeed(180.0f);
    settings->SetMaxTranslationSpeed(3.0f);
    settings->SetAngularSleepTolerance(45.0f);
    settings->SetMinPenetrationForPenalty(0.05f);
    const Physics2DSolverTuning& tuning = GetPhysics2DSolverTuning();
    EXPECT_NEAR(1.5707963f, tuning.maxAngularCorrection, 1e-5f);
    EXPECT_NEAR(3.1415926f, tuning.maxRotation, 1e-5f);
    // The tolerance is wider than for the plain angle because squaring a value near 3.14 enlarges
    // its rounding error about sixfold.
    EXPECT_NEAR(3.1415926f * 3.1415926f, tuning.maxRotationSquared, 1e-4f);
    EXPECT_FLOAT_EQ(3.0f, tuning.maxTranslation);
    // The square is stored beside the limit, so both must change together: 3 gives 9.
    EXPECT_FLOAT_EQ(9.0f, tuning.maxTranslationSquared);
    EXPECT_NEAR(0.7853981f, tuning.angularSleepTolerance, 1e-5f);
    // The penetration setting is passed on unscaled as the polygon radius.
    EXPECT_FLOAT_EQ(0.05f, tuning.polygonRadius);
    // Reset also refreshes the solver record, unlike the world's gravity, which waits for
    // OnCreatedOrLoaded.
    settings->Reset();
    EXPECT_FLOAT_EQ(0.01f, GetPhysics2DSolverTuning().polygonRadius);
}

// A bouncy ball dropped at 0.5 onto a bouncy floor: whether it comes back up depends only on the
// velocity threshold, which existing fixtures and contacts take on at once and new fixtures carry.
TEST_F(Physics2DSettingsTest, TheVelocityThresholdDecidesWhetherASlowImpactBounces)
{
    PhysicsMaterial2D* rubber = PhysicsMaterial2D::Create("Rubber");
    rubber->SetBounciness(1.0f);
    // Set before any collider is made, so that the floor and the ball, which name no material of
    // their own, pick up the bounciness of 1.
    settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>(rubber));
    struct Case
    {
        const char* name;
        float threshold;
        bool setBeforeTheCollidersExist;
        bool bounces;
    } cases[] = {
        {"default threshold", 1.0f, false, false},
        {"lowered on live fixtures", 0.1f, false, true},
        {"lowered before the fixtures", 0.25f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases that test live fixtures start from 1.0 here and get their real threshold only
        // after the colliders exist. In the last case the second call repeats the value already
        // set.
        settings->SetVelocityThreshold(c.setBeforeTheCollidersExist ? c.threshold : 1.0f);
        GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        BoxCollider2D* floorBox = AddBox(*floor, Vector2f(10.0f, 1.0f));
        // The floor's top lies at -0.5 + 0.5 = 0 and the ball's lowest point at 0.6 - 0.5 = 0.1,
        // so the ball starts clear of the floor and has to travel 0.1 before it hits.
        GameObject* ball = Make("Ball", Vector3f(0.0f, 0.6f, 0.0f));
        Rigidbody2D* body = AddBody(*ball);
        // Without gravity the ball arrives at exactly the speed given below, 0.5. That is under
        // the threshold of 1.0 and over 0.1 and 0.25, which decides the outcome of the cases.
        body->SetGravityScale(0.0f);
        CircleCollider2D* circle = AddCircle(*ball, 0.5f);
        settings->SetVelocityThreshold(c.threshold);
        // Stops the test before GetFixture(0) is used on a collider that has no shape.
        ASSERT_EQ(1, circle->GetShapeCount());
        EXPECT_FLOAT_EQ(c.threshold, circle->GetFixture(0)->GetRestitutionThreshold());
        EXPECT_FLOAT_EQ(c.threshold, floorBox->GetFixture(0)->GetRestitutionThreshold());
        body->SetVelocity(Vector2f(0.0f, -0.5f));
        // Starts below the launch velocity of -0.5, so the first step already replaces it.
        float highest = -1.0f;
        for (int i = 0; i < 50; ++i)
        {
            Step(1);
            highest = std::max(highest, body->GetVelocity().y);
        }
        // A full rebound gives about 0.5 upward and a dead stop about 0, so 0.3 separates the two
        // with room for solver error.
        EXPECT_EQ(c.bounces, highest > 0.3f) << "highest upward speed " << highest;
        // Clears the scene for the next case; a leftover floor or ball would disturb its impact.
        SceneTest::DeleteMadeGameObjects(made);
    }
    // The settings must let go of the material before it is destroyed, or they would go on
    // referring to a dead object.
    settings->SetDefaultMaterial(PPtr<PhysicsMaterial2D>());
    DestroySingleObject(rubber);
}

TEST_F(Physics2DSettingsTest, AThresholdChangeReachesContactsAlreadyTouching)
{
    GameObject* floor = Make("Floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddBox(*floor, Vector2f(10.0f, 1.0f));
    // The ball's lowest point is at -0.01, slightly inside the floor, so a single step is enough
    // to create the contact.
    GameObject* ball = Make("Ball", Vector3f(0.0f, 0.49f, 0.0f));
    AddBody(*ball);
    AddCircle(*ball, 0.5f);
    Step(1);
    b2Contact* contact = GetPhysics2DWorld()->GetContactList();
    ASSERT_NE(nullptr, contact);
    EXPECT_FLOAT_EQ(1.0f, contact->GetRestitutionThreshold());
    // No step follows this call. Box2D mixes the threshold into a contact when the contact is
    // created, so the existing one changes only if the setter updates it directly.
    settings->SetVelocityThreshold(0.3f);
    EXPECT_FLOAT_EQ(0.3f, contact->GetRestitutionThreshold());
}

TEST_F(Physics2DSettingsTest, LoadedValuesOutOfRangeAreClampedByTheConsistencyCheck)
{
    BadPhysics2DSettings bad;
    TypeTree tree;
    GenerateValueTree(bad, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(bad, 0);
    // The tree describes the bytes, so the reader can match fields by name although the struct
    // holds only some of the settings' fields.
    SceneTransferTest::ReadObjectGuided(*settings, tree, bytes, 0);
    EXPECT_EQ(-3, settings->GetVelocityIterations()) << "read as stored";
    // The read leaves -3 in place; only this call enforces the limits that the setters apply at
    // once.
    settings->CheckConsistency();
    EXPECT_EQ(1, settings->GetVelocityIterations());
    EXPECT_EQ(1, settings->GetPositionIterations());
    EXPECT_FLOAT_EQ(0.0001f, settings->GetMaxLinearCorrection());
    EXPECT_FLOAT_EQ(1.0f, settings->GetMinPenetrationForPenalty());
    EXPECT_FLOAT_EQ(1000000.0f, settings->GetBaumgarteScale());
    EXPECT_FLOAT_EQ(0.0001f, settings->GetTimeToSleep());
    EXPECT_FLOAT_EQ(0.5f, settings->GetMaxAngularCorrection()) << "values in range stay";
}

TEST_F(Physics2DSettingsTest, IgnoringLayersChangesBothEntriesAndChecksTheRange)
{
    settings->IgnoreLayerCollision(3, 7, true);
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(7, 3));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(3, 7));
    // The pair is stored twice: row 3 loses bit 7 (0xFFFFFF7F) and row 7 loses bit 3 (0xFFFFFFF7).
    // Changing one entry alone would make the answer depend on the argument order.
    EXPECT_EQ(0xFFFFFFFFu & ~(1u << 7), settings->GetLayerCollisionMatrix()[3]);
    EXPECT_EQ(0xFFFFFFFFu & ~(1u << 3), settings->GetLayerCollisionMatrix()[7]);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 6));
    // Undone with the layers swapped, which must clear both entries again; the full rows expected
    // further down rely on it.
    settings->IgnoreLayerCollision(7, 3, false);
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(3, 7));

    CapturedConsole console;
    // 32 is the first number past the last layer. The call must report the error and leave the
    // valid layer's row untouched as well.
    settings->IgnoreLayerCollision(3, 32, true);
    EXPECT_TRUE(console.Contains("Failed IgnoreLayerCollision : layer numbers must be between 0 and 31"));
    for (uint32_t row : settings->GetLayerCollisionMatrix())
        EXPECT_EQ(0xFFFFFFFFu, row);
    // An invalid layer reads as not ignored, with a message rather than an index before the first
    // row.
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(-1, 0));
    EXPECT_TRUE(console.Contains("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
}

TEST_F(Physics2DSettingsTest, SettingsRoundTripInEveryForm)
{
    // The values set here differ from the defaults, so a field lost on the way shows up as a
    // default in the copy.
    settings->IgnoreLayerCollision(4, 9, true);
    settings->SetVelocityIterations(17);
    settings->SetGravity(Vector2f(2.0f, -3.0f));
    settings->SetMaxRotationSpeed(90.0f);
    settings->SetRaycastsStartInColliders(false);
    settings->SetChangeStopsCallbacks(true);
    size_t count;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A fresh object for each form keeps a value copied in one pass from hiding a loss in the
        // next.
        Physics2DSettings* copy = ObjectCast<Physics2DSettings>(CreateManagerFromCode(ClassID_Physics2DSettings));
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*settings, *copy, cases[i]);
        EXPECT_EQ(17, copy->GetVelocityIterations()) << cases[i].label;
        EXPECT_EQ(Vector2f(2.0f, -3.0f), copy->GetGravity()) << cases[i].label;
        EXPECT_FLOAT_EQ(90.0f, copy->GetMaxRotationSpeed()) << cases[i].label;
        EXPECT_FALSE(copy->GetRaycastsStartInColliders()) << cases[i].label;
        EXPECT_TRUE(copy->GetChangeStopsCallbacks()) << cases[i].label;
        EXPECT_TRUE(copy->GetIgnoreLayerCollision(9, 4)) << cases[i].label;
        DestroySingleObject(copy);
    }
    // Puts the fixture's own object back in the manager slot after the copies, so that later
    // lookups and the teardown find the live settings.
    SetManagerInContext(kPhysics2DSettingsIndex, settings);
}

TEST_F(Physics2DSettingsTest, TheFormerCallbackSwitchNameLoadsIntoTheNewField)
{
    OldPhysics2DSettings old;
    TypeTree tree;
    GenerateValueTree(old, tree);
    const dynamic_array<uint8_t> bytes = WriteSequential(old, 0);
    // The switch must be off beforehand, otherwise the check after the read would prove nothing.
    ASSERT_FALSE(settings->GetChangeStopsCallbacks());
    SceneTransferTest::ReadObjectGuided(*settings, tree, bytes, 0);
    EXPECT_TRUE(settings->GetChangeStopsCallbacks());
    EXPECT_EQ(Vector2f(1.0f, -4.0f), settings->GetGravity());
    settings->CheckConsistency();
    EXPECT_EQ(1, settings->GetVelocityIterations());
}

TEST_F(Physics2DSettingsTest, GravityReachesTheWorldAndWakesOnlyBodiesItMoves)
{
    // All four bodies start asleep, and only this one is both dynamic and subject to gravity. The
    // others rule out one reason each: a gravity scale of 0, a kinematic type and a static type.
    b2Body* sleeping = NewBody(b2_dynamicBody, 1.0f, false);
    b2Body* weightless = NewBody(b2_dynamicBody, 0.0f, false);
    b2Body* kinematic = NewBody(b2_kinematicBody, 1.0f, false);
    b2Body* ground = NewBody(b2_staticBody, 1.0f, false);
    // Zero must still be written to the world even though it wakes no body.
    settings->SetGravity(Vector2f(0.0f, 0.0f));
    EXPECT_EQ(0.0f, GetPhysics2DWorld()->GetGravity().y);
    EXPECT_FALSE(sleeping->IsAwake()) << "a zero gravity wakes nobody";

    settings->SetGravity(Vector2f(0.0f, -1.0f));
    EXPECT_EQ(-1.0f, GetPhysics2DWorld()->GetGravity().y);
    EXPECT_TRUE(sleeping->IsAwake());
    EXPECT_FALSE(weightless->IsAwake());
    EXPECT_FALSE(kinematic->IsAwake());
    EXPECT_FALSE(ground->IsAwake());
}

TEST_F(Physics2DSettingsTest, ResetDoesNotWriteGravityIntoTheWorld)
{
    settings->SetGravity(Vector2f(0.0f, -2.0f));
    // Restores the default in the settings only; the world keeps -2 until OnCreatedOrLoaded passes
    // the value on.
    settings->Reset();
    EXPECT_EQ(-2.0f, GetPhysics2DWorld()->GetGravity().y);
    settings->OnCreatedOrLoaded(kAwakeDefault);
    EXPECT_FLOAT_EQ(-9.81f, GetPhysics2DWorld()->GetGravity().y);
}

// A file that stored fewer matrix rows than there are layers.
struct ShortMatrixSettings
{
    dynamic_array<uint32_t> matrix;
    static const char* GetTypeString() { return "Physics2DSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

TEST_F(Physics2DSettingsTest, AShortStoredMatrixCollidesOnMissingRowsAndGrowsWhenChanged)
{
    ShortMatrixSettings stored;
    stored.matrix.push_back(0xFFFFFFFFu & ~(1u << 1)); // layer 0 ignores layer 1
    // Layer 1's own row lacks bit 0, matching the entry above, since the matrix keeps a pair in
    // both rows.
    stored.matrix.push_back(0xFFFFFFFFu & ~1u);
    TypeTree tree;
    GenerateValueTree(stored, tree);
    SceneTransferTest::ReadObjectGuided(*settings, tree, WriteSequential(stored, 0), 0);
    // Loading does not pad the matrix, so lookups have to cope with a row index past its end.
    ASSERT_EQ(2u, settings->GetLayerCollisionMatrix().size());
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(0, 1));
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(20, 21)) << "rows the file lacks collide with everything";

    // Writing to row 20 needs rows that do not exist yet. The matrix grows to 32, new rows start
    // as colliding with everything, and the two loaded rows keep their bits.
    settings->IgnoreLayerCollision(20, 21, true);
    ASSERT_EQ(32u, settings->GetLayerCollisionMatrix().size());
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(21, 20));
    EXPECT_TRUE(settings->GetIgnoreLayerCollision(1, 0)) << "stored rows are kept";
    EXPECT_FALSE(settings->GetIgnoreLayerCollision(5, 6));
}

// Every class the module lists is built: none is left a stand-in.
TEST_F(Physics2DSettingsTest, EveryClassOfTheModuleIsBuilt)
{
    // The included list expands the macro once per entry, so an entry yields its class ID together
    // with its name as text.
    const struct
    {
        int classID;
        const char* name;
    } classes[] = {
#define ORVIX_MODULE_CLASS(Name) {ClassID_##Name, #Name},
#include "Runtime/Core/Managers/ModuleClasses/Physics2DClasses.def"
#undef ORVIX_MODULE_CLASS
    };
    // Fixes the length of the list, so adding or removing a module class means changing this
    // number too.
    ASSERT_EQ(22u, sizeof(classes) / sizeof(classes[0]));
    for (const auto& c : classes)
    {
        EXPECT_FALSE(IsStandInClass(c.classID)) << c.name;
        const ClassRecord* record = Object::GetClassRecord(c.classID);
        ASSERT_NE(nullptr, record) << c.name;
        EXPECT_STREQ(c.name, record->name);
    }
}
}
