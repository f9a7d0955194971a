using System;
using System.Collections;
using OrvixEngine;

namespace TestScripts
{
    // Starts its coroutines from Update of its first frame and records when
    // each step runs relative to the frame's Update and LateUpdate calls.
    public class CoroutineTiming : MonoBehaviour
    {
        public static string Wait = "null";
        // Started from Start rather than from Update of the first frame.
        public static bool FromStart = false;
        int frame;

        void Start()
        {
            if (FromStart)
            {
                Recorder.Record("Start" + frame);
                StartCoroutine(Waiting());
            }
        }

        void Update()
        {
            frame++;
            Recorder.Record("Update" + frame);
            if (frame == 1 && !FromStart)
                StartCoroutine(Waiting());
        }

        void LateUpdate() { Recorder.Record("Late" + frame); }

        IEnumerator Waiting()
        {
            Recorder.Record("Begin" + frame);
            yield return Yielded();
            Recorder.Record("Resume" + frame);
        }

        static object Yielded()
        {
            switch (Wait)
            {
                case "null": return null;
                case "seconds0": return new WaitForSeconds(0.0f);
                case "secondsNaN": return new WaitForSeconds(float.NaN);
                case "secondsNegative": return new WaitForSeconds(-5.0f);
                case "secondsInfinity": return new WaitForSeconds(float.PositiveInfinity);
                case "number": return 5;
                default: return "anything";
            }
        }
    }

    // A second behaviour whose Update shows that resumption comes after all of them.
    public class OtherUpdater : MonoBehaviour
    {
        void Update() { Recorder.Record("Other"); }
    }

    public class FixedWaiter : MonoBehaviour
    {
        void FixedUpdate() { Recorder.Record("FixedUpdate"); }

        public IEnumerator WaitFixed()
        {
            yield return new WaitForFixedUpdate();
            Recorder.Record("ResumeFixed");
        }
    }

    // Coroutines driven from the native tests through the probes below.
    public class CoroutineHost : MonoBehaviour
    {
        public Coroutine shared;

        public IEnumerator Immediate()
        {
            Recorder.Record("Immediate");
            yield break;
        }

        public IEnumerator OneFrame()
        {
            yield return null;
            Recorder.Record("OneFrame:done");
        }

        public IEnumerator Forever()
        {
            while (true)
            {
                Recorder.Record("Tick");
                yield return null;
            }
        }

        public IEnumerator EndOfFrame()
        {
            yield return new WaitForEndOfFrame();
            Recorder.Record("EndOfFrame");
        }

        public IEnumerator WaitFor(Coroutine other, string label)
        {
            Recorder.Record(label + ":waiting");
            yield return other;
            Recorder.Record(label + ":resumed");
        }

        public IEnumerator WaitForOperation(AsyncOperation operation, string label)
        {
            yield return operation;
            Recorder.Record(label + ":resumed");
        }

        public IEnumerator StopAllAfterOperation(AsyncOperation operation, bool aFrameLater)
        {
            yield return operation;
            Recorder.Record("S:resumed");
            if (aFrameLater)
                yield return null;
            StopAllCoroutines();
            yield return null;
            Recorder.Record("S:never");
        }

        public IEnumerator StopAllRightAfter(AsyncOperation operation) { return StopAllAfterOperation(operation, false); }

        public IEnumerator StopAllAFrameAfter(AsyncOperation operation) { return StopAllAfterOperation(operation, true); }

        public IEnumerator WaitForBoth(AsyncOperation a, AsyncOperation b)
        {
            yield return a;
            Recorder.Record("W:a");
            yield return b;
            Recorder.Record("W:b");
        }

        // The new asset is held by this local only.
        public IEnumerator HoldAssetInLocal()
        {
            TestAsset held = ScriptableObject.CreateInstance<TestAsset>();
            while (true)
            {
                yield return null;
                Recorder.Record("Held:" + (held != null));
            }
        }

        public IEnumerator Named(int value)
        {
            Recorder.Record("Named:" + value);
            yield return null;
            Recorder.Record("Named:after");
        }

        // Throws in its first step when asked to, else in the step a frame later.
        public IEnumerator Throwing(bool atOnce)
        {
            if (atOnce)
                throw new System.InvalidOperationException("thrown by the coroutine");
            yield return null;
            Recorder.Record("Throwing:resumed");
            throw new System.InvalidOperationException("thrown by the coroutine");
        }

        public void NotACoroutine(int value)
        {
            Recorder.Record("Plain:" + value);
        }
    }

    public static class CoroutineProbes
    {
        public static void SetTimingWait(string wait)
        {
            CoroutineTiming.Wait = wait;
        }

        public static void SetTimingFromStart(string fromStart)
        {
            CoroutineTiming.FromStart = fromStart == "yes";
        }

        static string Describe(Coroutine c)
        {
            return c == null ? "null" : "handle";
        }

        public static string StartImmediate(CoroutineHost host)
        {
            return Describe(host.StartCoroutine(host.Immediate()));
        }

        public static string StartThrowing(CoroutineHost host, bool atOnce)
        {
            return Describe(host.StartCoroutine(host.Throwing(atOnce)));
        }

        public static string StartHoldingAsset(CoroutineHost host)
        {
            return Describe(host.StartCoroutine(host.HoldAssetInLocal()));
        }

        public static string StartEndOfFrame(CoroutineHost host)
        {
            return Describe(host.StartCoroutine(host.EndOfFrame()));
        }

        public static string StartForever(CoroutineHost host)
        {
            host.shared = host.StartCoroutine(host.Forever());
            return Describe(host.shared);
        }

        // Two coroutines wait for the one in `shared`.
        public static string TwoWaiters(CoroutineHost host)
        {
            string a = Describe(host.StartCoroutine(host.WaitFor(host.shared, "A")));
            string b = Describe(host.StartCoroutine(host.WaitFor(host.shared, "B")));
            return a + "," + b;
        }

        public static string StartOneFrame(CoroutineHost host)
        {
            host.shared = host.StartCoroutine(host.OneFrame());
            return Describe(host.shared);
        }

        public static string WaitForShared(CoroutineHost host)
        {
            return Describe(host.StartCoroutine(host.WaitFor(host.shared, "C")));
        }

        public static void StopShared(CoroutineHost host)
        {
            host.StopCoroutine(host.shared);
        }

        public static string WaitForBothOn(CoroutineHost host, AsyncOperation a, AsyncOperation b)
        {
            return Describe(host.StartCoroutine(host.WaitForBoth(a, b)));
        }

        public static string WaitTwiceOn(CoroutineHost host, AsyncOperation operation)
        {
            string a = Describe(host.StartCoroutine(host.WaitForOperation(operation, "A")));
            string b = Describe(host.StartCoroutine(host.WaitForOperation(operation, "B")));
            return a + "," + b;
        }

        public static string StartByName(CoroutineHost host, string name, object value)
        {
            return Describe(host.StartCoroutine(name, value));
        }

        // Starting without a routine: the exception each start form raises.
        public static string StartWithoutRoutine(CoroutineHost host)
        {
            string result = "";
            try { host.StartCoroutine((IEnumerator)null); result += "none"; }
            catch (NullReferenceException e) { result += "NullReferenceException:" + e.Message; }
            result += "|";
            try { host.StartCoroutine((string)null, null); result += "none"; }
            catch (NullReferenceException e) { result += "NullReferenceException:" + e.Message; }
            result += "|";
            try { host.StopCoroutine((IEnumerator)null); result += "none"; }
            catch (NullReferenceException e) { result += "NullReferenceException:" + e.Message; }
            return result;
        }

        public static string StopThroughOther(CoroutineHost owner, CoroutineHost other)
        {
            Coroutine handle = owner.StartCoroutine(owner.Forever());
            other.StopCoroutine(handle);
            return "ok";
        }

        public static void StopByName(CoroutineHost host, string name)
        {
            host.StopCoroutine(name);
        }

        public static string StartFixed(FixedWaiter waiter)
        {
            return Describe(waiter.StartCoroutine(waiter.WaitFixed()));
        }
    }
}
