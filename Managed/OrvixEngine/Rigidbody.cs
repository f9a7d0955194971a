using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How a force or torque is applied; other values act as Force.
    public enum ForceMode
    {
        Force = 0,
        Impulse = 1,
        VelocityChange = 2,
        Acceleration = 5
    }

    [Flags]
    public enum RigidbodyConstraints
    {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezePosition = 14,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezeRotation = 112
    }

    public enum CollisionDetectionMode
    {
        Discrete = 0,
        Continuous = 1,
        ContinuousDynamic = 2
    }

    public enum RigidbodyInterpolation
    {
        None = 0,
        Interpolate = 1,
        Extrapolate = 2
    }

    // A simulated body; every value lives in the native body.
    public class Rigidbody : Component
    {
        public Rigidbody() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_velocity(ref Vector3 value);

        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
            set { INTERNAL_set_velocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularVelocity(ref Vector3 value);

        public Vector3 angularVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_angularVelocity(out value);
                return value;
            }
            set { INTERNAL_set_angularVelocity(ref value); }
        }

        public extern float drag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float angularDrag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void SetDensity(float density)
        {
            INTERNAL_CALL_SetDensity(this, density);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetDensity(Rigidbody self, float density);

        public extern bool useGravity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxDepenetrationVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool freezeRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern RigidbodyConstraints constraints
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CollisionDetectionMode collisionDetectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void AddForce(Vector3 force, ForceMode mode)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        public void AddForce(Vector3 force)
        {
            INTERNAL_CALL_AddForce(this, ref force, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        public void AddForce(float x, float y, float z)
        {
            AddForce(x, y, z, ForceMode.Force);
        }

        public void AddForce(float x, float y, float z, ForceMode mode)
        {
            AddForce(new Vector3(x, y, z), mode);
        }

        public void AddRelativeForce(Vector3 force, ForceMode mode)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, mode);
        }

        public void AddRelativeForce(Vector3 force)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        public void AddRelativeForce(float x, float y, float z)
        {
            AddRelativeForce(x, y, z, ForceMode.Force);
        }

        public void AddRelativeForce(float x, float y, float z, ForceMode mode)
        {
            AddRelativeForce(new Vector3(x, y, z), mode);
        }

        public void AddTorque(Vector3 torque, ForceMode mode)
        {
            INTERNAL_CALL_AddTorque(this, ref torque, mode);
        }

        public void AddTorque(Vector3 torque)
        {
            INTERNAL_CALL_AddTorque(this, ref torque, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddTorque(Rigidbody self, ref Vector3 torque, ForceMode mode);

        public void AddTorque(float x, float y, float z)
        {
            AddTorque(x, y, z, ForceMode.Force);
        }

        public void AddTorque(float x, float y, float z, ForceMode mode)
        {
            AddTorque(new Vector3(x, y, z), mode);
        }

        public void AddRelativeTorque(Vector3 torque, ForceMode mode)
        {
            INTERNAL_CALL_AddRelativeTorque(this, ref torque, mode);
        }

        public void AddRelativeTorque(Vector3 torque)
        {
            INTERNAL_CALL_AddRelativeTorque(this, ref torque, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeTorque(Rigidbody self, ref Vector3 torque, ForceMode mode);

        public void AddRelativeTorque(float x, float y, float z)
        {
            AddRelativeTorque(x, y, z, ForceMode.Force);
        }

        public void AddRelativeTorque(float x, float y, float z, ForceMode mode)
        {
            AddRelativeTorque(new Vector3(x, y, z), mode);
        }

        public void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode);
        }

        public void AddForceAtPosition(Vector3 force, Vector3 position)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody self, ref Vector3 force, ref Vector3 position, ForceMode mode);

        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier, ForceMode mode)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, upwardsModifier, mode);
        }

        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius, float upwardsModifier)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, upwardsModifier, ForceMode.Force);
        }

        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius, 0.0f, ForceMode.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddExplosionForce(Rigidbody self, float explosionForce, ref Vector3 explosionPosition, float explosionRadius,
                                                           float upwardsModifier, ForceMode mode);

        public Vector3 ClosestPointOnBounds(Vector3 position)
        {
            return INTERNAL_CALL_ClosestPointOnBounds(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Rigidbody self, ref Vector3 position);

        public Vector3 GetRelativePointVelocity(Vector3 relativePoint)
        {
            return INTERNAL_CALL_GetRelativePointVelocity(this, ref relativePoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_GetRelativePointVelocity(Rigidbody self, ref Vector3 relativePoint);

        public Vector3 GetPointVelocity(Vector3 worldPoint)
        {
            return INTERNAL_CALL_GetPointVelocity(this, ref worldPoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_GetPointVelocity(Rigidbody self, ref Vector3 worldPoint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_centerOfMass(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_centerOfMass(ref Vector3 value);

        public Vector3 centerOfMass
        {
            get
            {
                Vector3 value;
                INTERNAL_get_centerOfMass(out value);
                return value;
            }
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldCenterOfMass(out Vector3 value);

        public Vector3 worldCenterOfMass
        {
            get
            {
                Vector3 value;
                INTERNAL_get_worldCenterOfMass(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_inertiaTensorRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_inertiaTensorRotation(ref Quaternion value);

        public Quaternion inertiaTensorRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_inertiaTensorRotation(out value);
                return value;
            }
            set { INTERNAL_set_inertiaTensorRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_inertiaTensor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_inertiaTensor(ref Vector3 value);

        public Vector3 inertiaTensor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_inertiaTensor(out value);
                return value;
            }
            set { INTERNAL_set_inertiaTensor(ref value); }
        }

        public extern bool detectCollisions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useConeFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        public Vector3 position
        {
            get
            {
                Vector3 value;
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rotation(ref Quaternion value);

        public Quaternion rotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_rotation(out value);
                return value;
            }
            set { INTERNAL_set_rotation(ref value); }
        }

        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);

        public void MoveRotation(Quaternion rot)
        {
            INTERNAL_CALL_MoveRotation(this, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rotation);

        public extern RigidbodyInterpolation interpolation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void Sleep()
        {
            INTERNAL_CALL_Sleep(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Sleep(Rigidbody self);

        public bool IsSleeping()
        {
            return INTERNAL_CALL_IsSleeping(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsSleeping(Rigidbody self);

        public void WakeUp()
        {
            INTERNAL_CALL_WakeUp(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_WakeUp(Rigidbody self);

        public extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return INTERNAL_CALL_SweepTest(this, ref direction, out hitInfo, distance);
        }

        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo)
        {
            return INTERNAL_CALL_SweepTest(this, ref direction, out hitInfo, Single.PositiveInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SweepTest(Rigidbody self, ref Vector3 direction, out RaycastHit hitInfo, float distance);

        public RaycastHit[] SweepTestAll(Vector3 direction, float distance)
        {
            return INTERNAL_CALL_SweepTestAll(this, ref direction, distance);
        }

        public RaycastHit[] SweepTestAll(Vector3 direction)
        {
            return INTERNAL_CALL_SweepTestAll(this, ref direction, Single.PositiveInfinity);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_SweepTestAll(Rigidbody self, ref Vector3 direction, float distance);

        public void SetMaxAngularVelocity(float a)
        {
            maxAngularVelocity = a;
        }
    }
}
