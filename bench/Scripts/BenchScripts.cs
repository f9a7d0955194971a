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

namespace BenchScripts
{
    // Loops of one engine call each, for the cost of a single call. `Empty`
    // and `EmptyQuick` are bound by the benchmark to a native function that
    // does nothing: the price of the transition alone.
    public static class BindingCalls
    {
        static Counter s_Counter;
        static Transform s_Transform;
        static Transform s_Child;
        static RectTransform s_Rect;

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void Empty(OrvixEngine.Object self);

        // The same, bound as a quick call: no collector-state switch.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void EmptyQuick(OrvixEngine.Object self);

        public static void Prepare()
        {
            var go = new GameObject("BindingCalls");
            s_Counter = go.AddComponent<Counter>();
            s_Transform = go.transform;
            // A child two levels down a turned, scaled hierarchy: its world
            // position is the walk up its fathers.
            var root = new GameObject("BindingRoot").transform;
            root.rotation = Quaternion.AngleAxis(30f, new Vector3(0f, 1f, 0f));
            root.localScale = new Vector3(2f, 2f, 2f);
            var middle = new GameObject("BindingMiddle").transform;
            middle.parent = root;
            middle.localPosition = new Vector3(1f, 0f, 0f);
            s_Child = new GameObject("BindingChild").transform;
            s_Child.parent = middle;
            s_Child.localPosition = new Vector3(0f, 1f, 0f);
            s_Rect = (RectTransform)new GameObject("BindingRect", typeof(RectTransform)).transform;
        }

        public static void EmptyCall(int n)
        {
            Transform t = s_Transform;
            for (int i = 0; i < n; ++i)
                Empty(t);
        }

        public static void EmptyQuickCall(int n)
        {
            Transform t = s_Transform;
            for (int i = 0; i < n; ++i)
                EmptyQuick(t);
        }

        public static float GetPosition(int n)
        {
            Transform t = s_Transform;
            float sum = 0f;
            for (int i = 0; i < n; ++i)
                sum += t.position.x;
            return sum;
        }

        public static float GetChildPosition(int n)
        {
            Transform t = s_Child;
            float sum = 0f;
            for (int i = 0; i < n; ++i)
                sum += t.position.x;
            return sum;
        }

        public static void SetPosition(int n)
        {
            Transform t = s_Transform;
            Vector3 p = Vector3.zero;
            for (int i = 0; i < n; ++i)
            {
                p.x = i;
                t.position = p;
            }
        }

        public static float GetSizeDelta(int n)
        {
            RectTransform r = s_Rect;
            float sum = 0f;
            for (int i = 0; i < n; ++i)
                sum += r.sizeDelta.x;
            return sum;
        }

        public static void SetSizeDelta(int n)
        {
            RectTransform r = s_Rect;
            Vector2 size = Vector2.zero;
            for (int i = 0; i < n; ++i)
            {
                size.x = i;
                r.sizeDelta = size;
            }
        }

        public static int GetComponentOfType(int n)
        {
            Counter c = s_Counter;
            int found = 0;
            for (int i = 0; i < n; ++i)
            {
                if ((object)c.GetComponent<Transform>() != null)
                    ++found;
            }
            return found;
        }

        public static int ComponentTransform(int n)
        {
            Counter c = s_Counter;
            int found = 0;
            for (int i = 0; i < n; ++i)
            {
                if ((object)c.transform != null)
                    ++found;
            }
            return found;
        }
    }
}
