using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Pushes the body of its game object in every fixed step: a world force and
    // torque and a force and torque in the body's own space.
    public sealed class ConstantForce : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_force(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_force(ref Vector3 value);

        public Vector3 force
        {
            get
            {
                Vector3 value;
                INTERNAL_get_force(out value);
                return value;
            }
            set { INTERNAL_set_force(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeForce(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeForce(ref Vector3 value);

        public Vector3 relativeForce
        {
            get
            {
                Vector3 value;
                INTERNAL_get_relativeForce(out value);
                return value;
            }
            set { INTERNAL_set_relativeForce(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_torque(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_torque(ref Vector3 value);

        public Vector3 torque
        {
            get
            {
                Vector3 value;
                INTERNAL_get_torque(out value);
                return value;
            }
            set { INTERNAL_set_torque(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeTorque(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeTorque(ref Vector3 value);

        public Vector3 relativeTorque
        {
            get
            {
                Vector3 value;
                INTERNAL_get_relativeTorque(out value);
                return value;
            }
            set { INTERNAL_set_relativeTorque(ref value); }
        }
    }
}
