using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Settings and scene queries of the 3D physics. The overloads only fill
    // in what the caller left out (no distance limit, every layer but layer
    // 2) and take rays apart; the native side measures, filters and answers.
    public class Physics
    {
        public Physics()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_gravity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_gravity(ref Vector3 value);

        public static Vector3 gravity
        {
            get
            {
                Vector3 value = new Vector3(0.0f, 0.0f, 0.0f);
                INTERNAL_get_gravity(out value);
                return value;
            }
            set { INTERNAL_set_gravity(ref value); }
        }

        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float defaultContactOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float bounceThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static float bounceThresholdAlias
        {
            get { return bounceThreshold; }
            set { bounceThreshold = value; }
        }

        public static extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float distance,
                                                          int layerMask);

        static bool Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo,
                                         float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hitInfo, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_CapsuleCast(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction,
                                                              out RaycastHit hitInfo, float distance, int layerMask);

        static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction, float distance, int layerMask);

        public static bool Raycast(Vector3 origin, Vector3 direction, float distance)
        {
            return Raycast(origin, direction, distance, -5);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction)
        {
            return Raycast(origin, direction, Single.PositiveInfinity, -5);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return Internal_RaycastTest(origin, direction, distance, layerMask);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return Raycast(origin, direction, out hitInfo, distance, -5);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo)
        {
            return Raycast(origin, direction, out hitInfo, Single.PositiveInfinity, -5);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_Raycast(origin, direction, out hitInfo, distance, layerMask);
        }

        public static bool Raycast(Ray ray, float distance)
        {
            return Raycast(ray, distance, -5);
        }

        public static bool Raycast(Ray ray)
        {
            return Raycast(ray, Single.PositiveInfinity, -5);
        }

        public static bool Raycast(Ray ray, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, distance, layerMask);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Raycast(ray, out hitInfo, distance, -5);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo)
        {
            return Raycast(ray, out hitInfo, Single.PositiveInfinity, -5);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, out hitInfo, distance, layerMask);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float distance)
        {
            return RaycastAll(ray, distance, -5);
        }

        public static RaycastHit[] RaycastAll(Ray ray)
        {
            return RaycastAll(ray, Single.PositiveInfinity, -5);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float distance, int layerMask)
        {
            return RaycastAll(ray.origin, ray.direction, distance, layerMask);
        }

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction, float distance, int layerMask);

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, -5);
        }

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, Single.PositiveInfinity, -5);
        }

        public static bool Linecast(Vector3 start, Vector3 end)
        {
            return Linecast(start, end, -5);
        }

        public static bool Linecast(Vector3 start, Vector3 end, int layerMask)
        {
            Vector3 direction = end - start;
            return Raycast(start, direction, direction.length, layerMask);
        }

        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo)
        {
            return Linecast(start, end, out hitInfo, -5);
        }

        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo, int layerMask)
        {
            Vector3 direction = end - start;
            return Raycast(start, direction, out hitInfo, direction.length, layerMask);
        }

        public static Collider[] OverlapSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider[] INTERNAL_CALL_OverlapSphere(ref Vector3 position, float radius, int layerMask);

        public static Collider[] OverlapSphere(Vector3 position, float radius)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, -1);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance)
        {
            return CapsuleCast(point1, point2, radius, direction, distance, -5);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction)
        {
            return CapsuleCast(point1, point2, radius, direction, Single.PositiveInfinity, -5);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance, int layerMask)
        {
            RaycastHit scratch = new RaycastHit();
            return Internal_CapsuleCast(point1, point2, radius, direction, out scratch, distance, layerMask);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, -5);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo)
        {
            return CapsuleCast(point1, point2, radius, direction, out hitInfo, Single.PositiveInfinity, -5);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, out RaycastHit hitInfo, float distance,
                                       int layerMask)
        {
            return Internal_CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return SphereCast(origin, radius, direction, out hitInfo, distance, -5);
        }

        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo)
        {
            return SphereCast(origin, radius, direction, out hitInfo, Single.PositiveInfinity, -5);
        }

        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(origin, origin, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool SphereCast(Ray ray, float radius, float distance)
        {
            return SphereCast(ray, radius, distance, -5);
        }

        public static bool SphereCast(Ray ray, float radius)
        {
            return SphereCast(ray, radius, Single.PositiveInfinity, -5);
        }

        public static bool SphereCast(Ray ray, float radius, float distance, int layerMask)
        {
            RaycastHit scratch = new RaycastHit();
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out scratch, distance, layerMask);
        }

        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float distance)
        {
            return SphereCast(ray, radius, out hitInfo, distance, -5);
        }

        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo)
        {
            return SphereCast(ray, radius, out hitInfo, Single.PositiveInfinity, -5);
        }

        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, distance, layerMask);
        }

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance, int layermask)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance, layermask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_CapsuleCastAll(ref Vector3 point1, ref Vector3 point2, float radius, ref Vector3 direction,
                                                                float distance, int layermask);

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction, float distance)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance, -5);
        }

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, Single.PositiveInfinity, -5);
        }

        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction, float distance)
        {
            return SphereCastAll(origin, radius, direction, distance, -5);
        }

        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction)
        {
            return SphereCastAll(origin, radius, direction, Single.PositiveInfinity, -5);
        }

        public static RaycastHit[] SphereCastAll(Vector3 origin, float radius, Vector3 direction, float distance, int layerMask)
        {
            return CapsuleCastAll(origin, origin, radius, direction, distance, layerMask);
        }

        public static RaycastHit[] SphereCastAll(Ray ray, float radius, float distance)
        {
            return SphereCastAll(ray, radius, distance, -5);
        }

        public static RaycastHit[] SphereCastAll(Ray ray, float radius)
        {
            return SphereCastAll(ray, radius, Single.PositiveInfinity, -5);
        }

        public static RaycastHit[] SphereCastAll(Ray ray, float radius, float distance, int layerMask)
        {
            return CapsuleCastAll(ray.origin, ray.origin, radius, ray.direction, distance, layerMask);
        }

        public static bool CheckSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckSphere(ref Vector3 position, float radius, int layerMask);

        public static bool CheckSphere(Vector3 position, float radius)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, -5);
        }

        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layermask)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, layermask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckCapsule(ref Vector3 start, ref Vector3 end, float radius, int layermask);

        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, -5);
        }

        public static extern float penetrationPenaltyForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider collider1, Collider collider2, bool ignore);

        public static void IgnoreCollision(Collider collider1, Collider collider2)
        {
            IgnoreCollision(collider1, collider2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore);

        public static void IgnoreLayerCollision(int layer1, int layer2)
        {
            IgnoreLayerCollision(layer1, layer2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);
    }
}
