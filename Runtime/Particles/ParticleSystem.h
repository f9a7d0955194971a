#pragma once
#include <cstdint>
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

class SizeModule;
class RotationModule;
class ColorModule;
class UVModule;
class VelocityModule;
class ForceModule;
class ExternalForcesModule;
class ClampVelocityModule;
class SizeBySpeedModule;
class RotationBySpeedModule;
class ColorBySpeedModule;
class CollisionModule;
class SubModule;
class ParticleSystemRenderer;
class Transform;

// One particle as scripts exchange it: 84 bytes, no padding.
struct ParticleSystemParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f axisOfRotation;
    float rotation;
    float angularVelocity; // the rotationalSpeed array
    float size;
    ColorRGBA32 color;
    uint32_t randomSeed;
    float lifetime;
    float startLifetime;
    float emitAccumulator0;
    float emitAccumulator1;
};
static_assert(sizeof(ParticleSystemParticle) == 84, "the managed particle layout");

// What the renderer draws per particle after the colour, size and sheet
// modules: arrays indexed like the particles (the sheet positions only
// while the texture-sheet module is or was enabled).
struct ParticleRenderValues
{
    dynamic_array<ColorRGBA32> colors;
    dynamic_array<float> sizes;
    dynamic_array<float> sheetPositions; // empty when no sheet animation ran
    ParticleRenderValues() : colors(kMemParticles), sizes(kMemParticles), sheetPositions(kMemParticles) {}
    // Swaps particles i and j in every present array (the renderer's sorting).
    void Swap(size_t i, size_t j);
};

// Class 198: simulates one particle effect. Owns the serialized main settings,
// the playback state, the particles and the sixteen modules. Each frame a
// listed system is prepared on the main thread, updated by one job on the
// worker threads while LateUpdate runs, and finished on the main thread.
// Every access from outside the frame update first calls SyncJobs.
class ParticleSystem : public Orvix::Component
{
public:
    explicit ParticleSystem(MemLabelIdentifier label);
    ~ParticleSystem() override;

    ORVIX_DECLARE_CLASS_ID(ParticleSystem)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    // The reset hook: EnsureRenderer.
    void Reset() override;
    void Deactivate(int operation) override;
    // Adds a ParticleSystemRenderer when the game object has none; the added
    // one starts with no material in slot 0.
    void EnsureRenderer();

    // --- Playback (main thread) -------------------------------------------------
    void Play(bool allowPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool finish = true);
    void Simulate(float t, bool restart);
    void Emit(int count);
    void EmitParticle(const ParticleSystemParticle& particle);
    void SetParticles(const ParticleSystemParticle* items, int count);
    void GetParticles(ParticleSystemParticle* out, int count);
    bool IsAlive() const;
    bool IsPlaying() const { return m_State.playing; }
    bool IsStopped() const { return !m_State.playing && m_State.stopped; }
    bool IsPaused() const { return !m_State.playing && !m_State.stopped; }
    int GetParticleCount() const { return static_cast<int>(m_Particles.array_size()); }
    // Rays this system may cast in the current frame (world collision).
    int GetRaycastBudget() const { return m_Frame.raycastBudget; }
    void WakeForEmission();

    // --- Culling (the renderer triggers it) ------------------------------------------------
    void Cull();
    // The renderer became invisible: cull when the state is predictable.
    void CullIfUnseen();
    // The renderer became visible: make up the time missed while culled.
    void RestoreFromCulling();

    // Whether the settings make the state a function of time alone.
    bool CanBePredicted() const;
    bool IsPredictable() const;
    // Whether Simulate may rebuild the particles from emission records.
    bool CanRebuildFromRecords() const;
    // The renderer on the same game object, or null. Kept from the last
    // look-up while no component list or component owner changed anywhere.
    ParticleSystemRenderer* GetRenderer() const;

    // --- Frame (main thread unless stated) ---------------------------------------
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // Waits for the frame's particle jobs and finishes them.
    static void SyncJobs();
    // PreUpdate, Update and EndUpdate on the calling thread; analytic: the
    // steps keep emission records and the particles are rebuilt from them.
    static void UpdateImmediate(ParticleSystem& system, float dt, bool useFixedStep, bool analytic = false);
    // Systems one update job updates in turn, fetching ahead.
    struct UpdateRun
    {
        ParticleSystem* const* systems;
        size_t count;
    };
    // The job body (an UpdateRun); public for the scheduler's trampoline.
    static void UpdateJob(void* run);
    static int GetLiveSystemCount();
    static ParticleSystem* GetLiveSystem(int index);
    // Forgets the list (module cleanup); the systems stay.
    static void ClearLiveList();
    bool IsListed() const { return m_Frame.liveListIndex >= 0; }

    // The step length the update uses for a scaled frame delta.
    static float ComputeStepSize(bool useFixedStep, float scaledDt);

    // --- Parts --------------------------------------------------------------------
    ParticleSystemMainState& GetMainState() { return m_Main; }
    const ParticleSystemMainState& GetMainState() const { return m_Main; }
    ParticleSystemRuntimeState& GetRuntimeState() { return m_State; }
    const ParticleSystemRuntimeState& GetRuntimeState() const { return m_State; }
    ParticleStorage& GetParticles() { return m_Particles; }
    const ParticleStorage& GetParticles() const { return m_Particles; }
    ParticleStorage& GetStagingParticles() { return m_Staging; }
    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    // The drawn colours, sizes and sheet positions of [first, end).
    void ComputeRenderValues(const ParticleStorage& storage, ParticleRenderValues& out, size_t first, size_t end) const;
    // 1 x 1 unless the texture-sheet module is enabled.
    void GetSheetTiles(int& tilesX, int& tilesY) const;

    // Emits count particles at cycle time `cycleTime` over a step of `stepLength`.
    void EmitParticles(ParticleStorage& storage, int count, int continuousCount, float cycleTime, float stepLength, float offset);
    // Bounds of the particles into the runtime state.
    void UpdateBounds(const ParticleStorage& storage);
    // One simulation step of [first, count).
    void UpdateStep(ParticleStorage& storage, size_t first, float dt);
    // Death of particle i: the death sub-emitters fire, then the last
    // particle takes its slot.
    void KillParticle(ParticleStorage& storage, size_t i);
    // Keeps one step's emission as a record, within the particle budget.
    void RecordEmission(int count, int continuousCount, float systemTime, float step);
    // The particles of the emission records in closed form; records whose
    // particles have all died are dropped.
    void BuildPredictedParticles(ParticleStorage& storage);

    // --- Sub-emitters -------------------------------------------------------------------
    // Snapshots of the resolved sub-emitters (main thread); returns how many.
    int BuildSubEmitterSnapshots();
    const std::vector<SubEmitterSnapshot>& GetSubEmitterSnapshots(int kind) const;
    // The frame's particle-steps, which size the record buffer.
    int EstimateSubEmissions(float dt, bool useFixedStep) const;
    // One trigger of particle j: queued while the update runs as a job, else
    // emitted at once into the target's staging storage.
    void EmitSubParticles(ParticleEmissionState& state, const SubEmitterSnapshot& snapshot, ParticleStorage& storage, int kind, int index,
                          size_t j, float timeOffset, float interval, float duration);
    // Collision or death triggers of particle j (every snapshot of the kind).
    void TriggerSubEmitters(ParticleStorage& storage, int kind, size_t j);
    // Main thread: the queued records into their targets' storages.
    void ProcessSubEmissionRecords();
    static void EmitFromRecord(ParticleSystem& target, const SubEmissionRecord& record, ParticleStorage& storage);
    // --- Collision events ------------------------------------------------------------------
    // Main thread, after the flip: "OnParticleCollision" to both game objects
    // once per run of events with the same body.
    void SendCollisionMessages();
    // Last frame's events whose body belongs to the game object (at most max).
    int GetCollisionEvents(int gameObjectInstanceID, ParticleCollisionEvent* out, int max) const;

    // The longest start lifetime reached along any chain of sub-emitters,
    // each adding its own to `base`; 0 without sub-emitters.
    float GetMaxSubEmitterLifetime(float base) const;

    // Whether the frame's walks see `module`, one of this system's, switched
    // on: for most modules they read a bit of one word, not the module.
    bool IsOnForFrame(const ParticleSystemModule& module) const;

    size_t GetQueuedSubEmissionCount() const { return m_SubFrame.records.size(); }
    size_t GetSubEmissionCapacity() const { return m_SubFrame.recordCapacity; }

private:
    // The bits of m_Frame.moduleSwitches: the modules outside the system object.
    enum ModuleSwitch : uint32_t
    {
        kSizeOn = 1u << 0,
        kRotationOn = 1u << 1,
        kColorOn = 1u << 2,
        kUVOn = 1u << 3,
        kVelocityOn = 1u << 4,
        kForceOn = 1u << 5,
        kExternalForcesOn = 1u << 6,
        kClampVelocityOn = 1u << 7,
        kSizeBySpeedOn = 1u << 8,
        kRotationBySpeedOn = 1u << 9,
        kColorBySpeedOn = 1u << 10,
        kCollisionOn = 1u << 11,
        kSubOn = 1u << 12,
    };
    bool IsOn(ModuleSwitch which) const { return (m_Frame.moduleSwitches & which) != 0; }
    void AddToLiveList();
    void RemoveFromLiveList();
    // The game object's transform, kept like the renderer.
    Transform* GetKnownTransform() const;
    void FindRendererAndTransform() const;
    // The frame's walks fetch ahead: a system's own lines the walks read,
    // then, once those have arrived, the lines its pointers lead to.
    // Each walk fetches only what it reads: the preparation the game
    // object, transform, renderer and collision module, the step the
    // modules that always act and the particle arrays, the end the
    // renderer and transform.
    enum FrameWalk
    {
        kPrepareWalk,
        kStepWalk,
        kEndWalk
    };
    void PrefetchOwnLines(FrameWalk walk) const;
    void PrefetchLinkedLines(FrameWalk walk) const;
    // In walk order: own lines some systems ahead, linked ones of nearer systems.
    static void PrefetchAhead(ParticleSystem* const* systems, size_t i, size_t count, FrameWalk walk);
    // This frame's rays: a system of quality 0 casts for every particle, the
    // others join `budgeted` to share the frame's budget; the skip countdown
    // advances.
    void TakeRaycastTurn(dynamic_array<ParticleSystem*>& budgeted);
    static void ShareRaycastBudget(const dynamic_array<ParticleSystem*>& budgeted);
    bool IsPredictableWhenDrawnAs(int renderMode) const;
    // The renderer settings the update reads, copied on the main thread: the
    // job never looks the renderer up.
    void CaptureRendererSettings();
    float MaxSubEmitterLifetimeAlong(float base, std::vector<const ParticleSystem*>& chain) const;
    // Mesh particles need their axes; so do children drawn by this renderer.
    void KeepAxesOfRotationForMeshes();
    static void KeepChildAxesOfRotation(Transform& parent);
    bool UsesWorldCollisionThisFrame() const;
    // What the frame's end walk saw of the systems it ended.
    struct EndWalkView
    {
        bool messages = false;  // some system sends collision messages
        bool playedOut = false; // some system may have played out
    };
    // SyncJobs; true where it ended the frame's systems itself and `view`
    // (may be nullptr) holds for the live list as it now is.
    static bool FinishJobs(EndWalkView* view);
    // Collision messages go out at the end of this frame.
    bool SendsCollisionMessages() const;
    // Playing, emitting no more and without particles: leaves the list.
    bool HasPlayedOut() const;
    void PreUpdate(float dt);
    void Update(ParticleStorage& storage, float dt, bool useFixedStep, bool analytic = false);
    void UpdateSteps(ParticleStorage& storage, float step, bool analytic);
    void AdvanceTime(float step);
    void EndUpdate();
    void MergeStagingStorage();
    void UpdateModulesBeforeIntegration(ParticleStorage& storage, size_t first, size_t end, float dt);
    void AgeAndIntegrate(ParticleStorage& storage, size_t first, float dt);
    void StartNewParticles(ParticleStorage& storage, size_t first, const Matrix4x4f& matrix, const Vector3f& emitterVelocity,
                           float stepLength, float cycleTime, int continuousCount, float offset, const ParticleEmissionState& emission);
    void SetEmitterMatricesFromTransform();
    void Prewarm();
    bool ComputeSimulationStart(float t, float& start);
    void ValidateAfterTransfer();
    bool IsGameObjectActive() const;

    // What the frame's walks read of the system itself, together after the
    // component's own fields: one or two cache lines a walk.
    struct FrameFields
    {
        uint32_t moduleSwitches = 0; // ModuleSwitch bits, kept by the modules
        float deltaTime = 1.0f;
        // CaptureRendererSettings: the job never looks the renderer up.
        int renderMode = 0; // kParticleRenderBillboard
        float velocityScale = 0.0f;
        float lengthScale = 0.0f;
        int collisionQuality = 0;
        int collisionSkipPeriod = 0;
        int collisionSkipCountdown = 0;
        int raycastBudget = 0;
        int liveListIndex = -1; // -1 when not listed
        // GetRenderer and GetKnownTransform: what the look-up found, valid
        // while the renderer node inputs' version is foundVersion (every
        // change of a component list or of a component's game object moves it).
        mutable ParticleSystemRenderer* foundRenderer = nullptr;
        mutable Transform* foundTransform = nullptr;
        mutable uint32_t foundVersion = 0;
        mutable bool found = false;
        // Clear: the sub-emitter frame, the collision planes and the wind
        // zones are empty and own no memory, so the walks leave them unread.
        // Set by whatever may fill them; the frame's end releases and clears.
        bool holdsFrameState = false;
    };
    static_assert(sizeof(FrameFields) == 64, "the frame fields fill one cache line");
    FrameFields m_Frame;
    // Read every frame whether on or not.
    CollisionModule* m_CollisionModule;
    ExternalForcesModule* m_ExternalForcesModule;
    // The rest of what every walk reads, in a run from the component's
    // fields on: the main settings, the state's leading fields and the
    // staging count (its storage's first line) come before anything cold.
    ParticleSystemMainState m_Main;
    ParticleSystemRuntimeState m_State;
    ParticleStorage m_Staging;    // stagingStorage
    ParticleStorage m_Particles;  // mainStorage
    ParticleSubEmitterFrame m_SubFrame; // PreUpdate to EndUpdate, while m_Frame.holdsFrameState
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    ForceModule* m_ForceModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    SubModule* m_SubModule;
};

void RegisterClass_ParticleSystem();
// The mesh messages of the shape module's mesh.
void InitializeClass_ParticleSystem();
