using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine.Events;

namespace TestScripts
{
    // Invokable calls; each group returns its failed expectations, one per line.
    public static class InvokableCallChecks
    {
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


        static MethodInfo Method(string name)
        {
            return typeof(Listener).GetMethod(name, BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static);
        }

        public static string ArgumentChecks()
        {
            Expect check = new Expect();
            Listener listener = new Listener();
            ActionCall<float> floatCall = new ActionCall<float>(listener, Method("HearFloat"));
            floatCall.Invoke(new object[] { 2.5f });
            check.True("a boxed float reaches the listener", Heard() == "float 2.5");

            string doubleError = Raised(() => floatCall.Invoke(new object[] { 2.5 }));
            check.True("a boxed double names both types: " + doubleError,
                   doubleError.StartsWith("ArgumentException") && doubleError.Contains("System.Double") && doubleError.Contains("System.Single"));
            check.True("a boxed int is refused", Raised(() => floatCall.Invoke(new object[] { 2 })).StartsWith("ArgumentException"));
            check.True("null for a value type raises null-reference",
                   Raised(() => floatCall.Invoke(new object[] { null })).StartsWith("NullReferenceException"));
            check.True("no refused call reached the listener", Heard() == "");

            ActionCall<string> stringCall = new ActionCall<string>(listener, Method("HearString"));
            stringCall.Invoke(new object[] { null });
            check.True("null passes for a reference type", Heard() == "string null");

            ActionCall<int, string> twoCall = new ActionCall<int, string>(listener, Method("HearTwo"));
            // The count is checked before any type: the wrong types below never matter.
            string shortError = Raised(() => twoCall.Invoke(new object[] { "x" }));
            string longError = Raised(() => twoCall.Invoke(new object[] { "x", 1, 2 }));
            check.True("lengths 1 and 3: " + shortError + " / " + longError, shortError.StartsWith("ArgumentException") && shortError == longError);
            check.True("second argument checked", Raised(() => twoCall.Invoke(new object[] { 1, 2 })).StartsWith("ArgumentException"));
            twoCall.Invoke(new object[] { 3, "b" });
            check.True("two arguments", Heard() == "two 3 b");
            return check.Report();
        }

        public static string CallKinds()
        {
            Expect check = new Expect();
            Listener listener = new Listener();
            ActionCall plain = new ActionCall(listener, Method("Hear"));
            plain.Invoke(null);
            plain.Invoke(new object[] { 1, 2, 3 });
            check.True("a call without arguments ignores the array", Heard() == "hear,hear");

            ActionCall staticCall = new ActionCall(new EventAction(Listener.HearStatic));
            staticCall.Invoke(null);
            check.True("a static listener runs without a target", Heard() == "static");

            IntListener engineListener = OrvixEngine.ScriptableObject.CreateInstance<IntListener>();
            FixedArgumentCall<int> fixedCall = new FixedArgumentCall<int>(engineListener, typeof(IntListener).GetMethod("HearInt"), 5);
            fixedCall.Invoke(new object[] { "ignored", 9 });
            fixedCall.Invoke(null);
            check.True("the stored argument is passed whatever the event gives", Heard() == "int 5,int 5");

            ActionCall empty = new ActionCall((EventAction)null);
            empty.Invoke(null);
            check.True("a call without a delegate finds nothing", !empty.Find(listener, Method("Hear")));

            check.True("null target", Raised(() => new ActionCall(null, Method("Hear"))).StartsWith("ArgumentNullException"));
            check.True("null method", Raised(() => new ActionCall(listener, null)).StartsWith("ArgumentNullException"));
            check.True("a method that does not fit the delegate",
                   Raised(() => new ActionCall<int>(listener, Method("HearFloat"))).StartsWith("ArgumentException"));

            ActionCall<float> added = new ActionCall<float>(listener, Method("HearFloat"));
            EventAction<float> extra = listener.HearFloat;
            added.Add(extra);
            added.Invoke(new object[] { 1f });
            added.Remove(extra);
            added.Invoke(new object[] { 1f });
            string heard = Heard();
            check.True("add and remove change the delegate list: " + heard, heard == "float 1,float 1,float 1");
            return check.Report();
        }

        public static string Finding()
        {
            Expect check = new Expect();
            Listener first = new Listener();
            Listener second = new Listener();
            ActionCall call = new ActionCall(first, Method("Hear"));
            check.True("the same object and method", call.Find(first, Method("Hear")));
            check.True("another object of the class", !call.Find(second, Method("Hear")));
            check.True("another method", !call.Find(first, Method("HearStatic")));
            return check.Report();
        }
    }
}
