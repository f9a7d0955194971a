using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Spring of a hinge: stiffness, damping and the target angle in degrees.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }

    // Target angular velocity in degrees per second, the force limit, and free spin.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointMotor
    {
        float m_TargetVelocity;
        float m_Force;
        int m_FreeSpin;

        public float targetVelocity { get { return m_TargetVelocity; } set { m_TargetVelocity = value; } }
        public float force { get { return m_Force; } set { m_Force = value; } }
        public bool freeSpin { get { return m_FreeSpin != 0; } set { m_FreeSpin = value ? 1 : 0; } }
    }

    // Angles in degrees; the two reserved words travel with the record.
    [StructLayout(LayoutKind.Sequential)]
    public struct JointLimits
    {
        float m_Min;
        float m_MinBounce;
        float m_Reserved0;
        float m_Max;
        float m_MaxBounce;
        float m_Reserved1;
        float m_ContactDistance;

        public float min { get { return m_Min; } set { m_Min = value; } }
        public float minBounce { get { return m_MinBounce; } set { m_MinBounce = value; } }
        public float max { get { return m_Max; } set { m_Max = value; } }
        public float maxBounce { get { return m_MaxBounce; } set { m_MaxBounce = value; } }
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
    }

    // A limit: an angle in degrees (or a distance), its restitution and contact distance.
    [StructLayout(LayoutKind.Sequential)]
    public struct SoftJointLimit
    {
        float m_Limit;
        float m_Bounciness;
        float m_ContactDistance;

        public float limit { get { return m_Limit; } set { m_Limit = value; } }
        // Retired: a limit's spring travels in a SoftJointLimitSpring.
        public float spring { get { return 0.0f; } set { } }
        public float damper { get { return 0.0f; } set { } }
        public float bounciness { get { return m_Bounciness; } set { m_Bounciness = value; } }
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
        public float bouncinessAlias { get { return m_Bounciness; } set { m_Bounciness = value; } }
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct SoftJointLimitSpring
    {
        float m_Spring;
        float m_Damper;

        public float spring { get { return m_Spring; } set { m_Spring = value; } }
        public float damper { get { return m_Damper; } set { m_Damper = value; } }
    }

    [Flags]
    public enum JointDriveMode
    {
        None = 0,
        Position = 1,
        Velocity = 2,
        PositionAndVelocity = 3
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct JointDrive
    {
        int m_Mode;
        float m_PositionSpring;
        float m_PositionDamper;
        float m_MaximumForce;

        public JointDriveMode mode { get { return (JointDriveMode)m_Mode; } set { m_Mode = (int)value; } }
        public float positionSpring { get { return m_PositionSpring; } set { m_PositionSpring = value; } }
        public float positionDamper { get { return m_PositionDamper; } set { m_PositionDamper = value; } }
        public float maximumForce { get { return m_MaximumForce; } set { m_MaximumForce = value; } }
    }

    public enum ConfigurableJointMotion
    {
        Locked = 0,
        Limited = 1,
        Free = 2
    }

    public enum RotationDriveMode
    {
        XYAndZ = 0,
        Slerp = 1
    }

    public enum JointProjectionMode
    {
        None = 0,
        PositionAndRotation = 1,
        PositionOnly = 2
    }

    // Connects this game object's body to another body or to the world.
    public class Joint : Component
    {
        public extern Rigidbody connectedBody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_axis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_axis(ref Vector3 value);

        public Vector3 axis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_axis(out value);
                return value;
            }
            set { INTERNAL_set_axis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchor(ref Vector3 value);

        public Vector3 anchor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_anchor(out value);
                return value;
            }
            set { INTERNAL_set_anchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_connectedAnchor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_connectedAnchor(ref Vector3 value);

        public Vector3 connectedAnchor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_connectedAnchor(out value);
                return value;
            }
            set { INTERNAL_set_connectedAnchor(ref value); }
        }

        public extern bool autoConfigureConnectedAnchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float breakForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float breakTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool enableCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool enablePreprocessing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public sealed class HingeJoint : Joint
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_motor(out JointMotor value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_motor(ref JointMotor value);

        public JointMotor motor
        {
            get
            {
                JointMotor value;
                INTERNAL_get_motor(out value);
                return value;
            }
            set { INTERNAL_set_motor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_limits(out JointLimits value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_limits(ref JointLimits value);

        public JointLimits limits
        {
            get
            {
                JointLimits value;
                INTERNAL_get_limits(out value);
                return value;
            }
            set { INTERNAL_set_limits(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_spring(out JointSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_spring(ref JointSpring value);

        public JointSpring spring
        {
            get
            {
                JointSpring value;
                INTERNAL_get_spring(out value);
                return value;
            }
            set { INTERNAL_set_spring(ref value); }
        }

        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useLimits
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useSpring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float velocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float angle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    public sealed class FixedJoint : Joint
    {
    }

    public sealed class SpringJoint : Joint
    {
        public extern float spring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float damper
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float minDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public sealed class CharacterJoint : Joint
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swingAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swingAxis(ref Vector3 value);

        public Vector3 swingAxis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_swingAxis(out value);
                return value;
            }
            set { INTERNAL_set_swingAxis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_twistLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_twistLimitSpring(ref SoftJointLimitSpring value);

        public SoftJointLimitSpring twistLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_twistLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_twistLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swingLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swingLimitSpring(ref SoftJointLimitSpring value);

        public SoftJointLimitSpring swingLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_swingLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_swingLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lowTwistLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lowTwistLimit(ref SoftJointLimit value);

        public SoftJointLimit lowTwistLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_lowTwistLimit(out value);
                return value;
            }
            set { INTERNAL_set_lowTwistLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_highTwistLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_highTwistLimit(ref SoftJointLimit value);

        public SoftJointLimit highTwistLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_highTwistLimit(out value);
                return value;
            }
            set { INTERNAL_set_highTwistLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swing1Limit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swing1Limit(ref SoftJointLimit value);

        public SoftJointLimit swing1Limit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_swing1Limit(out value);
                return value;
            }
            set { INTERNAL_set_swing1Limit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swing2Limit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swing2Limit(ref SoftJointLimit value);

        public SoftJointLimit swing2Limit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_swing2Limit(out value);
                return value;
            }
            set { INTERNAL_set_swing2Limit(ref value); }
        }

        public extern bool enableProjection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float projectionDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float projectionAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    public sealed class ConfigurableJoint : Joint
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_secondaryAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_secondaryAxis(ref Vector3 value);

        public Vector3 secondaryAxis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_secondaryAxis(out value);
                return value;
            }
            set { INTERNAL_set_secondaryAxis(ref value); }
        }

        public extern ConfigurableJointMotion xMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ConfigurableJointMotion yMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ConfigurableJointMotion zMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ConfigurableJointMotion angularXMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ConfigurableJointMotion angularYMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ConfigurableJointMotion angularZMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_linearLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_linearLimitSpring(ref SoftJointLimitSpring value);

        public SoftJointLimitSpring linearLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_linearLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_linearLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularXLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularXLimitSpring(ref SoftJointLimitSpring value);

        public SoftJointLimitSpring angularXLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_angularXLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_angularXLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYZLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYZLimitSpring(ref SoftJointLimitSpring value);

        public SoftJointLimitSpring angularYZLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_angularYZLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_angularYZLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_linearLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_linearLimit(ref SoftJointLimit value);

        public SoftJointLimit linearLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_linearLimit(out value);
                return value;
            }
            set { INTERNAL_set_linearLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lowAngularXLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lowAngularXLimit(ref SoftJointLimit value);

        public SoftJointLimit lowAngularXLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_lowAngularXLimit(out value);
                return value;
            }
            set { INTERNAL_set_lowAngularXLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_highAngularXLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_highAngularXLimit(ref SoftJointLimit value);

        public SoftJointLimit highAngularXLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_highAngularXLimit(out value);
                return value;
            }
            set { INTERNAL_set_highAngularXLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYLimit(ref SoftJointLimit value);

        public SoftJointLimit angularYLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_angularYLimit(out value);
                return value;
            }
            set { INTERNAL_set_angularYLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularZLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularZLimit(ref SoftJointLimit value);

        public SoftJointLimit angularZLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_angularZLimit(out value);
                return value;
            }
            set { INTERNAL_set_angularZLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetPosition(ref Vector3 value);

        public Vector3 targetPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetPosition(out value);
                return value;
            }
            set { INTERNAL_set_targetPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetVelocity(ref Vector3 value);

        public Vector3 targetVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetVelocity(out value);
                return value;
            }
            set { INTERNAL_set_targetVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_xDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_xDrive(ref JointDrive value);

        public JointDrive xDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_xDrive(out value);
                return value;
            }
            set { INTERNAL_set_xDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_yDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_yDrive(ref JointDrive value);

        public JointDrive yDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_yDrive(out value);
                return value;
            }
            set { INTERNAL_set_yDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_zDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_zDrive(ref JointDrive value);

        public JointDrive zDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_zDrive(out value);
                return value;
            }
            set { INTERNAL_set_zDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetRotation(ref Quaternion value);

        public Quaternion targetRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_targetRotation(out value);
                return value;
            }
            set { INTERNAL_set_targetRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetAngularVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetAngularVelocity(ref Vector3 value);

        public Vector3 targetAngularVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetAngularVelocity(out value);
                return value;
            }
            set { INTERNAL_set_targetAngularVelocity(ref value); }
        }

        public extern RotationDriveMode rotationDriveMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularXDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularXDrive(ref JointDrive value);

        public JointDrive angularXDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_angularXDrive(out value);
                return value;
            }
            set { INTERNAL_set_angularXDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYZDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYZDrive(ref JointDrive value);

        public JointDrive angularYZDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_angularYZDrive(out value);
                return value;
            }
            set { INTERNAL_set_angularYZDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_slerpDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_slerpDrive(ref JointDrive value);

        public JointDrive slerpDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_slerpDrive(out value);
                return value;
            }
            set { INTERNAL_set_slerpDrive(ref value); }
        }

        public extern JointProjectionMode projectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float projectionDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float projectionAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool configuredInWorldSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool swapBodies
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
