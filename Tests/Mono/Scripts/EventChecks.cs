using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.Events;
using Object = OrvixEngine.Object;

namespace TestScripts
{
    // Persistent-call events; each group returns its failed expectations, one per line.
    public static class EventChecks
    {
        static List<string> s_Failures = new List<string>();
        internal static List<string> s_Heard = new List<string>();

        public class EventTarget : ScriptableObject
        {
            public string label = "";
            public void Hear() { s_Heard.Add(label); }
            public void HearInt(int value) { s_Heard.Add(label + " int " + value); }
            public void HearFloat(float value) { s_Heard.Add(label + " float " + value); }
            public void HearObject(Object value) { s_Heard.Add(label + " object " + (value == null ? "null" : value.GetType().Name)); }
            public void HearOther(EventTarget value) { s_Heard.Add(label + " target " + (value == null ? "null" : value.label)); }
            public void Fail() { s_Heard.Add(label + " fails"); throw new InvalidOperationException("listener failed"); }
        }

        public class ObjectOnly : ScriptableObject
        {
            public void Take(object value) { s_Heard.Add("object"); }
            public static void TakeStatic(int value) { s_Heard.Add("static"); }
        }

        public class PrivateBase : ScriptableObject
        {
            void Hidden(int value) { s_Heard.Add("private " + value); }
        }

        public class PrivateDerived : PrivateBase
        {
        }

        public class Unrelated : ScriptableObject
        {
        }

        public class FloatEvent : OrvixEvent<float>
        {
        }

        static EventTarget Target(string label)
        {
            EventTarget target = ScriptableObject.CreateInstance<EventTarget>();
            target.label = label;
            return target;
        }

        static void Same(string expected, string actual, string what)
        {
            if (expected != actual)
                s_Failures.Add(what + ": expected \"" + expected + "\", got \"" + actual + "\"");
        }

        static string Heard()
        {
            string text = String.Join(",", s_Heard.ToArray());
            s_Heard.Clear();
            return text;
        }

        static string Report()
        {
            string text = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            s_Heard.Clear();
            return text;
        }

        static void AddNoArgumentCall(OrvixEventBase e, Object target, string method)
        {
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterNoArgumentCall(e.PersistentCalls.Count - 1, target, method);
        }

        public static string Order()
        {
            new OrvixEvent().Invoke();
            Same("", Heard(), "an event without calls");
            // Stored calls are built at the first invocation; changing the
            // stored list later does not rebuild them.
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B"), c = Target("C"), d = Target("D");
            AddNoArgumentCall(e, a, "Hear");
            AddNoArgumentCall(e, b, "Hear");
            e.AddListener(c.Hear);
            e.AddListener(d.Hear);
            e.Invoke();
            Same("A,B,C,D", Heard(), "persistent calls first, then runtime calls, each in order");
            AddNoArgumentCall(e, Target("E"), "Hear");
            e.Invoke();
            Same("A,B,C,D", Heard(), "a stored call added after the build");
            ((ISerializationCallbackReceiver)e).OnAfterDeserialize();
            e.Invoke();
            Same("A,B,E,C,D", Heard(), "rebuilt after the stored fields were read");

            // Added during an invocation: from the next one; removed: still runs now.
            OrvixEvent changing = new OrvixEvent();
            EventTarget late = Target("late");
            changing.AddListener(() => { s_Heard.Add("first"); changing.AddListener(late.Hear); changing.RemoveListener(d.Hear); });
            changing.AddListener(d.Hear);
            changing.Invoke();
            Same("first,D", Heard(), "the invocation's own list");
            changing.RemoveRuntimeListeners();
            changing.AddListener(late.Hear);
            changing.Invoke();
            Same("late", Heard(), "after removing every runtime listener");
            return Report();
        }

        public static string FixedArguments()
        {
            OrvixEvent e = new OrvixEvent();
            EventTarget target = Target("T");
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterIntCall(0, target, 7, "HearInt");
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterIntCall(1, ScriptableObject.CreateInstance<ObjectOnly>(), 7, "Take");
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterIntCall(2, ScriptableObject.CreateInstance<ObjectOnly>(), 7, "TakeStatic");
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterIntCall(3, ScriptableObject.CreateInstance<PrivateDerived>(), 7, "Hidden");
            e.Invoke();
            Same("T int 7", Heard(), "only the public instance int method is called");

            FloatEvent floats = new FloatEvent();
            floats.PersistentCalls.AddCall();
            floats.PersistentCalls.RegisterEventCall(0, target, "HearFloat");
            floats.PersistentCalls.AddCall();
            floats.PersistentCalls.RegisterFloatCall(1, target, 2f, "HearFloat");
            floats.AddListener(Target("R").HearFloat);
            floats.Invoke(0.5f);
            Same("T float 0.5,T float 2,R float 0.5", Heard(), "event arguments, a stored float and a runtime listener");
            return Report();
        }

        public static string ObjectArguments()
        {
            EventTarget target = Target("T");
            EventTarget other = Target("O");
            FieldInfo objectField = typeof(PersistentCallArguments).GetField("objectArgument", BindingFlags.NonPublic | BindingFlags.Instance);
            FieldInfo typeField = typeof(PersistentCallArguments).GetField("objectArgumentTypeName", BindingFlags.NonPublic | BindingFlags.Instance);

            OrvixEvent e = new OrvixEvent();
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterObjectCall(0, target, other, "HearOther");
            Same(typeof(EventTarget).AssemblyQualifiedName, e.PersistentCalls.GetCall(0).Arguments.ObjectArgumentTypeName, "the stored type name");
            e.Invoke();
            Same("T target O", Heard(), "an object argument of the stored type");

            // Alive but of another type than the stored one: null is passed.
            OrvixEvent wrong = new OrvixEvent();
            wrong.PersistentCalls.AddCall();
            wrong.PersistentCalls.RegisterObjectCall(0, target, other, "HearOther");
            objectField.SetValue(wrong.PersistentCalls.GetCall(0).Arguments, ScriptableObject.CreateInstance<Unrelated>());
            wrong.Invoke();
            Same("T target null", Heard(), "a live object of another type");

            // A type name that does not resolve, or names no engine object
            // class, looks the method up with the engine object type.
            string[] names = { "Missing.Type, Nowhere", typeof(System.IO.File).AssemblyQualifiedName, typeof(string).AssemblyQualifiedName };
            foreach (string name in names)
            {
                OrvixEvent fallback = new OrvixEvent();
                fallback.PersistentCalls.AddCall();
                fallback.PersistentCalls.RegisterObjectCall(0, target, other, "HearObject");
                typeField.SetValue(fallback.PersistentCalls.GetCall(0).Arguments, name);
                fallback.Invoke();
                Same("T object EventTarget", Heard(), "type name " + name);
            }
            return Report();
        }

        public static string States()
        {
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B");
            AddNoArgumentCall(e, a, "Hear");
            AddNoArgumentCall(e, b, "Hear");
            e.SetPersistentCallState(0, PersistentCallState.Off);
            e.Invoke();
            Same("B", Heard(), "a call switched off");
            e.SetPersistentCallState(0, PersistentCallState.On);
            e.Invoke();
            Same("A,B", Heard(), "switched on again");

            // Destroyed before the build: skipped; after it: the built call still runs.
            OrvixEvent destroyed = new OrvixEvent();
            EventTarget early = Target("early"), later = Target("later");
            AddNoArgumentCall(destroyed, early, "Hear");
            AddNoArgumentCall(destroyed, later, "Hear");
            Object.DestroyImmediate(early);
            destroyed.Invoke();
            Same("later", Heard(), "a target destroyed before the first invocation");
            Object.DestroyImmediate(later);
            destroyed.Invoke();
            Same("later", Heard(), "a target destroyed after the build");
            return Report();
        }

        public static string Removal()
        {
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B");
            AddNoArgumentCall(e, a, "Hear");
            e.AddListener(b.Hear);
            e.AddListener(b.Hear);
            e.RemoveListener(Target("B2").Hear);
            e.Invoke();
            Same("A,B,B", Heard(), "another target's method removes nothing");
            e.RemoveListener(b.Hear);
            e.Invoke();
            Same("A", Heard(), "every matching runtime call goes, persistent calls stay");
            return Report();
        }

        public static string Failures()
        {
            OrvixEvent e = new OrvixEvent();
            AddNoArgumentCall(e, Target("A"), "Hear");
            AddNoArgumentCall(e, Target("B"), "Fail");
            AddNoArgumentCall(e, Target("C"), "Hear");
            for (int round = 0; round < 2; round++)
            {
                try
                {
                    e.Invoke();
                    s_Failures.Add("the failing listener's exception did not reach the invoker");
                }
                catch (InvalidOperationException)
                {
                }
                Same("A,B fails", Heard(), "round " + round + " stops at the failing call");
            }

            FloatEvent floats = new FloatEvent();
            floats.AddRuntimeCall(new ActionCall<Vector2>(delegate(Vector2 v) { s_Heard.Add("reached"); }));
            try
            {
                floats.Invoke(1f);
                s_Failures.Add("a float for a vector listener was not refused");
            }
            catch (ArgumentException)
            {
            }
            ActionCall<Vector2> vectorCall = new ActionCall<Vector2>(delegate(Vector2 v) { s_Heard.Add("vector " + v.x); });
            try
            {
                vectorCall.Invoke(new object[] { new Vector3(1, 2, 3) });
                s_Failures.Add("a boxed Vector3 for a Vector2 listener was not refused");
            }
            catch (ArgumentException)
            {
            }
            vectorCall.Invoke(new object[] { new Vector2(4, 5) });
            Same("vector 4", Heard(), "only the Vector2 reached the listener");
            return Report();
        }

        public static string Reentry()
        {
            OrvixEvent<int> e = new OrvixEvent<int>();
            e.AddListener(delegate(int depth) {
                s_Heard.Add("first " + depth);
                if (depth == 0)
                    e.Invoke(1);
            });
            e.AddListener(delegate(int depth) { s_Heard.Add("second " + depth); });
            e.Invoke(0);
            Same("first 0,first 1,second 1,second 0", Heard(), "a nested invocation runs its own calls and arguments");
            Same("OrvixEngine.Events.OrvixEvent OrvixEngine.Events.OrvixEvent", new OrvixEvent().ToString(), "ToString");
            return Report();
        }
    }
}
