using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A tire's friction as a function of slip: a rise to the extremum, then down to the asymptote.
    [StructLayout(LayoutKind.Sequential)]
    public struct WheelFrictionCurve
    {
        float m_ExtremumSlip;
        float m_ExtremumValue;
        float m_AsymptoteSlip;
        float m_AsymptoteValue;
        float m_Stiffness;

        public float extremumSlip { get { return m_ExtremumSlip; } set { m_ExtremumSlip = value; } }
        public float extremumValue { get { return m_ExtremumValue; } set { m_ExtremumValue = value; } }
        public float asymptoteSlip { get { return m_AsymptoteSlip; } set { m_AsymptoteSlip = value; } }
        public float asymptoteValue { get { return m_AsymptoteValue; } set { m_AsymptoteValue = value; } }
        public float stiffness { get { return m_Stiffness; } set { m_Stiffness = value; } }
    }

    // What a wheel touches, as GetGroundHit fills it.
    [StructLayout(LayoutKind.Sequential)]
    public struct WheelHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        Vector3 m_ForwardDir;
        Vector3 m_SidewaysDir;
        float m_Force;
        float m_ForwardSlip;
        float m_SidewaysSlip;
        Collider m_Collider;

        public Collider collider { get { return m_Collider; } set { m_Collider = value; } }
        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public Vector3 forwardDir { get { return m_ForwardDir; } set { m_ForwardDir = value; } }
        public Vector3 sidewaysDir { get { return m_SidewaysDir; } set { m_SidewaysDir = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public float forwardSlip { get { return m_ForwardSlip; } set { m_ForwardSlip = value; } }
        public float sidewaysSlip { get { return m_SidewaysSlip; } set { m_SidewaysSlip = value; } }
    }

    // One wheel of its rigid body's vehicle: a suspension ray with a spring and a tire.
    public class WheelCollider : Collider
    {
        public WheelCollider()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);

        public Vector3 center
        {
            get
            {
                Vector3 value;
                INTERNAL_get_center(out value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float suspensionDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_suspensionSpring(out JointSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_suspensionSpring(ref JointSpring value);

        public JointSpring suspensionSpring
        {
            get
            {
                JointSpring value;
                INTERNAL_get_suspensionSpring(out value);
                return value;
            }
            set { INTERNAL_set_suspensionSpring(ref value); }
        }

        public extern float forceAppPointDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float wheelDampingRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_forwardFriction(out WheelFrictionCurve value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_forwardFriction(ref WheelFrictionCurve value);

        public WheelFrictionCurve forwardFriction
        {
            get
            {
                WheelFrictionCurve value;
                INTERNAL_get_forwardFriction(out value);
                return value;
            }
            set { INTERNAL_set_forwardFriction(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_sidewaysFriction(out WheelFrictionCurve value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_sidewaysFriction(ref WheelFrictionCurve value);

        public WheelFrictionCurve sidewaysFriction
        {
            get
            {
                WheelFrictionCurve value;
                INTERNAL_get_sidewaysFriction(out value);
                return value;
            }
            set { INTERNAL_set_sidewaysFriction(ref value); }
        }

        public extern float motorTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float brakeTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Degrees.
        public extern float steerAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool isGrounded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

        public extern float sprungMass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetGroundHit(out WheelHit hit);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetWorldPose(out Vector3 pos, out Quaternion quat);

        // Revolutions per minute.
        public extern float rpm
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
