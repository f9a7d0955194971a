using System;
using System.Collections.Generic;
using OrvixEngine;

#pragma warning disable 67, 169, 414, 649

namespace TestScripts
{
    // Scripts whose serialized fields the native tests write, read and describe.
    public class BoolThenInt : MonoBehaviour
    {
        public bool b = true;
        public int i = 0x01020304;
    }

    public class OneChar : MonoBehaviour
    {
        public char c = 'A';
    }

    public class NullString : MonoBehaviour
    {
        public string s;
    }

    public class ThreeBytes : MonoBehaviour
    {
        public byte[] bytes = { 1, 2, 3 };
    }

    public class TwoStrings : MonoBehaviour
    {
        public List<string> list = new List<string> { "a", "bc" };
    }

    public class PoseOnly : MonoBehaviour
    {
        public Matrix4x4 pose;

        PoseOnly()
        {
            pose.m01 = 1.0f; // row 0, column 1
            pose.m10 = 2.0f; // row 1, column 0
            pose.m33 = 3.0f;
        }
    }

    public class FieldRules : MonoBehaviour
    {
        public int visible = 1;
        [SerializeField] int marked = 2;
        int hidden = 3;
        public static int shared = 4;
        public readonly int fixedValue = 5;
        [NonSerialized] public int skipped = 6;
        public event Action changed;
        public Action callback;
        public FieldRules self;
    }

    [SerializePrivateVariables]
    public class PrivateVariables : MonoBehaviour
    {
        int kept = 7;
    }

    public class BaseFields : MonoBehaviour
    {
        public int first = 1;
    }

    public class DerivedFields : BaseFields
    {
        public float second = 2.0f;
    }

    [Serializable]
    public class Unit : ISerializationCallbackReceiver
    {
        public string name = "";
        public int hp;
        public Vector3 position;
        public List<int> tags = new List<int>();

        public void OnBeforeSerialize() { Recorder.Record("unit-before:" + name); }
        public void OnAfterDeserialize() { Recorder.Record("unit-after:" + name); }

        public override string ToString()
        {
            return name + "/" + hp + "/" + position.x + ":" + position.y + ":" + position.z + "/" + String.Join(".", tags.ConvertAll(t => t.ToString()).ToArray());
        }
    }

    [Serializable]
    public struct Cell
    {
        public int x;
        public int y;
    }

    public class Roster : MonoBehaviour
    {
        public Cell[] cells = { new Cell { x = 1, y = 2 } };
    }

    // A class with no serialized fields: its elements take no bytes, so only
    // the count stands in the data.
    [Serializable]
    public class Hollow
    {
        public static int made;
        public Hollow() { ++made; }
    }

    // An enum of a width fields cannot be stored in, declared inside its class.
    public class NestedWideEnum : MonoBehaviour
    {
        public enum Wide : long { One = 1 }
        public Wide wide;
        public int after = 3;
    }

    public class Hollows : MonoBehaviour
    {
        public Hollow[] items = { new Hollow(), new Hollow() };
        public int after = 7;

        public string Made() { return Hollow.made.ToString(); }
    }

    public class Squad : MonoBehaviour, ISerializationCallbackReceiver
    {
        public Unit leader;
        public List<Unit> units = new List<Unit>();
        public Unit[] reserves;
        public Cell home;
        public Cell[] path;
        public Color32 banner;
        public double morale;
        public Matrix4x4 pose;
        public Component target;

        public void OnBeforeSerialize() { Recorder.Record("squad-before"); }
        public void OnAfterDeserialize() { Recorder.Record("squad-after"); }

        public void Fill(Component t)
        {
            leader = new Unit { name = "Ada", hp = 30, position = new Vector3(1, 2, 3) };
            leader.tags.Add(7);
            units.Add(new Unit { name = "Bo", hp = 12 });
            units.Add(new Unit { name = "Cy", hp = 9 });
            units[1].tags.AddRange(new[] { 1, 2, 3 });
            reserves = new[] { new Unit { name = "Di", hp = 4 } };
            home = new Cell { x = -3, y = 8 };
            path = new[] { new Cell { x = 1, y = 1 }, new Cell { x = 2, y = 1 } };
            banner = new Color32(10, 20, 30, 40);
            morale = 0.75;
            pose = Matrix4x4.identity;
            pose.m03 = 5.0f;
            target = t;
        }

        public string Describe()
        {
            string text = (leader == null ? "null" : leader.ToString()) + ";";
            foreach (Unit u in units)
                text += u + ",";
            text += ";" + (reserves == null ? "null" : reserves.Length + ":" + reserves[0]) + ";";
            text += home.x + ":" + home.y + ";" + (path == null ? "null" : path.Length + ":" + path[1].x) + ";";
            text += banner.r + "." + banner.g + "." + banner.b + "." + banner.a + ";" + morale + ";" + pose.m03 + ":" + pose.m30 + ";";
            text += target == null ? "none" : target.name;
            return text;
        }
    }

    [Serializable]
    public class Link
    {
        public Link2 next;
    }

    [Serializable]
    public class Link2
    {
        public Link next;
    }

    public class Chain : MonoBehaviour
    {
        public Link head;
    }

    public class Enemy : MonoBehaviour
    {
    }

    public class Values : MonoBehaviour
    {
        public bool b;
        public int i;
        public string s;
        public Color32 c;
        public LayerMask mask;
        public Rect area;
        public Vector3 v;
        public Enemy target;
        public Enemy[] targets;
        public double d;
        public int[] five = new int[5];
    }

    // Arrays of the narrow rows and of an engine value type.
    public class ArrayRows : MonoBehaviour
    {
        public byte[] bytes;
        public bool[] flags;
        public sbyte[] signed;
        public short[] shorts;
        public Vector3[] points;
    }

    public class OffsetOnly : MonoBehaviour
    {
        public RectOffset offset = new RectOffset(1, 2, 3, -4);
    }

    public class StyleOnly : MonoBehaviour
    {
        public GUIStyle style;
    }

    // Fields whose managed objects wrap native values.
    public class Looks : MonoBehaviour
    {
        public AnimationCurve curve = new AnimationCurve();
        public Gradient gradient = new Gradient();
        public RectOffset offset = new RectOffset(1, 2, 3, 4);
        public GUIStyle style;
        public AnimationCurve[] curves;
        public List<RectOffset> offsets = new List<RectOffset>();
        public GUIStyle[] styles;
        public List<Gradient> gradients;
        [NonSerialized] public GUIStyleState rememberedState;

        public void Fill()
        {
            curve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(2, 3, 0.5f, -0.5f));
            curve.preWrapMode = WrapMode.Loop;
            curve.postWrapMode = WrapMode.PingPong;
            gradient.SetKeys(new[] { new GradientColorKey(Color.red, 0), new GradientColorKey(Color.blue, 1) },
                             new[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0.2f, 0.6f), new GradientAlphaKey(0.5f, 1) });
            style = new GUIStyle();
            style.name = "button";
            style.normal.textColor = new Color(0.25f, 0.5f, 0.75f, 1);
            style.onActive.textColor = Color.green;
            style.border = new RectOffset(5, 6, 7, 8);
            style.overflow.bottom = -2;
            style.fontSize = 14;
            style.fontStyle = FontStyle.Italic;
            style.alignment = TextAnchor.MiddleRight;
            style.wordWrap = true;
            style.richText = false;
            style.clipping = TextClipping.Clip;
            style.imagePosition = ImagePosition.TextOnly;
            style.contentOffset = new Vector2(1.5f, -2.5f);
            style.fixedWidth = 40;
            style.fixedHeight = 12;
            style.stretchWidth = false;
            style.stretchHeight = true;
            curves = new[] { AnimationCurve.Linear(0, 0, 1, 2), null, new AnimationCurve() };
            offsets.Add(new RectOffset(9, 8, 7, 6));
            GUIStyle second = new GUIStyle();
            second.name = "label";
            styles = new[] { second, new GUIStyle(style) };
            gradients = new List<Gradient> { new Gradient() };
        }

        [NonSerialized] public GUIStyleState[] rememberedStates;

        public void RememberState()
        {
            rememberedState = style != null ? style.normal : null;
            rememberedStates = styles != null ? Array.ConvertAll(styles, s => s.onNormal) : null;
        }

        // Whether the style and each style of the array made new state wrappers.
        public string StateRebuilt()
        {
            string text = (style != null && !ReferenceEquals(rememberedState, style.normal)).ToString();
            for (int i = 0; rememberedStates != null && i < styles.Length; ++i)
                text += "," + !ReferenceEquals(rememberedStates[i], styles[i].onNormal);
            return text;
        }

        // What scripts see of the style's normal background and font.
        public string References()
        {
            return (style.normal.background == null ? "none" : "texture") + "," + (style.font == null ? "none" : "font");
        }

        static string Of(AnimationCurve c)
        {
            if (c == null)
                return "null";
            string text = c.preWrapMode + "/" + c.postWrapMode + ":";
            foreach (Keyframe k in c.keys)
                text += k.time + "," + k.value + "," + k.inSlope + "," + k.outSlope + " ";
            return text;
        }

        static string Of(Gradient g)
        {
            if (g == null)
                return "null";
            string text = "";
            foreach (GradientColorKey k in g.colorKeys)
                text += k.color.r + "." + k.color.g + "." + k.color.b + "@" + k.time + " ";
            foreach (GradientAlphaKey k in g.alphaKeys)
                text += k.alpha + "@" + k.time + " ";
            return text;
        }

        static string Of(RectOffset o)
        {
            return o == null ? "null" : o.left + "." + o.right + "." + o.top + "." + o.bottom;
        }

        static string Of(GUIStyle s)
        {
            if (s == null)
                return "null";
            return s.name + "|" + s.normal.textColor + "|" + s.onActive.textColor + "|" + Of(s.border) + "|" + Of(s.overflow) + "|" +
                   s.fontSize + "." + s.fontStyle + "." + s.alignment + "." + s.wordWrap + "." + s.richText + "." + s.clipping + "." +
                   s.imagePosition + "|" + s.contentOffset + "|" + s.fixedWidth + "x" + s.fixedHeight + "|" + s.stretchWidth + "." +
                   s.stretchHeight;
        }

        public string Describe()
        {
            string text = Of(curve) + ";" + Of(gradient) + ";" + Of(offset) + ";" + Of(style) + ";";
            text += curves == null ? "null" : curves.Length + ":" + Of(curves[0]) + "+" + Of(curves[1]) + "+" + Of(curves[2]);
            text += ";" + offsets.Count + ":" + (offsets.Count > 0 ? Of(offsets[0]) : "");
            text += ";" + (styles == null ? "null" : styles.Length + ":" + Of(styles[0]) + "+" + Of(styles[1]));
            text += ";" + (gradients == null ? "null" : gradients.Count + ":" + Of(gradients[0]));
            return text;
        }
    }
}
