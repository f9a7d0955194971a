using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One hit of a 2D query; false when nothing was hit.
    public struct RaycastHit2D
    {
#pragma warning disable 649 // written by the native side only
        Vector2 m_Centroid;
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        float m_Fraction;
        Collider2D m_Collider;
#pragma warning restore 649

        public Vector2 centroid { get { return m_Centroid; } set { m_Centroid = value; } }
        public Vector2 point { get { return m_Point; } set { m_Point = value; } }
        public Vector2 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public float fraction { get { return m_Fraction; } set { m_Fraction = value; } }
        public Collider2D collider { get { return m_Collider; } }
        public Rigidbody2D rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                return body != null ? body.transform : (m_Collider != null ? m_Collider.transform : null);
            }
        }

        public static implicit operator bool(RaycastHit2D hit)
        {
            return hit.m_Collider != null;
        }

        // Hits with a collider first, nearest first; two without one compare as 1 both ways.
        public int CompareTo(RaycastHit2D other)
        {
            if (m_Collider == null)
                return 1;
            if (other.m_Collider == null)
                return -1;
            return fraction.CompareTo(other.fraction);
        }
    }

    // The 2D world's settings, contacts and queries.
    public class Physics2D
    {
        public const int DefaultRaycastLayers = -5;
        public const int AllLayers = -1;

        public Physics2D() {}

        public static extern int velocityIterations
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int positionIterations
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_gravity(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_gravity(ref Vector2 value);

        public static Vector2 gravity
        {
            get
            {
                Vector2 value;
                INTERNAL_get_gravity(out value);
                return value;
            }
            set { INTERNAL_set_gravity(ref value); }
        }

        public static extern bool raycastsHitTriggers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool raycastsStartInColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool deleteStopsCallbacks
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool changeStopsCallbacks
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float velocityThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxLinearCorrection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxAngularCorrection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxTranslationSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxRotationSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float baumgarteScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float baumgarteTOIScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float timeToSleep
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float linearSleepTolerance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float angularSleepTolerance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider2D collider1, Collider2D collider2, bool ignore);

        public static void IgnoreCollision(Collider2D collider1, Collider2D collider2)
        {
            IgnoreCollision(collider1, collider2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreCollision(Collider2D collider1, Collider2D collider2);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore);

        public static void IgnoreLayerCollision(int layer1, int layer2)
        {
            IgnoreLayerCollision(layer1, layer2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsTouching(Collider2D collider1, Collider2D collider2);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsTouchingLayers(Collider2D collider, int layerMask);

        public static bool IsTouchingLayers(Collider2D collider)
        {
            return IsTouchingLayers(collider, -1);
        }

        // The bodies HoldBodiesKinematic made kinematic, released by its next call.
        static readonly System.Collections.Generic.List<Rigidbody2D> heldKinematicBodies =
            new System.Collections.Generic.List<Rigidbody2D>();

        // Releases the bodies held before, then with hold makes every dynamic
        // body on the objects and their active children kinematic and keeps
        // them; bodies kinematic already are left out, so they stay so.
        public static void HoldBodiesKinematic(bool hold, GameObject[] objects)
        {
            foreach (Rigidbody2D body in heldKinematicBodies)
                body.isKinematic = false;
            heldKinematicBodies.Clear();
            if (!hold)
                return;
            for (int i = 0; i < objects.Length; ++i)
            {
                foreach (Rigidbody2D body in objects[i].GetComponentsInChildren<Rigidbody2D>())
                {
                    if (body.isKinematic)
                        continue;
                    body.isKinematic = true;
                    heldKinematicBodies.Add(body);
                }
            }
        }

        public static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers,
                                            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_Linecast(ref start, ref end, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_Linecast(ref Vector2 start, ref Vector2 end, int layerMask, float minDepth, float maxDepth,
                                                          out RaycastHit2D hit);

        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers,
                                                 float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_LinecastAll(ref start, ref end, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_LinecastAll(ref Vector2 start, ref Vector2 end, int layerMask, float minDepth, float maxDepth);

        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results, int layerMask = DefaultRaycastLayers,
                                           float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_LinecastNonAlloc(ref start, ref end, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_LinecastNonAlloc(ref Vector2 start, ref Vector2 end, RaycastHit2D[] results, int layerMask,
                                                         float minDepth, float maxDepth);

        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = float.PositiveInfinity,
                                           int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                           float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_Raycast(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask,
                                                         float minDepth, float maxDepth, out RaycastHit2D hit);

        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction, float distance = float.PositiveInfinity,
                                                int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                                float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_RaycastAll(ref Vector2 origin, ref Vector2 direction, float distance, int layerMask,
                                                              float minDepth, float maxDepth);

        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results, float distance = float.PositiveInfinity,
                                          int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                          float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_RaycastNonAlloc(ref origin, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_RaycastNonAlloc(ref Vector2 origin, ref Vector2 direction, RaycastHit2D[] results, float distance,
                                                        int layerMask, float minDepth, float maxDepth);

        public static Collider2D OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                              float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPoint(ref point, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapPoint(ref Vector2 point, int layerMask, float minDepth, float maxDepth);

        public static Collider2D[] OverlapPointAll(Vector2 point, int layerMask = DefaultRaycastLayers,
                                                   float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPointAll(ref point, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapPointAll(ref Vector2 point, int layerMask, float minDepth, float maxDepth);

        public static Collider2D OverlapCircle(Vector2 point, float radius, int layerMask = DefaultRaycastLayers,
                                               float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircle(ref point, radius, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapCircle(ref Vector2 point, float radius, int layerMask, float minDepth, float maxDepth);

        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB, int layerMask = DefaultRaycastLayers,
                                             float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapArea(ref pointA, ref pointB, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapArea(ref Vector2 pointA, ref Vector2 pointB, int layerMask, float minDepth,
                                                           float maxDepth);

        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance = float.PositiveInfinity,
                                              int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                              float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_CircleCast(ref origin, radius, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_CircleCast(ref Vector2 origin, float radius, ref Vector2 direction, float distance,
                                                            int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);

        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction, float distance = float.PositiveInfinity,
                                                   int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                                                   float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_CircleCastAll(ref origin, radius, ref direction, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_CircleCastAll(ref Vector2 origin, float radius, ref Vector2 direction, float distance,
                                                                 int layerMask, float minDepth, float maxDepth);

        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results,
                                             float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                                             float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_CircleCastNonAlloc(ref origin, radius, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_CircleCastNonAlloc(ref Vector2 origin, float radius, ref Vector2 direction, RaycastHit2D[] results,
                                                           float distance, int layerMask, float minDepth, float maxDepth);

        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                           float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                                           float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_BoxCast(ref origin, ref size, angle, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_BoxCast(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction,
                                                         float distance, int layerMask, float minDepth, float maxDepth, out RaycastHit2D hit);

        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                                                float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                                                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_BoxCastAll(ref origin, ref size, angle, ref direction, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_BoxCastAll(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction,
                                                              float distance, int layerMask, float minDepth, float maxDepth);

        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction, RaycastHit2D[] results,
                                          float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                                          float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_BoxCastNonAlloc(ref origin, ref size, angle, ref direction, results, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_BoxCastNonAlloc(ref Vector2 origin, ref Vector2 size, float angle, ref Vector2 direction,
                                                        RaycastHit2D[] results, float distance, int layerMask, float minDepth, float maxDepth);

        public static RaycastHit2D GetRayIntersection(Ray ray, float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_GetRayIntersection(ref ray, distance, layerMask, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_Internal_GetRayIntersection(ref Ray ray, float distance, int layerMask, out RaycastHit2D hit);

        public static RaycastHit2D[] GetRayIntersectionAll(Ray ray, float distance = float.PositiveInfinity,
                                                           int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_GetRayIntersectionAll(ref ray, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_GetRayIntersectionAll(ref Ray ray, float distance, int layerMask);

        public static int GetRayIntersectionNonAlloc(Ray ray, RaycastHit2D[] results, float distance = float.PositiveInfinity,
                                                     int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results, float distance, int layerMask);

        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results, int layerMask = DefaultRaycastLayers,
                                               float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPointNonAlloc(ref point, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapPointNonAlloc(ref Vector2 point, Collider2D[] results, int layerMask, float minDepth,
                                                             float maxDepth);

        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius, int layerMask = DefaultRaycastLayers,
                                                    float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircleAll(ref point, radius, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapCircleAll(ref Vector2 point, float radius, int layerMask, float minDepth,
                                                                  float maxDepth);

        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results, int layerMask = DefaultRaycastLayers,
                                                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircleNonAlloc(ref point, radius, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapCircleNonAlloc(ref Vector2 point, float radius, Collider2D[] results, int layerMask,
                                                              float minDepth, float maxDepth);

        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB, int layerMask = DefaultRaycastLayers,
                                                  float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapAreaAll(ref pointA, ref pointB, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapAreaAll(ref Vector2 pointA, ref Vector2 pointB, int layerMask, float minDepth,
                                                                float maxDepth);

        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results, int layerMask = DefaultRaycastLayers,
                                              float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapAreaNonAlloc(ref pointA, ref pointB, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapAreaNonAlloc(ref Vector2 pointA, ref Vector2 pointB, Collider2D[] results, int layerMask,
                                                            float minDepth, float maxDepth);
    }
}
