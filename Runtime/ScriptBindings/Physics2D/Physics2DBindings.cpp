// Internal calls of OrvixEngine.Physics2D: the 2D settings, ignored pairs,
// contact tests and queries. The bodies hold no state: they forward to the
// settings and the 2D manager and turn native results into managed ones.

#include <cstddef>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/World/Physics2DManager.h"
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"
#include "Runtime/Physics2D/Settings/Physics2DSettings.h"
#include "Runtime/Physics2D/World/Physics2DWorld.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// OrvixEngine.RaycastHit2D as the engine assembly lays it out on a 64-bit host.
struct ManagedRaycastHit2D
{
    // A static member takes no room in the struct, so the managed name doesn't affect the size or
    // the offsets checked below.
    static constexpr const char* kManagedName = "OrvixEngine.RaycastHit2D";
    // The three vectors take bytes 0 to 23 and the two floats bytes 24 to 31, which puts the
    // reference at 32 with no padding. Moving a field here without the same move in the managed
    // struct would mix up the values scripts read.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObjectPtr collider; // stored only through the write barrier
};
// Three vectors and two floats give 3 * 8 + 2 * 4 = 32 bytes, and an 8-byte reference brings the
// total to 40. With 4-byte pointers it would be 36, so a 32-bit build stops here instead of
// writing elements at the wrong stride.
static_assert(sizeof(ManagedRaycastHit2D) == 40 && offsetof(ManagedRaycastHit2D, collider) == 32,
              "RaycastHit2D as the engine assembly lays it out on a 64-bit host");

// Turns one native hit into its managed form in place. It sets each of the six fields, so nothing
// of an earlier hit survives when a script reuses the same array or variable.
void WriteManagedRaycastHit2D(const RaycastHit2D& in, ManagedRaycastHit2D& out)
{
    out.centroid = in.centroid;
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.fraction = in.fraction;
    // The target may lie inside a managed array, so the reference goes through the write barrier;
    // a plain assignment could leave the garbage collector unaware of it.
    ScriptingStoreReference(&out.collider, ObjectToScriptingObject(in.collider));
}

// Returns a new managed array with one element for each hit, in the order of the native list. No
// hits gives an empty array; null comes back only if the class or the array can't be had.
ScriptingArrayPtr NewHitArray2D(const dynamic_array<RaycastHit2D>& hits)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().raycastHit2D : nullptr;
    // Without the class no array can be allocated, and this one test covers both a missing manager
    // and a missing class.
    if (klass == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ManagedRaycastHit2D), hits.size());
    if (array == nullptr)
        return nullptr;
    // The hits are converted one by one and not copied as a block, since each holds an object
    // reference that has to be translated and stored through the barrier.
    for (size_t i = 0; i < hits.size(); ++i)
        WriteManagedRaycastHit2D(hits[i], *static_cast<ManagedRaycastHit2D*>(GetScriptingArrayElementPtr(array, i, sizeof(ManagedRaycastHit2D))));
    return array;
}

// Writes min(hits, array length) hits from index 0; the rest stays as it was.
int FillHitArray2D(const dynamic_array<RaycastHit2D>& hits, ScriptingArrayPtr results)
{
    // With 5 hits and an array of 3, elements 0 to 2 are written and 3 is returned. With 2 hits
    // and the same array, 2 is returned and element 2 still holds what the script last had there.
    const size_t length = GetScriptingArrayLength(results);
    size_t count = 0;
    for (; count < hits.size() && count < length; ++count)
        WriteManagedRaycastHit2D(hits[count],
                                 *static_cast<ManagedRaycastHit2D*>(GetScriptingArrayElementPtr(results, count, sizeof(ManagedRaycastHit2D))));
    // The caller must read no further than this count. A count equal to the array's length doesn't
    // tell whether more hits were found and dropped.
    return static_cast<int>(count);
}

// Reduces a full hit list to one result for the single-hit queries. It takes whatever the manager
// placed first, so those queries depend on the order in which the manager fills the list.
int WriteSingleHit2D(const dynamic_array<RaycastHit2D>& hits, ManagedRaycastHit2D* out)
{
    // On a miss the output is not written, so the return value of 0 is the sole sign that the hit
    // must not be read.
    if (hits.empty())
        return 0;
    WriteManagedRaycastHit2D(hits[0], *out);
    return 1;
}

// Builds a managed Collider2D array in two steps: the native pointers are first translated into a
// temporary list of managed objects, and the array is then created from that list. Finding nothing
// leads to a request for a length of 0, not to an early null.
ScriptingArrayPtr NewColliderArray2D(const dynamic_array<Collider2D*>& colliders)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The element type is the base class, so box, circle, edge and polygon colliders can stand
    // side by side in one array.
    ScriptingClassPtr klass = manager != nullptr ? manager->GetEngineClass("Collider2D", true) : nullptr;
    if (klass == nullptr)
        return nullptr;
    // CreateScriptingArray takes a run of managed references, which the native pointer list isn't,
    // so the translated objects are gathered here first. The list uses temporary memory and ends
    // with this function.
    dynamic_array<ScriptingObjectPtr> objects(kMemTempAlloc);
    for (Collider2D* collider : colliders)
        objects.push_back(ObjectToScriptingObject(collider));
    return CreateScriptingArray(objects.data(), objects.size(), klass);
}

// Stores min(colliders, array length) colliders from index 0; the rest stays as it was.
int FillColliderArray2D(const dynamic_array<Collider2D*>& colliders, ScriptingArrayPtr results)
{
    // Works like FillHitArray2D, with references in place of structs: 4 colliders and an array of
    // 2 give a return value of 2, and the last two colliders are left out.
    const size_t length = GetScriptingArrayLength(results);
    size_t count = 0;
    // The element is set through ScriptingArraySetObject rather than by writing to its address, as
    // the elements are themselves references.
    for (; count < colliders.size() && count < length; ++count)
        ScriptingArraySetObject(results, count, ObjectToScriptingObject(colliders[count]));
    return static_cast<int>(count);
}

// Gives the queries a const view of the manager, so a query body can't call anything that changes
// the 2D world. IgnoreCollision does change it and therefore fetches the manager directly. The
// result can be null, and each caller tests for that.
const Physics2DManager* QueryManager2D()
{
    return GetPhysics2DManager();
}
}

// --- OrvixEngine.Physics2D ---------------------------------------------------------------------

int Physics2D_Get_Custom_PropVelocityIterations()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Without a settings object the getters answer with zero or false, which a script can't tell
    // from a setting that really has that value.
    return settings != nullptr ? settings->GetVelocityIterations() : 0;
}

void Physics2D_Set_Custom_PropVelocityIterations(int value)
{
    // A write is dropped without an error when there is no settings object. The value isn't
    // checked here either; it goes to the settings as the script gave it. The other setters follow
    // the same pattern.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetVelocityIterations(value);
}

int Physics2D_Get_Custom_PropPositionIterations()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Kept apart from the velocity iterations: each count has its own getter and setter on the
    // settings object.
    return settings != nullptr ? settings->GetPositionIterations() : 0;
}

void Physics2D_Set_Custom_PropPositionIterations(int value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetPositionIterations(value);
}

void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f* value)
{
    // The result is written through the pointer on both paths, so the managed caller never reads
    // an unset vector. Without settings it gets zero gravity.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    *value = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, 0.0f);
}

void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f* value)
{
    // The vector arrives by pointer and is read only if there are settings to receive it.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetGravity(*value);
}

bool Physics2D_Get_Custom_PropRaycastsHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The null test comes first and cuts the expression short, so missing settings read as false.
    return settings != nullptr && settings->GetRaycastsHitTriggers();
}

void Physics2D_Set_Custom_PropRaycastsHitTriggers(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetRaycastsHitTriggers(value);
}

bool Physics2D_Get_Custom_PropRaycastsStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Missing settings read as false here as well, so scripts would be told that a ray beginning
    // inside a collider is not set to report it.
    return settings != nullptr && settings->GetRaycastsStartInColliders();
}

void Physics2D_Set_Custom_PropRaycastsStartInColliders(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetRaycastsStartInColliders(value);
}

bool Physics2D_Get_Custom_PropDeleteStopsCallbacks()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Reads the same value as changeStopsCallbacks: two managed properties stand on one native
    // setting. After a script sets either of them, both getters read from that shared setting.
    return settings != nullptr && settings->GetChangeStopsCallbacks();
}

void Physics2D_Set_Custom_PropDeleteStopsCallbacks(bool value)
{
    // Writing this property also changes what changeStopsCallbacks returns, because there is no
    // separate value for deletion.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetChangeStopsCallbacks(value);
}

bool Physics2D_Get_Custom_PropChangeStopsCallbacks()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // This is the other name of the value behind deleteStopsCallbacks, so a change to how the
    // setting is stored has to suit both pairs of accessors.
    return settings != nullptr && settings->GetChangeStopsCallbacks();
}

void Physics2D_Set_Custom_PropChangeStopsCallbacks(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetChangeStopsCallbacks(value);
}

float Physics2D_Get_Custom_PropVelocityThreshold()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The float settings from here on share one form: 0.0f stands in when there are no settings,
    // so a script that divides by such a value should not assume it is above zero.
    return settings != nullptr ? settings->GetVelocityThreshold() : 0.0f;
}

void Physics2D_Set_Custom_PropVelocityThreshold(float value)
{
    // NaN and negative numbers are not filtered at this level; the settings object receives them
    // as they are.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetVelocityThreshold(value);
}

float Physics2D_Get_Custom_PropMaxLinearCorrection()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The linear and the angular correction limits are read separately, so a caller that needs
    // both makes two calls.
    return settings != nullptr ? settings->GetMaxLinearCorrection() : 0.0f;
}

void Physics2D_Set_Custom_PropMaxLinearCorrection(float value)
{
    // The limit takes the path through the settings object and not through the 2D manager, so it
    // can be set even while there is no manager.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetMaxLinearCorrection(value);
}

float Physics2D_Get_Custom_PropMaxAngularCorrection()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The value is returned in the unit the settings keep it in; no conversion between degrees and
    // radians is made here or in the setter.
    return settings != nullptr ? settings->GetMaxAngularCorrection() : 0.0f;
}

void Physics2D_Set_Custom_PropMaxAngularCorrection(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetMaxAngularCorrection(value);
}

float Physics2D_Get_Custom_PropMaxTranslationSpeed()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // A result of 0.0f may mean missing settings rather than a speed limit of zero.
    return settings != nullptr ? settings->GetMaxTranslationSpeed() : 0.0f;
}

void Physics2D_Set_Custom_PropMaxTranslationSpeed(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetMaxTranslationSpeed(value);
}

float Physics2D_Get_Custom_PropMaxRotationSpeed()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // As with the angular correction, the number is passed through without converting its unit.
    return settings != nullptr ? settings->GetMaxRotationSpeed() : 0.0f;
}

void Physics2D_Set_Custom_PropMaxRotationSpeed(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetMaxRotationSpeed(value);
}

float Physics2D_Get_Custom_PropMinPenetrationForPenalty()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr ? settings->GetMinPenetrationForPenalty() : 0.0f;
}

void Physics2D_Set_Custom_PropMinPenetrationForPenalty(float value)
{
    // The settings pointer is fetched anew on each call and not cached, so these bindings don't
    // hold on to a settings object that has since gone away.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetMinPenetrationForPenalty(value);
}

float Physics2D_Get_Custom_PropBaumgarteScale()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // This and the TOI scale below are two values with accessors of their own; this binding
    // doesn't read or write the other one.
    return settings != nullptr ? settings->GetBaumgarteScale() : 0.0f;
}

void Physics2D_Set_Custom_PropBaumgarteScale(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetBaumgarteScale(value);
}

float Physics2D_Get_Custom_PropBaumgarteTOIScale()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr ? settings->GetBaumgarteTOIScale() : 0.0f;
}

void Physics2D_Set_Custom_PropBaumgarteTOIScale(float value)
{
    // Goes to SetBaumgarteTOIScale and not to SetBaumgarteScale. The two names differ by three
    // letters, so take care when copying one of these bodies.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetBaumgarteTOIScale(value);
}

float Physics2D_Get_Custom_PropTimeToSleep()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The sleep settings consist of this time and two tolerances, one linear and one angular, each
    // reached through its own pair of bindings.
    return settings != nullptr ? settings->GetTimeToSleep() : 0.0f;
}

void Physics2D_Set_Custom_PropTimeToSleep(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetTimeToSleep(value);
}

float Physics2D_Get_Custom_PropLinearSleepTolerance()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // Returned as stored; a missing settings object gives 0.0f, like the angular tolerance below.
    return settings != nullptr ? settings->GetLinearSleepTolerance() : 0.0f;
}

void Physics2D_Set_Custom_PropLinearSleepTolerance(float value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetLinearSleepTolerance(value);
}

float Physics2D_Get_Custom_PropAngularSleepTolerance()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr ? settings->GetAngularSleepTolerance() : 0.0f;
}

void Physics2D_Set_Custom_PropAngularSleepTolerance(float value)
{
    // Sets the angular tolerance by itself; a script that wants to change both tolerances has to
    // set the linear one too.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->SetAngularSleepTolerance(value);
}

void Physics2D_CUSTOM_IgnoreCollision(ScriptingRef<Collider2D> collider1, ScriptingRef<Collider2D> collider2, bool ignore)
{
    // Uses Native and not NativeOrRaise, so a missing collider raises nothing here. The pointers
    // are passed on as they come, and what a null one means is left to the manager. The ignore
    // flag works both ways: true adds the exception for the pair and false takes it back.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->IgnoreCollision(collider1.Native(), collider2.Native(), ignore);
}

bool Physics2D_CUSTOM_GetIgnoreCollision(ScriptingRef<Collider2D> collider1, ScriptingRef<Collider2D> collider2)
{
    const Physics2DManager* manager = QueryManager2D();
    // Without a manager the pair counts as not ignored.
    return manager != nullptr && manager->GetIgnoreCollision(collider1.Native(), collider2.Native());
}

void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // Layer pairs are kept by the settings, while collider pairs are kept by the manager. The two
    // kinds of ignoring are thus stored apart, and asking about one says nothing about the other.
    if (Physics2DSettings* settings = GetPhysics2DSettings())
        settings->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    // The layer numbers aren't checked against a range in this binding; they reach the settings
    // unchanged.
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2);
}

bool Physics2D_CUSTOM_IsTouching(ScriptingRef<Collider2D> collider1, ScriptingRef<Collider2D> collider2)
{
    // The manager and both colliders are resolved before a single test decides. A null or
    // destroyed collider on either side gives false without an exception, unlike
    // Collider2D_CUSTOM_IsTouching, which raises for a missing receiver.
    const Physics2DManager* manager = QueryManager2D();
    Collider2D* a = collider1.Native();
    Collider2D* b = collider2.Native();
    return manager != nullptr && a != nullptr && b != nullptr && manager->IsTouching(a, b);
}

bool Physics2D_CUSTOM_IsTouchingLayers(ScriptingRef<Collider2D> collider, int layerMask)
{
    const Physics2DManager* manager = QueryManager2D();
    Collider2D* c = collider.Native();
    // The same rule as for a pair: a missing manager or collider means "touches nothing".
    return manager != nullptr && c != nullptr && manager->IsTouchingLayers(c, layerMask);
}

// Runs the same query as LinecastAll and keeps its first hit, so the single form saves the managed
// array but not the search. It returns 1 if hit was written and 0 if it was left alone.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth,
                                                     float maxDepth, ManagedRaycastHit2D* hit)
{
    const Physics2DManager* manager = QueryManager2D();
    // The list starts out empty and stays so without a manager, so that case needs no branch of
    // its own: it ends as a miss. The other casts in this section rely on the same thing.
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits);
    return WriteSingleHit2D(hits, hit);
}

ScriptingArrayOf<ManagedRaycastHit2D> Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll(const Vector2f* start, const Vector2f* end, int layerMask, float minDepth,
                                                             float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits);
    // A missing 2D manager gives an empty array, just like a line that crosses nothing, so scripts
    // can loop over the result without telling the two apart.
    return NewHitArray2D(hits);
}

// Writes into an array the script owns, so no managed memory is allocated for the results. The
// native list is still filled with everything that was hit and then cut to the array's length.
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f* start, const Vector2f* end, ScriptingArrayOf<ManagedRaycastHit2D> results, int layerMask,
                                                    float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->LinecastAll(*start, *end, layerMask, minDepth, maxDepth, hits);
    return FillHitArray2D(hits, results);
}

// Origin, direction and distance are handed over as given. The direction isn't normalised here, so
// how its length bears on the distance is up to the manager.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance, int layerMask,
                                                    float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // The hit is reported through the pointer and its presence through the return value, so the
    // managed side has to look at the returned number first.
    return WriteSingleHit2D(hits, hit);
}

ScriptingArrayOf<ManagedRaycastHit2D> Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction, float distance,
                                                            int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // The array has exactly as many elements as there were hits, so unlike the NonAlloc form it
    // needs no separate count.
    return NewHitArray2D(hits);
}

// The results array stands between the direction and the distance. Since arguments are matched by
// position, this order has to agree with the managed declaration and can't be made to follow
// RaycastAll's parameters.
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, ScriptingArrayOf<ManagedRaycastHit2D> results,
                                                   float distance, int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // The ray is cast even if the array has length 0; the return value is then 0 whatever was hit.
    return FillHitArray2D(hits, results);
}

ScriptingRef<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(const Vector2f* point, int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    // Uses the manager's own single-result query instead of collecting a list and taking its first
    // entry, as the casts do. Which collider wins when several cover the point is therefore
    // decided by the manager.
    return manager != nullptr ? ObjectToScriptingObject(manager->OverlapPoint(*point, layerMask, minDepth, maxDepth)) : nullptr;
}

ScriptingArrayOf<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll(const Vector2f* point, int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    // The list holds plain native pointers for the length of this call; they are translated into
    // managed references by NewColliderArray2D.
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapPointAll(*point, layerMask, minDepth, maxDepth, found);
    return NewColliderArray2D(found);
}

ScriptingRef<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle(const Vector2f* point, float radius, int layerMask, float minDepth,
                                                                float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    // The radius isn't checked here, so zero or negative values reach the manager's query.
    return manager != nullptr ? ObjectToScriptingObject(manager->OverlapCircle(*point, radius, layerMask, minDepth, maxDepth)) : nullptr;
}

ScriptingRef<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea(const Vector2f* pointA, const Vector2f* pointB, int layerMask, float minDepth,
                                                              float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    // The two corners are passed in the order the script gave them. They aren't sorted into
    // minimum and maximum at this level, so a caller may have them in either order by the time the
    // manager sees them.
    return manager != nullptr ? ObjectToScriptingObject(manager->OverlapArea(*pointA, *pointB, layerMask, minDepth, maxDepth)) : nullptr;
}

// A cast like Internal_Raycast with a radius added. It too collects every hit before the first is
// kept.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_CircleCast(const Vector2f* origin, float radius, const Vector2f* direction, float distance,
                                                      int layerMask, float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits);
    return WriteSingleHit2D(hits, hit);
}

ScriptingArrayOf<ManagedRaycastHit2D> Physics2D_CUSTOM_INTERNAL_CALL_CircleCastAll(const Vector2f* origin, float radius, const Vector2f* direction,
                                                               float distance, int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // The managed hits have the same layout as those of a raycast, so one conversion serves lines,
    // rays, circles, boxes and ray intersections alike.
    return NewHitArray2D(hits);
}

int Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f* origin, float radius, const Vector2f* direction,
                                                      ScriptingArrayOf<ManagedRaycastHit2D> results, float distance, int layerMask, float minDepth,
                                                      float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // An array without room makes the result 0 whatever is hit, so the cast is skipped altogether.
    // The line and ray forms above don't take this shortcut and run their query anyway.
    if (manager != nullptr && GetScriptingArrayLength(results) != 0)
        manager->CircleCastAll(*origin, radius, *direction, distance, layerMask, minDepth, maxDepth, hits);
    return FillHitArray2D(hits, results);
}

// The box is described by its centre argument, size and angle, and the angle is passed on in
// whatever unit the script used. The box moves along direction, which is separate from the angle:
// turning the box doesn't turn its path.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_BoxCast(const Vector2f* origin, const Vector2f* size, float angle, const Vector2f* direction,
                                                   float distance, int layerMask, float minDepth, float maxDepth, ManagedRaycastHit2D* hit)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits);
    // As with the other single casts, hit is written for a result of 1 and left untouched for 0.
    return WriteSingleHit2D(hits, hit);
}

ScriptingArrayOf<ManagedRaycastHit2D> Physics2D_CUSTOM_INTERNAL_CALL_BoxCastAll(const Vector2f* origin, const Vector2f* size, float angle,
                                                            const Vector2f* direction, float distance, int layerMask, float minDepth,
                                                            float maxDepth)
{
    // The manager is tested before the query and not before the conversion, so a missing manager
    // still produces an array and not null.
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits);
    return NewHitArray2D(hits);
}

int Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f* origin, const Vector2f* size, float angle, const Vector2f* direction,
                                                   ScriptingArrayOf<ManagedRaycastHit2D> results, float distance, int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The same shortcut as in CircleCastNonAlloc: with no elements to fill, the list stays empty
    // and FillHitArray2D returns 0.
    if (manager != nullptr && GetScriptingArrayLength(results) != 0)
        manager->BoxCastAll(*origin, *size, angle, *direction, distance, layerMask, minDepth, maxDepth, hits);
    return FillHitArray2D(hits, results);
}

// Takes a Ray, which is split into origin and direction for the manager. There is no depth range
// among the parameters, unlike in the line, ray, circle and box casts.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection(const Ray* ray, float distance, int layerMask, ManagedRaycastHit2D* hit)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->GetRayIntersectionAll(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, hits);
    // The first entry of the full intersection list becomes the single result, so its order
    // matters here too.
    return WriteSingleHit2D(hits, hit);
}

ScriptingArrayOf<ManagedRaycastHit2D> Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int layerMask)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->GetRayIntersectionAll(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, hits);
    // Nothing intersected gives an empty array.
    return NewHitArray2D(hits);
}

int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray* ray, ScriptingArrayOf<ManagedRaycastHit2D> results, float distance, int layerMask)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    if (manager != nullptr)
        manager->GetRayIntersectionAll(ray->GetOrigin(), ray->GetDirection(), distance, layerMask, hits);
    // At most as many intersections as the array has room for are written, starting at index 0,
    // and their number is returned.
    return FillHitArray2D(hits, results);
}

// Collects the same colliders as OverlapPointAll but stores them in the script's array. Elements
// past the returned count keep their old references, which also keeps those managed objects
// reachable until the script clears them.
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f* point, ScriptingArrayOf<Collider2D> results, int layerMask, float minDepth,
                                                       float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapPointAll(*point, layerMask, minDepth, maxDepth, found);
    return FillColliderArray2D(found, results);
}

ScriptingArrayOf<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll(const Vector2f* point, float radius, int layerMask, float minDepth,
                                                                  float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, found);
    // Asks for the complete list, whereas OverlapCircle above has the manager pick one collider.
    return NewColliderArray2D(found);
}

int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f* point, float radius, ScriptingArrayOf<Collider2D> results, int layerMask,
                                                        float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapCircleAll(*point, radius, layerMask, minDepth, maxDepth, found);
    // Finding 6 colliders with an array of 4 returns 4; a script that needs to know about the rest
    // has to pass a longer array or use the All form.
    return FillColliderArray2D(found, results);
}

// The corners, mask and depth limits have the same meaning as in OverlapArea, since they are
// passed on unchanged; only the number of results differs.
ScriptingArrayOf<Collider2D> Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll(const Vector2f* pointA, const Vector2f* pointB, int layerMask,
                                                                float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, found);
    return NewColliderArray2D(found);
}

int Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f* pointA, const Vector2f* pointB, ScriptingArrayOf<Collider2D> results,
                                                      int layerMask, float minDepth, float maxDepth)
{
    const Physics2DManager* manager = QueryManager2D();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    if (manager != nullptr)
        manager->OverlapAreaAll(*pointA, *pointB, layerMask, minDepth, maxDepth, found);
    // Like the other overlap queries with a caller's array, this runs the search before looking at
    // the array's length.
    return FillColliderArray2D(found, results);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEnginePhysics2D()
{
    // Ties each managed Physics2D method to its function by name. Several names carry an INTERNAL_
    // or INTERNAL_CALL_ prefix, which belongs to the managed method and has to be kept. Settings
    // come in get and set pairs; deleteStopsCallbacks and changeStopsCallbacks are registered as
    // four separate entries although they share one setting. A function left out of this table
    // can't be called from scripts through it.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Physics2D::get_velocityIterations", &Physics2D_Get_Custom_PropVelocityIterations),
        BindInternalCall("OrvixEngine.Physics2D::set_velocityIterations", &Physics2D_Set_Custom_PropVelocityIterations),
        BindInternalCall("OrvixEngine.Physics2D::get_positionIterations", &Physics2D_Get_Custom_PropPositionIterations),
        BindInternalCall("OrvixEngine.Physics2D::set_positionIterations", &Physics2D_Set_Custom_PropPositionIterations),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_get_gravity", &Physics2D_CUSTOM_INTERNAL_get_gravity),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_set_gravity", &Physics2D_CUSTOM_INTERNAL_set_gravity),
        BindInternalCall("OrvixEngine.Physics2D::get_raycastsHitTriggers",
                         &Physics2D_Get_Custom_PropRaycastsHitTriggers),
        BindInternalCall("OrvixEngine.Physics2D::set_raycastsHitTriggers",
                         &Physics2D_Set_Custom_PropRaycastsHitTriggers),
        BindInternalCall("OrvixEngine.Physics2D::get_raycastsStartInColliders",
                         &Physics2D_Get_Custom_PropRaycastsStartInColliders),
        BindInternalCall("OrvixEngine.Physics2D::set_raycastsStartInColliders",
                         &Physics2D_Set_Custom_PropRaycastsStartInColliders),
        BindInternalCall("OrvixEngine.Physics2D::get_deleteStopsCallbacks",
                         &Physics2D_Get_Custom_PropDeleteStopsCallbacks),
        BindInternalCall("OrvixEngine.Physics2D::set_deleteStopsCallbacks",
                         &Physics2D_Set_Custom_PropDeleteStopsCallbacks),
        BindInternalCall("OrvixEngine.Physics2D::get_changeStopsCallbacks",
                         &Physics2D_Get_Custom_PropChangeStopsCallbacks),
        BindInternalCall("OrvixEngine.Physics2D::set_changeStopsCallbacks",
                         &Physics2D_Set_Custom_PropChangeStopsCallbacks),
        BindInternalCall("OrvixEngine.Physics2D::get_velocityThreshold", &Physics2D_Get_Custom_PropVelocityThreshold),
        BindInternalCall("OrvixEngine.Physics2D::set_velocityThreshold", &Physics2D_Set_Custom_PropVelocityThreshold),
        BindInternalCall("OrvixEngine.Physics2D::get_maxLinearCorrection",
                         &Physics2D_Get_Custom_PropMaxLinearCorrection),
        BindInternalCall("OrvixEngine.Physics2D::set_maxLinearCorrection",
                         &Physics2D_Set_Custom_PropMaxLinearCorrection),
        BindInternalCall("OrvixEngine.Physics2D::get_maxAngularCorrection",
                         &Physics2D_Get_Custom_PropMaxAngularCorrection),
        BindInternalCall("OrvixEngine.Physics2D::set_maxAngularCorrection",
                         &Physics2D_Set_Custom_PropMaxAngularCorrection),
        BindInternalCall("OrvixEngine.Physics2D::get_maxTranslationSpeed",
                         &Physics2D_Get_Custom_PropMaxTranslationSpeed),
        BindInternalCall("OrvixEngine.Physics2D::set_maxTranslationSpeed",
                         &Physics2D_Set_Custom_PropMaxTranslationSpeed),
        BindInternalCall("OrvixEngine.Physics2D::get_maxRotationSpeed", &Physics2D_Get_Custom_PropMaxRotationSpeed),
        BindInternalCall("OrvixEngine.Physics2D::set_maxRotationSpeed", &Physics2D_Set_Custom_PropMaxRotationSpeed),
        BindInternalCall("OrvixEngine.Physics2D::get_minPenetrationForPenalty",
                         &Physics2D_Get_Custom_PropMinPenetrationForPenalty),
        BindInternalCall("OrvixEngine.Physics2D::set_minPenetrationForPenalty",
                         &Physics2D_Set_Custom_PropMinPenetrationForPenalty),
        BindInternalCall("OrvixEngine.Physics2D::get_baumgarteScale", &Physics2D_Get_Custom_PropBaumgarteScale),
        BindInternalCall("OrvixEngine.Physics2D::set_baumgarteScale", &Physics2D_Set_Custom_PropBaumgarteScale),
        BindInternalCall("OrvixEngine.Physics2D::get_baumgarteTOIScale", &Physics2D_Get_Custom_PropBaumgarteTOIScale),
        BindInternalCall("OrvixEngine.Physics2D::set_baumgarteTOIScale", &Physics2D_Set_Custom_PropBaumgarteTOIScale),
        BindInternalCall("OrvixEngine.Physics2D::get_timeToSleep", &Physics2D_Get_Custom_PropTimeToSleep),
        BindInternalCall("OrvixEngine.Physics2D::set_timeToSleep", &Physics2D_Set_Custom_PropTimeToSleep),
        BindInternalCall("OrvixEngine.Physics2D::get_linearSleepTolerance",
                         &Physics2D_Get_Custom_PropLinearSleepTolerance),
        BindInternalCall("OrvixEngine.Physics2D::set_linearSleepTolerance",
                         &Physics2D_Set_Custom_PropLinearSleepTolerance),
        BindInternalCall("OrvixEngine.Physics2D::get_angularSleepTolerance",
                         &Physics2D_Get_Custom_PropAngularSleepTolerance),
        BindInternalCall("OrvixEngine.Physics2D::set_angularSleepTolerance",
                         &Physics2D_Set_Custom_PropAngularSleepTolerance),
        BindInternalCall("OrvixEngine.Physics2D::IgnoreCollision", &Physics2D_CUSTOM_IgnoreCollision),
        BindInternalCall("OrvixEngine.Physics2D::GetIgnoreCollision", &Physics2D_CUSTOM_GetIgnoreCollision),
        BindInternalCall("OrvixEngine.Physics2D::IgnoreLayerCollision", &Physics2D_CUSTOM_IgnoreLayerCollision),
        BindInternalCall("OrvixEngine.Physics2D::GetIgnoreLayerCollision", &Physics2D_CUSTOM_GetIgnoreLayerCollision),
        BindInternalCall("OrvixEngine.Physics2D::IsTouching", &Physics2D_CUSTOM_IsTouching),
        BindInternalCall("OrvixEngine.Physics2D::IsTouchingLayers", &Physics2D_CUSTOM_IsTouchingLayers),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_Internal_Linecast",
                         &Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_LinecastAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_Internal_Raycast",
                         &Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_RaycastAll", &Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapPoint",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapPointAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapCircle",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapArea",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast",
                         &Physics2D_CUSTOM_INTERNAL_CALL_Internal_CircleCast),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_CircleCastAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_CircleCastAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_CircleCastNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast",
                         &Physics2D_CUSTOM_INTERNAL_CALL_Internal_BoxCast),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_BoxCastAll", &Physics2D_CUSTOM_INTERNAL_CALL_BoxCastAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_BoxCastNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection",
                         &Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll),
        BindInternalCall("OrvixEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc",
                         &Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc),
    };
    // The number of entries follows from the size of the table, so it stays right when bindings
    // are added.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
