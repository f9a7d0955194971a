using System;
using OrvixEngine;

namespace BenchScripts
{
    // The script whose Update the benchmark dispatches.
    public class Counter : MonoBehaviour
    {
        public int count;

        public void Update()
        {
            count++;
        }
    }

    // The same calls made from managed code through delegates: the floor of
    // what any dispatch from native code can reach.
    public static class DelegateLoop
    {
        static Action[] s_Updates;

        public static void Prepare(Counter[] counters)
        {
            s_Updates = new Action[counters.Length];
            for (int i = 0; i < counters.Length; ++i)
                s_Updates[i] = counters[i].Update;
        }

        public static void Run()
        {
            Action[] updates = s_Updates;
            for (int i = 0; i < updates.Length; ++i)
                updates[i]();
        }
    }

    // The physics benchmark's rays cast from a script, as the game's picking
    // casts them: closest hit with a record, every layer.
    public static class PhysicsRays
    {
        static Vector3[] s_Origins;
        static Vector3[] s_Directions;

        public static void Prepare(Vector3[] origins, Vector3[] directions)
        {
            s_Origins = origins;
            s_Directions = directions;
        }

        public static int Run(float distance)
        {
            int hits = 0;
            RaycastHit hit;
            for (int i = 0; i < s_Origins.Length; ++i)
            {
                if (Physics.Raycast(s_Origins[i], s_Directions[i], out hit, distance, -1))
                    ++hits;
            }
            return hits;
        }
    }
}

namespace BenchScripts
{
    // A script audio filter: halves every sample of its block.
    public class Halver : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels)
        {
            for (int i = 0; i < data.Length; ++i)
                data[i] *= 0.5f;
        }
    }
}
