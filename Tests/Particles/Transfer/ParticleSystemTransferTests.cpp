/*
 * Checks how a particle system is written, read back and brought into range, and that its module
 * switches stay consistent afterwards. MakeConfigured and ExpectConfigured form a pair: one sets
 * known values, the other looks for them in the copy after each transfer form. Further tests store
 * out-of-range, older, cut or scrambled data and look at what the reader makes of it. The last two
 * compare each module's own switch with what the frame sees, after direct calls, transfers,
 * assignments and writes at byte offsets.
 */
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Tests/Particles/ParticleTestSupport.h"
#include "Tests/Scene/Transfer/SceneTransferSupport.h"

namespace particle_system_transfer_tests
{
using namespace ParticleTest;

class ParticleSystemTransferTest : public ParticleFixture
{
protected:
    // A system with a setting changed in every module.
    ParticleSystem* MakeConfigured()
    {
        ParticleSystem* system = MakeSystem("Configured");
        // A failed creation is passed on as null, because ASSERT macros cannot be used in a
        // function that returns a value; the callers assert on the result.
        if (system == nullptr)
            return nullptr;
        ParticleSystemMainState& main = system->GetMainState();
        main.lengthInSec = 3.5f;
        main.startDelay = 0.25f;
        main.speed = 2.0f;
        main.randomSeed = 4242;
        main.looping = false;
        main.prewarm = true;
        main.playOnAwake = false;
        // This also decides the last check in ExpectConfigured: a world-space system must come out
        // as not predictable.
        main.moveWithTransform = false;
        InitialModule& initial = system->GetInitialModule();
        initial.startLifetime.SetScalar(3.0f);
        // Only the mode is changed here, and the other side compares only the mode, so it is
        // tested apart from the curve's values.
        initial.startSpeed.minMaxState = kMinMaxTwoScalars;
        initial.startColor.maxColor = ColorRGBA32(10, 20, 30, 40);
        initial.gravityModifier = 0.5f;
        initial.maxNumParticles = 77;
        ShapeModule& shape = system->GetShapeModule();
        shape.SetEnabled(true);
        shape.type = kShapeBox;
        shape.boxZ = 3.0f;
        shape.randomDirection = true;
        EmissionModule& emission = system->GetEmissionModule();
        // The second burst is the one filled in, so a transfer that stored only the first array
        // entry would be noticed.
        emission.m_BurstCount = 2;
        emission.burstTimes[1] = 1.5f;
        emission.burstCounts[1] = 12;
        emission.rate.SetScalar(33.0f);
        system->GetVelocityModule().SetEnabled(true);
        system->GetVelocityModule().y.SetScalar(4.0f);
        // Several of the modules from here on get a setting without being switched on here, so
        // their values have to come through whatever their switch says.
        system->GetForceModule().randomizePerFrame = true;
        system->GetClampVelocityModule().dampen = 0.5f;
        system->GetExternalForcesModule().multiplier = 3.0f;
        system->GetRotationBySpeedModule().range = Vector2f(1.0f, 5.0f);
        system->GetUVModule().tilesX = 4;
        system->GetCollisionModule().quality = 2;
        system->GetCollisionModule().collisionMessages = true;
        system->GetSubModule().SetEnabled(true);
        return system;
    }

    // Keep this in step with MakeConfigured: each number here repeats one set there. The checks
    // are EXPECT and carry the label, so one run lists all lost fields together with the form that
    // lost them.
    static void ExpectConfigured(ParticleSystem& copy, const char* label)
    {
        const ParticleSystemMainState& main = copy.GetMainState();
        EXPECT_FLOAT_EQ(3.5f, main.lengthInSec) << label;
        EXPECT_FLOAT_EQ(0.25f, main.startDelay) << label;
        EXPECT_FLOAT_EQ(2.0f, main.speed) << label;
        EXPECT_EQ(4242u, main.randomSeed) << label;
        EXPECT_FALSE(main.looping) << label;
        EXPECT_TRUE(main.prewarm) << label;
        EXPECT_FALSE(main.playOnAwake) << label;
        EXPECT_FALSE(main.moveWithTransform) << label;
        EXPECT_FLOAT_EQ(3.0f, copy.GetInitialModule().startLifetime.GetScalar()) << label;
        EXPECT_EQ(kMinMaxTwoScalars, copy.GetInitialModule().startSpeed.GetMode()) << label;
        EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), copy.GetInitialModule().startColor.maxColor) << label;
        EXPECT_FLOAT_EQ(0.5f, copy.GetInitialModule().gravityModifier) << label;
        EXPECT_EQ(77, copy.GetInitialModule().maxNumParticles) << label;
        EXPECT_TRUE(copy.GetShapeModule().GetEnabled()) << label;
        EXPECT_EQ(kShapeBox, copy.GetShapeModule().type) << label;
        EXPECT_FLOAT_EQ(3.0f, copy.GetShapeModule().boxZ) << label;
        EXPECT_TRUE(copy.GetShapeModule().randomDirection) << label;
        EXPECT_EQ(2, copy.GetEmissionModule().m_BurstCount) << label;
        EXPECT_FLOAT_EQ(1.5f, copy.GetEmissionModule().burstTimes[1]) << label;
        EXPECT_EQ(12, copy.GetEmissionModule().burstCounts[1]) << label;
        EXPECT_FLOAT_EQ(33.0f, copy.GetEmissionModule().rate.GetScalar()) << label;
        EXPECT_TRUE(copy.GetEmissionModule().rate.IsOptimized()) << label << ": read curves are optimized";
        EXPECT_TRUE(copy.GetVelocityModule().GetEnabled()) << label;
        EXPECT_FLOAT_EQ(4.0f, copy.GetVelocityModule().y.GetScalar()) << label;
        EXPECT_TRUE(copy.GetForceModule().randomizePerFrame) << label;
        EXPECT_FLOAT_EQ(0.5f, copy.GetClampVelocityModule().dampen) << label;
        EXPECT_FLOAT_EQ(3.0f, copy.GetExternalForcesModule().multiplier) << label;
        EXPECT_FLOAT_EQ(5.0f, copy.GetRotationBySpeedModule().range.y) << label;
        EXPECT_EQ(4, copy.GetUVModule().tilesX) << label;
        EXPECT_EQ(2, copy.GetCollisionModule().quality) << label;
        EXPECT_TRUE(copy.GetCollisionModule().collisionMessages) << label;
        EXPECT_TRUE(copy.GetSubModule().GetEnabled()) << label;
        EXPECT_TRUE(copy.GetRuntimeState().predictionInvalid) << label << ": set by every read";
        EXPECT_FALSE(copy.GetRuntimeState().predictableSettings) << label << ": world space is not predictable";
    }
};

TEST_F(ParticleSystemTransferTest, SystemsRoundTripInEveryForm)
{
    ParticleSystem* source = MakeConfigured();
    ASSERT_NE(nullptr, source);
    size_t count;
    // Fills count through its reference parameter, so it has to run before the loop reads count.
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Each form gets a new system, so a value left by an earlier form cannot hide one that the
        // present form fails to carry.
        ParticleSystem* copy = MakeSystem("Copy");
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::CopyThrough(*source, *copy, cases[i]);
        ExpectConfigured(*copy, cases[i].label);
    }
}

// The rows show the limits: length 0.1 to 100000, lifetime 0.05 to 100000, and delay, speed and
// particle count not below 0. In the first row 0, -1, -2, 0.01 and -5 all rise to their lower
// limit. In the second, the length and lifetime fall to 100000 and the rest pass unchanged. NaN
// must end at the lower limit; since it compares false with everything, a clamp with its
// comparisons the other way round would let it through.
TEST_F(ParticleSystemTransferTest, StoredValuesAreClampedAfterReading)
{
    struct Case
    {
        // The order matters for the rows below: four stored values, then the four expected after
        // reading, then the particle limit and its expected value.
        float lengthInSec, startDelay, speed, lifetime, expectedLength, expectedDelay, expectedSpeed, expectedLifetime;
        int maxParticles, expectedMax;
    } cases[] = {{0.0f, -1.0f, -2.0f, 0.01f, 0.1f, 0.0f, 0.0f, 0.05f, -5, 0},
                 {200000.0f, 3.0f, 1.5f, 1000000.0f, 100000.0f, 3.0f, 1.5f, 100000.0f, 12, 12},
                 {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.0f, 0.0f, 0.05f, 0, 0}};
    for (const Case& c : cases)
    {
        ParticleSystem* source = MakeSystem("Damaged");
        ParticleSystem* copy = MakeSystem("Read");
        ASSERT_TRUE(source && copy);
        // The writer stores the fields before the clamps run on the source.
        source->GetMainState().lengthInSec = c.lengthInSec;
        source->GetMainState().startDelay = c.startDelay;
        source->GetMainState().speed = c.speed;
        // The scalar is written as a plain field, so the raw value reaches the data without
        // passing through a setter.
        source->GetInitialModule().startLifetime.scalar = c.lifetime;
        source->GetInitialModule().maxNumParticles = c.maxParticles;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
        ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
        EXPECT_FLOAT_EQ(c.expectedLength, copy->GetMainState().lengthInSec);
        EXPECT_FLOAT_EQ(c.expectedDelay, copy->GetMainState().startDelay);
        EXPECT_FLOAT_EQ(c.expectedSpeed, copy->GetMainState().speed);
        EXPECT_FLOAT_EQ(c.expectedLifetime, copy->GetInitialModule().startLifetime.GetScalar());
        EXPECT_EQ(c.expectedMax, copy->GetInitialModule().maxNumParticles);
    }
}

TEST_F(ParticleSystemTransferTest, ModuleSettingsAreValidatedAfterReading)
{
    ParticleSystem* source = MakeSystem("Out of range");
    ParticleSystem* copy = MakeSystem("Read");
    ASSERT_TRUE(source && copy);
    source->GetClampVelocityModule().dampen = 1.5f;
    source->GetClampVelocityModule().magnitude.scalar = -2.0f;
    source->GetUVModule().cycles = 2.7f;
    // Row 9 does not exist in a sheet with three rows, so it must come back as 2, the last valid
    // index. The number of rows set on the next line is what fixes that limit.
    source->GetUVModule().rowIndex = 9;
    source->GetUVModule().tilesY = 3;
    source->GetCollisionModule().bounce = 5.0f;
    // Both by-speed modules get the same reversed range, but they repair opposite ends: rotation
    // keeps the 3 and raises the upper end to 3.001, while size keeps the 1 and lowers the lower
    // end to 0.999. Either way the range is never empty.
    source->GetRotationBySpeedModule().range = Vector2f(3.0f, 1.0f);
    source->GetSizeBySpeedModule().range = Vector2f(3.0f, 1.0f);
    source->GetEmissionModule().rate.scalar = -4.0f;
    dynamic_array<uint8_t> bytes;
    // Writing validates the source too: read a copy and look at it.
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_FLOAT_EQ(1.0f, copy->GetClampVelocityModule().dampen);
    EXPECT_FLOAT_EQ(0.0f, copy->GetClampVelocityModule().magnitude.GetScalar());
    // Cycles are whole numbers after reading, and the fraction is cut off, not rounded: 2.7
    // becomes 2.
    EXPECT_FLOAT_EQ(2.0f, copy->GetUVModule().cycles);
    EXPECT_EQ(2, copy->GetUVModule().rowIndex);
    EXPECT_FLOAT_EQ(2.0f, copy->GetCollisionModule().bounce);
    EXPECT_FLOAT_EQ(3.001f, copy->GetRotationBySpeedModule().range.y);
    EXPECT_FLOAT_EQ(0.999f, copy->GetSizeBySpeedModule().range.x);
    EXPECT_FLOAT_EQ(0.0f, copy->GetEmissionModule().rate.GetScalar());
}

TEST_F(ParticleSystemTransferTest, ModulesStartWithTheBaseFlagAndTheInitialModuleIsAlwaysWritten)
{
    ExternalForcesModule external;
    external.SetEnabled(true);
    external.multiplier = 2.5f;
    const dynamic_array<uint8_t> externalBytes = WriteSequential(external, 0);
    // The float has to start at a multiple of four, so it sits at offset 4 and the total is 1 + 3
    // + 4 = 8 bytes.
    ASSERT_EQ(8u, externalBytes.size()) << "flag byte, three alignment bytes, the multiplier";
    EXPECT_EQ(1, externalBytes[0]);
    EXPECT_FLOAT_EQ(2.5f, SceneTransferTest::FloatAt(externalBytes, 4));

    ParticleSystem* source = MakeSystem("Layout");
    ParticleSystem* copy = MakeSystem("Read");
    ASSERT_TRUE(source && copy);
    // Both sides are switched off first. The source then shows that writing turns the initial
    // module on, and the copy shows that reading does.
    source->GetInitialModule().SetEnabled(false);
    copy->GetInitialModule().SetEnabled(false);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes, 0));
    EXPECT_TRUE(source->GetInitialModule().GetEnabled());
    EXPECT_TRUE(copy->GetInitialModule().GetEnabled());
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    const char* const modules[] = {"InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule",
                                   "UVModule", "VelocityModule", "ForceModule", "ExternalForcesModule", "ClampVelocityModule",
                                   "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "SubModule"};
    // The modules must follow moveWithTransform directly and in this order, since the loop only
    // moves on to the next sibling. A field put in between, a renamed module or a changed order
    // stops the test at that name.
    TypeTreeIterator field = tree.Root().FindByPath("moveWithTransform").Next();
    for (const char* name : modules)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        EXPECT_STREQ(name, field.Type());
        EXPECT_STREQ("enabled", field.Children().Name()) << name;
        field = field.Next();
    }
    // Nothing may follow the last module, so a module added to the system has to be added to the
    // list above as well.
    EXPECT_TRUE(field.IsNull());
}

TEST_F(ParticleSystemTransferTest, ShapeDataOfVersionOneScattersConeDirections)
{
    ParticleSystem* source = MakeSystem("Old cone");
    ASSERT_NE(nullptr, source);
    source->GetShapeModule().SetEnabled(true);
    // The box is the control case: its flag must stay false, which shows that the change for older
    // data is limited to cones and does not touch other shapes.
    for (int type : {kShapeConeBase, kShapeBox})
    {
        source->GetShapeModule().type = type;
        source->GetShapeModule().randomDirection = false;
        TypeTree stored;
        SceneTransferTest::StoredTreeOf(*source, stored, false);
        TypeTreeIterator shapeNode = stored.Root().FindByPath("ShapeModule");
        ASSERT_FALSE(shapeNode.IsNull());
        // Only the version in the stored type tree is lowered; the bytes are written in the
        // present layout. The guided read takes the version from that tree, so this is enough to
        // bring in the handling of older data.
        stored.GetNode(shapeNode.GetIndex()).m_Version = 1;
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));
        ParticleSystem* copy = MakeSystem("Read");
        ASSERT_NE(nullptr, copy);
        SceneTransferTest::ReadObjectGuided(*copy, stored, bytes, 0);
        EXPECT_EQ(type == kShapeConeBase, copy->GetShapeModule().randomDirection) << type;
    }
}

TEST_F(ParticleSystemTransferTest, CorruptDataGivesAClearErrorAndNeverACrash)
{
    ParticleSystem* source = MakeConfigured();
    ASSERT_NE(nullptr, source);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectToVector(*source, bytes, 0));

    // Cut short anywhere: reported as a read error.
    for (size_t cut : {size_t(0), size_t(5), bytes.size() / 3, bytes.size() / 2, bytes.size() - 4})
    {
        dynamic_array<uint8_t> truncated;
        truncated.assign(bytes.data(), bytes.data() + cut);
        ParticleSystem* copy = MakeSystem("Truncated");
        ASSERT_NE(nullptr, copy);
        CapturedConsole console;
        EXPECT_FALSE(ReadObjectFromVector(*copy, truncated, 0)) << cut;
        EXPECT_TRUE(console.Contains("Error while reading serialized data.")) << cut;
        // A failed read must still leave usable settings behind: the length is at least its lower
        // limit wherever the data stopped.
        EXPECT_GE(copy->GetMainState().lengthInSec, 0.1f) << cut;
    }

    // Scrambled bytes: whatever is read is brought into range, and the
    // system runs with a bounded budget.
    ParticleRandom noise(7);
    for (int round = 0; round < 60; ++round)
    {
        dynamic_array<uint8_t> scrambled(bytes);
        // Up to 16 bytes change in each round; a position can be drawn more than once. Most of the
        // data stays readable, so the damage reaches the field values and not just the first
        // check.
        for (int k = 0; k < 16; ++k)
            scrambled[noise.Get() % scrambled.size()] = static_cast<uint8_t>(noise.Get());
        ParticleSystem* copy = MakeSystem("Scrambled");
        ASSERT_NE(nullptr, copy);
        CapturedConsole console;
        (void)ReadObjectFromVector(*copy, scrambled, 0);
        const ParticleSystemMainState& main = copy->GetMainState();
        // Written as comparisons that must be true, so a NaN fails them as well as a number out of
        // range.
        EXPECT_TRUE(main.lengthInSec >= 0.1f && main.lengthInSec <= 100000.0f) << round;
        EXPECT_TRUE(main.speed >= 0.0f) << round;
        EXPECT_GE(copy->GetShapeModule().type, 0);
        EXPECT_LE(copy->GetShapeModule().type, static_cast<int>(kShapeLine));
        // The damaged data may hold a huge but valid particle limit or speed. Both are replaced
        // before playing, so the five updates stay short and the count has a known bound of 50.
        copy->GetInitialModule().maxNumParticles = 50;
        copy->GetMainState().speed = 1.0f;
        copy->Play();
        for (int step = 0; step < 5; ++step)
            ParticleSystem::UpdateImmediate(*copy, kFrame, false);
        EXPECT_LE(copy->GetParticleCount(), 50);
        copy->Stop();
        // Clears the system so that it does not go on running beside those of the remaining
        // rounds.
        copy->Clear(true);
    }
}
// Every module of a system, in its serialized order.
std::vector<ParticleSystemModule*> ModulesOf(ParticleSystem& s)
{
    // Returns the addresses of the live modules and not copies, so a switch set through this list
    // changes the system itself. A new module must be added here, or the switch tests below would
    // pass without looking at it.
    return {&s.GetInitialModule(),         &s.GetShapeModule(),        &s.GetEmissionModule(),      &s.GetSizeModule(),
            &s.GetRotationModule(),        &s.GetColorModule(),        &s.GetUVModule(),            &s.GetVelocityModule(),
            &s.GetForceModule(),           &s.GetExternalForcesModule(), &s.GetClampVelocityModule(), &s.GetSizeBySpeedModule(),
            &s.GetRotationBySpeedModule(), &s.GetColorBySpeedModule(), &s.GetCollisionModule(),     &s.GetSubModule()};
}

// Compares all modules after each write and not only the one written, so a write that also changes
// a neighbour's switch in the shared word is caught. The index in the message is the place in
// ModulesOf.
void ExpectFrameSeesSwitches(ParticleSystem& system, const std::string& how)
{
    const std::vector<ParticleSystemModule*> modules = ModulesOf(system);
    for (size_t m = 0; m < modules.size(); ++m)
        EXPECT_EQ(modules[m]->GetEnabled(), system.IsOnForFrame(*modules[m])) << how << ", module " << m;
}

void SwitchAll(ParticleSystem& system, bool on)
{
    for (ParticleSystemModule* module : ModulesOf(system))
        module->SetEnabled(on);
}

// The frame reads the switches of most modules from one word of the system:
// after every kind of write it sees each module as the module has it.
TEST_F(ParticleSystemTransferTest, TheFrameSeesEveryModuleSwitchAsWritten)
{
    ParticleSystem* source = MakeSystem("Switches");
    ParticleSystem* copy = MakeSystem("Read");
    ASSERT_TRUE(source && copy);
    ExpectFrameSeesSwitches(*source, "as made");
    const size_t count = ModulesOf(*source).size();
    for (size_t m = 0; m < count; ++m)
    {
        SwitchAll(*source, false);
        ModulesOf(*source)[m]->SetEnabled(true);
        // Without this check, a SetEnabled that did nothing would go unnoticed, because the module
        // and the frame would then agree on off.
        ASSERT_TRUE(ModulesOf(*source)[m]->GetEnabled());
        ExpectFrameSeesSwitches(*source, "module " + std::to_string(m) + " set on alone");
        ModulesOf(*source)[m]->SetEnabled(false);
        ExpectFrameSeesSwitches(*source, "module " + std::to_string(m) + " set off again");
    }

    size_t forms;
    const SceneTransferTest::RoundTripCase* cases = SceneTransferTest::AllRoundTripCases(forms);
    for (size_t i = 0; i < forms; ++i)
    {
        for (bool on : {true, false})
        {
            SwitchAll(*source, on);
            // The copy starts with the opposite of what will be read, so a switch that already had
            // the right value cannot pass for one that was transferred.
            SwitchAll(*copy, !on);
            SceneTransferTest::CopyThrough(*source, *copy, cases[i]);
            // Shows that the read really arrived. The comparison after it only proves that module
            // and frame agree, which they would also do if nothing had been read.
            ASSERT_EQ(on, copy->GetVelocityModule().GetEnabled()) << cases[i].label;
            ExpectFrameSeesSwitches(*copy, std::string(cases[i].label) + (on ? ", read on" : ", read off"));
        }
    }

    // An assignment writes the target's switch; a copy shares none.
    SwitchAll(*source, true);
    SwitchAll(*copy, false);
    // Only these two modules are assigned; the others stay off, so the comparison covers a mix of
    // switches.
    copy->GetVelocityModule() = source->GetVelocityModule();
    copy->GetSubModule() = source->GetSubModule();
    ASSERT_TRUE(copy->GetVelocityModule().GetEnabled());
    ExpectFrameSeesSwitches(*copy, "assigned");
    // The loose module is copied from one that belongs to a system. Switching it off must change
    // neither that module nor the system's word, so the copy may not keep a link to them.
    VelocityModule loose(copy->GetVelocityModule());
    loose.SetEnabled(false);
    EXPECT_TRUE(copy->GetVelocityModule().GetEnabled());
    ExpectFrameSeesSwitches(*copy, "a loose copy switched off");
}

// Animation writes a component's stored fields at their byte offsets in the
// object. The initial, shape and emission modules lie inside the system and
// can be switched so mid-play; the frame reads their own switches. The other
// modules lie outside it: their fields have no offset and no animation
// writes them behind the word's back.
TEST_F(ParticleSystemTransferTest, OnlyTheModulesInsideTheSystemAreSwitchedByAnimation)
{
    ParticleSystem* system = MakeSystem("Animated");
    ASSERT_NE(nullptr, system);
    TypeTree tree;
    GenerateTypeTree(*system, tree, 0);
    const char* const inside[] = {"InitialModule", "ShapeModule", "EmissionModule"};
    const char* const outside[] = {"SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
                                   "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
                                   "ColorBySpeedModule", "CollisionModule", "SubModule"};
    // Stays at -1 unless the emission module is found below, and the assertion after the loops
    // stops the test before such an offset is used for a write.
    int32_t emissionOffset = -1;
    for (const char* name : inside)
    {
        const TypeTreeIterator field = tree.Root().FindByPath((std::string(name) + ".enabled").c_str());
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_GE(tree.GetByteOffset(field.GetIndex()), 0) << name;
        if (std::strcmp(name, "EmissionModule") == 0)
            emissionOffset = tree.GetByteOffset(field.GetIndex());
    }
    for (const char* name : outside)
    {
        const TypeTreeIterator field = tree.Root().FindByPath((std::string(name) + ".enabled").c_str());
        ASSERT_FALSE(field.IsNull()) << name;
        // A negative offset means that the field has no place inside the object, so nothing can be
        // written to it by adding an offset to the system's address.
        EXPECT_LT(tree.GetByteOffset(field.GetIndex()), 0) << name;
    }
    ASSERT_GE(emissionOffset, 0);

    // The emission switched off and on again mid-play the way an animated
    // bool is written: the byte, then the changed object told.
    system->GetEmissionModule().rate.SetScalar(100.0f);
    system->Play();
    Frames(3);
    // The count before the switch is the reference for both checks below. It must be above zero,
    // or an emitter that never ran would look like one switched off correctly.
    const int before = system->GetParticleCount();
    ASSERT_GT(before, 0);
    // The offset counts bytes from the start of the system object, so it is added to the object's
    // address as a byte pointer.
    uint8_t* enabled = reinterpret_cast<uint8_t*>(system) + emissionOffset;
    // Reading a 1 here confirms that the offset leads to the switch, which is on, before the byte
    // is overwritten.
    ASSERT_EQ(1, *enabled);
    *enabled = 0;
    system->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0x10));
    Frames(3);
    // The count can be compared for equality because the particles live much longer than these few
    // frames, so none die in between.
    EXPECT_EQ(before, system->GetParticleCount()) << "switched off, nothing is emitted";
    *enabled = 1;
    system->OnCreatedOrLoaded(static_cast<AwakeFromLoadMode>(0x10));
    Frames(3);
    EXPECT_GT(system->GetParticleCount(), before) << "switched on again, it emits";
}
}
