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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetLimitSign(int humanId);
    }
}
