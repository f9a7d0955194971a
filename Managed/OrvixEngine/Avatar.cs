using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The rig description an Animator binds its curves through.
    public class Avatar : Object
    {
        public Avatar()
        {
        }

        public extern bool isValid
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isHuman
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMuscleMinMax(int muscleId, float min, float max);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetParameter(int parameterId, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAxisLength(int humanId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Quaternion GetPreRotation(int humanId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Quaternion GetPostRotation(int humanId);

        public Quaternion GetZYPostQ(int humanId, Quaternion parentQ, Quaternion q)
        {
            return INTERNAL_CALL_GetZYPostQ(this, humanId, ref parentQ, ref q);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_GetZYPostQ(Avatar self, int humanId, ref Quaternion parentQ, ref Quaternion q);

        public Quaternion GetZYRoll(int humanId, Vector3 uvw)
        {
            return INTERNAL_CALL_GetZYRoll(this, humanId, ref uvw);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_GetZYRoll(Avatar self, int humanId, ref Vector3 uvw);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetLimitSign(int humanId);
    }
}
