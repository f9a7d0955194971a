using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine.Events;

namespace TestScripts
{
    // Invokable calls; each group returns its failed expectations, one per line.
    public static class InvokableCallChecks
    {
        static List<string> s_Failures = new List<string>();
        static List<string> s_Heard = new List<string>();

        class Listener
        {
            public void Hear() { s_Heard.Add("hear"); }
            public void HearFloat(float value) { s_Heard.Add("float " + value); }
            public void HearString(string value) { s_Heard.Add("string " + (value == null ? "null" : value)); }
            public void HearInt(int value) { s_Heard.Add("int " + value); }
            public void HearTwo(int a, string b) { s_Heard.Add("two " + a + " " + b); }
            public static void HearStatic() { s_Heard.Add("static"); }
        }

        public class IntListener : OrvixEngine.ScriptableObject
        {
            public void HearInt(int value) { s_Heard.Add("int " + value); }
        }

        static void Expect(bool condition, string what)
        {
            if (!condition)
                s_Failures.Add(what);
        }

        static string Heard()
        {
            string text = String.Join(",", s_Heard.ToArray());
            s_Heard.Clear();
            return text;
        }

        // The exception's type name, or "none".
        static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ": " + e.Message;
            }
        }

        static string Report()
        {
            string text = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            s_Heard.Clear();
            return text;
        }

        static MethodInfo Method(string name)
        {
            return typeof(Listener).GetMethod(name, BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static);
        }

        public static string ArgumentChecks()
        {
            Listener listener = new Listener();
            ActionCall<float> floatCall = new ActionCall<float>(listener, Method("HearFloat"));
            floatCall.Invoke(new object[] { 2.5f });
            Expect(Heard() == "float 2.5", "a boxed float reaches the listener");

            string doubleError = Raised(() => floatCall.Invoke(new object[] { 2.5 }));
            Expect(doubleError.StartsWith("ArgumentException") && doubleError.Contains("System.Double") && doubleError.Contains("System.Single"),
                   "a boxed double names both types: " + doubleError);
            Expect(Raised(() => floatCall.Invoke(new object[] { 2 })).StartsWith("ArgumentException"), "a boxed int is refused");
            Expect(Raised(() => floatCall.Invoke(new object[] { null })).StartsWith("NullReferenceException"),
                   "null for a value type raises null-reference");
            Expect(Heard() == "", "no refused call reached the listener");

            ActionCall<string> stringCall = new ActionCall<string>(listener, Method("HearString"));
            stringCall.Invoke(new object[] { null });
            Expect(Heard() == "string null", "null passes for a reference type");

            ActionCall<int, string> twoCall = new ActionCall<int, string>(listener, Method("HearTwo"));
            // The count is checked before any type: the wrong types below never matter.
            string shortError = Raised(() => twoCall.Invoke(new object[] { "x" }));
            string longError = Raised(() => twoCall.Invoke(new object[] { "x", 1, 2 }));
            Expect(shortError.StartsWith("ArgumentException") && shortError == longError, "lengths 1 and 3: " + shortError + " / " + longError);
            Expect(Raised(() => twoCall.Invoke(new object[] { 1, 2 })).StartsWith("ArgumentException"), "second argument checked");
            twoCall.Invoke(new object[] { 3, "b" });
            Expect(Heard() == "two 3 b", "two arguments");
            return Report();
        }

        public static string CallKinds()
        {
            Listener listener = new Listener();
            ActionCall plain = new ActionCall(listener, Method("Hear"));
            plain.Invoke(null);
            plain.Invoke(new object[] { 1, 2, 3 });
            Expect(Heard() == "hear,hear", "a call without arguments ignores the array");

            ActionCall staticCall = new ActionCall(new EventAction(Listener.HearStatic));
            staticCall.Invoke(null);
            Expect(Heard() == "static", "a static listener runs without a target");

            IntListener engineListener = OrvixEngine.ScriptableObject.CreateInstance<IntListener>();
            FixedArgumentCall<int> fixedCall = new FixedArgumentCall<int>(engineListener, typeof(IntListener).GetMethod("HearInt"), 5);
            fixedCall.Invoke(new object[] { "ignored", 9 });
            fixedCall.Invoke(null);
            Expect(Heard() == "int 5,int 5", "the stored argument is passed whatever the event gives");

            ActionCall empty = new ActionCall((EventAction)null);
            empty.Invoke(null);
            Expect(!empty.Find(listener, Method("Hear")), "a call without a delegate finds nothing");

            Expect(Raised(() => new ActionCall(null, Method("Hear"))).StartsWith("ArgumentNullException"), "null target");
            Expect(Raised(() => new ActionCall(listener, null)).StartsWith("ArgumentNullException"), "null method");
            Expect(Raised(() => new ActionCall<int>(listener, Method("HearFloat"))).StartsWith("ArgumentException"),
                   "a method that does not fit the delegate");

            ActionCall<float> added = new ActionCall<float>(listener, Method("HearFloat"));
            EventAction<float> extra = listener.HearFloat;
            added.Add(extra);
            added.Invoke(new object[] { 1f });
            added.Remove(extra);
            added.Invoke(new object[] { 1f });
            string heard = Heard();
            Expect(heard == "float 1,float 1,float 1", "add and remove change the delegate list: " + heard);
            return Report();
        }

        public static string Finding()
        {
            Listener first = new Listener();
            Listener second = new Listener();
            ActionCall call = new ActionCall(first, Method("Hear"));
            Expect(call.Find(first, Method("Hear")), "the same object and method");
            Expect(!call.Find(second, Method("Hear")), "another object of the class");
            Expect(!call.Find(first, Method("HearStatic")), "another method");
            return Report();
        }
    }
}
