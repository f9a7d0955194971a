#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/GIKit/GeoCore.h"
#include "Platform/GIKit/InputLighting.h"
#include "Platform/GIKit/Occluders.h"
#include "Platform/GIKit/RadiositySolver.h"
#include "Platform/GIKit/ThreadGroup.h"
#include "Platform/Threads/CountingSemaphore.h"
#include "Platform/Threads/PlatformWorkerThread.h"

// The kit's update manager: it owns the systems, probe sets and cube maps
// that take part in the realtime solve, and a worker with its own update
// thread that executes posted commands and runs the update phases on the
// host's thread group. While the update thread is not running, commands
// run at once on the caller's thread.
namespace Enlighten
{
// Albedo and emission handed to a system (the buffers stay the host's).
struct SystemAlbedoData
{
    uint32_t flags = 0;
    void* albedo = nullptr;
    void* emission = nullptr;
    float scale = 0.0f;
};

// What every object of the solve has: its GUID and the GUID of the
// environment (sky) input it is lit by.
class GuidNamedObject
{
public:
    explicit GuidNamedObject(const Geo::GeoGuid& id) : m_Id(id) {}
    virtual ~GuidNamedObject() {}
    const Geo::GeoGuid& GetId() const { return m_Id; }
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

protected:
    Geo::GeoGuid m_Id;
    Geo::GeoGuid m_EnvironmentGuid = Geo::GeoGuid::Invalid();
};

class BaseSystem : public GuidNamedObject
{
public:
    using GuidNamedObject::GuidNamedObject;

    // Marks the system changed when the GUID differs.
    void SetEnvironmentGuid(const Geo::GeoGuid& guid);
    virtual void SetAlbedoData(const SystemAlbedoData& data);
    const SystemAlbedoData& GetAlbedoData() const { return m_AlbedoData; }
    bool IsChanged() const { return m_Changed; }
    void MarkChanged() { m_Changed = true; }
    void ClearChanged() { m_Changed = false; }

    // The lit input points of the last solve (3 floats each); empty before.
    const std::vector<float>& GetInputLighting() const { return m_InputLighting; }

protected:
    std::vector<float> m_InputLighting;

private:
    SystemAlbedoData m_AlbedoData;
    bool m_Changed = true;
};

class RadSystemCore;
struct VisibilityData;

// The environment input: six faces of resolution^2 texels of four floats;
// the buffer stays the sender's until the update ran.
struct EnvironmentUpdate
{
    Geo::GeoGuid environment;
    int resolution = 0;
    const float* buffer = nullptr;
};

// How the worker solves: scales of the indirect output and the bounce, and
// the change below which a system counts as converged, in steps of 1/255
// (an 8-bit output step): a converged system is not solved again until its
// inputs change.
struct WorkerProperties
{
    int32_t updateMode = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float directScale = 0.75f;
    float temporalCoherenceThreshold = 1.0f;
    float convergenceStep = 0.0625f;
    float environmentScale = 1.0f;
    uint8_t options[5] = {0, 0, 1, 1, 1};
    bool force = false;
};


// A system solved on the CPU. Its core's first block holds the solver
// table: u32 point count; per point 3 floats position and 3 floats normal;
// then per point u32 factor count and that many (u32 source, f32 value).
// The output table may follow: u32 width, u32 height, then per output
// texel (rows from y 0) u32 weight count and that many (u32 point, f32
// weight). After it, the environment table may follow: u32 6, then per
// point six f32, the share of its irradiance that comes from each face of
// the environment (+X, -X, +Y, -Y, +Z, -Z) unblocked; a point then takes
// each face's mean radiance by its share. Without it a point sees the
// environment in the direction of its normal, unblocked. Input point i
// takes its albedo (RGBA8) and emission (RGBM, range kEmissionRGBMRange)
// from texel i of the albedo data's buffers.
//
// A light reaches a point only where none of the system's occluders (from
// its visibility data, Occluders.h) crosses the way between them. The rays
// are cast when a light is new to the system or has moved, and kept per
// light for the steps that follow.
//
// After each solve the incident bounced light of the output texels, times
// the indirect output scale, is written as RGBM of range
// kOutputRGBMRange into the host's output 0 (width x height texels of 4
// bytes at the address and pitch the host gives), then the host hears of
// it through SetOutputUpdated and EndUpdate.
enum { kOutputRGBMRange = 5, kOutputSlotCount = 5 };

class CpuSystem : public BaseSystem
{
public:
    using BaseSystem::BaseSystem;

    // The host's output buffers: null (the default) writes nothing.
    virtual void* GetOutputAddress(int slot);
    virtual int GetOutputPitch(int slot) const;
    virtual void SetOutputUpdated(int slot);
    // Called on the solving thread once a step's outputs are written.
    virtual void EndUpdate() {}
    int GetOutputWidth() const { return m_OutputWidth; }
    int GetOutputHeight() const { return m_OutputHeight; }

    // Copies the texels the solve reads (one a point, up to the albedo
    // texture's size): the host may rewrite or free its buffers once this
    // has run.
    void SetAlbedoData(const SystemAlbedoData& data) override;
    // False (and no solver) for a table that is short or out of range.
    [[nodiscard]] bool LoadSolver(const RadSystemCore& core);
    bool HasSolver() const { return m_HasSolver; }
    // False (and no occluders) for a damaged occluder table.
    [[nodiscard]] bool LoadOccluders(const VisibilityData& visibility);
    const OccluderSet& GetOccluders() const { return m_Occluders; }
    // The solver from the core and the occluders from the visibility data,
    // each when given; false only for damaged occluders (a core without a
    // readable table leaves the system without a solver).
    [[nodiscard]] bool LoadPrecomputed(const RadSystemCore* core, const VisibilityData* visibility);
    // Direct light from the lights and the environment, then one bounce.
    void Solve(const WorkerProperties& properties, const std::map<Geo::GeoGuid, InputLight>& lights,
               const EnvironmentUpdate& environment);
    // 1 while another step would change the result by more than
    // threshold / 255.
    int GetPendingWork(float threshold) const;
    // The next step solves again even without new inputs.
    void ForceUpdate() { MarkChanged(); }
    const RadiositySolver& GetSolver() const { return m_Solver; }

private:
    void ReadSurfaceInputs();
    [[nodiscard]] bool LoadOutputTable(const uint8_t* bytes, size_t length, size_t& used);
    [[nodiscard]] bool LoadEnvironmentTable(const uint8_t* bytes, size_t length);
    void WriteOutputs(float scale);
    // 1 a point the light reaches unblocked (0 where it does not, or where
    // it does not arrive at all); cast again when the light has moved.
    const std::vector<uint8_t>& LightReach(const Geo::GeoGuid& id, const InputLight& light);
    void DropGoneLights(const std::map<Geo::GeoGuid, InputLight>& lights);

    struct LightVisibility
    {
        InputLight light;
        std::vector<uint8_t> reached;
    };

    RadiositySolver m_Solver;
    OccluderSet m_Occluders;
    std::map<Geo::GeoGuid, LightVisibility> m_LightVisibility;
    std::vector<float> m_Albedo;    // 3 a point
    std::vector<float> m_Positions; // 3 a point
    std::vector<float> m_Normals;   // 3 a point
    size_t m_AlbedoTexels = 0;
    std::vector<uint8_t> m_AlbedoInput;   // RGBA a texel; empty for none
    std::vector<uint8_t> m_EmissionInput; // RGBM a texel; empty for none
    bool m_HasSolver = false;
    int m_OutputWidth = 0;
    int m_OutputHeight = 0;
    std::vector<uint32_t> m_OutputStart; // per texel, into m_OutputWeights
    std::vector<FormFactor> m_OutputWeights;
    std::vector<float> m_EnvironmentShares; // 6 a point; empty for none
};

class BaseProbeSet : public GuidNamedObject
{
public:
    using GuidNamedObject::GuidNamedObject;
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }
};

class MultithreadCpuWorker;
class RadProbeSetCore;

// Light probes lit by the systems' bounced light. The core's first block
// holds the probe table: u32 probe count; per probe u32 sample count and
// that many samples of a 16-byte system GUID, u32 input point, 3 floats
// unit direction towards the point and f32 weight. Each solve projects the
// light leaving the sampled points onto L1 spherical harmonics, 12 floats
// a probe (kProbeCoefficientCount), times the indirect output scale.
//
// The solve writes its own buffer; EndUpdate publishes it under a lock and
// the host takes it with TakeOutput, so the host never reads coefficients
// that are being written.
enum { kProbeCoefficientCount = 12 };

class CpuProbeSet : public BaseProbeSet
{
public:
    using BaseProbeSet::BaseProbeSet;

    // False (and no probes) for a table that is short or out of range.
    [[nodiscard]] bool Load(const RadProbeSetCore& core);
    int GetProbeCount() const { return m_ProbeCount; }
    // Samples of systems that are not in the worker count as dark.
    void Solve(const MultithreadCpuWorker& worker, float outputScale);
    // Host thread: the coefficients published since the last call.
    bool TakeOutput(std::vector<float>& coefficients);
    bool IsSolved() const { return m_Solved; }

private:
    struct Sample
    {
        Geo::GeoGuid system;
        uint32_t point;
        float direction[3];
        float weight;
    };
    int m_ProbeCount = 0;
    std::vector<uint32_t> m_SampleStart; // per probe, into m_Samples
    std::vector<Sample> m_Samples;
    std::vector<float> m_Back;
    std::vector<float> m_Published; // under m_Mutex
    bool m_Fresh = false;           // under m_Mutex
    bool m_Solved = false;
    std::mutex m_Mutex;
};

class BaseCubeMap : public GuidNamedObject
{
public:
    using GuidNamedObject::GuidNamedObject;
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }
};

class IGpuTexture;
class RadCubeMapCore;

// A reflection cube map lit by the solve. The core's first block holds the
// cube-map table: u32 face size; then per texel of the six faces (face by
// face, rows from y 0) u32 sample count and that many samples of a 16-byte
// system GUID, u32 input point and f32 weight. A texel is the weighted light
// leaving its sampled points plus, for the weight the samples leave below
// 1, the environment seen at the same place of the same face; times the
// indirect output scale, as RGBM of range kOutputRGBMRange.
//
// The solve writes its own buffer and publishes it under a lock; the host
// thread copies it into the texture's faces with WriteTexture, so the
// texture is never read while the solve writes it.
class CpuCubeMap : public BaseCubeMap
{
public:
    using BaseCubeMap::BaseCubeMap;
    ~CpuCubeMap() override;

    // False (and no table) for a table that is short or out of range.
    [[nodiscard]] bool Load(const RadCubeMapCore& core);
    int GetFaceSize() const { return m_FaceSize; }
    // The texture the host made for it (owned; released with it); a
    // texture whose updater refuses `format` is not kept.
    void SetTexture(IGpuTexture* texture, int format);
    IGpuTexture* GetTexture() const { return m_Texture; }
    // Samples of systems that are not in the worker count as dark.
    void Solve(const MultithreadCpuWorker& worker, const EnvironmentUpdate& environment, float outputScale);
    bool IsSolved() const { return m_Solved; }
    // The next step solves it again (the environment changed).
    void MarkUnsolved() { m_Solved = false; }
    // Host thread: writes the faces published since the last call (mip 0,
    // the smaller levels by 2 x 2 averages) and ends the texture's update;
    // false when there was nothing new or no texture.
    bool WriteTexture();
    // The faces of the last published solve (six faces of RGBA8 RGBM).
    bool CopyPublished(std::vector<uint8_t>& texels);

private:
    struct Sample
    {
        Geo::GeoGuid system;
        uint32_t point;
        float weight;
    };
    int m_FaceSize = 0;
    std::vector<uint32_t> m_SampleStart; // per texel, into m_Samples
    std::vector<Sample> m_Samples;
    std::vector<uint8_t> m_Back;
    std::vector<uint8_t> m_Published; // under m_Mutex
    bool m_Fresh = false;             // under m_Mutex
    bool m_Solved = false;
    IGpuTexture* m_Texture = nullptr;
    std::mutex m_Mutex;
};

// A unit of work for the worker. Posting copies it, so the poster's object
// may go at once; what it points to must live until it ran.
class Command
{
public:
    virtual ~Command() {}
    virtual void Execute(MultithreadCpuWorker& worker) const = 0;
    virtual std::unique_ptr<Command> Clone() const = 0;
};

// Applies `operation` with the parameter to the object of the target GUID;
// an unknown GUID does nothing.
template<class Target, class Parameter>
class SetParameterCommand : public Command
{
public:
    typedef void (Target::*Operation)(const Parameter&);
    SetParameterCommand(const Geo::GeoGuid& target, Operation operation, const Parameter& parameter)
        : m_Target(target), m_Operation(operation), m_Parameter(parameter)
    {
    }
    void Execute(MultithreadCpuWorker& worker) const override;
    std::unique_ptr<Command> Clone() const override { return std::unique_ptr<Command>(new SetParameterCommand(*this)); }

private:
    Geo::GeoGuid m_Target;
    Operation m_Operation;
    Parameter m_Parameter;
};

// Calls a worker operation with the parameter.
template<class Parameter>
class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (MultithreadCpuWorker::*Function)(const Parameter&);
    WorkerFunctionParameterCommand(Function function, const Parameter& parameter)
        : m_Function(function), m_Parameter(parameter)
    {
    }
    void Execute(MultithreadCpuWorker& worker) const override { (worker.*m_Function)(m_Parameter); }
    std::unique_ptr<Command> Clone() const override
    {
        return std::unique_ptr<Command>(new WorkerFunctionParameterCommand(*this));
    }

private:
    Function m_Function;
    Parameter m_Parameter;
};

// Where the worker stores a copy of a system's input lighting (null when the
// system is unknown or has none); released with Geo::GeoAlignedFree.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid system;
    void** output = nullptr;
};

// A light for the direct-light stage, by the light's GUID.
struct InputLightUpdate
{
    Geo::GeoGuid light;
    InputLight record;
};

class MultithreadCpuUpdateManager;

class MultithreadCpuWorker
{
public:
    explicit MultithreadCpuWorker(IThreadGroup* threadGroup);
    ~MultithreadCpuWorker();

    bool IsUpdateThreadRunning() const { return m_UpdateThreadRunning.load(); }

    // The command ring: reserve room, copy, commit, then wake the thread.
    // False when the copy could not be made: the command is dropped.
    [[nodiscard]] bool EnqueueCommand(const Command& command);
    // Queued (then the wake event set) while the update thread runs;
    // executed at once on the caller's thread otherwise. False when it
    // could be neither.
    [[nodiscard]] bool Post(const Command& command);
    void SetWakeEvent(int value);

    // Tables by GUID; null when absent.
    BaseSystem* FindSystem(const Geo::GeoGuid& id) const;
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& id) const;
    BaseCubeMap* FindCubeMap(const Geo::GeoGuid& id) const;
    template<class T>
    T* Find(const Geo::GeoGuid& id) const;

    // Worker operations (on the update thread, or the caller's while it is
    // not running). Adding takes ownership; an existing entry is replaced.
    void AddSystem(BaseSystem* const& system);
    void RemoveSystem(const Geo::GeoGuid& id);
    void AddProbeSet(BaseProbeSet* const& probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& id);
    void AddCubeMap(BaseCubeMap* const& cubeMap);
    void RemoveCubeMap(const Geo::GeoGuid& id);
    int GetCubeMapCount() const { return static_cast<int>(m_CubeMaps.size()); }
    void CopyInputLighting(const CopyInputLightingBufferInfo& info);
    int GetSystemCount() const { return static_cast<int>(m_Systems.size()); }

    // Lights and environment of the direct-light stage.
    void UpdateLight(const InputLightUpdate& update);
    void RemoveLight(const Geo::GeoGuid& light);
    const InputLight* FindLight(const Geo::GeoGuid& light) const;
    int GetLightCount() const { return static_cast<int>(m_Lights.size()); }
    // Copies the faces; a buffer of no texels clears the environment.
    void UpdateEnvironment(const EnvironmentUpdate& update);
    const std::vector<float>& GetEnvironment() const { return m_Environment; }
    void MarkEnvironmentChanged(const Geo::GeoGuid& environment);
    // Every system solves again from its inputs.
    void InvalidateAll(const int& unused);
    int GetEnvironmentChangeCount() const { return m_EnvironmentChanges; }
    // One update of every system with a solver, on the thread group when
    // the update thread runs it.
    void UpdateStep(const int& unused);
    // Systems still converging under the properties' threshold.
    int GetPendingWorkCount() const;
    void ForceUpdateAll();
    void SetProperties(const WorkerProperties& properties);
    uint64_t GetUpdateStepCount() const { return m_UpdateSteps; }
    int GetInvalidationCount() const { return m_Invalidations; }

    // Starts the update thread (which starts the thread group's threads);
    // false when the thread could not be made.
    [[nodiscard]] bool StartUpdateThread();
    // Ends the update thread after the commands posted before; nothing when
    // it is not running.
    void StopUpdateThread();
    // Returns once every command posted before has run.
    void Flush();

private:
    static int UpdateThreadMain(void* worker);
    void SolveSystems();
    void MarkCubeMapsUnsolved();
    void ExecutePendingCommands();
    void ClearTables();

    IThreadGroup* m_ThreadGroup;
    std::map<Geo::GeoGuid, std::unique_ptr<BaseSystem>> m_Systems;
    std::map<Geo::GeoGuid, std::unique_ptr<BaseProbeSet>> m_ProbeSets;
    std::map<Geo::GeoGuid, std::unique_ptr<BaseCubeMap>> m_CubeMaps;
    std::map<Geo::GeoGuid, InputLight> m_Lights;
    // Nodes of removed lights, reused by the next lights added: a light that
    // changes every frame comes back under a new GUID without allocating.
    std::vector<std::map<Geo::GeoGuid, InputLight>::node_type> m_SpareLights;
    std::vector<float> m_Environment;
    int m_EnvironmentResolution = 0;
    int m_EnvironmentChanges = 0;
    int m_Invalidations = 0;
    WorkerProperties m_Properties;
    uint64_t m_UpdateSteps = 0;

    std::mutex m_RingMutex;
    std::vector<std::unique_ptr<Command>> m_Ring;
    CountingSemaphore m_WakeEvent;
    PlatformWorkerThread m_UpdateThread;
    std::atomic<bool> m_UpdateThreadRunning{false};
    std::atomic<bool> m_QuitRequested{false};
};

template<>
inline BaseSystem* MultithreadCpuWorker::Find<BaseSystem>(const Geo::GeoGuid& id) const
{
    return FindSystem(id);
}
template<>
inline BaseProbeSet* MultithreadCpuWorker::Find<BaseProbeSet>(const Geo::GeoGuid& id) const
{
    return FindProbeSet(id);
}
template<>
inline BaseCubeMap* MultithreadCpuWorker::Find<BaseCubeMap>(const Geo::GeoGuid& id) const
{
    return FindCubeMap(id);
}

template<class Target, class Parameter>
void SetParameterCommand<Target, Parameter>::Execute(MultithreadCpuWorker& worker) const
{
    if (Target* target = worker.Find<Target>(m_Target))
        (target->*m_Operation)(m_Parameter);
}

class IGpuTextureAllocator;

struct UpdateManagerProperties
{
    IThreadGroup* threadGroup = nullptr;          // not owned
    IGpuTextureAllocator* textureAllocator = nullptr; // not owned; makes the cube maps' textures
};

class IUpdateManager : public Geo::IGeoReleasable
{
public:
    virtual MultithreadCpuWorker& GetWorker() = 0;
};

class MultithreadCpuUpdateManager : public IUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    ~MultithreadCpuUpdateManager() override;

    // Made with new; a derived class allocated otherwise overrides this.
    void Release() override;
    MultithreadCpuWorker& GetWorker() override { return m_Worker; }
    // The object of a new system (freed with delete once the worker owns
    // it), with its solver from the core and its occluders from the
    // visibility data when they are given; null when it could not be made
    // or the occluders are damaged.
    virtual BaseSystem* AllocateSystem(const Geo::GeoGuid& id, const RadSystemCore* core = nullptr,
                                       const VisibilityData* visibility = nullptr);
    // A new cube map (freed with delete once the worker owns it) from its
    // core, with a texture of the core's face size in `format` from the
    // texture allocator when there is one; null for a core without a
    // readable table.
    CpuCubeMap* AllocateCubeMap(const RadCubeMapCore& core, int format);
    // Hands a new object to the worker, which then owns it (added now, or by
    // the update thread before the commands posted later). Refused (false,
    // and the caller keeps the object) for none, for one without a name of
    // its own (the zero or the invalid GUID), or when the add could not be
    // posted.
    [[nodiscard]] bool AddSystem(BaseSystem* system);
    bool AddProbeSet(BaseProbeSet* probeSet);
    bool AddCubeMap(BaseCubeMap* cubeMap);
    // One update step: queued for a running update thread, else run now.
    void Update();

    // Takes effect for the next update; false for properties out of range.
    bool SetWorkerProperties(const WorkerProperties& properties);
    const WorkerProperties& GetWorkerProperties() const { return m_Properties; }

    IGpuTextureAllocator* GetTextureAllocator() const { return m_TextureAllocator; }
    [[nodiscard]] bool StartUpdateThread() { return m_Worker.StartUpdateThread(); }
    void StopUpdateThread() { m_Worker.StopUpdateThread(); }
    void FlushCommands() { m_Worker.Flush(); }

private:
    MultithreadCpuWorker m_Worker;
    WorkerProperties m_Properties;
    IGpuTextureAllocator* m_TextureAllocator;
};
}
