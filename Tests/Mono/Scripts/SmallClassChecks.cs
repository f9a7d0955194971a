using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Small attribute and support classes; each group returns its failed
    // expectations, one per line.
    public static class SmallClassChecks
    {
        static List<string> s_Failures = new List<string>();

        static void Expect(bool condition, string what)
        {
            if (!condition)
                s_Failures.Add(what);
        }

        public static string Attributes()
        {
            ValueAttribute text = new ValueAttribute("a");
            Expect(text.Equals(new ValueAttribute("a")) && text.GetHashCode() == new ValueAttribute("a").GetHashCode(),
                   "equal strings are equal and hash alike");
            Expect(!text.Equals(new ValueAttribute("b")) && !text.Equals(null) && !text.Equals("a"), "other values and types");
            ValueAttribute none = new ValueAttribute(null);
            Expect(none.Equals(new ValueAttribute(null)) && !none.Equals(text) && !text.Equals(none), "null equals only null");
            Expect(new NameAttribute(AnnotationName.Script).ToString() == "Script", "a name from an enumeration value");
            Expect(new NameAttribute("given").ToString() == "given", "a given name");
            Expect(new OptionalValueAttribute(4).Value == 4 && new OptionalValueAttribute().Value == 0, "optional value");
            try
            {
                new FailingOperation().Run();
                s_Failures.Add("the failing operation returned");
            }
            catch (Exception e)
            {
                Expect(e.GetType() == typeof(Exception), "a plain exception");
            }
            LayoutStack stack = new LayoutStack();
            Expect(stack.Count == 0, "the layout stack starts empty");
            stack.Push(1);
            Expect(stack.Pop().Equals(1), "the layout stack is a stack");
            string report = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            return report;
        }

        static NativeReference WithPointer(long pointer)
        {
            NativeReference reference = new NativeReference();
            typeof(NativeReference).GetField("nativePointer", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(reference, new IntPtr(pointer));
            return reference;
        }

        public static string NativeReferences()
        {
            NativeReference none = WithPointer(0);
            NativeReference some = WithPointer(0x1234);
            Expect(none == null && null == none && none.Equals(null), "a zero pointer equals null");
            Expect(!none, "a zero pointer converts to false");
            Expect(some != null && (bool)some, "a live pointer is not null and converts to true");
            Expect(some == WithPointer(0x1234) && some.Equals(WithPointer(0x1234)), "equal pointers are equal");
            Expect(some != none && !some.Equals("text"), "other pointers and types differ");
            Expect(some.GetHashCode() == 0x1234, "the hash is the pointer");
            Expect((NativeReference)null == (NativeReference)null, "null equals null");
            string report = String.Join("\n", s_Failures.ToArray());
            s_Failures.Clear();
            return report;
        }
    }
}
