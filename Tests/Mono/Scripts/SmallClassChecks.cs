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

        static TextGenerationSettings SampleSettings()
        {
            TextGenerationSettings s = new TextGenerationSettings();
            s.color = new Color(0.5f, 0.25f, 0.75f, 1f);
            s.fontSize = 14;
            s.lineSpacing = 1f;
            s.richText = true;
            s.fontStyle = FontStyle.Bold;
            s.textAnchor = TextAnchor.MiddleCenter;
            s.bestFit = false;
            s.bestFitMinSize = 10;
            s.bestFitMaxSize = 40;
            s.updateBounds = true;
            s.verticalOverflow = 0;
            s.horizontalOverflow = 1;
            s.extents = new Vector2(200f, 50f);
            s.pivot = new Vector2(0.5f, 0.5f);
            s.generateOutOfBounds = false;
            return s;
        }

        public static string TextSettings()
        {
            Expect check = new Expect();
            TextGenerationSettings a = SampleSettings();
            var same = new Dictionary<string, Func<TextGenerationSettings, TextGenerationSettings>> {
                { "only the last flag differs", s => { s.generateOutOfBounds = true; return s; } },
                { "colours within one 8-bit step", s => { s.color = new Color(0.5f + 0.001f, 0.25f, 0.75f, 1f); return s; } },
                { "nearly equal line spacing", s => { s.lineSpacing = 1.0000001f; return s; } },
                { "nearly equal extents", s => { s.extents = new Vector2(200.00001f, 50f); return s; } },
            };
            foreach (var change in same)
                check.True(change.Key, a.Equals(change.Value(a)) && change.Value(a).Equals(a));
            var differ = new Dictionary<string, Func<TextGenerationSettings, TextGenerationSettings>> {
                { "colour", s => { s.color = new Color(0.5f + 1f / 255f, 0.25f, 0.75f, 1f); return s; } },
                { "alpha", s => { s.color = new Color(0.5f, 0.25f, 0.75f, 0.5f); return s; } },
                { "font size", s => { s.fontSize = 15; return s; } },
                { "line spacing", s => { s.lineSpacing = 1.5f; return s; } },
                { "rich text", s => { s.richText = false; return s; } },
                { "font style", s => { s.fontStyle = FontStyle.Italic; return s; } },
                { "anchor", s => { s.textAnchor = TextAnchor.UpperLeft; return s; } },
                { "best fit", s => { s.bestFit = true; return s; } },
                { "smallest fit", s => { s.bestFitMinSize = 11; return s; } },
                { "largest fit", s => { s.bestFitMaxSize = 41; return s; } },
                { "update bounds", s => { s.updateBounds = false; return s; } },
                { "vertical overflow", s => { s.verticalOverflow = 1; return s; } },
                { "horizontal overflow", s => { s.horizontalOverflow = 0; return s; } },
                { "extents", s => { s.extents = new Vector2(201f, 50f); return s; } },
                { "pivot", s => { s.pivot = new Vector2(0.5f, 0f); return s; } },
            };
            foreach (var change in differ)
                check.False(change.Key + " differs", a.Equals(change.Value(a)));
            return check.Report();
        }

        static Type LookUp(string typeName, string assemblyName)
        {
            return (Type)typeof(OrvixEngine.Object).Assembly.GetType("OrvixEngine.AssemblyTypeLookup")
                .GetMethod("FindTypeInAssembly", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static)
                .Invoke(null, new object[] { typeName, assemblyName });
        }

        public static string TypeLookup()
        {
            Expect check = new Expect();
            check.True("an engine type", LookUp("OrvixEngine.Vector3", "OrvixEngine") == typeof(Vector3));
            check.True("a type of this assembly", LookUp("TestScripts.SmallClassChecks", "TestScripts") == typeof(SmallClassChecks));
            check.True("a class library type", LookUp("System.String", "mscorlib") == typeof(string));
            check.True("by the full assembly name", LookUp("System.String", typeof(string).Assembly.FullName) == typeof(string));
            check.True("an unknown assembly", LookUp("System.String", "NoSuchAssembly") == null);
            check.True("an unknown type", LookUp("NoSuchType", "OrvixEngine") == null);
            check.True("null names", LookUp(null, "OrvixEngine") == null && LookUp("System.String", null) == null);
            check.True("an assembly that is not loaded is not loaded for it", LookUp("System.Data.DataSet", "System.Data") == null);
            return check.Report();
        }

        sealed class CountingState : StateMachineBehaviour
        {
            public int entered;

            public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
            {
                base.OnStateEnter(animator, stateInfo, layerIndex);
                ++entered;
            }
        }

        public static string StateMachines()
        {
            Expect check = new Expect();
            CountingState state = ScriptableObject.CreateInstance<CountingState>();
            check.True("a state-machine behaviour is a live scriptable object", state != null);
            StateMachineBehaviour asBase = state;
            asBase.OnStateEnter(null, new AnimatorStateInfo(), 0);
            asBase.OnStateExit(null, new AnimatorStateInfo(), 0);
            asBase.OnStateMachineEnter(null, 0);
            check.Equal("an override is called through the base", 1, state.entered);

            // The generic behaviour query hands out its own array of T.
            System.Reflection.MethodInfo convert = typeof(Animator).GetMethod(
                "ConvertStateMachineBehaviour", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            check.True("the conversion exists", convert != null);
            if (convert != null)
            {
                convert = convert.MakeGenericMethod(typeof(CountingState));
                ScriptableObject[] raw = new CountingState[] { state, state };
                CountingState[] typed = convert.Invoke(null, new object[] { raw }) as CountingState[];
                check.True("a new array of T", typed != null && !ReferenceEquals(typed, raw) && typed.Length == 2);
                check.True("holding each behaviour", typed != null && typed[0] == state && typed[1] == state);
                check.True("null stays null", convert.Invoke(null, new object[] { null }) == null);
            }
            return check.Report();
        }

        // The slider's page stepping keeps its own two statics, apart from the
        // scrollbar end buttons' repeat time.
        public static string GUIStepStatics()
        {
            Expect check = new Expect();
            System.Reflection.BindingFlags statics = System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static;
            System.Reflection.FieldInfo pageTime = typeof(GUI).GetField("nextPageStepTime", statics);
            System.Reflection.FieldInfo pageSide = typeof(GUI).GetField("pageStepSide", statics);
            System.Reflection.FieldInfo repeatTime = typeof(GUI).GetField("nextRepeatStepTime", statics);
            check.True("the page step time", pageTime != null && pageTime.FieldType == typeof(System.DateTime));
            check.True("the page step side", pageSide != null && pageSide.FieldType == typeof(int));
            check.True("the end buttons' repeat time", repeatTime != null && repeatTime.FieldType == typeof(System.DateTime));
            return check.Report();
        }

        public static string ToolAttributes()
        {
            Expect check = new Expect();
            check.True("default line count", new ToolLinesAttribute().lines == 3 && new ToolLinesAttribute(5).lines == 5);
            ToolTextBoxAttribute box = new ToolTextBoxAttribute();
            check.True("default text box", box.minLines == 3 && box.maxLines == 3);
            box = new ToolTextBoxAttribute(2, 8);
            check.True("given text box", box.minLines == 2 && box.maxLines == 8);
            ToolRangeAttribute range = new ToolRangeAttribute(-1f, 4f);
            range.order = 7;
            check.True("range and order", range.min == -1f && range.max == 4f && range.order == 7);
            ToolMenuEntryAttribute entry = new ToolMenuEntryAttribute("Reset", "ResetValue");
            check.True("menu entry", entry.name == "Reset" && entry.function == "ResetValue" && entry.order == 0);
            check.True("texts and gap", new ToolHintAttribute("h").hint == "h" && new ToolHeadingAttribute("t").heading == "t" &&
                                            new ToolGapAttribute(8f).height == 8f);
            check.True("help address", new ToolHelpAddressAttribute("help/page").address == "help/page");
            return check.Report();
        }
    }
}
