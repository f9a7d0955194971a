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

        static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction, out RaycastHit hitInfo, float distance,
                                                          int layerMask);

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
