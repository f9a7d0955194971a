using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using OrvixEngine;

namespace TestScripts
{
    // What the scripts saw, in order; the native tests read it with Dump.
    public static class Recorder
    {
        static List<string> s_Events = new List<string>();

        public static void Record(string e)
        {
            s_Events.Add(e);
        }

        public static string Dump()
        {
            return String.Join(",", s_Events.ToArray());
        }

        public static void Clear()
        {
            s_Events.Clear();
        }
    }

    // Static probes the native tests call by name.
    public static class Probes
    {
        // Float intermediates keep double precision when the runtime's float32 mode is off.
        public static float FloatIntermediate()
        {
            float a = 16777216f;
            float b = 1f;
            return a + b - a;
        }

        public static string FormatFloat()
        {
            return (1.5f).ToString();
        }

        public static int UnhandledExceptionHandlerCount()
        {
            FieldInfo field = typeof(AppDomain).GetField("UnhandledException", BindingFlags.Instance | BindingFlags.NonPublic);
            Delegate handlers = field != null ? (Delegate)field.GetValue(AppDomain.CurrentDomain) : null;
            return handlers != null ? handlers.GetInvocationList().Length : 0;
        }

        public static void Throw()
        {
            throw new InvalidOperationException("thrown by the probe");
        }

        public static string Echo(string text)
        {
            return text;
        }

        public static int Add(int a, int b)
        {
            return a + b;
        }

        // The widest call native code makes: ten arguments, each weighted by its place.
        public static int WeightedSum(int a0, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9)
        {
            return a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8 + 10 * a9;
        }

        public static bool IsTrue(bool value)
        {
            return value;
        }

        public static object Keep;
    }

    // The engine-object rules, run on an object the test made natively.
    public static class ObjectSemantics
    {
        static string Outcome(Action action)
        {
            try
            {
                action();
                return "ok";
            }
            catch (Exception e)
            {
                return e.GetType().Name + "(" + e.Message + ")";
            }
        }

        public static string AfterDestroyImmediate(OrvixEngine.Object obj)
        {
            OrvixEngine.Object.DestroyImmediate(obj);
            string name = null;
            string read = Outcome(() => { name = obj.name; });
            return String.Join(";", new string[] {
                "null=" + (obj == null),
                "notnull=" + (obj != null),
                "bool=" + (obj ? "true" : "false"),
                "id=" + obj.GetInstanceID(),
                "hash=" + obj.GetHashCode(),
                "text=" + obj.ToString(),
                "name=" + read,
                "equalsString=" + obj.Equals("text"),
            });
        }

        public static bool DestroyedObjectsAreEqual(OrvixEngine.Object a, OrvixEngine.Object b)
        {
            OrvixEngine.Object.DestroyImmediate(a);
            OrvixEngine.Object.DestroyImmediate(b);
            return a == b && !ReferenceEquals(a, b);
        }

        public static string InstantiateNull()
        {
            return Outcome(() => OrvixEngine.Object.Instantiate(null));
        }

        // The calls scripts make every frame, on a destroyed object: each
        // raises the missing-object error at the call, not later.
        public static string PerFrameCallsAfterDestroy()
        {
            var go = new GameObject("Gone", typeof(RectTransform));
            var rect = (RectTransform)go.transform;
            Component component = rect;
            OrvixEngine.Object.DestroyImmediate(go);
            var outcomes = new List<string>();
            outcomes.Add(Outcome(() => Sink(rect.position)));
            outcomes.Add(Outcome(() => { rect.position = Vector3.one; }));
            outcomes.Add(Outcome(() => Sink(rect.localScale)));
            outcomes.Add(Outcome(() => Sink(rect.sizeDelta)));
            outcomes.Add(Outcome(() => { rect.sizeDelta = Vector2.one; }));
            outcomes.Add(Outcome(() => Sink(rect.rect)));
            outcomes.Add(Outcome(() => Sink(component.transform)));
            outcomes.Add(Outcome(() => Sink(component.gameObject)));
            outcomes.Add(Outcome(() => Sink(component.GetComponent<OrvixEngine.Transform>())));
            outcomes.Add(Outcome(() => Sink(go.GetComponent<OrvixEngine.Transform>())));
            return String.Join(";", outcomes.ToArray());
        }

        static void Sink(object value)
        {
        }

        // Typed look-ups of several types in turn, on a game object and on
        // its components, each answering its own type.
        public static string TypedComponentLookups()
        {
            var go = new GameObject("Looked", typeof(Camera));
            Camera camera = go.GetComponent<Camera>();
            LifeCycle script = go.AddComponent<LifeCycle>();
            var found = new List<string>();
            for (int round = 0; round < 2; ++round)
            {
                found.Add((camera != null && go.GetComponent<OrvixEngine.Transform>() == go.transform).ToString());
                found.Add((camera.GetComponent<Camera>() == camera).ToString());
                found.Add((camera.GetComponent<LifeCycle>() == script).ToString());
                found.Add((go.GetComponent<Light>() == null).ToString());
                found.Add((script.GetComponent<OrvixEngine.Transform>() == go.transform).ToString());
                found.Add((go.GetComponent(new TypeDelegator(typeof(Camera))) == camera).ToString());
            }
            OrvixEngine.Object.DestroyImmediate(go);
            return String.Join(";", found.ToArray());
        }

        // Typed look-ups keep answering what the object holds now, across
        // components added and destroyed between calls, and tell apart two
        // script types of one name in different namespaces.
        public static string TypedLookupsFollowTheObject()
        {
            var go = new GameObject("Follow");
            OrvixEngine.Transform transform = go.transform;
            var found = new List<string>();
            for (int round = 0; round < 2; ++round)
            {
                found.Add((go.GetComponent<Light>() == null && transform.GetComponent<Behaviour>() == null).ToString());
                Light light = go.AddComponent<Light>();
                found.Add((go.GetComponent<Light>() == light && transform.GetComponent<Behaviour>() == light).ToString());
                OrvixEngine.Object.DestroyImmediate(light);
                found.Add(((object)go.GetComponent<Light>() == null && (object)transform.GetComponent<Behaviour>() == null).ToString());
                LookupA.Twin a = go.AddComponent<LookupA.Twin>();
                found.Add(((object)go.GetComponent<LookupB.Twin>() == null && transform.GetComponent<LookupA.Twin>() == a).ToString());
                LookupB.Twin b = go.AddComponent<LookupB.Twin>();
                found.Add((go.GetComponent<LookupA.Twin>() == a && transform.GetComponent<LookupB.Twin>() == b).ToString());
                OrvixEngine.Object.DestroyImmediate(a);
                found.Add(((object)go.GetComponent<LookupA.Twin>() == null && go.GetComponent<LookupB.Twin>() == b).ToString());
                OrvixEngine.Object.DestroyImmediate(b);
            }
            OrvixEngine.Object.DestroyImmediate(go);
            return String.Join(";", found.ToArray());
        }

        public static string InstantiateDestroyed(OrvixEngine.Object obj)
        {
            OrvixEngine.Object.DestroyImmediate(obj);
            return Outcome(() => OrvixEngine.Object.Instantiate(obj));
        }

        public static int HideFlagsRoundTrip(OrvixEngine.Object obj, int value)
        {
            obj.hideFlags = (HideFlags)value;
            return (int)obj.hideFlags;
        }

        public static bool FindObjectsOfTypeNull()
        {
            return OrvixEngine.Object.FindObjectsOfType(null) == null;
        }

        public static int CountOfType(Type type)
        {
            OrvixEngine.Object[] found = OrvixEngine.Object.FindObjectsOfType(type);
            return found != null ? found.Length : -1;
        }

        public static string NameOf(OrvixEngine.Object obj)
        {
            return obj.name;
        }

        public static string TextOf(OrvixEngine.Object obj)
        {
            return obj.ToString();
        }

        public static string SameWrapperTwice(Component component)
        {
            return (ReferenceEquals(component.transform, component.transform) ? "same" : "different") + ":" + component.transform.GetType().FullName;
        }

        public static string DestroyLater(OrvixEngine.Object obj)
        {
            OrvixEngine.Object.Destroy(obj);
            return obj == null ? "gone" : "alive";
        }

        // A name or text read again is the same string while the object keeps it:
        // a rename, a component following its object's rename, a non-ASCII
        // name and objects enough to share the name slots each read their own.
        public static string NameReads()
        {
            var go = new GameObject("Named");
            string first = go.name;
            bool same = ReferenceEquals(first, go.name);
            go.name = "Renamed";
            string renamed = go.name;
            OrvixEngine.Transform t = go.transform;
            string followed = t.name;
            go.name = "Again";
            string followedAgain = t.name;
            go.name = "\u00dcn\u00efcode";
            bool wide = go.name == "\u00dcn\u00efcode" && go.name == "\u00dcn\u00efcode";
            go.name = "Renamed";
            bool back = go.name == "Renamed";
            string text = go.ToString();
            bool sameText = ReferenceEquals(text, go.ToString());
            go.name = "Again";
            bool textFollows = text.StartsWith("Renamed (") && go.ToString().StartsWith("Again (");
            var many = new GameObject[300];
            for (int i = 0; i < many.Length; i++)
                many[i] = new GameObject("n" + i);
            int wrong = 0;
            for (int round = 0; round < 2; round++)
            {
                for (int i = 0; i < many.Length; i++)
                {
                    if (many[i].name != "n" + i)
                        wrong++;
                }
            }
            return same + ";" + first + ";" + renamed + ";" + followed + ";" + followedAgain + ";" + wide + ";" + back +
                   ";" + sameText + ";" + textFollows + ";" + wrong;
        }

        public static string CloneName(OrvixEngine.Object obj)
        {
            return OrvixEngine.Object.Instantiate(obj).name;
        }

        public static int CountLifeCycles(bool includingAssets)
        {
            OrvixEngine.Object[] found = includingAssets ? OrvixEngine.Object.FindObjectsOfTypeIncludingAssets(typeof(LifeCycle))
                                                         : OrvixEngine.Object.FindObjectsOfType(typeof(LifeCycle));
            return found.Length;
        }

        public static string TypedFind()
        {
            LifeCycle[] typed = OrvixEngine.Object.FindObjectsOfType<LifeCycle>();
            LifeCycle first = OrvixEngine.Object.FindObjectOfType<LifeCycle>();
            return typed.Length + ":" + (first != null ? first.name : "none") + ":" + typed.GetType().Name;
        }

        public static string Destroyers()
        {
            return Outcome(() => { OrvixEngine.Object.Destroy(null); OrvixEngine.Object.DontDestroyOnLoad(null); });
        }
    }
}

namespace TestScripts
{
    public static class Services
    {
        public static string CreateAssetByType()
        {
            TestAsset asset = ScriptableObject.CreateInstance<TestAsset>();
            return asset != null ? "made:" + asset.GetInstanceID() : "none";
        }

        public static string CreateAssetByName(string name)
        {
            ScriptableObject asset = ScriptableObject.CreateInstance(name);
            return asset != null ? "made:" + asset.GetType().Name : "none";
        }

        public static string CreateAssetWithNew()
        {
            TestAsset asset = new TestAsset();
            return (asset != null ? "usable" : "null") + ":" + (asset.GetInstanceID() != 0);
        }

        public static string TryInvokeRates(Invoker invoker)
        {
            string result = "";
            foreach (float rate in new float[] { 0.000005f, 0.00001f, -1f, 0f, 0.0000101f, float.NaN })
                result += (result.Length == 0 ? "" : ";") + invoker.Try(rate);
            invoker.CancelInvoke();
            return result;
        }

        public static string InvokeNames(Invoker invoker)
        {
            invoker.Invoke("Tick", 100f);
            string result = invoker.IsInvoking("Tick") + "," + invoker.IsInvoking("tick") + "," + invoker.IsInvoking();
            invoker.CancelInvoke("tick");
            result += ";" + invoker.IsInvoking("Tick");
            invoker.CancelInvoke("Tick");
            result += ";" + invoker.IsInvoking("Tick") + "," + invoker.IsInvoking();
            return result;
        }

        public static void InvokeSoon(Invoker invoker)
        {
            invoker.Invoke("Tick", 0f);
        }

        public static string EnabledStates(Behaviour behaviour)
        {
            string result = behaviour.enabled + "," + behaviour.isActiveAndEnabled;
            behaviour.enabled = false;
            result += ";" + behaviour.enabled + "," + behaviour.isActiveAndEnabled;
            behaviour.enabled = true;
            return result + ";" + behaviour.enabled + "," + behaviour.isActiveAndEnabled;
        }

        public static string GUILayoutFlag(MonoBehaviour behaviour)
        {
            string result = behaviour.useGUILayout.ToString();
            behaviour.useGUILayout = false;
            return result + "," + behaviour.useGUILayout;
        }

        public static string ComponentLinks(Component component)
        {
            return component.gameObject.name + "," + component.transform.name + "," + component.CompareTag("Untagged");
        }

        public static string CompareUnknownTag(Component component)
        {
            try
            {
                component.CompareTag("NoSuchTag");
                return "no exception";
            }
            catch (OrvixException e)
            {
                return e.Message;
            }
        }

        public static string LogWriter()
        {
            OrvixLogWriter.Init();
            Console.Write("abc");
            Console.Write('d');
            Console.Out.Write((string)null);
            Console.WriteLine();
            return "written";
        }

        static int s_Calls;

        static void First(string text) { s_Calls++; Recorder.Record("First:" + text); }
        static void Fails(string text) { throw new InvalidOperationException("listener failed"); }
        static void Second(string text) { Recorder.Record("Second:" + text); }

        public static string InvokeListeners()
        {
            Type type = typeof(Services);
            BindingFlags flags = BindingFlags.Static | BindingFlags.NonPublic;
            RuntimeMethodHandle[] handles = new RuntimeMethodHandle[] {
                type.GetMethod("First", flags).MethodHandle,
                type.GetMethod("Fails", flags).MethodHandle,
                type.GetMethod("Second", flags).MethodHandle
            };
            GCHandle handle = GCHandle.Alloc(handles);
            WeakListenerBindings.InvokeCallbacks(new object(), handle, new object[] { "x" });
            WeakListenerBindings.InvokeCallbacks(null, handle, new object[] { "y" });
            handle.Free();
            return Recorder.Dump();
        }

        public static string EventIds()
        {
            string a = OrvixEventQueueSystem.MakeEventId("Payload");
            string b = OrvixEventQueueSystem.MakeEventId("Payload");
            return (a != b) + "," + a.Contains("Payload") + "," + (OrvixEventQueueSystem.GetGlobalEventQueue() == IntPtr.Zero)
                   + "," + StringFormatHelper.FormatString("{0}-{1}", 1, "b") + "," + StringFormatHelper.FormatString("plain");
        }
    }
}

namespace TestScripts
{
    public static class Reflection
    {
        // Every extern method (internal call) of the engine assembly, by its
        // internal-call name, one per line.
        public static string EngineInternalCalls()
        {
            BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly;
            List<string> names = new List<string>();
            foreach (Type type in typeof(OrvixEngine.Object).Assembly.GetTypes())
            {
                string typeName = type.FullName.Replace('+', '/');
                List<MethodBase> members = new List<MethodBase>();
                members.AddRange(type.GetMethods(all));
                members.AddRange(type.GetConstructors(all));
                foreach (MethodBase method in members)
                {
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0)
                        names.Add(typeName + "::" + method.Name);
                }
            }
            names.Sort(StringComparer.Ordinal);
            return String.Join("\n", names.ToArray());
        }
    }
}

namespace TestScripts
{
    public class Marker
    {
        public int id;
        public Marker(int i) { id = i; }
    }

    public struct MarkerPair
    {
        public Marker inner;
        public int count;
    }

    public class Holder
    {
        public Marker a;
        public Marker b;
        public MarkerPair pair;
        public object[] many;
    }

    public enum SmallEnum : byte { One = 1 }

    public class TagAttribute : Attribute
    {
    }

    [Tag]
    public class Fields
    {
        public int number;
        [SerializeField] string text = "t";
        public static int shared;
        public SmallEnum small;
        public List<int> list = new List<int> { 1, 2 };

        public override string ToString() { return "Fields" + text; }

        [Obsolete]
        public int Twice(int value) { return value * 2; }
    }

    public static class LivenessGraph
    {
        public static Holder Root;
        public static Marker[] Big;
        static MarkerPair s_Pair;

        // 1 + 1 (the pair) + `big` markers reachable from statics, one of
        // them along two paths, and one in a static value type.
        public static void Build(int big)
        {
            Marker shared = new Marker(1);
            Root = new Holder { a = shared, b = shared, pair = new MarkerPair { inner = new Marker(2) } };
            Big = new Marker[big];
            for (int i = 0; i < big; ++i)
                Big[i] = new Marker(100 + i);
            s_Pair.inner = new Marker(3);
            Root.many = new object[] { shared, "text", Big };
        }

        // Reachable only from what the caller keeps: three new markers and one
        // that the statics reach too.
        public static Holder Detached()
        {
            return new Holder { a = new Marker(10), b = new Marker(11), pair = new MarkerPair { inner = Root.a },
                                many = new object[] { new Marker(12) } };
        }

        public static object[] ManyReferences(int count)
        {
            object[] array = new object[count];
            for (int i = 0; i < count; ++i)
                array[i] = new Holder { a = new Marker(i) };
            return array;
        }
    }
}

namespace TestScripts
{
    // Start-up methods the tests list in the start-up manager.
    public static class Boot
    {
        static void First() { Recorder.Record("First"); }
        static void Second() { Recorder.Record("Second"); }
        static void Fails() { throw new InvalidOperationException("boot failed"); }
        static void TakesOne(int value) { Recorder.Record("TakesOne"); }
    }
}

// Two script types of one name, for the typed look-ups.
namespace TestScripts.LookupA
{
    public class Twin : MonoBehaviour
    {
    }
}

namespace TestScripts.LookupB
{
    public class Twin : MonoBehaviour
    {
    }
}
