// Internal calls of the navigation classes: OrvixEngine.NavMeshAgent,
// NavMesh, NavMeshObstacle, NavMeshPath, OffMeshLinkData and OffMeshLink.
// A path's native record hangs off its m_Ptr field, found by name because
// the runtime lays managed fields out itself.

#include <cmath>
#include <vector>

#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

// NavMeshHit as scripts read it: the hit flag is a full int. 36 bytes.
struct NavMeshHitRecord
{
    // A static member, so it takes no room in the record and does not disturb the layout below.
    static constexpr const char* kManagedName = "OrvixEngine.NavMeshHit";
    // Field order is the layout scripts read: position at byte 0, normal at 12, distance at 24,
    // mask at 28 and hit at 32. Reordering fields here must go with the same change in the managed
    // struct.
    Vector3f position;
    Vector3f normal;
    float distance;
    int32_t mask;
    // Written as exactly 0 or 1 by WriteHit. A one-byte bool would leave three padding bytes that
    // scripts would read as part of the int.
    int32_t hit;
};
// 12 + 12 + 4 + 4 + 4 = 36. The check sees the total size only: swapping two fields of the same
// size would still pass.
static_assert(sizeof(NavMeshHitRecord) == 36, "NavMeshHit crosses to scripts as 36 bytes");

namespace
{
// Corners computed on the stack up to this many polygons, on the heap above.
const int kStackCornerPolygons = 163;

// Turns the native query result into the record scripts read, field by field, because the two
// types are separate and the flag changes from bool to int.
void WriteHit(NavMeshHitRecord* out, const NavMeshHit& hit)
{
    // A null output pointer means there is nowhere to report the hit. The query's bool result
    // still reaches the script, since callers return it separately.
    if (out == nullptr)
        return;
    out->position = hit.position;
    out->normal = hit.normal;
    out->distance = hit.distance;
    out->mask = hit.mask;
    out->hit = hit.hit ? 1 : 0;
}

// The global queries' filter: every area costs 1, the mask admits the areas.
dtQueryFilter MaskFilter(int areaMask)
{
    // Costs set through NavMesh_CUSTOM_SetAreaCost are not read here. The filter is built afresh
    // for each query, so one call's mask cannot leak into the next.
    dtQueryFilter filter;
    // Each area's slot is filled, even for areas the mask shuts out, so the filter holds no unset
    // cost.
    for (int i = 0; i < kNavMeshAreaCount; ++i)
        filter.areaCost[i] = 1.0f;
    // The conversion keeps the bits: a script's -1 becomes 0xFFFFFFFF, with all area bits set, and
    // 5 sets bits 0 and 2.
    filter.areaMask = static_cast<uint32_t>(areaMask);
    return filter;
}

// A path's record; a null path (or one without a record) raises "The path is null.".
constexpr char kPathRecordField[] = "m_Ptr";
// Passed to every RecordOrRaise call in the path bindings, so scripts see the same text whichever
// call met the null path.
constexpr char kNullPathMessage[] = "The path is null.";
using ScriptingNavMeshPath = ScriptingFieldRecordRef<ManagedClass::NavMeshPath, NavMeshPath, kPathRecordField>;

// Takes void* because it is handed to TrackOwnedNativeHandleRecord as the deleter for a record
// whose type is not known there.
void DeletePathRecord(void* record)
{
    // The cast must name the type that NavMeshPath_CUSTOM_NavMeshPath allocates: deleting through
    // void* is undefined and would not run the destructor that frees the polygon storage.
    delete static_cast<NavMeshPath*>(record);
}

// Copies native vectors into a new managed array, so the source may be a stack buffer or a local
// vector that ends with the caller. Returns null if the array could not be made.
ScriptingArrayPtr NewVector3Array(const Vector3f* values, size_t count)
{
    // The element size given here, the one used to find element 0 and the one in the byte count
    // must all agree; each is sizeof(Vector3f).
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().vector3, sizeof(Vector3f), count);
    // With a count of 0 the array is still returned, but empty. `values` may then be null and
    // there is no element 0 to address, so the copy must not run.
    if (array != nullptr && count != 0)
        memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(Vector3f)), values, count * sizeof(Vector3f));
    return array;
}

// The same copy as NewVector3Array, for the index and area lists of a triangulation. The managed
// element is System.Int32, so the native int has to be 4 bytes wide.
ScriptingArrayPtr NewIntArray(const int* values, size_t count)
{
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().systemInt32, sizeof(int), count);
    if (array != nullptr && count != 0)
        memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(int)), values, count * sizeof(int));
    return array;
}

// One bad component is enough to reject the vector. Infinities are not caught: isnan is false for
// them.
bool HasNaN(const Vector3f& v)
{
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
}

// --- NavMeshAgent --------------------------------------------------------------------------------

ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropStoppingDistance, float, native->GetStoppingDistance())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropStoppingDistance, float, native->SetStoppingDistance(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropBaseOffset, float, native->GetBaseOffset())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropBaseOffset, float, native->SetBaseOffset(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink, bool,
                  native->GetAutoTraverseOffMeshLink())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink, bool,
                  native->SetAutoTraverseOffMeshLink(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAutoBraking, bool, native->GetAutoBraking())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAutoBraking, bool, native->SetAutoBraking(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAutoRepath, bool, native->GetAutoRepath())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAutoRepath, bool, native->SetAutoRepath(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropSpeed, float, native->GetSpeed())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropSpeed, float, native->SetSpeed(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAngularSpeed, float, native->GetAngularSpeed())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAngularSpeed, float, native->SetAngularSpeed(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAcceleration, float, native->GetAcceleration())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAcceleration, float, native->SetAcceleration(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropUpdatePosition, bool, native->GetUpdatePosition())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropUpdatePosition, bool, native->SetUpdatePosition(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropUpdateRotation, bool, native->GetUpdateRotation())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropUpdateRotation, bool, native->SetUpdateRotation(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropHeight, float, native->GetHeight())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropHeight, float, native->SetHeight(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropObstacleAvoidanceType, ScriptingEnum<ManagedEnum::ObstacleAvoidanceType>,
                  native->GetObstacleAvoidanceType())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropObstacleAvoidanceType, ScriptingEnum<ManagedEnum::ObstacleAvoidanceType>,
                  native->SetObstacleAvoidanceType(value))
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAvoidancePriority, int, native->GetAvoidancePriority())
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAvoidancePriority, int, native->SetAvoidancePriority(value))
// walkableMask and areaMask are one field.
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropAreaMask, int, static_cast<int>(native->GetWalkableMask()))
ORVIX_BINDING_SET(NavMeshAgent, NavMeshAgent_Set_Custom_PropAreaMask, int,
                  native->SetWalkableMask(static_cast<uint32_t>(value)))

ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_destination, Vector3f, native->GetDestination())
ORVIX_BINDING_SET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_set_destination, Vector3f,
                      static_cast<void>(native->SetDestination(*value)))
ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_velocity, Vector3f, native->GetVelocity())
ORVIX_BINDING_SET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_set_velocity, Vector3f, native->SetVelocity(*value))
ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition, Vector3f, native->GetNextPosition())
ORVIX_BINDING_SET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition, Vector3f,
                      native->SetNextPosition(*value))
ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget, Vector3f,
                      native->GetSteeringTarget())
ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity, Vector3f,
                      native->GetDesiredVelocity())
ORVIX_BINDING_GET_REF(NavMeshAgent, NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition, Vector3f,
                      native->GetPathEndPosition())

ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropRemainingDistance, float, native->GetRemainingDistance())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropIsOnOffMeshLink, bool, native->IsOnOffMeshLink())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropHasPath, bool, native->HasPath())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropPathPending, bool, native->PathPending())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropIsPathStale, bool, native->IsPathStale())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropPathStatus, ScriptingEnum<ManagedEnum::NavMeshPathStatus>,
                  native->GetPathStatus())
ORVIX_BINDING_GET(NavMeshAgent, NavMeshAgent_Get_Custom_PropIsOnNavMesh, bool, native->IsOnNavMesh())

bool NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(ScriptingRef<NavMeshAgent> self, const Vector3f* target)
{
    // The order of the tests matters: a lost agent ends the chain before `target` is read, and the
    // NaN test ends it before the agent is asked. Only a lost agent raises; a NaN target gives a
    // plain false.
    NavMeshAgent* agent = NativeOrRaise<NavMeshAgent>(self);
    // A destination that is not a number is refused before it reaches the crowd.
    return agent != nullptr && !HasNaN(*target) && agent->SetDestination(*target);
}

// Returns the agent's own verdict on the new position. False also covers an agent that has gone,
// but in that case an exception has been raised as well.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(ScriptingRef<NavMeshAgent> self, const Vector3f* position)
{
    NavMeshAgent* agent = NativeOrRaise<NavMeshAgent>(self);
    return agent != nullptr && agent->Warp(*position);
}

// Passes on an offset, not a target position: the vector is handed to the agent's Move as it is.
// There is no result for the script to test.
void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(ScriptingRef<NavMeshAgent> self, const Vector3f* offset)
{
    if (NavMeshAgent* agent = NativeOrRaise<NavMeshAgent>(self))
        agent->Move(*offset);
}

// This form is shared by the agent calls without a result: the agent is resolved and tested in the
// condition, and when that fails the exception is already raised and the body is skipped.
void NavMeshAgent_CUSTOM_StopInternal(ScriptingRef<NavMeshAgent> self)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->Stop();
}

// The counterpart of StopInternal. Whether there is anything to resume is left to the agent; no
// state is kept at this level.
void NavMeshAgent_CUSTOM_Resume(ScriptingRef<NavMeshAgent> self)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->Resume();
}

// Acts on the agent's own path. A NavMeshPath object held by the script is not passed in and so is
// not touched.
void NavMeshAgent_CUSTOM_ResetPath(ScriptingRef<NavMeshAgent> self)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->ResetPath();
}

// Gives the agent a path that a script holds. Two objects must resolve here, the agent through its
// native pointer and the path through the record in its m_Ptr field.
bool NavMeshAgent_CUSTOM_SetPath(ScriptingRef<NavMeshAgent> self, ScriptingNavMeshPath path)
{
    NavMeshAgent* agent = self.NativeOrRaise();
    // Returns before the path is looked at, so when both are invalid only the agent's exception is
    // raised.
    if (agent == nullptr)
        return false;
    // Null here covers a null path object as well as one that has no record; both raise the same
    // message.
    NavMeshPath* record = path.RecordOrRaise(kNullPathMessage);
    // False without an exception means the agent itself refused the path.
    return record != nullptr && agent->SetPath(*record);
}

// The reverse of SetPath: the agent writes its path into the record of a NavMeshPath the script
// already made. No new path object is created.
void NavMeshAgent_CUSTOM_CopyPathTo(ScriptingRef<NavMeshAgent> self, ScriptingNavMeshPath path)
{
    NavMeshAgent* agent = self.NativeOrRaise();
    if (agent == nullptr)
        return;
    // The managed call has no return value, so the agent's result is dropped on purpose; the cast
    // marks that.
    if (NavMeshPath* record = path.RecordOrRaise(kNullPathMessage))
        static_cast<void>(agent->CopyPathTo(*record));
}

// Works out a path to `target` and stores it in the script's path object rather than returning a
// new one. Contents the object already had are handed to the agent along with it, as the same
// record is reused.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(ScriptingRef<NavMeshAgent> self, const Vector3f* target,
                                                             ScriptingNavMeshPath path)
{
    NavMeshAgent* agent = NativeOrRaise<NavMeshAgent>(self);
    if (agent == nullptr)
        return false;
    NavMeshPath* record = path.RecordOrRaise(kNullPathMessage);
    // The agent's answer is a number, and the script gets a bool: 0 or less becomes false, 1 or
    // more becomes true. The details of the outcome are read later through the path's status.
    return record != nullptr && agent->CalculatePolygonPath(*target, *record) > 0;
}

// Sets the pattern for the agent's three hit queries: run the query into a local result, copy it
// out only for an agent on the mesh, then return the query's bool.
bool NavMeshAgent_CUSTOM_FindClosestEdge(ScriptingRef<NavMeshAgent> self, NavMeshHitRecord* hit)
{
    NavMeshAgent* agent = self.NativeOrRaise();
    if (agent == nullptr)
        return false;
    // Starts from an empty result, so fields the query leaves alone do not carry stack garbage to
    // the script.
    NavMeshHit result = {};
    const bool found = agent->DistanceToEdge(result);
    // The test is for being on the mesh, not for `found`: an agent on the mesh gets its record
    // written even when the query reports false, while off the mesh the script's struct keeps
    // whatever it held.
    if (agent->IsOnNavMesh())
        WriteHit(hit, result);
    return found;
}

// Here true means that the line to `target` is blocked, so a clear line gives false. False also
// comes back for a lost agent, then along with an exception.
bool NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(ScriptingRef<NavMeshAgent> self, const Vector3f* target, NavMeshHitRecord* hit)
{
    NavMeshAgent* agent = NativeOrRaise<NavMeshAgent>(self);
    if (agent == nullptr)
        return false;
    NavMeshHit result = {};
    const bool blocked = agent->Raycast(*target, result);
    // As in FindClosestEdge, the script's struct is left as it was when the agent is off the mesh,
    // so a script should not take an unchanged record for a fresh hit.
    if (agent->IsOnNavMesh())
        WriteHit(hit, result);
    return blocked;
}

// The mask goes to the agent as a plain int. MaskFilter is not used, so the flat cost of 1 that
// the global queries apply plays no part here.
bool NavMeshAgent_CUSTOM_SamplePathPosition(ScriptingRef<NavMeshAgent> self, int areaMask, float maxDistance,
                                            NavMeshHitRecord* hit)
{
    NavMeshAgent* agent = self.NativeOrRaise();
    if (agent == nullptr)
        return false;
    NavMeshHit result = {};
    const bool found = agent->SamplePathPosition(areaMask, maxDistance, result);
    // Tested after the query has run, like the other two hit queries, and independent of `found`.
    if (agent->IsOnNavMesh())
        WriteHit(hit, result);
    return found;
}

// Changes the cost for this one agent, unlike NavMesh_CUSTOM_SetAreaCost, which goes to the shared
// area table. It also serves the managed name SetLayerCost.
void NavMeshAgent_CUSTOM_SetAreaCost(ScriptingRef<NavMeshAgent> self, int area, float cost)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->SetAreaCost(area, cost);
}

// Also registered as GetLayerCost. The 0 returned for a lost agent comes with an exception, so it
// is not to be read as a real cost.
float NavMeshAgent_CUSTOM_GetAreaCost(ScriptingRef<NavMeshAgent> self, int area)
{
    NavMeshAgent* agent = self.NativeOrRaise();
    return agent != nullptr ? agent->GetAreaCost(area) : 0.0f;
}

// `activated` is handed to the agent for the link it is on at the moment; the script names no link
// itself.
void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(ScriptingRef<NavMeshAgent> self, bool activated)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->ActivateCurrentOffMeshLink(activated);
}

// Tells the agent that the link has been crossed. It is needed by scripts that move the agent over
// a link themselves, with autoTraverseOffMeshLink switched off.
void NavMeshAgent_CUSTOM_CompleteOffMeshLink(ScriptingRef<NavMeshAgent> self)
{
    if (NavMeshAgent* agent = self.NativeOrRaise())
        agent->CompleteOffMeshLink();
}

// Returns the struct by value, so the native OffMeshLinkData must have the layout of the managed
// one. Adding a field on one side alone would shift what scripts read.
OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(ScriptingRef<NavMeshAgent> self)
{
    // Value-initialised first, because the struct is returned on every route, including the one
    // where the agent is gone and nothing fills it.
    OffMeshLinkData data = OffMeshLinkData();
    // The agent's own result is dropped: the script receives just the struct and has to judge from
    // its contents whether there is a link.
    if (NavMeshAgent* agent = self.NativeOrRaise())
        static_cast<void>(agent->GetCurrentOffMeshLinkData(data));
    return data;
}

// The same steps as for the current link, but for the one the agent will reach next on its path.
OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(ScriptingRef<NavMeshAgent> self)
{
    OffMeshLinkData data = OffMeshLinkData();
    if (NavMeshAgent* agent = self.NativeOrRaise())
        static_cast<void>(agent->GetNextOffMeshLinkData(data));
    return data;
}

// --- NavMesh -------------------------------------------------------------------------------------

bool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f* source, const Vector3f* target, NavMeshHitRecord* hit,
                                          int areaMask)
{
    // The global queries have no object to resolve, so nothing raises here. The result starts
    // empty and is what the script gets if no query can run.
    NavMeshHit result = {};
    NavMeshManager* manager = GetNavMeshManager();
    // Without a manager the chain stops before MaskFilter and the pointers are used, and the
    // answer is false, which a script reads as a line that is not blocked.
    const bool blocked = manager != nullptr && manager->Raycast(result, *source, *target, MaskFilter(areaMask));
    // Written unconditionally, unlike the agent's queries: a call that finds nothing overwrites
    // the script's old record instead of leaving it.
    WriteHit(hit, result);
    return blocked;
}

// The global form of the agent's CalculatePathInternal, with both ends given by the script. It
// fills the script's own path record.
bool NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f* source, const Vector3f* target, int areaMask,
                                                        ScriptingNavMeshPath path)
{
    // The path is resolved before the manager is tested, so a null path raises its exception even
    // when there is no manager.
    NavMeshPath* record = path.RecordOrRaise(kNullPathMessage);
    NavMeshManager* manager = GetNavMeshManager();
    // The two cases look the same to the return value, but only the null record has raised; having
    // no manager is a quiet false.
    if (record == nullptr || manager == nullptr)
        return false;
    // A result of 0 or less is reported as false, matching the agent's form of this call.
    return manager->CalculatePath(*record, *source, *target, MaskFilter(areaMask)) > 0;
}

// Differs from the agent's FindClosestEdge in starting from a free point and in always reporting
// the record, which is empty when there is no manager.
bool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f* source, NavMeshHitRecord* hit, int areaMask)
{
    NavMeshHit result = {};
    NavMeshManager* manager = GetNavMeshManager();
    const bool found = manager != nullptr && manager->FindClosestEdge(result, *source, MaskFilter(areaMask));
    WriteHit(hit, result);
    return found;
}

// Looks for a mesh position near `source`, limited to areas the mask admits and to `maxDistance`.
bool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f* source, NavMeshHitRecord* hit, float maxDistance,
                                                 int areaMask)
{
    NavMeshHit result = {};
    NavMeshManager* manager = GetNavMeshManager();
    // The argument order changes on the way: scripts pass the distance before the mask, the
    // manager takes the filter before the distance.
    const bool found =
        manager != nullptr && manager->SamplePosition(result, *source, MaskFilter(areaMask), maxDistance);
    WriteHit(hit, result);
    return found;
}

// Changes the project-wide table, not any agent. Without a table the call is ignored and nothing
// is raised.
void NavMesh_CUSTOM_SetAreaCost(int area, float cost)
{
    // The cast turns a negative area into a very large index, -1 into 4294967295, so a single
    // upper-bound test is enough to reject both kinds of bad index.
    if (NavMeshAreas* areas = GetNavMeshAreas())
        areas->SetAreaCost(static_cast<unsigned>(area), cost);
}

// 0 stands for the absence of the area table. No exception goes with it, unlike the agent's
// GetAreaCost for a lost agent.
float NavMesh_CUSTOM_GetAreaCost(int area)
{
    const NavMeshAreas* areas = GetNavMeshAreas();
    return areas != nullptr ? areas->GetAreaCost(static_cast<unsigned>(area)) : 0.0f;
}

// Also reached under the managed name GetNavMeshLayerFromName.
int NavMesh_CUSTOM_GetAreaFromName(ScriptingStringPtr name)
{
    const NavMeshAreas* areas = GetNavMeshAreas();
    // -1 is used when there is no table because 0 is itself a valid area index. A script should
    // test for a negative value before shifting 1 by the result to build a mask.
    return areas != nullptr ? areas->GetAreaFromName(ScriptingStringToCpp(name)) : -1;
}

// Exports the whole mesh as up to three managed arrays, copied from one native triangulation so
// that indices and areas refer to the same vertices.
void NavMesh_CUSTOM_TriangulateInternal(ScriptingArrayOf<Vector3f>* vertices, ScriptingArrayOf<int>* indices, ScriptingArrayOf<int>* areas)
{
    // Stays empty when there is no manager. The script then receives arrays of length 0, not
    // nulls, and can loop over them without a test.
    NavMeshTriangulation triangulation;
    if (const NavMeshManager* manager = GetNavMeshManager())
        manager->Triangulate(triangulation);
    // Each output is optional, and a null pointer skips the making of that array. Triangulate
    // relies on this for the areas.
    if (vertices != nullptr)
        *vertices = NewVector3Array(triangulation.vertices.data(), triangulation.vertices.size());
    if (indices != nullptr)
        *indices = NewIntArray(triangulation.indices.data(), triangulation.indices.size());
    if (areas != nullptr)
        *areas = NewIntArray(triangulation.areas.data(), triangulation.areas.size());
}

// The two-array form of TriangulateInternal. The areas are still collected natively but no managed
// array is made for them.
void NavMesh_CUSTOM_Triangulate(ScriptingArrayOf<Vector3f>* vertices, ScriptingArrayOf<int>* indices)
{
    NavMesh_CUSTOM_TriangulateInternal(vertices, indices, nullptr);
}

// Kept for old scripts: links and the mesh are managed by their components now.
void NavMesh_CUSTOM_AddOffMeshLinks() {}
// Both empty functions keep their entries in the NavMesh table, so scripts that call them still
// bind and simply get no effect. Removing one means removing its entry too.
void NavMesh_CUSTOM_RestoreNavMesh() {}

// The value belongs to the manager, so it applies to all agents together. Set while there is no
// manager, it is dropped and not remembered for later.
void NavMesh_CUSTOM_SetAvoidancePredictionTime(float seconds)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetAvoidancePredictionTime(seconds);
}

// Returns 0 when there is no manager, so a value set earlier cannot be read back in that state.
float NavMesh_CUSTOM_GetAvoidancePredictionTime()
{
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetAvoidancePredictionTime() : 0.0f;
}

// Bounds the pathfinding work of one frame. The number is passed on as given, and like the
// prediction time it is lost when there is no manager.
void NavMesh_CUSTOM_SetPathfindingIterationsPerFrame(int iterations)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetPathfindingIterationsPerFrame(iterations);
}

// 0 here may mean that there is no manager, not that the budget was set to 0.
int NavMesh_CUSTOM_GetPathfindingIterationsPerFrame()
{
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetPathfindingIterationsPerFrame() : 0;
}

// --- NavMeshObstacle -----------------------------------------------------------------------------

ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropHeight, float, native->GetHeight())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropHeight, float, native->SetHeight(value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropRadius, float, native->SetRadius(value))
ORVIX_BINDING_GET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_get_velocity, Vector3f, native->GetVelocity())
ORVIX_BINDING_SET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_set_velocity, Vector3f,
                      native->SetVelocity(*value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropCarving, bool, native->GetCarving())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropCarving, bool, native->SetCarving(value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropCarveOnlyStationary, bool,
                  native->GetCarveOnlyStationary())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropCarveOnlyStationary, bool,
                  native->SetCarveOnlyStationary(value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold, float,
                  native->GetCarvingMoveThreshold())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold, float,
                  native->SetCarvingMoveThreshold(value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropCarvingTimeToStationary, float,
                  native->GetCarvingTimeToStationary())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropCarvingTimeToStationary, float,
                  native->SetCarvingTimeToStationary(value))
ORVIX_BINDING_GET(NavMeshObstacle, NavMeshObstacle_Get_Custom_PropShape,
                  ScriptingEnum<ManagedEnum::NavMeshObstacleShape>, native->GetShape())
ORVIX_BINDING_SET(NavMeshObstacle, NavMeshObstacle_Set_Custom_PropShape,
                  ScriptingEnum<ManagedEnum::NavMeshObstacleShape>, native->SetShape(value))
ORVIX_BINDING_GET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_get_center, Vector3f, native->GetCenter())
ORVIX_BINDING_SET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_set_center, Vector3f, native->SetCenter(*value))
ORVIX_BINDING_GET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_get_size, Vector3f, native->GetSize())
ORVIX_BINDING_SET_REF(NavMeshObstacle, NavMeshObstacle_CUSTOM_INTERNAL_set_size, Vector3f, native->SetSize(*value))

void NavMeshObstacle_CUSTOM_FitExtents(ScriptingRef<NavMeshObstacle> self)
{
    // The new extents are worked out by the obstacle itself. Scripts see the outcome through the
    // centre and size properties, as nothing is returned.
    if (NavMeshObstacle* obstacle = self.NativeOrRaise())
        obstacle->FitExtents();
}

// --- NavMeshPath ---------------------------------------------------------------------------------

void NavMeshPath_CUSTOM_NavMeshPath(ScriptingNavMeshPath self)
{
    // Runs as the managed constructor. Slot gives the address of the object's m_Ptr field, not its
    // contents, because the field has yet to be filled.
    void** field = self.Slot();
    if (field == nullptr)
    {
        // Without a field there is nowhere to keep a record, so the exception is raised before
        // anything is allocated and nothing leaks.
        RaiseNullException("(null)");
        return;
    }
    // From here the managed object owns the record. It is released through DestroyNavMeshPath,
    // which scripts' finalizer calls.
    NavMeshPath* record = new NavMeshPath();
    *field = record;
    // Registered together with its deleter, so that a record whose managed object is never
    // finalized can still be found and freed.
    TrackOwnedNativeHandleRecord(record, &DeletePathRecord);
}

// Runs on the finalizer thread: frees plain memory only.
void NavMeshPath_CUSTOM_DestroyNavMeshPath(ScriptingNavMeshPath self)
{
    // Uses NativeRecord, which does not raise, in place of RecordOrRaise: an object whose
    // constructor stored no record is a normal case here, and a finalizer has no script caller to
    // catch an exception.
    NavMeshPath* record = self.NativeRecord();
    if (record == nullptr)
        return;
    // Must come before the delete. Otherwise the tracker would for a moment hold the address of
    // freed memory, and could free it a second time through DeletePathRecord.
    ForgetOwnedNativeHandleRecord(record);
    delete record;
}

// Fills an array the script supplies and returns how many corners were written, so a script can
// reuse one array from frame to frame. Elements past the returned count are not cleared.
int NavMeshPath_CUSTOM_GetCornersNonAlloc(ScriptingNavMeshPath self, ScriptingArrayOf<Vector3f> results)
{
    const NavMeshPath* record = self.RecordOrRaise(kNullPathMessage);
    if (record == nullptr)
        return 0;
    // Checked after the path, so a call with both null raises only for the path. An empty array is
    // different: it is valid and simply yields 0.
    if (results == nullptr)
    {
        RaiseNullException("results");
        return 0;
    }
    const int capacity = static_cast<int>(GetScriptingArrayLength(results));
    const NavMeshManager* manager = GetNavMeshManager();
    // Stops before element 0 is asked for, since an array of length 0 has none. No manager also
    // gives 0, with no exception.
    if (capacity == 0 || manager == nullptr)
        return 0;
    // Points straight into the managed array, so the corners are written without a copy in
    // between. `capacity` is what keeps the manager within its bounds: with 4 elements it may
    // write at most 4 corners.
    Vector3f* out = static_cast<Vector3f*>(GetScriptingArrayElementPtr(results, 0, sizeof(Vector3f)));
    return manager->CalculateCorners(out, capacity, *record);
}

// Returns a new array of just the right length, where GetCornersNonAlloc works within the length
// it is given. The corners go to a scratch buffer first because their number is known only
// afterwards.
ScriptingArrayOf<Vector3f> NavMeshPath_CUSTOM_CalculateCornersInternal(ScriptingNavMeshPath self)
{
    const NavMeshPath* record = self.RecordOrRaise(kNullPathMessage);
    if (record == nullptr)
        return nullptr;
    // The buffer is sized from the polygon count plus 2. A path of 10 polygons gets room for 12
    // corners, and an empty path still gets room for 2, so the capacity is never 0.
    const int capacity = static_cast<int>(record->polygons.size()) + 2;
    // 165 vectors of 12 bytes, 1980 bytes in all, which spares short paths a heap allocation for
    // the scratch buffer.
    Vector3f onStack[kStackCornerPolygons + 2];
    std::vector<Vector3f> onHeap;
    Vector3f* corners = onStack;
    // 163 polygons need 165 corners and still fit the stack; 164 need 166 and move to the heap.
    // The `+ 2` here must match the one in the capacity and in the array's size.
    if (capacity > kStackCornerPolygons + 2)
    {
        onHeap.resize(static_cast<size_t>(capacity));
        // Taken after the resize, which is what allocates the storage. The vector is not resized
        // again, so the pointer holds until the function returns.
        corners = onHeap.data();
    }
    const NavMeshManager* manager = GetNavMeshManager();
    const int count = manager != nullptr ? manager->CalculateCorners(corners, capacity, *record) : 0;
    // A count below 0 is turned into 0, since converting it to size_t would ask for an enormous
    // array. The corners are copied, so the scratch buffer may end with this function.
    return NewVector3Array(corners, static_cast<size_t>(count > 0 ? count : 0));
}

void NavMeshPath_CUSTOM_ClearCornersInternal(ScriptingNavMeshPath self)
{
    // Sets the polygon count to 0 and leaves the record in place, so the path object can be used
    // again. The status field is not touched: get_status goes on returning what it held.
    if (NavMeshPath* record = self.RecordOrRaise(kNullPathMessage))
        record->polygons.resize_uninitialized(0);
}

ScriptingEnum<ManagedEnum::NavMeshPathStatus> NavMeshPath_Get_Custom_PropStatus(ScriptingNavMeshPath self)
{
    // Null has already raised; the invalid status is then only a filler for the return value. For
    // a valid path the stored status is returned, and nothing is computed anew.
    const NavMeshPath* record = self.RecordOrRaise(kNullPathMessage);
    return record != nullptr ? record->status : kPathInvalid;
}

// --- OffMeshLinkData and OffMeshLink -------------------------------------------------------------

ScriptingRef<OffMeshLink> OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal(int instanceID)
{
    // The link data carries the link as an instance ID, which is looked up here. It is fetched as
    // a plain Object and then cast to OffMeshLink, and the lookup is the main-thread kind, so the
    // call belongs on that thread.
    return ObjectToScriptingObject(
        ObjectCast<OffMeshLink>(DereferenceInstanceIDAs<Object>(instanceID, kDereferenceMainThread)));
}

// `occupied` has a getter and no setter, so scripts can read it but not change it. The area is an
// int for scripts and uint32_t natively, hence the cast in each direction; the two end points
// cross as Transform references.
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropActivated, bool, native->GetActivated())
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropActivated, bool, native->SetActivated(value))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropOccupied, bool, native->GetOccupied())
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropCostOverride, float, native->GetCostOverride())
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropCostOverride, float, native->SetCostOverride(value))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropBiDirectional, bool, native->GetBiDirectional())
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropBiDirectional, bool, native->SetBiDirectional(value))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropArea, int, static_cast<int>(native->GetArea()))
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropArea, int, native->SetArea(static_cast<uint32_t>(value)))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropAutoUpdatePositions, bool, native->GetAutoUpdatePositions())
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropAutoUpdatePositions, bool,
                  native->SetAutoUpdatePositions(value))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropStartTransform, ScriptingRef<Transform>,
                  ObjectToScriptingObject(native->GetStartTransform()))
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropStartTransform, ScriptingRef<Transform>,
                  native->SetStartTransform(ObjectCast<Transform>(ScriptingObjectToObject(value))))
ORVIX_BINDING_GET(OffMeshLink, OffMeshLink_Get_Custom_PropEndTransform, ScriptingRef<Transform>,
                  ObjectToScriptingObject(native->GetEndTransform()))
ORVIX_BINDING_SET(OffMeshLink, OffMeshLink_Set_Custom_PropEndTransform, ScriptingRef<Transform>,
                  native->SetEndTransform(ObjectCast<Transform>(ScriptingObjectToObject(value))))

void OffMeshLink_CUSTOM_UpdatePositions(ScriptingRef<OffMeshLink> self)
{
    // Lets a script ask for the refresh itself, which matters when autoUpdatePositions is off.
    if (OffMeshLink* link = self.NativeOrRaise())
        link->UpdatePositions();
}

namespace
{
// Lists the agent's managed names with their functions. A property with both accessors uses
// ORVIX_BIND_PROPERTY; read-only ones, and structs passed by reference, are listed one accessor at
// a time.
void RegisterNavMeshAgentInternalCalls()
{
    // Some functions appear under two names: walkableMask and areaMask share one accessor pair,
    // and SetLayerCost and GetLayerCost lead to the area cost functions. Older and newer scripts
    // thus act on the same state.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "stoppingDistance",
                            NavMeshAgent_Get_Custom_PropStoppingDistance, NavMeshAgent_Set_Custom_PropStoppingDistance),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "baseOffset", NavMeshAgent_Get_Custom_PropBaseOffset,
                            NavMeshAgent_Set_Custom_PropBaseOffset),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "autoTraverseOffMeshLink",
                            NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink, NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "autoBraking", NavMeshAgent_Get_Custom_PropAutoBraking,
                            NavMeshAgent_Set_Custom_PropAutoBraking),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "autoRepath", NavMeshAgent_Get_Custom_PropAutoRepath,
                            NavMeshAgent_Set_Custom_PropAutoRepath),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "walkableMask", NavMeshAgent_Get_Custom_PropAreaMask,
                            NavMeshAgent_Set_Custom_PropAreaMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "areaMask", NavMeshAgent_Get_Custom_PropAreaMask,
                            NavMeshAgent_Set_Custom_PropAreaMask),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "speed", NavMeshAgent_Get_Custom_PropSpeed,
                            NavMeshAgent_Set_Custom_PropSpeed),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "angularSpeed", NavMeshAgent_Get_Custom_PropAngularSpeed,
                            NavMeshAgent_Set_Custom_PropAngularSpeed),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "acceleration", NavMeshAgent_Get_Custom_PropAcceleration,
                            NavMeshAgent_Set_Custom_PropAcceleration),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "updatePosition", NavMeshAgent_Get_Custom_PropUpdatePosition,
                            NavMeshAgent_Set_Custom_PropUpdatePosition),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "updateRotation", NavMeshAgent_Get_Custom_PropUpdateRotation,
                            NavMeshAgent_Set_Custom_PropUpdateRotation),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "radius", NavMeshAgent_Get_Custom_PropRadius,
                            NavMeshAgent_Set_Custom_PropRadius),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "height", NavMeshAgent_Get_Custom_PropHeight,
                            NavMeshAgent_Set_Custom_PropHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "obstacleAvoidanceType",
                            NavMeshAgent_Get_Custom_PropObstacleAvoidanceType, NavMeshAgent_Set_Custom_PropObstacleAvoidanceType),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshAgent", "avoidancePriority",
                            NavMeshAgent_Get_Custom_PropAvoidancePriority, NavMeshAgent_Set_Custom_PropAvoidancePriority),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_destination",
                         &NavMeshAgent_CUSTOM_INTERNAL_get_destination),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_set_destination",
                         &NavMeshAgent_CUSTOM_INTERNAL_set_destination),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_velocity", &NavMeshAgent_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_set_velocity", &NavMeshAgent_CUSTOM_INTERNAL_set_velocity),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_nextPosition",
                         &NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_set_nextPosition",
                         &NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_steeringTarget",
                         &NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_desiredVelocity",
                         &NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_get_pathEndPosition",
                         &NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_remainingDistance",
                         &NavMeshAgent_Get_Custom_PropRemainingDistance),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_isOnOffMeshLink", &NavMeshAgent_Get_Custom_PropIsOnOffMeshLink),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_hasPath", &NavMeshAgent_Get_Custom_PropHasPath),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_pathPending", &NavMeshAgent_Get_Custom_PropPathPending),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_isPathStale", &NavMeshAgent_Get_Custom_PropIsPathStale),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_pathStatus", &NavMeshAgent_Get_Custom_PropPathStatus),
        BindInternalCall("OrvixEngine.NavMeshAgent::get_isOnNavMesh", &NavMeshAgent_Get_Custom_PropIsOnNavMesh),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_CALL_SetDestination",
                         &NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_CALL_Warp", &NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_CALL_Move", &NavMeshAgent_CUSTOM_INTERNAL_CALL_Move),
        BindInternalCall("OrvixEngine.NavMeshAgent::StopInternal", &NavMeshAgent_CUSTOM_StopInternal),
        BindInternalCall("OrvixEngine.NavMeshAgent::Resume", &NavMeshAgent_CUSTOM_Resume),
        BindInternalCall("OrvixEngine.NavMeshAgent::ResetPath", &NavMeshAgent_CUSTOM_ResetPath),
        BindInternalCall("OrvixEngine.NavMeshAgent::SetPath", &NavMeshAgent_CUSTOM_SetPath),
        BindInternalCall("OrvixEngine.NavMeshAgent::CopyPathTo", &NavMeshAgent_CUSTOM_CopyPathTo),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_CALL_CalculatePathInternal",
                         &NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
        BindInternalCall("OrvixEngine.NavMeshAgent::FindClosestEdge", &NavMeshAgent_CUSTOM_FindClosestEdge),
        BindInternalCall("OrvixEngine.NavMeshAgent::INTERNAL_CALL_Raycast", &NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast),
        BindInternalCall("OrvixEngine.NavMeshAgent::SamplePathPosition", &NavMeshAgent_CUSTOM_SamplePathPosition),
        BindInternalCall("OrvixEngine.NavMeshAgent::SetAreaCost", &NavMeshAgent_CUSTOM_SetAreaCost),
        BindInternalCall("OrvixEngine.NavMeshAgent::SetLayerCost", &NavMeshAgent_CUSTOM_SetAreaCost),
        BindInternalCall("OrvixEngine.NavMeshAgent::GetAreaCost", &NavMeshAgent_CUSTOM_GetAreaCost),
        BindInternalCall("OrvixEngine.NavMeshAgent::GetLayerCost", &NavMeshAgent_CUSTOM_GetAreaCost),
        BindInternalCall("OrvixEngine.NavMeshAgent::ActivateCurrentOffMeshLink",
                         &NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink),
        BindInternalCall("OrvixEngine.NavMeshAgent::CompleteOffMeshLink", &NavMeshAgent_CUSTOM_CompleteOffMeshLink),
        BindInternalCall("OrvixEngine.NavMeshAgent::GetCurrentOffMeshLinkDataInternal",
                         &NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal),
        BindInternalCall("OrvixEngine.NavMeshAgent::GetNextOffMeshLinkDataInternal",
                         &NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal),
    };
    // The count is taken from the array itself, so entries can be added or removed without a
    // number to keep in step.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// These entries are static methods of the managed class, so their functions take no `self`.
void RegisterNavMeshInternalCalls()
{
    // The layer names lead to the area functions here too, and GetNavMeshLayerFromName to
    // GetAreaFromName. AddOffMeshLinks and RestoreNavMesh are bound to the empty functions.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.NavMesh::INTERNAL_CALL_Raycast", &NavMesh_CUSTOM_INTERNAL_CALL_Raycast),
        BindInternalCall("OrvixEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal",
                         &NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal),
        BindInternalCall("OrvixEngine.NavMesh::INTERNAL_CALL_FindClosestEdge",
                         &NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge),
        BindInternalCall("OrvixEngine.NavMesh::INTERNAL_CALL_SamplePosition",
                         &NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition),
        BindInternalCall("OrvixEngine.NavMesh::SetAreaCost", &NavMesh_CUSTOM_SetAreaCost),
        BindInternalCall("OrvixEngine.NavMesh::SetLayerCost", &NavMesh_CUSTOM_SetAreaCost),
        BindInternalCall("OrvixEngine.NavMesh::GetAreaCost", &NavMesh_CUSTOM_GetAreaCost),
        BindInternalCall("OrvixEngine.NavMesh::GetLayerCost", &NavMesh_CUSTOM_GetAreaCost),
        BindInternalCall("OrvixEngine.NavMesh::GetAreaFromName", &NavMesh_CUSTOM_GetAreaFromName),
        BindInternalCall("OrvixEngine.NavMesh::GetNavMeshLayerFromName", &NavMesh_CUSTOM_GetAreaFromName),
        BindInternalCall("OrvixEngine.NavMesh::TriangulateInternal", &NavMesh_CUSTOM_TriangulateInternal),
        BindInternalCall("OrvixEngine.NavMesh::Triangulate", &NavMesh_CUSTOM_Triangulate),
        BindInternalCall("OrvixEngine.NavMesh::AddOffMeshLinks", &NavMesh_CUSTOM_AddOffMeshLinks),
        BindInternalCall("OrvixEngine.NavMesh::RestoreNavMesh", &NavMesh_CUSTOM_RestoreNavMesh),
        BindInternalCall("OrvixEngine.NavMesh::SetAvoidancePredictionTime", &NavMesh_CUSTOM_SetAvoidancePredictionTime),
        BindInternalCall("OrvixEngine.NavMesh::GetAvoidancePredictionTime", &NavMesh_CUSTOM_GetAvoidancePredictionTime),
        BindInternalCall("OrvixEngine.NavMesh::SetPathfindingIterationsPerFrame",
                         &NavMesh_CUSTOM_SetPathfindingIterationsPerFrame),
        BindInternalCall("OrvixEngine.NavMesh::GetPathfindingIterationsPerFrame",
                         &NavMesh_CUSTOM_GetPathfindingIterationsPerFrame),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Velocity, centre and size are vectors and go through INTERNAL_ accessors by reference; the
// scalar, bool and enum properties are bound as pairs.
void RegisterNavMeshObstacleInternalCalls()
{
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "height", NavMeshObstacle_Get_Custom_PropHeight,
                            NavMeshObstacle_Set_Custom_PropHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "radius", NavMeshObstacle_Get_Custom_PropRadius,
                            NavMeshObstacle_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_get_velocity",
                         &NavMeshObstacle_CUSTOM_INTERNAL_get_velocity),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_set_velocity",
                         &NavMeshObstacle_CUSTOM_INTERNAL_set_velocity),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "carving", NavMeshObstacle_Get_Custom_PropCarving,
                            NavMeshObstacle_Set_Custom_PropCarving),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "carveOnlyStationary",
                            NavMeshObstacle_Get_Custom_PropCarveOnlyStationary,
                            NavMeshObstacle_Set_Custom_PropCarveOnlyStationary),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "carvingMoveThreshold",
                            NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold,
                            NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "carvingTimeToStationary",
                            NavMeshObstacle_Get_Custom_PropCarvingTimeToStationary,
                            NavMeshObstacle_Set_Custom_PropCarvingTimeToStationary),
        ORVIX_BIND_PROPERTY("OrvixEngine.NavMeshObstacle", "shape", NavMeshObstacle_Get_Custom_PropShape,
                            NavMeshObstacle_Set_Custom_PropShape),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_get_center",
                         &NavMeshObstacle_CUSTOM_INTERNAL_get_center),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_set_center",
                         &NavMeshObstacle_CUSTOM_INTERNAL_set_center),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_get_size", &NavMeshObstacle_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.NavMeshObstacle::INTERNAL_set_size", &NavMeshObstacle_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.NavMeshObstacle::FitExtents", &NavMeshObstacle_CUSTOM_FitExtents),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// Binds the calls that manage a path's record as well as those that read it.
void RegisterNavMeshPathInternalCalls()
{
    // The managed constructor itself is bound, under the runtime's name .ctor, so creating a path
    // in a script runs NavMeshPath_CUSTOM_NavMeshPath directly. Without this entry no path would
    // have a record.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.NavMeshPath::.ctor", &NavMeshPath_CUSTOM_NavMeshPath),
        BindInternalCall("OrvixEngine.NavMeshPath::DestroyNavMeshPath", &NavMeshPath_CUSTOM_DestroyNavMeshPath),
        BindInternalCall("OrvixEngine.NavMeshPath::GetCornersNonAlloc", &NavMeshPath_CUSTOM_GetCornersNonAlloc),
        BindInternalCall("OrvixEngine.NavMeshPath::CalculateCornersInternal",
                         &NavMeshPath_CUSTOM_CalculateCornersInternal),
        BindInternalCall("OrvixEngine.NavMeshPath::ClearCornersInternal", &NavMeshPath_CUSTOM_ClearCornersInternal),
        BindInternalCall("OrvixEngine.NavMeshPath::get_status", &NavMeshPath_Get_Custom_PropStatus),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// The struct's other members need no entry here: only turning the instance ID into an object takes
// a native call.
void RegisterOffMeshLinkDataInternalCalls()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.OffMeshLinkData::GetOffMeshLinkInternal",
                         &OffMeshLinkData_CUSTOM_GetOffMeshLinkInternal),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}

// navMeshLayer and area are bound to the same accessor pair, so a change through one name is seen
// through the other.
void RegisterOffMeshLinkInternalCalls()
{
    // `occupied` is bound by its getter alone, because there is no setter function to pair with
    // it.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "activated", OffMeshLink_Get_Custom_PropActivated,
                            OffMeshLink_Set_Custom_PropActivated),
        BindInternalCall("OrvixEngine.OffMeshLink::get_occupied", &OffMeshLink_Get_Custom_PropOccupied),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "costOverride", OffMeshLink_Get_Custom_PropCostOverride,
                            OffMeshLink_Set_Custom_PropCostOverride),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "biDirectional", OffMeshLink_Get_Custom_PropBiDirectional,
                            OffMeshLink_Set_Custom_PropBiDirectional),
        BindInternalCall("OrvixEngine.OffMeshLink::UpdatePositions", &OffMeshLink_CUSTOM_UpdatePositions),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "navMeshLayer", OffMeshLink_Get_Custom_PropArea,
                            OffMeshLink_Set_Custom_PropArea),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "area", OffMeshLink_Get_Custom_PropArea,
                            OffMeshLink_Set_Custom_PropArea),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "autoUpdatePositions",
                            OffMeshLink_Get_Custom_PropAutoUpdatePositions,
                            OffMeshLink_Set_Custom_PropAutoUpdatePositions),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "startTransform", OffMeshLink_Get_Custom_PropStartTransform,
                            OffMeshLink_Set_Custom_PropStartTransform),
        ORVIX_BIND_PROPERTY("OrvixEngine.OffMeshLink", "endTransform", OffMeshLink_Get_Custom_PropEndTransform,
                            OffMeshLink_Set_Custom_PropEndTransform),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
}

// The one function here with external linkage for registration; the six helpers are private to
// this source. A table for a further class takes effect only once its helper is called from here.
void RegisterInternalCalls_OrvixEngineNavigation()
{
    // The order of the six calls is free, since each table covers its own managed class and no
    // name occurs in two of them.
    RegisterNavMeshAgentInternalCalls();
    RegisterNavMeshInternalCalls();
    RegisterNavMeshObstacleInternalCalls();
    RegisterNavMeshPathInternalCalls();
    RegisterOffMeshLinkDataInternalCalls();
    RegisterOffMeshLinkInternalCalls();
}
