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
            // Found by name, but no event delegate can bind a method with a result.
            public int Answer() { s_Heard.Add(label + " answers"); return 42; }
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


        static string Heard()
        {
            string text = String.Join(",", s_Heard.ToArray());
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
            Expect check = new Expect();
            new OrvixEvent().Invoke();
            check.Equal("an event without calls", "", Heard());
            // Stored calls are built at the first invocation; changing the
            // stored list later does not rebuild them.
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B"), c = Target("C"), d = Target("D");
            AddNoArgumentCall(e, a, "Hear");
            AddNoArgumentCall(e, b, "Hear");
            e.AddListener(c.Hear);
            e.AddListener(d.Hear);
            e.Invoke();
            check.Equal("persistent calls first, then runtime calls, each in order", "A,B,C,D", Heard());
            AddNoArgumentCall(e, Target("E"), "Hear");
            e.Invoke();
            check.Equal("a stored call added after the build", "A,B,C,D", Heard());
            ((ISerializationCallbackReceiver)e).OnAfterDeserialize();
            e.Invoke();
            check.Equal("rebuilt after the stored fields were read", "A,B,E,C,D", Heard());

            // Added during an invocation: from the next one; removed: still runs now.
            OrvixEvent changing = new OrvixEvent();
            EventTarget late = Target("late");
            changing.AddListener(() => { s_Heard.Add("first"); changing.AddListener(late.Hear); changing.RemoveListener(d.Hear); });
            changing.AddListener(d.Hear);
            changing.Invoke();
            check.Equal("the invocation's own list", "first,D", Heard());
            changing.RemoveRuntimeListeners();
            changing.AddListener(late.Hear);
            changing.Invoke();
            check.Equal("after removing every runtime listener", "late", Heard());
            return check.Report();
        }

        public static string FixedArguments()
        {
            Expect check = new Expect();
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
            check.Equal("only the public instance int method is called", "T int 7", Heard());

            FloatEvent floats = new FloatEvent();
            floats.PersistentCalls.AddCall();
            floats.PersistentCalls.RegisterEventCall(0, target, "HearFloat");
            floats.PersistentCalls.AddCall();
            floats.PersistentCalls.RegisterFloatCall(1, target, 2f, "HearFloat");
            floats.AddListener(Target("R").HearFloat);
            floats.Invoke(0.5f);
            check.Equal("event arguments, a stored float and a runtime listener", "T float 0.5,T float 2,R float 0.5", Heard());
            return check.Report();
        }

        public static string ObjectArguments()
        {
            Expect check = new Expect();
            EventTarget target = Target("T");
            EventTarget other = Target("O");
            FieldInfo objectField = typeof(PersistentCallArguments).GetField("objectArgument", BindingFlags.NonPublic | BindingFlags.Instance);
            FieldInfo typeField = typeof(PersistentCallArguments).GetField("objectArgumentTypeName", BindingFlags.NonPublic | BindingFlags.Instance);

            OrvixEvent e = new OrvixEvent();
            e.PersistentCalls.AddCall();
            e.PersistentCalls.RegisterObjectCall(0, target, other, "HearOther");
            check.Equal("the stored type name", typeof(EventTarget).AssemblyQualifiedName, e.PersistentCalls.GetCall(0).Arguments.ObjectArgumentTypeName);
            e.Invoke();
            check.Equal("an object argument of the stored type", "T target O", Heard());

            // Alive but of another type than the stored one: null is passed.
            OrvixEvent wrong = new OrvixEvent();
            wrong.PersistentCalls.AddCall();
            wrong.PersistentCalls.RegisterObjectCall(0, target, other, "HearOther");
            objectField.SetValue(wrong.PersistentCalls.GetCall(0).Arguments, ScriptableObject.CreateInstance<Unrelated>());
            wrong.Invoke();
            check.Equal("a live object of another type", "T target null", Heard());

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
                check.Equal("type name " + name, "T object EventTarget", Heard());
            }
            return check.Report();
        }

        public static string States()
        {
            Expect check = new Expect();
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B");
            AddNoArgumentCall(e, a, "Hear");
            AddNoArgumentCall(e, b, "Hear");
            e.SetPersistentCallState(0, PersistentCallState.Off);
            e.Invoke();
            check.Equal("a call switched off", "B", Heard());
            e.SetPersistentCallState(0, PersistentCallState.On);
            e.Invoke();
            check.Equal("switched on again", "A,B", Heard());

            // Destroyed before the build: skipped; after it: the built call still runs.
            OrvixEvent destroyed = new OrvixEvent();
            EventTarget early = Target("early"), later = Target("later");
            AddNoArgumentCall(destroyed, early, "Hear");
            AddNoArgumentCall(destroyed, later, "Hear");
            Object.DestroyImmediate(early);
            destroyed.Invoke();
            check.Equal("a target destroyed before the first invocation", "later", Heard());
            Object.DestroyImmediate(later);
            destroyed.Invoke();
            check.Equal("a target destroyed after the build", "later", Heard());
            return check.Report();
        }

        public static string Removal()
        {
            Expect check = new Expect();
            OrvixEvent e = new OrvixEvent();
            EventTarget a = Target("A"), b = Target("B");
            AddNoArgumentCall(e, a, "Hear");
            e.AddListener(b.Hear);
            e.AddListener(b.Hear);
            e.RemoveListener(Target("B2").Hear);
            e.Invoke();
            check.Equal("another target's method removes nothing", "A,B,B", Heard());
            e.RemoveListener(b.Hear);
            e.Invoke();
            check.Equal("every matching runtime call goes, persistent calls stay", "A", Heard());
            return check.Report();
        }

        public static string Failures()
        {
            Expect check = new Expect();
            OrvixEvent e = new OrvixEvent();
            AddNoArgumentCall(e, Target("A"), "Hear");
            AddNoArgumentCall(e, Target("B"), "Fail");
            AddNoArgumentCall(e, Target("C"), "Hear");
            for (int round = 0; round < 2; round++)
            {
                try
                {
                    e.Invoke();
                    check.True("the failing listener's exception did not reach the invoker", false);
                }
                catch (InvalidOperationException)
                {
                }
                check.Equal("round " + round + " stops at the failing call", "A,B fails", Heard());
            }

            FloatEvent floats = new FloatEvent();
            floats.AddRuntimeCall(new ActionCall<Vector2>(delegate(Vector2 v) { s_Heard.Add("reached"); }));
            try
            {
                floats.Invoke(1f);
                check.True("a float for a vector listener was not refused", false);
            }
            catch (ArgumentException)
            {
            }
            ActionCall<Vector2> vectorCall = new ActionCall<Vector2>(delegate(Vector2 v) { s_Heard.Add("vector " + v.x); });
            try
            {
                vectorCall.Invoke(new object[] { new Vector3(1, 2, 3) });
                check.True("a boxed Vector3 for a Vector2 listener was not refused", false);
            }
            catch (ArgumentException)
            {
            }
            vectorCall.Invoke(new object[] { new Vector2(4, 5) });
            check.Equal("only the Vector2 reached the listener", "vector 4", Heard());
            return check.Report();
        }

        // A build that a call's binding breaks runs nothing; once that call
        // drops out, the next build runs every other call once.
        public static string FailedBuild()
        {
            Expect check = new Expect();
            OrvixEvent e = new OrvixEvent();
            EventTarget unbindable = Target("B");
            AddNoArgumentCall(e, Target("A"), "Hear");
            AddNoArgumentCall(e, unbindable, "Answer");
            for (int round = 0; round < 2; round++)
            {
                try
                {
                    e.Invoke();
                    check.True("round " + round + ": the binding failure did not reach the invoker", false);
                }
                catch (ArgumentException)
                {
                }
                check.Equal("round " + round + " runs no call", "", Heard());
            }
            Object.DestroyImmediate(unbindable);
            e.Invoke();
            check.Equal("the built call runs once", "A", Heard());
            e.Invoke();
            check.Equal("and once again the next time", "A", Heard());
            return check.Report();
        }

        public static string Reentry()
        {
            Expect check = new Expect();
            OrvixEvent<int> e = new OrvixEvent<int>();
            e.AddListener(delegate(int depth) {
                s_Heard.Add("first " + depth);
                if (depth == 0)
                    e.Invoke(1);
            });
            e.AddListener(delegate(int depth) { s_Heard.Add("second " + depth); });
            e.Invoke(0);
            check.Equal("a nested invocation runs its own calls and arguments", "first 0,first 1,second 1,second 0", Heard());
            check.Equal("ToString", "OrvixEngine.Events.OrvixEvent OrvixEngine.Events.OrvixEvent", new OrvixEvent().ToString());
            return check.Report();
        }
    }
}
