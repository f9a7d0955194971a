using System;
using System.Collections;
using System.Globalization;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    public enum AnimationEventKind
    {
        Zero,
        One,
        Two,
        Three
    }

    public class AnimationEventBase : MonoBehaviour
    {
        void FromBase() { Recorder.Record("base:" + GetType().Name); }
    }

    // Receivers of animation events; each records what it was given.
    public class AnimationEventReceiver : AnimationEventBase
    {
        static AnimationEvent s_Previous;

        static object Private(object value, string field)
        {
            return value.GetType().GetField(field, BindingFlags.NonPublic | BindingFlags.Instance).GetValue(value);
        }

        void NoArg() { Recorder.Record("none"); }
        void TakeFloat(float v) { Recorder.Record("float:" + v.ToString(CultureInfo.InvariantCulture)); }
        void TakeInt(int v) { Recorder.Record("int:" + v); }
        void TakeString(string s) { Recorder.Record("string:" + s); }
        void TakeEnum(AnimationEventKind k) { Recorder.Record("enum:" + (int)k); }
        void TakeObject(OrvixEngine.Object o) { Recorder.Record("object:" + (o == null ? "null" : o.name)); }
        void TakeGameObject(GameObject g) { Recorder.Record("gameobject:" + (g == null ? "null" : g.name)); }
        void TakeBool(bool b) { Recorder.Record("bool"); }
        void TwoParams(int a, int b) { Recorder.Record("two"); }

        void TakeEvent(AnimationEvent e)
        {
            int source = e.isFiredByLegacy ? 1 : e.isFiredByAnimator ? 2 : 0;
            // The fields, not the getters: those report a record of the other sender.
            object clip = Private(e, "m_AnimatorClipInfo");
            object state = Private(e, "m_AnimatorStateInfo");
            Recorder.Record(string.Format(CultureInfo.InvariantCulture, "event:{0}:{1}:{2}:{3}:{4}:{5}:{6}:{7}:{8}:{9}:{10}:{11}",
                e.time, e.functionName, e.stringParameter, e.floatParameter, e.intParameter, (int)e.messageOptions,
                e.objectReferenceParameter == null ? "null" : e.objectReferenceParameter.name, source,
                Private(clip, "m_ClipInstanceID"), Private(clip, "m_Weight"), Private(state, "m_NameID"), Private(state, "m_TagID")));
            Recorder.Record(ReferenceEquals(e, s_Previous) ? "same" : "new");
            s_Previous = e;
        }

        IEnumerator AsCoroutine(int v)
        {
            Recorder.Record("co:" + v);
            yield return null;
            Recorder.Record("co:after");
        }

        void Throw()
        {
            Recorder.Record("throw");
            throw new InvalidOperationException("event boom");
        }

        void DestroyOwner()
        {
            DestroyImmediate(gameObject);
            Recorder.Record("alive:" + (gameObject != null));
        }

        void AddSecond()
        {
            Recorder.Record("adding");
            gameObject.AddComponent<SecondAnimationEventReceiver>();
        }
    }

    public class SecondAnimationEventReceiver : MonoBehaviour
    {
        void NoArg() { Recorder.Record("second"); }
        void Throw() { Recorder.Record("second-throw"); }
        void TakeBool() { Recorder.Record("second-bool"); } // same name, a signature an event serves
        void AddSecond() { Recorder.Record("second-added"); }
    }

    public class NoAnimationEventMethods : MonoBehaviour
    {
    }

    // Builds a script event, for the conversion to native form.
    public static class AnimationEventFactory
    {
        public static AnimationEvent Make(OrvixEngine.Object reference)
        {
            AnimationEvent e = new AnimationEvent();
            e.time = 1.25f;
            e.functionName = "Footstep";
            e.stringParameter = "left";
            e.objectReferenceParameter = reference;
            e.floatParameter = 0.5f;
            e.intParameter = 9;
            e.messageOptions = SendMessageOptions.DontRequireReceiver;
            return e;
        }
    }
}
