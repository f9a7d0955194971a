using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The base of the 2D colliders.
    public class Collider2D : Behaviour
    {
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool usedByEffector
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_offset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_offset(ref Vector2 value);

        public Vector2 offset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_offset(out value);
                return value;
            }
            set { INTERNAL_set_offset(ref value); }
        }

        // Null when the collider sits on no rigidbody.
        public extern Rigidbody2D attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // 0 while disabled, inactive or when no shape could be built.
        public extern int shapeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(out Bounds value);

        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
        }

        // 0 none, 1 no shape could be built, 2 some pieces were dropped.
        public extern int errorState
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Null: the 2D settings' default material.
        public extern PhysicsMaterial2D sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool OverlapPoint(Vector2 point)
        {
            return INTERNAL_CALL_OverlapPoint(this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_OverlapPoint(Collider2D self, ref Vector2 point);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsTouching(Collider2D collider);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsTouchingLayers(int layerMask);

        public bool IsTouchingLayers()
        {
            return IsTouchingLayers(-1);
        }
    }

    public sealed class BoxCollider2D : Collider2D
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector2 value);

        public Vector2 size
        {
            get
            {
                Vector2 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }
    }

    public sealed class CircleCollider2D : Collider2D
    {
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public sealed class EdgeCollider2D : Collider2D
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Reset();

        public extern int pointCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int edgeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // Closed paths (islands and holes) tessellated into convex pieces.
    public sealed class PolygonCollider2D : Collider2D
    {
        // Path 0; setting it leaves exactly one path.
        public extern Vector2[] points
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int pathCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector2[] GetPath(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPath(int index, Vector2[] points);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetTotalPointCount();

        public void CreatePrimitive(int sides)
        {
            CreatePrimitive(sides, Vector2.one, Vector2.zero);
        }

        public void CreatePrimitive(int sides, Vector2 scale)
        {
            CreatePrimitive(sides, scale, Vector2.zero);
        }

        public void CreatePrimitive(int sides, Vector2 scale, Vector2 offset)
        {
            INTERNAL_CALL_CreatePrimitive(this, sides, ref scale, ref offset);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CreatePrimitive(PolygonCollider2D self, int sides, ref Vector2 scale, ref Vector2 offset);
    }

    // One contact point of a 2D collision. The engine writes these 24 bytes
    // in this order into a collision's contact array.
    public struct ContactPoint2D
    {
#pragma warning disable 649 // written by the native side only
        Vector2 m_Point;
        Vector2 m_Normal;
        int m_ColliderInstanceID;
        int m_OtherColliderInstanceID;
#pragma warning restore 649

        public Vector2 point
        {
            get { return m_Point; }
        }

        // Points from the other collider toward the receiving one.
        public Vector2 normal
        {
            get { return m_Normal; }
        }

        // The other side's collider.
        public Collider2D collider
        {
            get { return ColliderFromInstanceId(m_ColliderInstanceID); }
        }

        // The receiver's own collider.
        public Collider2D otherCollider
        {
            get { return ColliderFromInstanceId(m_OtherColliderInstanceID); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D ColliderFromInstanceId(int instanceID);
    }

    // One 2D collision as one side sees it. The engine allocates it without
    // running the constructor and fills every field.
    public class Collision2D
    {
#pragma warning disable 649 // written by the native side only
        Rigidbody2D m_Rigidbody;
        Collider2D m_Collider;
        ContactPoint2D[] m_Contacts;
        Vector2 m_RelativeVelocity;
        bool m_Enabled;
#pragma warning restore 649

        public Collision2D() {}

        public bool enabled
        {
            get { return m_Enabled; }
        }

        public Rigidbody2D rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider2D collider
        {
            get { return m_Collider; }
        }

        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        public ContactPoint2D[] contacts
        {
            get { return m_Contacts; }
        }

        // The receiver's velocity minus the other side's at the first contact point.
        public Vector2 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }
    }
}
