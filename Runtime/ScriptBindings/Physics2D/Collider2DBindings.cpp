// Internal calls of OrvixEngine.Collider2D, its box, circle, edge and
// polygon colliders and ContactPoint2D, and the managed Collision2D that 2D collision
// messages hand to scripts. A managed collider whose native collider is gone
// raises the null-reference exception.

#include <cstring>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/Behaviours/CollisionArguments.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"
#include "Runtime/Physics2D/Materials/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"
#include "Runtime/Physics2D/Colliders/PrimitiveColliders2D.h"
#include "Runtime/Physics2D/Bodies/Rigidbody2D.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// OrvixEngine.ContactPoint2D as the engine assembly lays it out.
struct ManagedContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    // Colliders travel as instance IDs rather than object references, and
    // ContactPoint2D_CUSTOM_ColliderFromInstanceId turns such an ID back into a collider.
    int32_t colliderInstanceID;      // the other side's
    int32_t otherColliderInstanceID; // the receiver's own
};
// Two 8-byte vectors and two 4-byte IDs make 8 + 8 + 4 + 4 = 24 bytes. MakeManagedCollision2D
// copies whole elements of this size into a managed array, so a field added on one side alone
// would shift every element after the first; this stops the build instead.
static_assert(sizeof(ManagedContactPoint2D) == 24, "ContactPoint2D is 24 bytes");

// Zero stands for "no collider" in a contact point, and
// ContactPoint2D_CUSTOM_ColliderFromInstanceId answers that value with null.
int InstanceIDOf2D(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Finds a field by its managed name and adds its offset to the object's own address. A name the
// class doesn't have gives null, which the callers take as "leave this field out", so renaming a
// managed field makes its value go missing without an error.
char* Collision2DFieldAddress(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetField(klass, name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}
}

// Builds the managed collision in three stages: check the message and classes, allocate the
// contact array and the collision object, then fill both from a native view. Null means that
// nothing could be built; a partly filled object is never returned because of a failed allocation.
ScriptingObjectPtr MakeManagedCollision2D(const MessageData& data)
{
    MonoManager* manager = GetMonoManagerPtr();
    // The type tag has to be tested before the record is used: the cast to ContactRecord2D further
    // down makes no check of its own, so a record of some other message would be read as a
    // contact.
    if (data.type != kMessageParameterCollision2D || data.GetRecord() == nullptr || manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.collision2D == nullptr || common.contactPoint2D == nullptr)
        return nullptr;
    // The view is a local that BuildCollision2DView fills from the record. Its pointCount sets
    // both the length of the managed array and the end of the copy loop, so the two can't
    // disagree.
    Collision2DView view;
    BuildCollision2DView(*static_cast<const ContactRecord2D*>(data.GetRecord()), view);
    // With no contact points this asks for an array of length zero, so scripts get an empty
    // contact list rather than a null one.
    ScriptingArrayPtr contacts =
        ScriptingArrayNew(common.contactPoint2D, sizeof(ManagedContactPoint2D), static_cast<size_t>(view.pointCount));
    // Both objects are allocated before either is filled, so one null test covers the two of them
    // and no field is written if one is missing.
    ScriptingObjectPtr collision = ScriptingObjectNew(common.collision2D);
    if (contacts == nullptr || collision == nullptr)
        return nullptr;
    // Contact points hold no references: plain copies are safe.
    for (int i = 0; i < view.pointCount; ++i)
    {
        // The initialiser goes by position, so it depends on the field order of
        // ManagedContactPoint2D: point, normal, the other side's ID, then the receiver's own.
        ManagedContactPoint2D point = {view.contacts[i].point, view.contacts[i].normal, InstanceIDOf2D(view.contacts[i].collider),
                                       InstanceIDOf2D(view.contacts[i].otherCollider)};
        // Elements lie sizeof(point) apart, so contact 2 starts 48 bytes into the array's data.
        std::memcpy(GetScriptingArrayElementPtr(contacts, static_cast<size_t>(i), sizeof(point)), &point, sizeof(point));
    }
    // References are stored through ScriptingStoreReference and not by plain assignment, because
    // the garbage collector has to learn of them. The same holds for the collider and the contact
    // array below.
    if (char* body = Collision2DFieldAddress(collision, common.collision2D, "m_Rigidbody"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(body), ObjectToScriptingObject(view.rigidbody));
    if (char* collider = Collision2DFieldAddress(collision, common.collision2D, "m_Collider"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(collider), ObjectToScriptingObject(view.collider));
    // The contact array is handed over as an ordinary object reference. Until this store it is
    // held by the local variable alone; afterwards the collision object keeps it alive.
    if (char* array = Collision2DFieldAddress(collision, common.collision2D, "m_Contacts"))
        ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(array), reinterpret_cast<ScriptingObjectPtr>(contacts));
    // The velocity is a plain pair of floats without references, so a byte copy is enough and no
    // write barrier is needed.
    if (char* velocity = Collision2DFieldAddress(collision, common.collision2D, "m_RelativeVelocity"))
        std::memcpy(velocity, &view.relativeVelocity, sizeof(Vector2f));
    // The flag is written as a single C++ bool straight into the object, so the managed field must
    // be a one-byte boolean as well.
    if (char* enabled = Collision2DFieldAddress(collision, common.collision2D, "m_Enabled"))
        *reinterpret_cast<bool*>(enabled) = view.enabled;
    // The object is returned even when some of the named fields were not found; those keep the
    // value they had after allocation.
    return collision;
}

namespace
{
// Copies native points into a new managed Vector2 array. Scripts therefore get a snapshot:
// changing an element doesn't move the collider until the array is assigned back through a setter.
// The points pointer may be null as long as count is 0.
ScriptingArrayPtr NewVector2Array(const Vector2f* points, size_t count)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingArrayPtr array = ScriptingArrayNew(manager->GetCommonClasses().vector2, sizeof(Vector2f), count);
    // The count test keeps element 0 of an empty array from being addressed and a null source from
    // reaching memcpy. With 3 points, 3 * 8 = 24 bytes are copied in one go.
    if (array != nullptr && count != 0)
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(Vector2f)), points, count * sizeof(Vector2f));
    return array;
}

// The points of a managed Vector2 array (null when empty or missing).
const Vector2f* Vector2ArrayPoints(ScriptingArrayPtr array, size_t& count)
{
    // The count is written on every path, so a caller may pass it on even when the array was null.
    count = array != nullptr ? GetScriptingArrayLength(array) : 0;
    // The result points into the managed array itself and is not a copy. The setters below hand it
    // to the native collider at once and don't keep it.
    return count != 0 ? static_cast<const Vector2f*>(GetScriptingArrayElementPtr(array, 0, sizeof(Vector2f))) : nullptr;
}
}

// --- OrvixEngine.Collider2D --------------------------------------------------------------------

ORVIX_BINDING_GET(Collider2D, Collider2D_Get_Custom_PropIsTrigger, bool, native->GetIsTrigger())
ORVIX_BINDING_SET(Collider2D, Collider2D_Set_Custom_PropIsTrigger, bool, native->SetIsTrigger(value))
ORVIX_BINDING_GET(Collider2D, Collider2D_Get_Custom_PropUsedByEffector, bool, native->GetUsedByEffector())
ORVIX_BINDING_SET(Collider2D, Collider2D_Set_Custom_PropUsedByEffector, bool, native->SetUsedByEffector(value))
ORVIX_BINDING_GET_REF(Collider2D, Collider2D_CUSTOM_INTERNAL_get_offset, Vector2f, native->GetOffset())
ORVIX_BINDING_SET_REF(Collider2D, Collider2D_CUSTOM_INTERNAL_set_offset, Vector2f, native->SetOffset(*value))

ScriptingRef<Rigidbody2D> Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingRef<Collider2D> self)
{
    // The null test on the next line is still needed after NativeOrRaise: when the native collider
    // is gone, the body must get through to its return without touching it.
    Collider2D* collider = self.NativeOrRaise();
    Rigidbody2D* body = collider != nullptr ? collider->GetAttachedRigidbody() : nullptr;
    // A collider without an attached body gives a managed null, which is an ordinary answer and
    // not an error.
    return body != nullptr ? ObjectToScriptingObject(body) : nullptr;
}

// In these one-line bindings the last argument is the expression run on the resolved object, which
// it calls native. The REF forms carry structs such as Vector2f and AABB, and their setters get a
// pointer, hence the *value in the offset setter above.
ORVIX_BINDING_GET(Collider2D, Collider2D_Get_Custom_PropShapeCount, int, native->GetShapeCount())
ORVIX_BINDING_GET_REF(Collider2D, Collider2D_CUSTOM_INTERNAL_get_bounds, AABB, native->GetBounds())
ORVIX_BINDING_GET(Collider2D, Collider2D_Get_Custom_PropErrorState, int, native->GetErrorState())

bool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(ScriptingRef<Collider2D> self, const Vector2f* point)
{
    Collider2D* collider = NativeOrRaise<Collider2D>(self);
    // The point is dereferenced only once the collider is known to exist; otherwise the answer is
    // false.
    return collider != nullptr && collider->OverlapPoint(*point);
}

bool Collider2D_CUSTOM_IsTouching(ScriptingRef<Collider2D> self, ScriptingRef<Collider2D> other)
{
    // The two colliders are treated differently: a missing receiver raises, while a missing
    // argument is let through as null further down.
    Collider2D* collider = self.NativeOrRaise();
    if (collider == nullptr)
        return false;
    // A null or destroyed other collider touches nothing.
    Collider2D* otherCollider = other != nullptr ? ObjectCast<Collider2D>(ScriptingObjectToObject(other)) : nullptr;
    // otherCollider can be null at this point, so the native IsTouching has to accept null.
    // Physics2D_CUSTOM_IsTouching, by contrast, tests both colliders before it calls the manager.
    return collider->IsTouching(otherCollider);
}

bool Collider2D_CUSTOM_IsTouchingLayers(ScriptingRef<Collider2D> self, int layerMask)
{
    // The layer mask is passed on as it came; which bit selects which layer is decided by the
    // native collider.
    Collider2D* collider = self.NativeOrRaise();
    return collider != nullptr && collider->IsTouchingLayers(layerMask);
}

ScriptingRef<PhysicsMaterial2D> Collider2D_Get_Custom_PropSharedMaterial(ScriptingRef<Collider2D> self)
{
    Collider2D* collider = self.NativeOrRaise();
    // The static_cast makes no check at run time. It relies on the collider holding a
    // PhysicsMaterial2D, which the setter below sees to by passing its value through ObjectCast.
    PhysicsMaterial2D* material = collider != nullptr ? static_cast<PhysicsMaterial2D*>(collider->GetMaterial()) : nullptr;
    return material != nullptr ? ObjectToScriptingObject(material) : nullptr;
}

// Existing shapes keep their friction and bounciness until they are rebuilt.
ORVIX_BINDING_SET(Collider2D, Collider2D_Set_Custom_PropSharedMaterial, ScriptingRef<PhysicsMaterial2D>,
                  native->SetMaterial(PPtr<PhysicsMaterial2D>(value != nullptr ? ObjectCast<PhysicsMaterial2D>(ScriptingObjectToObject(value)) : nullptr)))

// --- OrvixEngine.PhysicsMaterial2D -------------------------------------------------------------

void PhysicsMaterial2D_CUSTOM_Internal_Create(ScriptingRef<PhysicsMaterial2D> self, ScriptingStringPtr name)
{
    // Both the string conversion and the creation run between the guard macros. A null name is
    // replaced by an empty text and doesn't reach ICallStringToCpp, and text is a named local so
    // that c_str() stays valid during Create.
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString text = name != nullptr ? ICallStringToCpp(name) : EngineString("");
    // The managed object is tied to the native material only if one was created. If Create gives
    // null, self is left without a native counterpart from this call.
    if (PhysicsMaterial2D* material = PhysicsMaterial2D::Create(text.c_str()))
        BindScriptingObject(self, material);
    ORVIX_ICALL_GUARD_END
}

// Friction and bounciness are handed on without a range check here, so a limit on them, if there
// is one, belongs to the material's own setters.
ORVIX_BINDING_GET(PhysicsMaterial2D, PhysicsMaterial2D_Get_Custom_PropFriction, float, native->GetFriction())
ORVIX_BINDING_SET(PhysicsMaterial2D, PhysicsMaterial2D_Set_Custom_PropFriction, float, native->SetFriction(value))
ORVIX_BINDING_GET(PhysicsMaterial2D, PhysicsMaterial2D_Get_Custom_PropBounciness, float, native->GetBounciness())
ORVIX_BINDING_SET(PhysicsMaterial2D, PhysicsMaterial2D_Set_Custom_PropBounciness, float, native->SetBounciness(value))

// --- The box, circle and edge colliders ---------------------------------------------------------

ORVIX_BINDING_GET_REF(BoxCollider2D, BoxCollider2D_CUSTOM_INTERNAL_get_size, Vector2f, native->GetSize())
ORVIX_BINDING_SET_REF(BoxCollider2D, BoxCollider2D_CUSTOM_INTERNAL_set_size, Vector2f, native->SetSize(*value))
ORVIX_BINDING_GET(CircleCollider2D, CircleCollider2D_Get_Custom_PropRadius, float, native->GetRadius())
ORVIX_BINDING_SET(CircleCollider2D, CircleCollider2D_Set_Custom_PropRadius, float, native->SetRadius(value))

void EdgeCollider2D_CUSTOM_Reset(ScriptingRef<EdgeCollider2D> self)
{
    if (EdgeCollider2D* edge = self.NativeOrRaise())
        edge->Reset();
}

ORVIX_BINDING_GET(EdgeCollider2D, EdgeCollider2D_Get_Custom_PropPointCount, int, native->GetPointCount())
ORVIX_BINDING_GET(EdgeCollider2D, EdgeCollider2D_Get_Custom_PropEdgeCount, int, native->GetEdgeCount())

ScriptingArrayOf<Vector2f> EdgeCollider2D_Get_Custom_PropPoints(ScriptingRef<EdgeCollider2D> self)
{
    // Null is returned only if the collider is gone or the managed array can't be made; a collider
    // without points gives an empty array.
    EdgeCollider2D* edge = self.NativeOrRaise();
    return edge != nullptr ? NewVector2Array(edge->GetPoints().data(), edge->GetPoints().size()) : nullptr;
}

void EdgeCollider2D_Set_Custom_PropPoints(ScriptingRef<EdgeCollider2D> self, ScriptingArrayOf<Vector2f> value)
{
    EdgeCollider2D* edge = self.NativeOrRaise();
    if (edge == nullptr)
        return;
    size_t count = 0;
    // A null or empty managed array arrives at SetPoints as a null pointer with count 0. It is
    // left to SetPoints to accept or refuse that.
    const Vector2f* points = Vector2ArrayPoints(value, count);
    // Refused points are reported as a logged error and not as an exception, so the calling script
    // carries on. The instance ID ties the message to the collider concerned.
    if (!edge->SetPoints(points, static_cast<int>(count)))
        ErrorStringWithContext("Invalid points assigned to 2D edge collider.", edge->GetInstanceID());
}

// --- OrvixEngine.PolygonCollider2D -------------------------------------------------------------

ScriptingArrayOf<Vector2f> PolygonCollider2D_Get_Custom_PropPoints(ScriptingRef<PolygonCollider2D> self)
{
    PolygonCollider2D* polygon = self.NativeOrRaise();
    if (polygon == nullptr)
        return nullptr;
    // The property shows just the first path. A polygon with 3 paths returns the points of path 0
    // here, and the others have to be fetched with GetPath.
    const Polygon2D& paths = polygon->GetPolygon();
    // This test must come before GetPath(0), since without a path there is no element 0 to refer
    // to. Scripts then see an empty array, not null.
    if (paths.GetPathCount() == 0)
        return NewVector2Array(nullptr, 0);
    return NewVector2Array(paths.GetPath(0).data(), paths.GetPath(0).size());
}

void PolygonCollider2D_Set_Custom_PropPoints(ScriptingRef<PolygonCollider2D> self, ScriptingArrayOf<Vector2f> value)
{
    if (PolygonCollider2D* polygon = self.NativeOrRaise())
    {
        size_t count = 0;
        const Vector2f* points = Vector2ArrayPoints(value, count);
        // Unlike the edge collider's setter, this one reports nothing back to the script about the
        // points it was given.
        polygon->SetPoints(points, count);
    }
}

ORVIX_BINDING_GET(PolygonCollider2D, PolygonCollider2D_Get_Custom_PropPathCount, int, static_cast<int>(native->GetPolygon().GetPathCount()))
ORVIX_BINDING_SET(PolygonCollider2D, PolygonCollider2D_Set_Custom_PropPathCount, int, native->SetPathCount(value))
ORVIX_BINDING_GET(PolygonCollider2D, PolygonCollider2D_CUSTOM_GetTotalPointCount, int, native->GetTotalPointCount())

ScriptingArrayOf<Vector2f> PolygonCollider2D_CUSTOM_GetPath(ScriptingRef<PolygonCollider2D> self, int index)
{
    PolygonCollider2D* polygon = self.NativeOrRaise();
    if (polygon == nullptr)
        return nullptr;
    // Negative indices are caught before the conversion to size_t below, where -1 would turn into
    // the largest unsigned value. That would fail the range test too, but with the less telling
    // message.
    if (index < 0)
    {
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
        return nullptr;
    }
    // Valid indices run from 0 to the path count minus 1: with 2 paths, 0 and 1 pass and 2 raises.
    // The return after the raise keeps a bad index away from GetPath.
    if (static_cast<size_t>(index) >= polygon->GetPolygon().GetPathCount())
    {
        RaiseArgumentException("Path %d does not exist.", index);
        return nullptr;
    }
    // The path is taken by reference, so its points are copied once, into the managed array.
    const Polygon2D::Path& path = polygon->GetPolygon().GetPath(static_cast<size_t>(index));
    return NewVector2Array(path.data(), path.size());
}

void PolygonCollider2D_CUSTOM_SetPath(ScriptingRef<PolygonCollider2D> self, int index, ScriptingArrayOf<Vector2f> value)
{
    PolygonCollider2D* polygon = self.NativeOrRaise();
    if (polygon == nullptr)
        return;
    // Only a negative index is turned away here. An index beyond the last path goes on to the
    // native SetPath, whereas PolygonCollider2D_CUSTOM_GetPath raises for it.
    if (index < 0)
    {
        RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
        return;
    }
    size_t count = 0;
    const Vector2f* points = Vector2ArrayPoints(value, count);
    // A null or empty managed array gets here as a null pointer and count 0.
    polygon->SetPath(index, points, count);
}

void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(ScriptingRef<PolygonCollider2D> self, int sides, const Vector2f* scale, const Vector2f* offset)
{
    // Bad arguments are logged against the collider's instance ID and leave the polygon as it was;
    // they don't raise an exception. Only a missing collider does that.
    PolygonCollider2D* polygon = NativeOrRaise<PolygonCollider2D>(self);
    if (polygon == nullptr)
        return;
    if (sides < 3)
    {
        ErrorStringWithContext("Cannot create a 2D polygon primitive collider with less than two sides.", polygon->GetInstanceID());
        return;
    }
    // Negated so that NaN is refused too.
    if (!(scale->x > 0.0f) || !(scale->y > 0.0f))
    {
        // One bad axis is enough to refuse the shape: a scale of (1, 0) ends here just as (-1, 2)
        // does.
        ErrorStringWithContext("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.",
                               polygon->GetInstanceID());
        return;
    }
    // The offset is passed on without a check, unlike the sides and the scale.
    polygon->CreatePrimitive(sides, *scale, *offset, true);
}

// --- OrvixEngine.ContactPoint2D ----------------------------------------------------------------

// The 2D collider of the ID, loaded when needed; null for 0, an ID that names
// no object, or an object that is no 2D collider.
ScriptingRef<Collider2D> ContactPoint2D_CUSTOM_ColliderFromInstanceId(int instanceID)
{
    // Zero is the ID that InstanceIDOf2D writes for a missing collider, so it is answered without
    // a lookup.
    if (instanceID == 0)
        return nullptr;
    Collider2D* collider = ObjectCast<Collider2D>(DereferenceInstanceID(instanceID, kDereferenceMainThread));
    return collider != nullptr ? ObjectToScriptingObject(collider) : nullptr;
}

// --- Registration ------------------------------------------------------------------------------

void RegisterInternalCalls_OrvixEngineCollider2D()
{
    // Pairs each managed method name with the function that carries it out. The name is class and
    // method joined by "::" with no parameter list, so it must match the managed declaration
    // letter by letter. Arguments are passed by position, so a changed parameter order has to be
    // changed on both sides. A new binding needs an entry here to be reachable from scripts. The
    // table is static and so outlives this call.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Collider2D::get_isTrigger", &Collider2D_Get_Custom_PropIsTrigger),
        BindInternalCall("OrvixEngine.Collider2D::set_isTrigger", &Collider2D_Set_Custom_PropIsTrigger),
        BindInternalCall("OrvixEngine.Collider2D::get_usedByEffector", &Collider2D_Get_Custom_PropUsedByEffector),
        BindInternalCall("OrvixEngine.Collider2D::set_usedByEffector", &Collider2D_Set_Custom_PropUsedByEffector),
        BindInternalCall("OrvixEngine.Collider2D::INTERNAL_get_offset", &Collider2D_CUSTOM_INTERNAL_get_offset),
        BindInternalCall("OrvixEngine.Collider2D::INTERNAL_set_offset", &Collider2D_CUSTOM_INTERNAL_set_offset),
        BindInternalCall("OrvixEngine.Collider2D::get_attachedRigidbody", &Collider2D_Get_Custom_PropAttachedRigidbody),
        BindInternalCall("OrvixEngine.Collider2D::get_shapeCount", &Collider2D_Get_Custom_PropShapeCount),
        BindInternalCall("OrvixEngine.Collider2D::INTERNAL_get_bounds", &Collider2D_CUSTOM_INTERNAL_get_bounds),
        BindInternalCall("OrvixEngine.Collider2D::get_errorState", &Collider2D_Get_Custom_PropErrorState),
        BindInternalCall("OrvixEngine.Collider2D::INTERNAL_CALL_OverlapPoint",
                         &Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint),
        BindInternalCall("OrvixEngine.Collider2D::IsTouching", &Collider2D_CUSTOM_IsTouching),
        BindInternalCall("OrvixEngine.Collider2D::IsTouchingLayers", &Collider2D_CUSTOM_IsTouchingLayers),
        BindInternalCall("OrvixEngine.Collider2D::get_sharedMaterial", &Collider2D_Get_Custom_PropSharedMaterial),
        BindInternalCall("OrvixEngine.Collider2D::set_sharedMaterial", &Collider2D_Set_Custom_PropSharedMaterial),
        BindInternalCall("OrvixEngine.PhysicsMaterial2D::Internal_Create", &PhysicsMaterial2D_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.PhysicsMaterial2D::get_friction", &PhysicsMaterial2D_Get_Custom_PropFriction),
        BindInternalCall("OrvixEngine.PhysicsMaterial2D::set_friction", &PhysicsMaterial2D_Set_Custom_PropFriction),
        BindInternalCall("OrvixEngine.PhysicsMaterial2D::get_bounciness", &PhysicsMaterial2D_Get_Custom_PropBounciness),
        BindInternalCall("OrvixEngine.PhysicsMaterial2D::set_bounciness", &PhysicsMaterial2D_Set_Custom_PropBounciness),
        BindInternalCall("OrvixEngine.BoxCollider2D::INTERNAL_get_size", &BoxCollider2D_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.BoxCollider2D::INTERNAL_set_size", &BoxCollider2D_CUSTOM_INTERNAL_set_size),
        BindInternalCall("OrvixEngine.CircleCollider2D::get_radius", &CircleCollider2D_Get_Custom_PropRadius),
        BindInternalCall("OrvixEngine.CircleCollider2D::set_radius", &CircleCollider2D_Set_Custom_PropRadius),
        BindInternalCall("OrvixEngine.EdgeCollider2D::Reset", &EdgeCollider2D_CUSTOM_Reset),
        BindInternalCall("OrvixEngine.EdgeCollider2D::get_pointCount", &EdgeCollider2D_Get_Custom_PropPointCount),
        BindInternalCall("OrvixEngine.EdgeCollider2D::get_edgeCount", &EdgeCollider2D_Get_Custom_PropEdgeCount),
        BindInternalCall("OrvixEngine.EdgeCollider2D::get_points", &EdgeCollider2D_Get_Custom_PropPoints),
        BindInternalCall("OrvixEngine.EdgeCollider2D::set_points", &EdgeCollider2D_Set_Custom_PropPoints),
        BindInternalCall("OrvixEngine.PolygonCollider2D::get_points", &PolygonCollider2D_Get_Custom_PropPoints),
        BindInternalCall("OrvixEngine.PolygonCollider2D::set_points", &PolygonCollider2D_Set_Custom_PropPoints),
        BindInternalCall("OrvixEngine.PolygonCollider2D::get_pathCount", &PolygonCollider2D_Get_Custom_PropPathCount),
        BindInternalCall("OrvixEngine.PolygonCollider2D::set_pathCount", &PolygonCollider2D_Set_Custom_PropPathCount),
        BindInternalCall("OrvixEngine.PolygonCollider2D::GetTotalPointCount", &PolygonCollider2D_CUSTOM_GetTotalPointCount),
        BindInternalCall("OrvixEngine.PolygonCollider2D::GetPath", &PolygonCollider2D_CUSTOM_GetPath),
        BindInternalCall("OrvixEngine.PolygonCollider2D::SetPath", &PolygonCollider2D_CUSTOM_SetPath),
        BindInternalCall("OrvixEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive",
                         &PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive),
        BindInternalCall("OrvixEngine.ContactPoint2D::ColliderFromInstanceId",
                         &ContactPoint2D_CUSTOM_ColliderFromInstanceId),
    };
    // The count is worked out from the table, so adding or removing an entry needs no second edit.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
