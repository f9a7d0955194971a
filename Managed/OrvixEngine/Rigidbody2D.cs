using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum RigidbodyInterpolation2D
    {
        None = 0,
        Interpolate = 1,
        Extrapolate = 2
    }

    public enum RigidbodySleepMode2D
    {
        NeverSleep = 0,
        StartAwake = 1,
        StartAsleep = 2
    }

    public enum CollisionDetectionMode2D
    {
        Discrete = 0,
        Continuous = 1
    }

    // Force is applied over the next step, any other value at once.
    public enum ForceMode2D
    {
        Force = 0,
        Impulse = 1
    }

    // A 2D simulated body; every value lives in the native body. Angles are degrees.
    public sealed class Rigidbody2D : Component
    {
        public Rigidbody2D() {}

        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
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

        public extern float gravityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool fixedAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern RigidbodyInterpolation2D interpolation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern RigidbodySleepMode2D sleepMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CollisionDetectionMode2D collisionDetectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float inertia
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool simulated
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float rotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float angularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_centerOfMass(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_centerOfMass(ref Vector2 value);

        public Vector2 centerOfMass
        {
            get
            {
                Vector2 value;
                INTERNAL_get_centerOfMass(out value);
                return value;
            }
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldCenterOfMass(out Vector2 value);

        public Vector2 worldCenterOfMass
        {
            get
            {
                Vector2 value;
                INTERNAL_get_worldCenterOfMass(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector2 value);

        public Vector2 position
        {
            get
            {
                Vector2 value;
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_velocity(ref Vector2 value);

        public Vector2 velocity
        {
            get
            {
                Vector2 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
            set { INTERNAL_set_velocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsSleeping();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsAwake();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Sleep();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void WakeUp();

        public void MovePosition(Vector2 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody2D self, ref Vector2 position);

        public void MoveRotation(float angle)
        {
            INTERNAL_CALL_MoveRotation(this, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveRotation(Rigidbody2D self, float angle);

        public void AddForce(Vector2 force)
        {
            INTERNAL_CALL_AddForce(this, ref force, ForceMode2D.Force);
        }

        public void AddForce(Vector2 force, ForceMode2D mode)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody2D self, ref Vector2 force, ForceMode2D mode);

        public void AddRelativeForce(Vector2 relativeForce)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref relativeForce, ForceMode2D.Force);
        }

        public void AddRelativeForce(Vector2 relativeForce, ForceMode2D mode)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref relativeForce, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody2D self, ref Vector2 relativeForce, ForceMode2D mode);

        public void AddForceAtPosition(Vector2 force, Vector2 position)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, ForceMode2D.Force);
        }

        public void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody2D self, ref Vector2 force, ref Vector2 position, ForceMode2D mode);

        public void AddTorque(float torque)
        {
            AddTorque(torque, ForceMode2D.Force);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTorque(float torque, ForceMode2D mode);

        public Vector2 GetPoint(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(Rigidbody2D self, ref Vector2 value, out Vector2 result);

        public Vector2 GetRelativePoint(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(Rigidbody2D self, ref Vector2 value, out Vector2 result);

        public Vector2 GetVector(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(Rigidbody2D self, ref Vector2 value, out Vector2 result);

        public Vector2 GetRelativeVector(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(Rigidbody2D self, ref Vector2 value, out Vector2 result);

        public Vector2 GetPointVelocity(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(Rigidbody2D self, ref Vector2 value, out Vector2 result);

        public Vector2 GetRelativePointVelocity(Vector2 value)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(this, ref value, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(Rigidbody2D self, ref Vector2 value, out Vector2 result);
    }
}
