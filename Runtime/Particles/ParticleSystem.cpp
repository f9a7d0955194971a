/*
 * Holds a particle system's settings, modules and playback state, and runs its life around the
 * frame update: loading, playing, scripted particles and culling. Playback is a matter of a few
 * flags in m_State plus membership of the live list, whose systems the frame updates. Operations
 * such as Play, Clear and SetParticles call SyncJobs before they touch state or particles, because
 * a job may still be using them. Loaded values are validated first, and then decide whether the
 * system counts as predictable. A predictable system can drop its particles and leave the list
 * while unseen; RestoreFromCulling later simulates it up to the present.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Core/Services/RendererNodeInputs.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorModules.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/RotationModules.h"
#include "Runtime/Particles/Modules/SizeModules.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Scene/GameObject/ComponentTransfer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Atomic, so that callers on different threads draw different numbers.
std::atomic<uint32_t> s_ParticleSeedCounter(0);
// The mode an animation passes after writing an object's stored properties.
const int kAwakeAfterAnimatedWrite = 0x10;

Object* ParticleSystemFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<ParticleSystem>(label); }

float ClampMainSetting(float v, float lo, float hi)
{
    if (!(v >= lo)) // NaN takes the lower bound
        return lo;
    return v > hi ? hi : v;
}

// Writes one particle into slot i, which must already exist. Optional arrays are filled only if
// the storage uses them, so an axis of rotation or an emit accumulator is dropped unless the
// caller has switched its array on before.
void ParticleToStorage(const ParticleSystemParticle& p, ParticleStorage& storage, size_t i)
{
    storage.position[i] = p.position;
    storage.velocity[i] = p.velocity;
    storage.animatedVelocity[i] = p.animatedVelocity;
    // Cleared without looking at the value: the flag may claim zero only while no particle can
    // have an animated velocity.
    storage.animatedVelocityZero = false;
    if (storage.usesAxisOfRotation)
        storage.axisOfRotation[i] = p.axisOfRotation;
    storage.rotation[i] = p.rotation;
    if (storage.usesRotationalSpeed)
        storage.rotationalSpeed[i] = p.angularVelocity;
    storage.size[i] = p.size;
    storage.color[i] = p.color;
    storage.randomSeed[i] = p.randomSeed;
    storage.lifetime[i] = p.lifetime;
    storage.startLifetime[i] = p.startLifetime;
    if (storage.numEmitAccumulators > 0)
        storage.emitAccumulator[0][i] = p.emitAccumulator0;
    if (storage.numEmitAccumulators > 1)
        storage.emitAccumulator[1][i] = p.emitAccumulator1;
}
}

// fetch_add returns the value before the addition, so the first call gives 1. Zero comes up only
// after the 32-bit counter wraps.
uint32_t NextSeedCounter() { return s_ParticleSeedCounter.fetch_add(1u) + 1u; }

ParticleSystemMainState::ParticleSystemMainState()
    : lengthInSec(5.0f), startDelay(0.0f), speed(1.0f), randomSeed(0), looping(true), prewarm(false), playOnAwake(true),
      moveWithTransform(true)
{
}

// The lower bound of 0.1 keeps lengthInSec usable as a divisor, since cycle times are wrapped with
// fmod by it. A NaN length becomes 0.1 and an infinite one 100000.
void ParticleSystemMainState::Clamp()
{
    lengthInSec = ClampMainSetting(lengthInSec, 0.1f, 100000.0f);
    startDelay = ClampMainSetting(startDelay, 0.0f, std::numeric_limits<float>::max());
    speed = ClampMainSetting(speed, 0.0f, std::numeric_limits<float>::max());
}

// A new system is stopped and not playing, so its first Play takes the restart branch instead of
// resuming.
ParticleSystemRuntimeState::ParticleSystemRuntimeState()
    : accumulatedTime(0.0f), delayRemaining(0.0f), time(0.0f), maxScriptedSize(0.0f), playing(false), stopped(true),
      emissionStopped(false), updatingAsJob(false), predictableSettings(true), predictionInvalid(false), jobRaycastBudget(0),
      emitterVelocity(Vector3f::zero), emitterScale(Vector3f::one), bounds(Vector3f::zero, Vector3f::zero),
      emissionRecords(kMemParticles), localToWorld(), worldToLocal(), nextRayIndex(0), isSubEmitterTarget(false), culled(false),
      loopCount(0), cullTime(0.0), windZones(kMemParticles), collisionPlanes(kMemParticles)
{
}

// The modules created here belong to the system and are deleted in the destructor; a module added
// to this list needs a delete there.
ParticleSystem::ParticleSystem(MemLabelIdentifier label)
    : Component(label), m_CollisionModule(new CollisionModule()), m_ExternalForcesModule(new ExternalForcesModule()), m_ShapeModule(this),
      m_SizeModule(new SizeModule()), m_RotationModule(new RotationModule()), m_ColorModule(new ColorModule()), m_UVModule(new UVModule()),
      m_VelocityModule(new VelocityModule()), m_ForceModule(new ForceModule()), m_ClampVelocityModule(new ClampVelocityModule()),
      m_SizeBySpeedModule(new SizeBySpeedModule()), m_RotationBySpeedModule(new RotationBySpeedModule()),
      m_ColorBySpeedModule(new ColorBySpeedModule()), m_SubModule(new SubModule())
{
    m_Frame.renderMode = kParticleRenderBillboard;
    // In the order of the ModuleSwitch bits.
    ParticleSystemModule* const shared[] = {m_SizeModule,          m_RotationModule,        m_ColorModule,
                                            m_UVModule,            m_VelocityModule,        m_ForceModule,
                                            m_ExternalForcesModule, m_ClampVelocityModule,  m_SizeBySpeedModule,
                                            m_RotationBySpeedModule, m_ColorBySpeedModule,  m_CollisionModule,
                                            m_SubModule};
    static_assert(sizeof(shared) / sizeof(shared[0]) == 13 && kSubOn == 1u << 12, "one bit a module");
    // Position i gets bit i, so m_SubModule, the last at position 12, answers to kSubOn. The
    // assertion above checks just the number of entries and the last bit: swapping two entries
    // would compile, and IsOn would then read the wrong module's switch.
    for (uint32_t i = 0; i < 13; ++i)
        shared[i]->ShareEnabledIn(&m_Frame.moduleSwitches, 1u << i);
}

// Modules that do not share the switch word, or share another system's, are asked for their own
// flag.
bool ParticleSystem::IsOnForFrame(const ParticleSystemModule& module) const
{
    return module.SharesEnabledIn(&m_Frame.moduleSwitches) ? (m_Frame.moduleSwitches & module.GetSharedBit()) != 0 : module.GetEnabled();
}

ParticleSystem::~ParticleSystem()
{
    // A system destroyed while listed must not leave a dangling entry that
    // the next frame would update.
    if (m_Frame.liveListIndex >= 0)
    {
        // Running jobs are finished before the entry goes, since they may still be using this
        // system's data.
        SyncJobs();
        RemoveFromLiveList();
    }
    delete m_SizeModule;
    delete m_RotationModule;
    delete m_ColorModule;
    delete m_UVModule;
    delete m_VelocityModule;
    delete m_ForceModule;
    delete m_ExternalForcesModule;
    delete m_ClampVelocityModule;
    delete m_SizeBySpeedModule;
    delete m_RotationBySpeedModule;
    delete m_ColorBySpeedModule;
    delete m_CollisionModule;
    delete m_SubModule;
}

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Main.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Main.startDelay, "startDelay");
    transfer.Transfer(m_Main.speed, "speed");
    transfer.Transfer(m_Main.randomSeed, "randomSeed");
    transfer.Transfer(m_Main.looping, "looping");
    transfer.Transfer(m_Main.prewarm, "prewarm");
    transfer.Transfer(m_Main.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Main.moveWithTransform, "moveWithTransform");
    transfer.Transfer(m_InitialModule, "InitialModule");
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    transfer.Transfer(*m_SubModule, "SubModule");
    // Runs after all fields are in, so that CanBePredicted below judges the corrected values.
    ValidateAfterTransfer();
    if (transfer.IsReading())
    {
        m_State.predictableSettings = CanBePredicted();
        // Particles made under the old settings cannot be predicted from the new ones. The flag
        // holds until OnCreatedOrLoaded or a restarting Play clears it.
        m_State.predictionInvalid = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)
INSTANTIATE_OBJECT_TRANSFER(ParticleSystem)

void ParticleSystem::ValidateAfterTransfer()
{
    m_Main.Clamp();
    m_InitialModule.Validate();
    m_ShapeModule.Validate();
    m_EmissionModule.Validate();
    m_ClampVelocityModule->Validate();
    m_SizeBySpeedModule->Validate();
    m_RotationBySpeedModule->Validate();
    m_ColorBySpeedModule->Validate();
    m_UVModule->Validate();
    m_CollisionModule->Validate();
}

bool ParticleSystem::IsGameObjectActive() const
{
    const Orvix::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void ParticleSystem::SetEmitterMatricesFromTransform()
{
    Transform* transform = GetKnownTransform();
    // Without a transform the previous matrices and scale are kept.
    if (transform == nullptr)
        return;
    // The scale is left out of the matrix and kept apart in emitterScale, so code that needs it
    // has to apply it itself.
    m_State.localToWorld = transform->GetLocalToWorldMatrixNoScale();
    // A singular emitter matrix gives zeros: world-space particles then collapse to its origin.
    (void)InvertMatrix3x4(m_State.localToWorld, m_State.worldToLocal);
    m_State.emitterScale = transform->GetWorldScaleLossy();
}

void ParticleSystem::MainThreadCleanup()
{
    // Jobs end first, so that none is running while the system leaves the list and its mesh is
    // detached.
    SyncJobs();
    RemoveFromLiveList();
    m_ShapeModule.DetachMesh();
    m_ShapeModule.ClearMesh();
}

void ParticleSystem::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Component::OnCreatedOrLoaded(mode);
    SyncJobs();
    // The random seeds depend on m_Main, so this must come after the settings are loaded and
    // before Play can start particles.
    m_InitialModule.SeedRandom(m_Main);
    m_ShapeModule.SeedRandom(m_Main);
    m_ShapeModule.AttachMesh();
    if (IsGameObjectActive() && mode != kAwakeDefault)
    {
        SetEmitterMatricesFromTransform();
        m_State.maxScriptedSize = 0.0f;
        // Takes back the mark that Transfer set while reading; otherwise a loaded system would
        // stay unpredictable until a restart.
        m_State.predictionInvalid = false;
        // After an animation wrote its properties the system plays on: a
        // fresh Play there would restart it every animated frame.
        if (IsPlayModeActive() && m_Main.playOnAwake && mode != kAwakeAfterAnimatedWrite)
            Play(true);
    }
    // Also catches systems that were playing or held particles before the load. Play may have
    // listed the system just above, so AddToLiveList must accept one that is already listed.
    if (m_Particles.array_size() > 0 || m_State.playing)
        AddToLiveList();
}

void ParticleSystem::Reset()
{
    Component::Reset();
    EnsureRenderer();
}

void ParticleSystem::EnsureRenderer()
{
    // The renderer joins the system (unless its class is a stand-in).
    Orvix::GameObject* go = GetGameObjectPtr();
    // The look-up for an existing renderer means that a second Reset does not add another one.
    if (go == nullptr || IsStandInClass(ClassID_ParticleSystemRenderer) ||
        go->QueryComponentExactClassID(ClassID_ParticleSystemRenderer) != nullptr)
        return;
    EngineString error;
    Renderer* renderer = ObjectCast<Renderer>(AddComponent(*go, ClassID_ParticleSystemRenderer, &error));
    if (!error.empty())
        LogString(error.c_str());
    if (renderer == nullptr)
        return;
    // Slot 0 must exist before a material can be assigned to it.
    if (renderer->GetMaterialCount() < 1)
        renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Orvix::Material>(), 0);
}

void ParticleSystem::Deactivate(int operation)
{
    Component::Deactivate(operation);
    SyncJobs();
    m_State.stopped = true;
    // Must be set before Clear, which ends playback only when emission has stopped.
    m_State.emissionStopped = true;
    Clear(false);
    RemoveFromLiveList();
}

// Restarts a stopped system and resumes a paused one. An inactive game object is left alone.
void ParticleSystem::Play(bool allowPrewarm)
{
    if (!IsGameObjectActive())
        return;
    SyncJobs();
    ParticleSystemRuntimeState& s = m_State;
    // A sub-emitter target is only marked as playing and listed, so that the particles it is given
    // are updated. Its emissionStopped flag stays as it is, because others decide when it emits.
    if (s.isSubEmitterTarget)
    {
        if (s.playing)
            return;
        s.playing = true;
        s.stopped = true;
        AddToLiveList();
        return;
    }
    s.emissionStopped = false;
    s.playing = true;
    // Pause sets stopped to false, so a paused system skips this block and goes on with its time,
    // loop count and emission accumulators. A stopped one begins again from zero.
    if (s.stopped)
    {
        if (m_Main.prewarm && allowPrewarm)
            Prewarm();
        // A prewarmed system gets no start delay, since it is meant to look as if it had long been
        // running.
        if (!m_Main.prewarm)
            s.delayRemaining = m_Main.startDelay;
        s.playing = true;
        s.time = 0.0f;
        s.loopCount = 0;
        s.predictionInvalid = false;
        s.accumulatedTime = 0.0f;
        s.emission = ParticleEmissionState();
    }
    if (s.culled && IsPredictable())
    {
        // Unseen: culled afresh, so the time made up once seen counts from this start.
        Cull();
        return;
    }
    AddToLiveList();
}

// Particles already alive live on: the system stays on the live list and playing is not changed.
// Clear and Deactivate are what remove them.
void ParticleSystem::Stop()
{
    SyncJobs();
    m_State.stopped = true;
    m_State.emissionStopped = true;
}

// Keeps the particles but takes the system off the live list, so they freeze. With stopped at
// false, the next Play resumes.
void ParticleSystem::Pause()
{
    SyncJobs();
    m_State.playing = false;
    m_State.stopped = false;
    RemoveFromLiveList();
}

void ParticleSystem::Clear(bool finish)
{
    SyncJobs();
    m_Particles.array_resize(0);
    m_Staging.array_resize(0);
    m_State.emissionRecords.clear();
    // With emission stopped and the particles gone there is nothing left to update, so playback
    // ends too. A system that still emits stays listed and fills up again.
    if (m_State.emissionStopped)
    {
        m_State.playing = false;
        RemoveFromLiveList();
    }
    // A system just taken off the list gets no further frame update, so the caller can ask for the
    // bounds of the now empty storage at once.
    if (finish)
    {
        UpdateBounds(m_Particles);
        EndUpdate();
    }
}

// Lists the system so that particles given from outside are updated, while its own emission is
// switched off.
void ParticleSystem::WakeForEmission()
{
    if (!IsGameObjectActive())
        return;
    m_State.playing = true;
    m_State.emissionStopped = true;
    AddToLiveList();
}

void ParticleSystem::Emit(int count)
{
    if (count < 1)
        return;
    SyncJobs();
    WakeForEmission();
    // The new particles should start where the transform is now, while the stored matrices remain
    // those of the last update. Hence they are swapped for this one call and put back afterwards.
    const Matrix4x4f savedLocalToWorld = m_State.localToWorld;
    const Matrix4x4f savedWorldToLocal = m_State.worldToLocal;
    const Vector3f savedScale = m_State.emitterScale;
    SetEmitterMatricesFromTransform();
    EmitParticles(m_Particles, count, 0, m_State.time, 0.0f, 0.0f);
    m_State.localToWorld = savedLocalToWorld;
    m_State.worldToLocal = savedWorldToLocal;
    m_State.emitterScale = savedScale;
}

void ParticleSystem::EmitParticle(const ParticleSystemParticle& particle)
{
    SyncJobs();
    // Prediction works from the settings and cannot bring back a particle that a script added.
    m_State.predictionInvalid = true;
    ParticleSystemParticle p = particle;
    // The remaining lifetime may not exceed the start lifetime: 8 with a start of 5 becomes 5.
    p.lifetime = std::min(p.lifetime, p.startLifetime);
    m_State.maxScriptedSize = std::max(m_State.maxScriptedSize, p.size);
    // The negated test refuses NaN as well as zero and negative lifetimes.
    if (!(p.lifetime > 0.0f))
        return;
    WakeForEmission();
    const size_t index = m_Particles.array_size();
    m_Particles.array_resize(index + 1);
    // These values are the system's own running state, so what the caller passed in them is
    // discarded.
    p.animatedVelocity = Vector3f::zero;
    p.emitAccumulator0 = p.emitAccumulator1 = 0.0f;
    ParticleToStorage(p, m_Particles, index);
    // After WakeForEmission this is true only when the game object is inactive. No update will
    // then refresh the bounds, so it is done here.
    if (!m_State.playing)
        UpdateBounds(m_Particles);
}

void ParticleSystem::SetParticles(const ParticleSystemParticle* items, int count)
{
    SyncJobs();
    // A negative count or a missing array is treated as an empty set, which removes all particles.
    if (count < 0 || (count > 0 && items == nullptr))
        count = 0;
    m_State.predictionInvalid = true;
    // Scripts keep every attribute they can give.
    m_Particles.SetUsesAxisOfRotation();
    // Both optional arrays must be in use before the copying, because ParticleToStorage skips
    // those that are not.
    m_Particles.SetUsesEmitAccumulator(2);
    m_Particles.array_resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemParticle p = items[i];
        p.lifetime = std::min(p.lifetime, p.startLifetime);
        m_State.maxScriptedSize = std::max(m_State.maxScriptedSize, p.size);
        ParticleToStorage(p, m_Particles, static_cast<size_t>(i));
    }
    // Outside the frame there are no snapshots: the death sub-emitters of
    // the particles killed here get theirs now, and emit at once.
    const bool ownSnapshots = m_SubFrame.GetSnapshotCount() == 0 && BuildSubEmitterSnapshots() > 0;
    size_t i = 0;
    while (i < m_Particles.array_size())
    {
        // The index stays put after a kill, because the array is then shorter and another particle
        // may have taken slot i; moving on would leave that one untested.
        if (m_Particles.lifetime[i] < 0.0f)
            KillParticle(m_Particles, i);
        else
            ++i;
    }
    // Only snapshots built here are released. Those of a frame in progress are still needed by it.
    if (ownSnapshots)
        m_SubFrame.Release();
    if (!m_State.playing)
        UpdateBounds(m_Particles);
}

void ParticleSystem::GetParticles(ParticleSystemParticle* out, int count)
{
    SyncJobs();
    // Switching both optional arrays on lets the loop read them without tests. The rotational
    // speed is not switched on, so it is tested and read as zero when unused.
    m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetUsesEmitAccumulator(2);
    // A negative count becomes zero before the cast, which would otherwise turn it into a huge
    // size. Entries of out beyond n are left as they were.
    const size_t n = std::min(static_cast<size_t>(count > 0 ? count : 0), m_Particles.array_size());
    const ParticleStorage& s = m_Particles;
    for (size_t i = 0; i < n; ++i)
    {
        ParticleSystemParticle& p = out[i];
        p.position = s.position[i];
        p.velocity = s.velocity[i];
        p.animatedVelocity = s.animatedVelocity[i];
        p.axisOfRotation = s.axisOfRotation[i];
        p.rotation = s.rotation[i];
        p.angularVelocity = s.usesRotationalSpeed ? s.rotationalSpeed[i] : 0.0f;
        p.size = s.size[i];
        p.color = s.color[i];
        p.randomSeed = s.randomSeed[i];
        p.lifetime = s.lifetime[i];
        p.startLifetime = s.startLifetime[i];
        p.emitAccumulator0 = s.emitAccumulator[0][i];
        p.emitAccumulator1 = s.emitAccumulator[1][i];
    }
}

// A paused system counts as alive even without particles, because Pause leaves stopped at false.
bool ParticleSystem::IsAlive() const { return m_State.playing || !m_State.stopped || m_Particles.array_size() > 0; }

// Judges the settings alone; Transfer stores the answer in predictableSettings. A system that
// fails any of these tests is not culled by CullIfUnseen and goes on updating while unseen.
bool ParticleSystem::CanBePredicted() const
{
    // Particles that do not follow the transform depend on where the emitter was when they
    // started, and that path is not recorded.
    if (!m_Main.moveWithTransform)
        return false;
    const int lifetimeMode = m_InitialModule.startLifetime.GetMode();
    if (lifetimeMode != kMinMaxScalar && lifetimeMode != kMinMaxCurve)
        return false;
    if (m_EmissionModule.m_Type == EmissionModule::kEmissionRateOverDistance)
        return false;
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled() ||
        m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    // Curves matter only while their module is enabled, so a curve that cannot be converted does
    // no harm in a disabled one.
    if (m_RotationModule->GetEnabled() && !m_RotationModule->curve.IsSplineConvertible())
        return false;
    if (m_VelocityModule->GetEnabled() && (!m_VelocityModule->x.IsSplineConvertible() || !m_VelocityModule->y.IsSplineConvertible() ||
                                           !m_VelocityModule->z.IsSplineConvertible()))
        return false;
    if (m_ForceModule->GetEnabled() && (!m_ForceModule->x.IsSplineConvertible() || !m_ForceModule->y.IsSplineConvertible() ||
                                        !m_ForceModule->z.IsSplineConvertible() || m_ForceModule->randomizePerFrame))
        return false;
    return true;
}

bool ParticleSystem::IsPredictable() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    return IsPredictableWhenDrawnAs(renderer != nullptr ? renderer->m_RenderMode : kParticleRenderBillboard);
}

bool ParticleSystem::IsPredictableWhenDrawnAs(int renderMode) const
{
    // Stretched particles depend on their velocities, which prediction skips.
    if (renderMode == kParticleRenderStretched)
        return false;
    // Two separate reasons: the first follows from the settings at load time, the second from what
    // has happened since, such as particles set by a script.
    return m_State.predictableSettings && !m_State.predictionInvalid;
}

// Copies the draw settings into the frame state, so that its readers need not go to the renderer.
// Without a renderer the system counts as billboards with both scales at zero.
void ParticleSystem::CaptureRendererSettings()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    m_Frame.renderMode = renderer != nullptr ? renderer->m_RenderMode : kParticleRenderBillboard;
    m_Frame.velocityScale = renderer != nullptr ? renderer->m_VelocityScale : 0.0f;
    m_Frame.lengthScale = renderer != nullptr ? renderer->m_LengthScale : 0.0f;
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    // The found flag tells "looked up, and there is none" from "not looked up yet", so a system
    // without a renderer does not search again until the version changes.
    if (!m_Frame.found || m_Frame.foundVersion != GetRendererNodeInputsVersion())
        FindRendererAndTransform();
    return m_Frame.foundRenderer;
}

Transform* ParticleSystem::GetKnownTransform() const
{
    if (!m_Frame.found || m_Frame.foundVersion != GetRendererNodeInputsVersion())
        FindRendererAndTransform();
    return m_Frame.foundTransform;
}

void ParticleSystem::FindRendererAndTransform() const
{
    // The version first: a change during the look-up leaves it stale.
    m_Frame.foundVersion = GetRendererNodeInputsVersion();
    const Orvix::GameObject* go = GetGameObjectPtr();
    m_Frame.foundRenderer =
        go != nullptr ? ObjectCast<ParticleSystemRenderer>(go->QueryComponentExactClassID(ClassID_ParticleSystemRenderer)) : nullptr;
    m_Frame.foundTransform = GetTransformPtr();
    m_Frame.found = true;
}

// Drops the particles and notes the time. The cycle time, loop count and emission flag survive
// Clear, and RestoreFromCulling works out from them how far the system should have come.
void ParticleSystem::Cull()
{
    if (!IsPlayModeActive())
        return;
    SyncJobs();
    m_State.culled = true;
    Clear(false);
    TimeManager* time = GetTimeManagerPtr();
    m_State.cullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromLiveList();
}

void ParticleSystem::CullIfUnseen()
{
    // A system already culled is left alone: culling it again would move cullTime forward and lose
    // the unseen time before it.
    if (!m_State.culled && IsPredictable())
        Cull();
}

void ParticleSystem::RestoreFromCulling()
{
    if (!m_State.culled)
        return;
    // Must be cleared before the Play at the end, which would otherwise cull the system again.
    m_State.culled = false;
    if (!m_State.playing || m_State.emissionStopped || !IsPlayModeActive() || !IsPredictable())
        return;
    TimeManager* time = GetTimeManagerPtr();
    const double now = time != nullptr ? time->GetCurTime() : m_State.cullTime;
    const double elapsed = now - m_State.cullTime;
    const double lifetime = m_InitialModule.startLifetime.GetScalar();
    // The last particle can start at lengthInSec and live for one lifetime more. With length 5,
    // lifetime 2 and time 4, being unseen for 4 seconds gives 8 > 7 and the system has finished; 2
    // seconds give 6 and it is simulated.
    if (!m_Main.looping && m_State.time + elapsed > m_Main.lengthInSec + lifetime)
    {
        m_State.stopped = true;
        m_State.emissionStopped = true;
        Clear(true);
        return;
    }
    // The time within the cycle is turned into time since the start. With 4 seconds unseen, time
    // 1, three loops and length 5, the target is 4 + 1 + 15 = 20.
    const double target = elapsed + m_State.time + static_cast<double>(m_State.loopCount) * m_Main.lengthInSec;
    Simulate(static_cast<float>(target), true);
    // Prewarming is refused here, because it would replace the state just simulated.
    Play(false);
}

namespace
{
// The shape's mesh was deleted: it is forgotten until the next load hook.
void HandleShapeMeshDeleted(Object* receiver, int, MessageData&)
{
    // The cast is unchecked and relies on the handler being registered for ClassID_ParticleSystem
    // alone.
    ParticleSystem* system = static_cast<ParticleSystem*>(receiver);
    system->SyncJobs();
    system->GetShapeModule().DetachMesh();
    system->GetShapeModule().ClearMesh();
}

void HandleShapeMeshChanged(Object* receiver, int, MessageData&)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(receiver);
    // A job may still be using the shape's cached mesh data, so it is finished before the cache is
    // rebuilt.
    system->SyncJobs();
    system->GetShapeModule().BuildMeshCache();
}
}

void InitializeClass_ParticleSystem()
{
    RegisterMessageHandler(ClassID_ParticleSystem, kOnDidModifyMeshDelete, &HandleShapeMeshDeleted, ClassID_Mesh);
    RegisterMessageHandler(ClassID_ParticleSystem, kOnDidModifyMesh, &HandleShapeMeshChanged, kMessageParameterNone);
}

void RegisterClass_ParticleSystem()
{
    // The base class must have a record before a class names it as its parent; the test avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_ParticleSystem, ClassID_Component, "ParticleSystem", sizeof(ParticleSystem), &ParticleSystemFactory,
                          false, false);
}
