using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // How far a cloth vertex may move from its skinned place, and where its collision sphere sits.
    [StructLayout(LayoutKind.Sequential)]
    public struct ClothSkinningCoefficient
    {
        public float maxDistance;
        public float collisionSphereDistance;
    }

    // One sphere collider, or two that make a tapered capsule, for a cloth to collide with.
    [StructLayout(LayoutKind.Sequential)]
    public struct ClothSphereColliderPair
    {
        SphereCollider m_First;
        SphereCollider m_Second;

        public ClothSphereColliderPair(SphereCollider a)
        {
            m_First = a;
            m_Second = null;
        }

        public ClothSphereColliderPair(SphereCollider a, SphereCollider b)
        {
            m_First = a;
            m_Second = b;
        }

        public SphereCollider first { get { return m_First; } set { m_First = value; } }
        public SphereCollider second { get { return m_Second; } set { m_Second = value; } }
    }

    // A skinned mesh simulated as cloth.
    public sealed class Cloth : Component
    {
        public Cloth()
        {
        }

        public extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float bendingStiffness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float stretchingStiffness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float damping
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_externalAcceleration(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_externalAcceleration(ref Vector3 value);

        public Vector3 externalAcceleration
        {
            get
            {
                Vector3 value;
                INTERNAL_get_externalAcceleration(out value);
                return value;
            }
            set { INTERNAL_set_externalAcceleration(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_randomAcceleration(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_randomAcceleration(ref Vector3 value);

        public Vector3 randomAcceleration
        {
            get
            {
                Vector3 value;
                INTERNAL_get_randomAcceleration(out value);
                return value;
            }
            set { INTERNAL_set_randomAcceleration(ref value); }
        }

        public extern bool useGravity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Reads false; a write changes nothing.
        public extern bool selfCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float friction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float collisionMassScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // A switch carried as a float: 1 on, 0 off; any other value turns it on.
        public extern float useContinuousCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float useVirtualParticles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void ClearTransformMotion()
        {
            INTERNAL_CALL_ClearTransformMotion(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearTransformMotion(Cloth self);

        public extern ClothSkinningCoefficient[] coefficients
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float worldVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float worldAccelerationScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetEnabledFading(bool enabled, float interpolationTime);

        public void SetEnabledFading(bool enabled)
        {
            SetEnabledFading(enabled, 0.5f);
        }

        // Carried as a bool: true keeps one iteration per second at least; false is refused.
        public extern bool solverFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CapsuleCollider[] capsuleColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ClothSphereColliderPair[] sphereColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
