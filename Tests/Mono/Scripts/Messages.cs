using System;
using System.Collections;
using System.Globalization;
using OrvixEngine;

namespace TestScripts
{
    // Receivers of calls by name; each records what it was given.
    public class MessageReceiver : MonoBehaviour
    {
        void TakeFloat(float v) { Recorder.Record("float:" + v.ToString(CultureInfo.InvariantCulture)); }
        void TakeDouble(double v) { Recorder.Record("double:" + v.ToString(CultureInfo.InvariantCulture)); }
        void TakeInt(int v) { Recorder.Record("int:" + v); }
        void TakeString(string s) { Recorder.Record("string:" + s); }
        void TakeObject(object o) { Recorder.Record("object:" + o); }
        void TakeLong(long v) { Recorder.Record("long:" + v); }
        void NoParams() { Recorder.Record("none:" + name); }
        static void StaticNoParams() { Recorder.Record("static"); }
        void TwoParams(int a, int b) { Recorder.Record("two"); }
        IEnumerator AsCoroutine(int v)
        {
            Recorder.Record("co:" + v);
            yield return null;
            Recorder.Record("co:after");
        }
        void DestroyOwner()
        {
            Recorder.Record("destroy:" + name);
            DestroyImmediate(gameObject);
        }
        void DestroySelf()
        {
            Recorder.Record("self:" + name);
            DestroyImmediate(this);
        }
    }

    public class SecondReceiver : MonoBehaviour
    {
        void DestroyOwner() { Recorder.Record("second"); }
        void DestroySelf() { Recorder.Record("second"); }
        void NoParams() { Recorder.Record("second:" + name); }
    }
}
