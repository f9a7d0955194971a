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
}
