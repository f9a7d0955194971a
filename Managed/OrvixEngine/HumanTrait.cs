using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The fixed human model: 54 bones (24 body bones, then 15 per hand) and
    // 92 muscles (52 body muscles, then 20 per hand), their names, which bones
    // a humanoid must have, which muscle turns which bone about which axis and
    // the default range of every muscle in degrees.
    public sealed class HumanTrait : Object
    {
        public HumanTrait()
        {
        }

        public static extern int MuscleCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string[] MuscleName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int BoneCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern string[] BoneName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int RequiredBoneCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MuscleFromBone(int i, int dofIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BoneFromMuscle(int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RequiredBone(int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasCollider(Avatar avatar, int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMin(int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMax(int i);
    }
}
