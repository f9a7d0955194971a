// Internal calls of OrvixEngine.ParticleSystem, ParticleSystemRenderer,
// ParticleCollisionEvent and ParticleSystemExtensionsImpl. Every
// ParticleSystem body but get_safeCollisionEventSize first waits for the
// frame's particle jobs, so nothing here races a system's own update; the
// renderer and collision-event bodies read nothing the jobs write.

#include <algorithm>
#include <cstdint>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Physics3D/Colliders/Collider.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The receiver of the particle system's entries: the system, with the
// frame's jobs finished before it is read or written.
class SyncedParticleSystem : public ScriptingRef<ParticleSystem>
{
public:
    using ScriptingRef<ParticleSystem>::ScriptingRef;
    // Null, with the managed exception raised, when the system is gone.
    ParticleSystem* Synced() const
    {
        // A system that is gone returns before the wait, so the exception is raised without
        // stalling on jobs whose result nobody will read.
        ParticleSystem* system = NativeOrRaise();
        if (system != nullptr)
            ParticleSystem::SyncJobs();
        // The pointer is good for direct reads and writes in the body that asked for it. Each
        // entry calls Synced anew instead of keeping the pointer, because the wait covers only
        // jobs started before it.
        return system;
    }
};

// Where element 0 of a managed record array lies, with its length. The
// element size comes from the array's class: a record declared with another
// size than the native one is refused rather than read out of step.
template<class Record>
Record* RecordArrayData(ScriptingArrayPtr array, size_t& length, const char* what)
{
    // Written before any return, so the caller has a defined length on every path: the array's own
    // length, or 0 when the record is refused.
    length = GetScriptingArrayLength(array);
    // An empty array has no element 0 to point at. It returns before the size check, so it logs no
    // error even if its record type would be refused.
    if (length == 0)
        return nullptr;
    // The element class is not known statically here, so the array is viewed as a plain object to
    // reach its class, and the size is taken from that.
    const int elementSize = ScriptingArrayElementSize(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)));
    // Both sides must step through memory alike. If the managed record took 56 bytes and the
    // native one 60, element 1 would be read 4 bytes too far, element 2 8 bytes too far, and so
    // on.
    if (elementSize != static_cast<int>(sizeof(Record)))
    {
        // A mismatch is reported but raises no managed exception from here. The length goes back
        // to 0 along with the null pointer, so a caller that limits its count by the length
        // touches no element.
        ErrorString(what);
        length = 0;
        return nullptr;
    }
    // Points into the managed array itself, not at a copy: what the caller writes through it is
    // what the script finds in its array afterwards. The array keeps ownership.
    return static_cast<Record*>(GetScriptingArrayElementPtr(array, 0, sizeof(Record)));
}
}

// The synced receiver is named as the class it refers to.
template<>
struct InternalCallTypeOf<SyncedParticleSystem> : InternalCallTypeOf<ScriptingRef<ParticleSystem>>
{
};

// --- OrvixEngine.ParticleSystem: properties ----------------------------------------------------

float ParticleSystem_Get_startDelay(SyncedParticleSystem self)
{
    // The getters below share this shape: resolve and wait through Synced, then read one field or
    // call one query. With the jobs finished, the value cannot change halfway through the read.
    ParticleSystem* native = self.Synced();
    // The 0 is just something to return beside the exception Synced has already raised; it does
    // not mean that the system has no delay.
    return native != nullptr ? native->GetMainState().startDelay : 0.0f;
}

// The setters mirror the getters. For a system that is gone the value is dropped, and the
// exception raised by Synced is the sole result.
void ParticleSystem_Set_startDelay(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().startDelay = value;
}

// The three state queries ask the system itself instead of comparing a stored state here. For a
// system that is gone all three give false, so false from isStopped alone does not prove that it
// is playing.
bool ParticleSystem_Get_isPlaying(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->IsPlaying() : false;
}

bool ParticleSystem_Get_isStopped(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->IsStopped() : false;
}

bool ParticleSystem_Get_isPaused(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->IsPaused() : false;
}

// Looping belongs to the main state, the group that also holds start delay, speed, length and
// seed, while the playback position lives in the runtime state.
bool ParticleSystem_Get_loop(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetMainState().looping : false;
}

void ParticleSystem_Set_loop(SyncedParticleSystem self, bool value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().looping = value;
}

bool ParticleSystem_Get_playOnAwake(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetMainState().playOnAwake : false;
}

// Stores the flag and nothing more; this body neither starts nor stops playback.
void ParticleSystem_Set_playOnAwake(SyncedParticleSystem self, bool value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().playOnAwake = value;
}

// Comes from the runtime state, which playback advances, so the wait matters here: without it the
// value could be read while a job is still updating the system.
float ParticleSystem_Get_time(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetRuntimeState().time : 0.0f;
}

void ParticleSystem_Set_time(SyncedParticleSystem self, float value)
{
    // Moves the clock field alone. No simulation is run from here, so existing particles are not
    // advanced to match; Internal_Simulate is the entry that calls Simulate.
    if (ParticleSystem* native = self.Synced())
        native->GetRuntimeState().time = value;
}

// In seconds. Registered as a getter without a setter, so scripts cannot change the length through
// this table.
float ParticleSystem_Get_duration(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetMainState().lengthInSec : 0.0f;
}

float ParticleSystem_Get_playbackSpeed(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetMainState().speed : 0.0f;
}

// Stored without a range check, so zero and negative speeds reach the main state as given.
void ParticleSystem_Set_playbackSpeed(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().speed = value;
}

// The same count limits GetParticles, so an array of this length takes every particle, provided no
// particle is added between the two calls.
int ParticleSystem_Get_particleCount(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetParticleCount() : 0;
}


// Reads only the completed events, which the jobs never write: no wait.
int ParticleSystem_Get_safeCollisionEventSize(ScriptingRef<ParticleSystem> self)
{
    // Takes the plain reference and resolves it with NativeOrRaise, because going through Synced
    // would bring in the wait. The exception for a missing system is still raised.
    ParticleSystem* native = self.NativeOrRaise();
    // Counts the completed events of the whole system, whichever object they hit.
    return native != nullptr ? static_cast<int>(native->GetParticles().collisionEvents.GetCompletedCount()) : 0;
}

bool ParticleSystem_Get_enableEmission(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetEmissionModule().GetEnabled() : false;
}

void ParticleSystem_Set_enableEmission(SyncedParticleSystem self, bool value)
{
    if (ParticleSystem* native = self.Synced())
    {
        // Raised along with the write, as in the setters of emissionRate, startSpeed,
        // startLifetime and gravityModifier. A new setter for a value that the prediction depends
        // on has to do the same, or the prediction would go on standing for the old settings.
        native->GetRuntimeState().predictionInvalid = true;
        native->GetEmissionModule().SetEnabled(value);
    }
}

float ParticleSystem_Get_emissionRate(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    // The rate is not a plain float but an object that is read and written through its scalar.
    // Start speed, size, rotation and lifetime work the same way.
    return native != nullptr ? native->GetEmissionModule().rate.GetScalar() : 0.0f;
}

void ParticleSystem_Set_emissionRate(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
    {
        native->GetRuntimeState().predictionInvalid = true;
        // Changes the scalar of the existing rate object instead of replacing the object. The
        // value is not clamped here, so a negative rate is passed on as it is.
        native->GetEmissionModule().rate.SetScalar(value);
    }
}

float ParticleSystem_Get_startSpeed(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().startSpeed.GetScalar() : 0.0f;
}

// Applies to the initial module's setting; the velocities of particles already alive are not
// touched in this body.
void ParticleSystem_Set_startSpeed(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
    {
        native->GetRuntimeState().predictionInvalid = true;
        native->GetInitialModule().startSpeed.SetScalar(value);
    }
}

float ParticleSystem_Get_startSize(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().startSize.GetScalar() : 0.0f;
}

// Sets the scalar without raising predictionInvalid, and so does startRotation.
void ParticleSystem_Set_startSize(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetInitialModule().startSize.SetScalar(value);
}

float ParticleSystem_Get_startRotation(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().startRotation.GetScalar() : 0.0f;
}

void ParticleSystem_Set_startRotation(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetInitialModule().startRotation.SetScalar(value);
}

float ParticleSystem_Get_startLifetime(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().startLifetime.GetScalar() : 0.0f;
}

void ParticleSystem_Set_startLifetime(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
    {
        // Lifetime is among the values that mark the prediction as out of date, together with
        // emission, start speed and gravity.
        native->GetRuntimeState().predictionInvalid = true;
        native->GetInitialModule().startLifetime.SetScalar(value);
    }
}

// Unlike its neighbours in the initial module, this is a plain number, so it is read and assigned
// directly with no scalar accessor.
float ParticleSystem_Get_gravityModifier(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().gravityModifier : 0.0f;
}

void ParticleSystem_Set_gravityModifier(SyncedParticleSystem self, float value)
{
    if (ParticleSystem* native = self.Synced())
    {
        native->GetRuntimeState().predictionInvalid = true;
        native->GetInitialModule().gravityModifier = value;
    }
}

// Stored as given; every use as a size reads a negative value as 0.
int ParticleSystem_Get_maxParticles(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetInitialModule().maxNumParticles : 0;
}

// Neither clamps the value nor removes particles here. A script that writes -5 reads -5 back.
void ParticleSystem_Set_maxParticles(SyncedParticleSystem self, int value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetInitialModule().maxNumParticles = value;
}

ScriptingEnum<ManagedEnum::ParticleSystemSimulationSpace> ParticleSystem_Get_simulationSpace(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    // The native side keeps a flag and the managed side an enum: a set flag reads as 0, a cleared
    // one as 1. A system that is gone also gives 0, beside the raised exception.
    return native != nullptr ? (native->GetMainState().moveWithTransform ? 0 : 1) : 0;
}

void ParticleSystem_Set_simulationSpace(SyncedParticleSystem self, ScriptingEnum<ManagedEnum::ParticleSystemSimulationSpace> value)
{
    // Just 0 sets the flag and any other number clears it, so writing 2 reads back as 1. Keep this
    // in step with the getter, which makes the opposite conversion.
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().moveWithTransform = (value == 0);
}

uint32_t ParticleSystem_Get_randomSeed(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    return native != nullptr ? native->GetMainState().randomSeed : 0u;
}

// Takes the full unsigned range, 0 included, and only stores it; nothing is restarted or emitted
// again from here.
void ParticleSystem_Set_randomSeed(SyncedParticleSystem self, uint32_t value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetMainState().randomSeed = value;
}



// The colour travels through a pointer instead of a return value. When the system is gone *value
// is left as it was, and the raised exception tells the script not to use it.
void ParticleSystem_CUSTOM_INTERNAL_get_startColor(SyncedParticleSystem self, ColorRGBAf* value)
{
    if (ParticleSystem* native = self.Synced())
        *value = native->GetInitialModule().startColor.maxColor.ToColor();
}

// Stored as a ColorRGBA32, so the script reads back the converted colour, which may differ
// slightly from the floats it passed. Just maxColor is written; the rest of the start colour keeps
// its state.
void ParticleSystem_CUSTOM_INTERNAL_set_startColor(SyncedParticleSystem self, const ColorRGBAf* value)
{
    if (ParticleSystem* native = self.Synced())
        native->GetInitialModule().startColor.maxColor = ColorRGBA32::FromColor(*value);
}

// --- OrvixEngine.ParticleSystem: particles and playback -----------------------------------------

// Reads the script's own array and writes it back: the native side lowers
// each taken record's lifetime to its start lifetime.
void ParticleSystem_CUSTOM_SetParticles(SyncedParticleSystem self, ScriptingArrayOf<ParticleSystemParticle> particles, int size)
{
    ParticleSystem* native = self.Synced();
    if (native == nullptr)
        return;
    // Stays tied to the pointer below: a null pointer comes with a length of 0, which is what
    // keeps the loop from indexing it.
    size_t length = 0;
    ParticleSystemParticle* items = RecordArrayData<ParticleSystemParticle>(particles, length, "SetParticles: the particle record has the wrong size.");
    int count = size;
    // A negative or too large size means the whole array. With 10 elements, size 4 gives 4, while
    // -1 and 25 both give 10. With a refused record the length is 0, so the count ends at 0 for
    // any size.
    if (count < 0 || static_cast<size_t>(count) > length)
        count = static_cast<int>(length);
    // A record with lifetime 7 and start lifetime 5 becomes 5, in the script's array too; one with
    // 3 and 5 stays 3. Records from count onwards are left alone.
    for (int i = 0; i < count; ++i)
        items[i].lifetime = std::min(items[i].lifetime, items[i].startLifetime);
    // Also reached with a count of 0, where the pointer may be null: an empty or refused array is
    // still handed on as a set of no particles. It has to follow the loop so that the system
    // receives the lowered lifetimes.
    native->SetParticles(items, count);
}

int ParticleSystem_CUSTOM_GetParticles(SyncedParticleSystem self, ScriptingArrayOf<ParticleSystemParticle> particles)
{
    ParticleSystem* native = self.Synced();
    if (native == nullptr)
        return 0;
    size_t length = 0;
    ParticleSystemParticle* items = RecordArrayData<ParticleSystemParticle>(particles, length, "GetParticles: the particle record has the wrong size.");
    // The smaller of room and supply. With 100 particles and an array of 64 the count is 64; with
    // 10 particles it is 10. An empty or refused array gives 0. Since the jobs are finished, they
    // cannot change the particle count between this line and the copy.
    const int count = static_cast<int>(std::min(length, static_cast<size_t>(native->GetParticleCount())));
    native->GetParticles(items, count);
    // Tells the script how many leading elements to use; the elements behind them are not part of
    // the result and may hold older data.
    return count;
}

// Time and restart flag are passed on unchanged, with no check for a negative step. The wait comes
// first, so this simulation does not overlap the frame's own update.
void ParticleSystem_CUSTOM_Internal_Simulate(SyncedParticleSystem self, float t, bool restart)
{
    if (ParticleSystem* native = self.Synced())
        native->Simulate(t, restart);
}

// The argument of Play is fixed here, as is that of Clear below, so a script has no say in it
// through these entries.
void ParticleSystem_CUSTOM_Internal_Play(SyncedParticleSystem self)
{
    if (ParticleSystem* native = self.Synced())
        native->Play(true);
}

void ParticleSystem_CUSTOM_Internal_Stop(SyncedParticleSystem self)
{
    if (ParticleSystem* native = self.Synced())
        native->Stop();
}

// Whether pausing has any effect in the present state is left to the system; no state is tested
// here.
void ParticleSystem_CUSTOM_Internal_Pause(SyncedParticleSystem self)
{
    if (ParticleSystem* native = self.Synced())
        native->Pause();
}

void ParticleSystem_CUSTOM_Internal_Clear(SyncedParticleSystem self)
{
    if (ParticleSystem* native = self.Synced())
        native->Clear(true);
}

bool ParticleSystem_CUSTOM_Internal_IsAlive(SyncedParticleSystem self)
{
    ParticleSystem* native = self.Synced();
    // The null test has to stand first: it stops the evaluation for a system that is gone, which
    // then counts as not alive.
    return native != nullptr && native->IsAlive();
}

// A count below 1 emits nothing.
void ParticleSystem_CUSTOM_INTERNAL_CALL_Emit(SyncedParticleSystem system, int count)
{
    if (ParticleSystem* native = system.Synced())
        native->Emit(count);
}

// Emits one particle described by the script, where the entry above takes just a number. The
// record arrives as a bare pointer, so its managed layout must match ParticleSystemParticle field
// for field.
void ParticleSystem_CUSTOM_Internal_Emit(SyncedParticleSystem self, ParticleSystemParticle* particle)
{
    if (ParticleSystem* native = self.Synced())
    {
        // Same rule as in SetParticles, and it is written into the caller's record: lifetime 3
        // with start lifetime 2 becomes 2. It comes before the emit so that the system sees the
        // lowered value.
        particle->lifetime = std::min(particle->lifetime, particle->startLifetime);
        native->EmitParticle(*particle);
    }
}

// --- OrvixEngine.ParticleSystemRenderer -------------------------------------------------------

ORVIX_BINDING_GET(ParticleSystemRenderer, ParticleSystemRenderer_Get_renderMode, ScriptingEnum<ManagedEnum::ParticleSystemRenderMode>, native->m_RenderMode)
ORVIX_BINDING_SET(ParticleSystemRenderer, ParticleSystemRenderer_Set_renderMode, ScriptingEnum<ManagedEnum::ParticleSystemRenderMode>, native->m_RenderMode = value)
ORVIX_BINDING_GET(ParticleSystemRenderer, ParticleSystemRenderer_Get_lengthScale, float, native->m_LengthScale)
ORVIX_BINDING_SET(ParticleSystemRenderer, ParticleSystemRenderer_Set_lengthScale, float, native->m_LengthScale = value)
ORVIX_BINDING_GET(ParticleSystemRenderer, ParticleSystemRenderer_Get_velocityScale, float, native->m_VelocityScale)
ORVIX_BINDING_SET(ParticleSystemRenderer, ParticleSystemRenderer_Set_velocityScale, float, native->m_VelocityScale = value)
ORVIX_BINDING_GET(ParticleSystemRenderer, ParticleSystemRenderer_Get_cameraVelocityScale, float, native->m_CameraVelocityScale)
ORVIX_BINDING_SET(ParticleSystemRenderer, ParticleSystemRenderer_Set_cameraVelocityScale, float, native->m_CameraVelocityScale = value)
ORVIX_BINDING_GET(ParticleSystemRenderer, ParticleSystemRenderer_Get_maxParticleSize, float, native->m_MaxParticleSize)
ORVIX_BINDING_SET(ParticleSystemRenderer, ParticleSystemRenderer_Set_maxParticleSize, float, native->m_MaxParticleSize = value)

ScriptingRef<Mesh> ParticleSystemRenderer_Get_mesh(ScriptingRef<ParticleSystemRenderer> self)
{
    // Resolved without the wait, as the mesh reference is not something the particle jobs write.
    ParticleSystemRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    // The renderer holds an array of mesh references, of which this property covers slot 0. The
    // reference is looked up by instance ID on each call, so a mesh that no longer exists comes
    // out as null.
    Object* mesh = DereferenceInstanceID(native->m_Mesh[0].GetInstanceID(), kDereferenceMainThread);
    // No mesh is an ordinary answer, not an error: the script gets null and no exception.
    return mesh != nullptr ? ObjectToScriptingObject(mesh) : nullptr;
}

void ParticleSystemRenderer_Set_mesh(ScriptingRef<ParticleSystemRenderer> self, ScriptingRef<Mesh> value)
{
    if (ParticleSystemRenderer* native = self.NativeOrRaise())
    {
        // A null value stores instance ID 0, which empties the slot. Otherwise the ID alone is
        // taken from the managed object, and the mesh itself is not looked up here.
        native->m_Mesh[0] = PPtr<Mesh>(value != nullptr ? ScriptingObjectToInstanceID(value) : 0);
        // Has to follow the assignment, because the cache is rebuilt from the renderer's mesh
        // references; in the other order it would still describe the previous mesh.
        native->RefreshMeshCache();
    }
}

// --- Collision events ---------------------------------------------------------------------------

ScriptingRef<Collider> ParticleCollisionEvent_CUSTOM_InstanceIDToCollider(int instanceID)
{
    // ID 0 stands for no object, the same meaning it has when a mesh is cleared, so the lookup is
    // skipped.
    if (instanceID == 0)
        return nullptr;
    // The event carries just an ID, and its collider may be gone by the time a script asks. A
    // failed lookup or cast ends in null for the script, without an exception.
    Collider* collider = ObjectCast<Collider>(DereferenceInstanceID(instanceID, kDereferenceMainThread));
    return collider != nullptr ? ObjectToScriptingObject(collider) : nullptr;
}

// Forwards to the property's body, so both managed entries report the same number and neither
// waits for the jobs.
int ParticleSystemExtensionsImpl_CUSTOM_GetSafeCollisionEventSize(ScriptingRef<ParticleSystem> ps)
{
    return ParticleSystem_Get_safeCollisionEventSize(ps);
}

// Last step's events of ps that hit go, as many as the array holds.
int ParticleSystemExtensionsImpl_CUSTOM_GetCollisionEvents(ScriptingRef<ParticleSystem> ps, ScriptingRef<Orvix::GameObject> go, ScriptingArrayPtr events)
{
    // The system is checked before the game object, so when both are gone the exception concerns
    // the system. Either failure returns 0 with the array untouched.
    ParticleSystem* system = NativeOrRaise<ParticleSystem>(ps);
    if (system == nullptr)
        return 0;
    Orvix::GameObject* gameObject = NativeOrRaise<Orvix::GameObject>(go);
    if (gameObject == nullptr)
        return 0;
    size_t length = 0;
    ParticleCollisionEvent* out = RecordArrayData<ParticleCollisionEvent>(events, length, "GetCollisionEvents: the event record has the wrong size.");
    // Covers both an empty array and a refused record; just the second has logged an error.
    if (out == nullptr)
        return 0;
    // The game object is matched by its instance ID, and the length is the upper limit for what is
    // written. The return value is the number the system reports, so scripts should read that many
    // elements and not the whole array.
    return system->GetCollisionEvents(gameObject->GetInstanceID(), out, static_cast<int>(length));
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineParticleSystem()
{
    // Each entry ties a managed name, written as class::method, to a native body, and the name
    // must match the managed declaration exactly. Properties with both accessors go through the
    // property macro; read-only ones bind their get_ method by hand. Being static, the table
    // outlives this call, so a pointer to it stays valid.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "startDelay", ParticleSystem_Get_startDelay,
                            ParticleSystem_Set_startDelay),
        BindInternalCall("OrvixEngine.ParticleSystem::get_isPlaying", &ParticleSystem_Get_isPlaying),
        BindInternalCall("OrvixEngine.ParticleSystem::get_isStopped", &ParticleSystem_Get_isStopped),
        BindInternalCall("OrvixEngine.ParticleSystem::get_isPaused", &ParticleSystem_Get_isPaused),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "loop", ParticleSystem_Get_loop, ParticleSystem_Set_loop),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "playOnAwake", ParticleSystem_Get_playOnAwake,
                            ParticleSystem_Set_playOnAwake),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "time", ParticleSystem_Get_time, ParticleSystem_Set_time),
        BindInternalCall("OrvixEngine.ParticleSystem::get_duration", &ParticleSystem_Get_duration),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "playbackSpeed", ParticleSystem_Get_playbackSpeed,
                            ParticleSystem_Set_playbackSpeed),
        BindInternalCall("OrvixEngine.ParticleSystem::get_particleCount", &ParticleSystem_Get_particleCount),
        BindInternalCall("OrvixEngine.ParticleSystem::get_safeCollisionEventSize",
                         &ParticleSystem_Get_safeCollisionEventSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "enableEmission", ParticleSystem_Get_enableEmission,
                            ParticleSystem_Set_enableEmission),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "emissionRate", ParticleSystem_Get_emissionRate,
                            ParticleSystem_Set_emissionRate),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "startSpeed", ParticleSystem_Get_startSpeed,
                            ParticleSystem_Set_startSpeed),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "startSize", ParticleSystem_Get_startSize,
                            ParticleSystem_Set_startSize),
        BindInternalCall("OrvixEngine.ParticleSystem::INTERNAL_get_startColor",
                         &ParticleSystem_CUSTOM_INTERNAL_get_startColor),
        BindInternalCall("OrvixEngine.ParticleSystem::INTERNAL_set_startColor",
                         &ParticleSystem_CUSTOM_INTERNAL_set_startColor),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "startRotation", ParticleSystem_Get_startRotation,
                            ParticleSystem_Set_startRotation),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "startLifetime", ParticleSystem_Get_startLifetime,
                            ParticleSystem_Set_startLifetime),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "gravityModifier", ParticleSystem_Get_gravityModifier,
                            ParticleSystem_Set_gravityModifier),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "maxParticles", ParticleSystem_Get_maxParticles,
                            ParticleSystem_Set_maxParticles),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "simulationSpace", ParticleSystem_Get_simulationSpace,
                            ParticleSystem_Set_simulationSpace),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystem", "randomSeed", ParticleSystem_Get_randomSeed,
                            ParticleSystem_Set_randomSeed),
        BindInternalCall("OrvixEngine.ParticleSystem::SetParticles", &ParticleSystem_CUSTOM_SetParticles),
        BindInternalCall("OrvixEngine.ParticleSystem::GetParticles", &ParticleSystem_CUSTOM_GetParticles),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Simulate", &ParticleSystem_CUSTOM_Internal_Simulate),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Play", &ParticleSystem_CUSTOM_Internal_Play),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Stop", &ParticleSystem_CUSTOM_Internal_Stop),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Pause", &ParticleSystem_CUSTOM_Internal_Pause),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Clear", &ParticleSystem_CUSTOM_Internal_Clear),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_IsAlive", &ParticleSystem_CUSTOM_Internal_IsAlive),
        BindInternalCall("OrvixEngine.ParticleSystem::INTERNAL_CALL_Emit", &ParticleSystem_CUSTOM_INTERNAL_CALL_Emit),
        BindInternalCall("OrvixEngine.ParticleSystem::Internal_Emit", &ParticleSystem_CUSTOM_Internal_Emit),

        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "renderMode", ParticleSystemRenderer_Get_renderMode,
                            ParticleSystemRenderer_Set_renderMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "lengthScale", ParticleSystemRenderer_Get_lengthScale,
                            ParticleSystemRenderer_Set_lengthScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "velocityScale",
                            ParticleSystemRenderer_Get_velocityScale, ParticleSystemRenderer_Set_velocityScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "cameraVelocityScale",
                            ParticleSystemRenderer_Get_cameraVelocityScale,
                            ParticleSystemRenderer_Set_cameraVelocityScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "maxParticleSize",
                            ParticleSystemRenderer_Get_maxParticleSize, ParticleSystemRenderer_Set_maxParticleSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleSystemRenderer", "mesh", ParticleSystemRenderer_Get_mesh,
                            ParticleSystemRenderer_Set_mesh),

        BindInternalCall("OrvixEngine.ParticleCollisionEvent::InstanceIDToCollider",
                         &ParticleCollisionEvent_CUSTOM_InstanceIDToCollider),
        BindInternalCall("OrvixEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize",
                         &ParticleSystemExtensionsImpl_CUSTOM_GetSafeCollisionEventSize),
        BindInternalCall("OrvixEngine.ParticleSystemExtensionsImpl::GetCollisionEvents",
                         &ParticleSystemExtensionsImpl_CUSTOM_GetCollisionEvents),
    };
    // The count is derived from the array, so adding or removing an entry above needs no change
    // here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
