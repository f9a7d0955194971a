using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The engine's one process-wide generator (xorshift128). Every draw is
    // native; the managed side only forwards.
    public sealed class Random
    {
        // The generator's first state word: the last seed only until the next draw.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Between min and max, both ends included; min and max need no order.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // min included, max excluded (max + 1 to min when min > max); min == max takes no draw.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int RandomRangeInt(int min, int max);

        public static extern float value
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Vector3 insideUnitSphere
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetRandomUnitCircle(out Vector2 output);

        public static Vector2 insideUnitCircle
        {
            get
            {
                Vector2 r = new Vector2();
                GetRandomUnitCircle(out r);
                return r;
            }
        }

        public static extern Vector3 onUnitSphere
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Quaternion rotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Quaternion rotationUniform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static float RangeAlias(float min, float max)
        {
            return Range(min, max);
        }

        public static int RangeAlias(int min, int max)
        {
            return Range(min, max);
        }
    }
}
