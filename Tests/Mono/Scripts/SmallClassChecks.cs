using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Small attribute and support classes; each group returns its failed
    // expectations, one per line.
    public static class SmallClassChecks
    {


        public static string Attributes()
        {
            Expect check = new Expect();
            ValueAttribute text = new ValueAttribute("a");
            check.True("equal strings are equal and hash alike",
                   text.Equals(new ValueAttribute("a")) && text.GetHashCode() == new ValueAttribute("a").GetHashCode());
            check.True("other values and types", !text.Equals(new ValueAttribute("b")) && !text.Equals(null) && !text.Equals("a"));
            ValueAttribute none = new ValueAttribute(null);
            check.True("null equals only null", none.Equals(new ValueAttribute(null)) && !none.Equals(text) && !text.Equals(none));
            check.True("a name from an enumeration value", new NameAttribute(AnnotationName.Script).ToString() == "Script");
            check.True("a given name", new NameAttribute("given").ToString() == "given");
            check.True("optional value", new OptionalValueAttribute(4).Value == 4 && new OptionalValueAttribute().Value == 0);
            try
            {
                new FailingOperation().Run();
                check.True("the failing operation returned", false);
            }
            catch (Exception e)
            {
                check.True("a plain exception", e.GetType() == typeof(Exception));
            }
            LayoutStack stack = new LayoutStack();
            check.True("the layout stack starts empty", stack.Count == 0);
            stack.Push(1);
            check.True("the layout stack is a stack", stack.Pop().Equals(1));
            return check.Report();
        }

        static NativeReference WithPointer(long pointer)
        {
            NativeReference reference = new NativeReference();
            typeof(NativeReference).GetField("nativePointer", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(reference, new IntPtr(pointer));
            return reference;
        }

        public static string SocketPolicy()
        {
            var e = new Expect();
            e.True("policy prefetch", SocketPolicySecurity.PrefetchSocketPolicy("127.0.0.1", 843));
            e.True("policy prefetch with a timeout", SocketPolicySecurity.PrefetchSocketPolicy("127.0.0.1", 843, 10));
            e.Equal("token of eight bytes", "0001abff10203040",
                    SocketPolicySecurity.TokenToHex(new byte[] { 0, 1, 0xab, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50 }));
            e.Equal("short token", "", SocketPolicySecurity.TokenToHex(new byte[7]));
            e.Equal("no token", "", SocketPolicySecurity.TokenToHex(null));
            e.True("no code from bytes", SocketPolicySecurity.LoadVerifiedAssembly(new byte[4], "key") == null);
            e.True("no trust value", SocketPolicySecurity.GetTrustValue("x") == null);
            string message = null;
            try
            {
                SocketPolicySecurity.GetPolicyHelperMethod("Verify");
            }
            catch (System.Security.SecurityException ex)
            {
                message = ex.Message;
            }
            e.Equal("a missing helper type raises", "Cannot load the socket policy helper type", message);
            return e.Report();
        }

        public static string NativeReferences()
        {
            Expect check = new Expect();
            NativeReference none = WithPointer(0);
            NativeReference some = WithPointer(0x1234);
            check.True("a zero pointer equals null", none == null && null == none && none.Equals(null));
            check.True("a zero pointer converts to false", !none);
            check.True("a live pointer is not null and converts to true", some != null && (bool)some);
            check.True("equal pointers are equal", some == WithPointer(0x1234) && some.Equals(WithPointer(0x1234)));
            check.True("other pointers and types differ", some != none && !some.Equals("text"));
            check.True("the hash is the pointer", some.GetHashCode() == 0x1234);
            check.True("null equals null", (NativeReference)null == (NativeReference)null);
            return check.Report();
        }
    }
}
