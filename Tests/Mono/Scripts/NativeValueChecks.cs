using System;
using System.Runtime.Serialization;
using OrvixEngine;

namespace TestScripts
{
    // Curves, gradients, offsets and styles: managed objects over native values.
    public static class NativeValueChecks
    {
        static string Keys(AnimationCurve curve)
        {
            string text = "";
            foreach (Keyframe k in curve.keys)
                text += "(" + k.time + "," + k.value + "," + k.inSlope + "," + k.outSlope + ")";
            return text;
        }

        public static string Curves()
        {
            Expect e = new Expect();
            AnimationCurve empty = new AnimationCurve();
            e.Equal("a new curve has no keys", 0, empty.length);
            e.True("its keys are an empty array", empty.keys != null && empty.keys.Length == 0);
            e.Equal("and it clamps before", WrapMode.ClampHold, empty.preWrapMode);
            e.Equal("and after", WrapMode.ClampHold, empty.postWrapMode);
            e.Equal("the first key added has flat slopes", 0, empty.AddKey(1, 5));
            e.Equal("flat", "(1,5,0,0)", Keys(empty));
            e.Equal("a second key", 1, empty.AddKey(3, 9));
            e.Equal("both keys take the line between them", "(1,5,2,2)(3,9,2,2)", Keys(empty));
            e.Equal("a key at an existing time", -1, empty.AddKey(3, 1));
            e.Equal("leaves the curve", 2, empty.length);

            AnimationCurve linear = AnimationCurve.Linear(0, 0, 1, 2);
            e.Equal("Linear", "(0,0,0,2)(1,2,2,0)", Keys(linear));
            e.Exact("evaluates on its line", 1.0f, linear.Evaluate(0.5f));
            e.Equal("EaseInOut", "(0,1,0,0)(2,3,0,0)", Keys(AnimationCurve.EaseInOut(0, 1, 2, 3)));

            AnimationCurve sorted = new AnimationCurve(new Keyframe(2, 1), new Keyframe(0, 3), new Keyframe(1, 2));
            e.Equal("keys are stored by time", "(0,3,0,0)(1,2,0,0)(2,1,0,0)", Keys(sorted));
            e.Exact("the indexer", 2.0f, sorted[1].value);
            sorted.keys = null;
            e.Equal("null keys empty the curve", 0, sorted.length);

            AnimationCurve slopes = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 3));
            slopes.SmoothTangents(1, 0);
            e.Exact("an even mix of the two slopes", 1.5f, slopes[1].inSlope);
            slopes.SmoothTangents(1, 1);
            e.Exact("weight 1 takes the incoming slope", 1.0f, slopes[1].outSlope);
            slopes.SmoothTangents(1, -1);
            e.Exact("weight -1 the outgoing one", 2.0f, slopes[1].inSlope);

            AnimationCurve moving = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 2));
            e.Equal("a key moved next to another keeps its time", 0, moving.MoveKey(0, new Keyframe(1.000005f, 7)));
            e.Exact("its old time", 0.0f, moving[0].time);
            e.Exact("its new value", 7.0f, moving[0].value);
            e.Equal("a key moved between two", 1, moving.MoveKey(0, new Keyframe(1.5f, 7)));
            e.Equal("onto the last key's time", 0, new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 2)).MoveKey(0, new Keyframe(2, 5)));
            e.Equal("a key with slopes as given", 0, moving.AddKey(new Keyframe(0.5f, 1, 3, 4)));
            e.Exact("keeps them", 4.0f, moving[0].outSlope);

            AnimationCurve wrap = new AnimationCurve();
            wrap.preWrapMode = WrapMode.Once;
            wrap.postWrapMode = WrapMode.Loop;
            e.Equal("once reads back as clamp", WrapMode.ClampHold, wrap.preWrapMode);
            e.Equal("loop stays", WrapMode.Loop, wrap.postWrapMode);
            wrap.postWrapMode = WrapMode.PingPong;
            e.Equal("ping-pong stays", WrapMode.PingPong, wrap.postWrapMode);

            e.Throws<IndexOutOfRangeException>("RemoveKey(-1)", () => linear.RemoveKey(-1));
            e.Throws<IndexOutOfRangeException>("RemoveKey(length)", () => linear.RemoveKey(linear.length));
            e.Throws<IndexOutOfRangeException>("the indexer past the keys", () => { Keyframe k = linear[2]; });
            e.Throws<IndexOutOfRangeException>("SmoothTangents past the keys", () => linear.SmoothTangents(5, 0));
            e.Throws<IndexOutOfRangeException>("MoveKey before the keys", () => linear.MoveKey(-1, new Keyframe()));
            linear.RemoveKey(0);
            e.Equal("a removed key", "(1,2,2,0)", Keys(linear));
            try
            {
                linear.RemoveKey(3);
            }
            catch (IndexOutOfRangeException x)
            {
                e.Equal("the index message", "RemoveKey", x.Message);
            }
            Keyframe tangent = new Keyframe(0, 0);
            tangent.tangentMode = 3;
            e.Equal("no tangent mode is kept", 0, tangent.tangentMode);
            return e.Report();
        }

        public static string Gradients()
        {
            Expect e = new Expect();
            Gradient white = new Gradient();
            e.True("a new gradient is white", white.Evaluate(0.3f) == Color.white);
            e.Equal("with two colour keys", 2, white.colorKeys.Length);
            Gradient g = new Gradient();
            g.SetKeys(new[] { new GradientColorKey(Color.red, 0), new GradientColorKey(Color.blue, 1) },
                      new[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(1, 1) });
            Color half = g.Evaluate(0.5f);
            e.Exact("red falls to 127", 127 / 255.0f, half.r);
            e.Exact("blue rises to 127", 127 / 255.0f, half.b);
            e.True("times outside clamp", g.Evaluate(-1) == g.Evaluate(0) && g.Evaluate(2) == g.Evaluate(1));
            g.colorKeys = new[] { new GradientColorKey(Color.green, 0.5f) };
            e.Equal("one key gives two", 2, g.colorKeys.Length);
            e.True("of one colour", g.Evaluate(0) == g.Evaluate(1) && g.Evaluate(0).g == 1);
            g.alphaKeys = new[] { new GradientAlphaKey(0, 0.5f), new GradientAlphaKey(1, 0.25f) };
            e.True("keys come back by time", g.alphaKeys[0].alpha == 1 && g.alphaKeys[1].alpha == 0);
            // The native gradient rounds times to 16 bits.
            e.Exact("a time of 0.5 is quantised", 32768 / 65535.0f, g.alphaKeys[1].time);
            GradientColorKey[] nine = new GradientColorKey[9];
            g.colorKeys = nine;
            e.Equal("nine keys are refused", 2, g.colorKeys.Length);
            g.SetKeys(null, new GradientAlphaKey[0]);
            e.Exact("a refused array changes nothing", 1.0f, g.Evaluate(0).g);
            return e.Report();
        }

        public static string Offsets()
        {
            Expect e = new Expect();
            RectOffset zero = new RectOffset();
            e.Equal("a new offset is zero", "0.0.0.0", zero.left + "." + zero.right + "." + zero.top + "." + zero.bottom);
            RectOffset o = new RectOffset(1, 2, 3, 4);
            e.Equal("horizontal", 3, o.horizontal);
            e.Equal("vertical", 7, o.vertical);
            Rect grown = o.Add(new Rect(10, 10, 100, 50));
            e.True("Add grows the rect", grown == new Rect(9, 7, 103, 57));
            e.True("Remove gives it back", o.Remove(grown) == new Rect(10, 10, 100, 50));
            e.True("nothing clamps a removal", o.Remove(new Rect(0, 0, 1, 1)).width == -2);
            e.Equal("the text", "RectOffset (l:1 r:2 t:3 b:4)", o.ToString());
            return e.Report();
        }

        public static string Styles()
        {
            Expect e = new Expect();
            GUIStyleState state = new GUIStyleState();
            e.True("a new state has no background", state.background == null);
            e.True("and black text", state.textColor == new Color(0, 0, 0, 1));
            GUIStyle a = new GUIStyle();
            e.True("rich text and stretched width by default", a.richText && a.stretchWidth && !a.stretchHeight);
            e.True("the same state object twice", ReferenceEquals(a.normal, a.normal));
            GUIStyle b = new GUIStyle();
            b.normal.textColor = Color.red;
            a.normal = b.normal;
            e.True("an assigned state is copied", a.normal.textColor == Color.red);
            b.normal.textColor = Color.blue;
            e.True("and stays apart from its source", a.normal.textColor == Color.red);
            a.hover.textColor = Color.green;
            a.focused.textColor = Color.yellow;
            e.True("hover and focused are their own states", a.hover.textColor == Color.green && a.normal.textColor == Color.red);
            a.margin = new RectOffset(1, 2, 3, 4);
            a.padding.left = 9;
            e.Equal("margin and padding are their own offsets", "1.9", a.margin.left + "." + a.padding.left);
            a.name = "box";
            GUIStyle copy = new GUIStyle(a);
            e.Equal("a copy has the name", "box", copy.name);
            copy.name = "other";
            copy.padding.left = 1;
            e.Equal("and its own record", "box.9", a.name + "." + a.padding.left);
            a.wordWrap = true;
            a.fixedHeight = 4;
            e.False("a fixed height does not depend on the width", a.isHeightDependantOnWidth);
            a.fixedHeight = 0;
            e.True("wrapped text does", a.isHeightDependantOnWidth);
            a.imagePosition = ImagePosition.ImageOnly;
            e.False("an image does not", a.isHeightDependantOnWidth);
            a.clipOffset = new Vector2(3, 4);
            e.True("the clip offset", a.clipOffset == new Vector2(3, 4));
            a.font = null;
            e.True("no font", a.font == null);
            e.True("none is one style", ReferenceEquals(GUIStyle.none, GUIStyle.none));
            e.Throws<NullReferenceException>("a copy of null", () => new GUIStyle(null));
            e.Throws<NullReferenceException>("a null state", () => { a.normal = null; });
            // Made without a constructor, as a deserializer may: no native record behind them.
            GUIStyleState bareState = (GUIStyleState)FormatterServices.GetUninitializedObject(typeof(GUIStyleState));
            e.Throws<NullReferenceException>("a state without a record", () => { a.normal = bareState; });
            RectOffset bareOffset = (RectOffset)FormatterServices.GetUninitializedObject(typeof(RectOffset));
            e.Throws<NullReferenceException>("an offset without a record", () => { a.margin = bareOffset; });
            e.Equal("the style keeps its own", "1", a.margin.left.ToString());
            return e.Report();
        }
    }
}
