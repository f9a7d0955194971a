using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using Object = OrvixEngine.Object;

namespace TestScripts
{
    public class SceneMarker : MonoBehaviour
    {
    }

    public class OtherSceneMarker : MonoBehaviour
    {
    }

    // Checks of the managed game objects, components and transforms; each
    // returns its failed expectations ("" when all held).
    public static class SceneChecks
    {
        static GameObject Parent(string name, int children)
        {
            GameObject go = new GameObject(name);
            for (int i = 0; i < children; i++)
                new GameObject(name + i).transform.SetParent(go.transform, false);
            return go;
        }

        static void ExpectMessage<E>(Expect e, string what, string message, Action action) where E : Exception
        {
            try
            {
                action();
                e.True(what + " raises " + typeof(E).Name, false);
            }
            catch (E thrown)
            {
                e.Equal(what + " message", message, thrown.Message);
            }
            catch (Exception other)
            {
                e.Equal(what + " exception", typeof(E).Name, other.GetType().Name);
            }
        }

        public static string GameObjects()
        {
            Expect e = new Expect();
            GameObject plain = new GameObject();
            e.Equal("default name", "New Game Object", plain.name);
            e.True("has a transform", plain.transform != null);
            e.True("GetComponent<OrvixEngine.Transform>", plain.GetComponent<OrvixEngine.Transform>() == plain.transform);
            e.True("GetComponent(type)", plain.GetComponent(typeof(OrvixEngine.Transform)) == plain.transform);
            e.True("GetComponent(name)", plain.GetComponent("Transform") == plain.transform);
            e.True("absent GetComponent<T>", plain.GetComponent<SceneMarker>() == null);
            e.True("absent GetComponent(type)", plain.GetComponent(typeof(SceneMarker)) == null);
            e.True("absent GetComponent(name)", plain.GetComponent("SceneMarker") == null);
            e.True("gameObject of a transform", plain.transform.gameObject == plain);

            GameObject withScripts = new GameObject("Scripted", typeof(SceneMarker), typeof(OtherSceneMarker));
            e.Equal("named", "Scripted", withScripts.name);
            e.Equal("components in order", 3, withScripts.GetComponents(typeof(Component)).Length);
            e.True("component lookup by script type", withScripts.GetComponent<SceneMarker>() != null);
            e.True("derived types match", withScripts.GetComponent<MonoBehaviour>() == withScripts.GetComponent<SceneMarker>());
            SceneMarker[] typed = withScripts.GetComponents<SceneMarker>();
            e.Equal("typed array", 1, typed.Length);
            e.True("AddComponent<T>", withScripts.AddComponent<SceneMarker>() != null);

            // Lists end with exactly what was found.
            List<Component> results = new List<Component>();
            results.Add(plain.transform);
            results.Add(plain.transform);
            results.Add(plain.transform);
            results.Add(plain.transform);
            withScripts.GetComponents(typeof(SceneMarker), results);
            e.Equal("list holds the found", 2, results.Count);
            e.True("list order", results[0] == withScripts.GetComponent<SceneMarker>());
            plain.GetComponents(typeof(SceneMarker), results);
            e.Equal("list ends empty", 0, results.Count);
            List<SceneMarker> typedList = new List<SceneMarker>();
            withScripts.GetComponent<SceneMarker>().GetComponents<SceneMarker>(typedList);
            e.Equal("component list lookup", 2, typedList.Count);
            ExpectMessage<ArgumentException>(e, "null type", "Type cannot be null.", delegate { plain.GetComponents((Type)null); });

            // Children and parents.
            GameObject root = Parent("Root", 2);
            GameObject leaf = root.transform.GetChild(1).gameObject;
            leaf.AddComponent<SceneMarker>();
            root.AddComponent<SceneMarker>();
            e.True("GetComponentInChildren", root.GetComponentInChildren<SceneMarker>() == root.GetComponent<SceneMarker>());
            e.Equal("GetComponentsInChildren", 2, root.GetComponentsInChildren<SceneMarker>().Length);
            Component[] parents = leaf.GetComponentsInParent(typeof(SceneMarker));
            e.Equal("GetComponentsInParent", 2, parents.Length);
            e.True("own components first", parents[0] == leaf.GetComponent<SceneMarker>());
            e.True("GetComponentInParent", leaf.GetComponentInParent<SceneMarker>() == leaf.GetComponent<SceneMarker>());
            leaf.SetActive(false);
            e.Equal("inactive skipped", 1, root.GetComponentsInChildren<SceneMarker>().Length);
            e.Equal("inactive included", 2, root.GetComponentsInChildren<SceneMarker>(true).Length);
            e.False("activeSelf", leaf.activeSelf);
            root.SetActive(false);
            e.True("inactive object finds nothing in children", root.GetComponentInChildren(typeof(SceneMarker)) == null);
            e.True("a child of an inactive object is inactive", !root.transform.GetChild(0).gameObject.activeInHierarchy);
            root.SetActive(true);

            // Layers, tags and finding.
            int oldLayer = plain.layer;
            plain.layer = 32;
            e.Equal("layer 32 refused", oldLayer, plain.layer);
            plain.layer = -1;
            e.Equal("layer -1 refused", oldLayer, plain.layer);
            plain.layer = 5;
            e.Equal("layer 5", 5, plain.layer);
            e.Equal("empty find by tag", 0, GameObject.FindGameObjectsWithTag("Finish").Length);
            e.True("no first by tag", GameObject.FindGameObjectWithTag("Finish") == null);
            plain.tag = "Finish";
            e.Equal("tag", "Finish", plain.tag);
            e.True("CompareTag", plain.CompareTag("Finish"));
            e.True("component tag", plain.transform.tag == "Finish" && plain.transform.CompareTag("Finish"));
            GameObject[] tagged = GameObject.FindGameObjectsWithTag("Finish");
            e.True("find by tag", tagged.Length == 1 && tagged[0] == plain);
            plain.transform.tag = "Respawn";
            e.Equal("component sets the tag", "Respawn", plain.tag);
            ExpectMessage<OrvixException>(e, "undefined tag", "Tag: Nope is not defined.", delegate { GameObject.FindGameObjectsWithTag("Nope"); });
            ExpectMessage<NullReferenceException>(e, "null tag", "Tag: tag name is null.", delegate { plain.CompareTag(null); });
            e.True("Find by name", GameObject.Find("Scripted") == withScripts);
            e.True("Find path", GameObject.Find("/Root/Root0") == root.transform.GetChild(0).gameObject && GameObject.Find("/Root/Root1") == null);
            e.True("Find /", GameObject.Find("/") == null);
            e.True("Find empty", GameObject.Find("") == null);
            e.False("isStatic", plain.isStatic);
            plain.isStatic = true;
            e.False("isStatic stays false", plain.isStatic);

            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            e.Equal("primitive name", "Cube", cube != null ? cube.name : "none");
            e.True("unknown primitive", GameObject.CreatePrimitive((PrimitiveType)6) == null);
            e.True("a type that is no component", plain.AddComponent(typeof(string)) == null);

            GameObject doomed = new GameObject("Doomed");
            OrvixEngine.Transform doomedTransform = doomed.transform;
            Object.DestroyImmediate(doomed);
            ExpectMessage<NullReferenceException>(e, "destroyed game object", "", delegate { int l = doomed.layer; l++; });
            ExpectMessage<NullReferenceException>(e, "destroyed transform", "", delegate { Vector3 p = doomedTransform.position; p.x++; });
            return e.Report();
        }

        public static string Transforms()
        {
            Expect e = new Expect();
            GameObject parent = Parent("Parent", 3);
            OrvixEngine.Transform t = parent.transform;
            ExpectMessage<OrvixException>(e, "GetChild(3)", "Transform child out of bounds", delegate { t.GetChild(3); });
            ExpectMessage<OrvixException>(e, "GetChild(-1)", "Transform child out of bounds", delegate { t.GetChild(-1); });

            // The child enumerator.
            int count = 0;
            foreach (OrvixEngine.Transform child in t)
            {
                e.True("sibling order " + count, child == t.GetChild(count));
                count++;
            }
            e.Equal("enumerates three", 3, count);
            IEnumerator walk = t.GetEnumerator();
            walk.MoveNext();
            walk.MoveNext();
            walk.Reset();
            walk.MoveNext();
            e.True("Reset starts again", (OrvixEngine.Transform)walk.Current == t.GetChild(0));
            t.GetChild(2).SetParent(null);
            e.False("detaching shortens the walk", walk.MoveNext() && walk.MoveNext());

            // Rotations.
            GameObject a = new GameObject("A");
            GameObject b = new GameObject("B");
            a.transform.Rotate(0f, 90f, 0f);
            a.transform.Rotate(0f, 90f, 0f);
            b.transform.Rotate(0f, 180f, 0f);
            e.True("Rotate twice equals once", a.transform.rotation == b.transform.rotation);
            GameObject c = new GameObject("C");
            GameObject d = new GameObject("D");
            c.transform.Rotate(new Vector3(10f, 20f, 30f), Space.World);
            d.transform.Rotate(new Vector3(10f, 20f, 30f), Space.Self);
            e.True("World equals Self on an unrotated root", c.transform.rotation == d.transform.rotation);
            // A world-space turn of a rotated transform: r * ((r^-1 * q) * r), in that
            // grouping, at unit length.
            GameObject turned = new GameObject("Turned");
            GameObject expected = new GameObject("Expected");
            Vector3[] starts = { new Vector3(17f, 41f, 73f), new Vector3(-33f, 12.5f, 101f), new Vector3(80f, -140f, 7f) };
            Vector3[] turns = { new Vector3(10f, 20f, 30f), new Vector3(3.25f, -71f, 0.5f), new Vector3(0f, 33.3f, -12f) };
            for (int i = 0; i < starts.Length; ++i)
            {
                turned.transform.rotation = Quaternion.FromEulerDegrees(starts[i]);
                Quaternion r = turned.transform.rotation;
                Quaternion q = Quaternion.FromEulerDegrees(turns[i]);
                Quaternion product = r * ((Quaternion.Inverse(r) * q) * r);
                float length = Mathf.Sqrt(Quaternion.Dot(product, product));
                expected.transform.rotation = new Quaternion(product.x / length, product.y / length, product.z / length,
                                                             product.w / length);
                turned.transform.Rotate(turns[i], Space.World);
                Quaternion got = turned.transform.rotation, want = expected.transform.rotation;
                e.True("world turn " + i, got.x == want.x && got.y == want.y && got.z == want.z && got.w == want.w);
            }

            GameObject orbit = new GameObject("Orbit");
            orbit.transform.position = new Vector3(3f, 1f, 2f);
            orbit.transform.rotation = Quaternion.AngleAxis(30f, Vector3.up);
            Quaternion before = orbit.transform.rotation;
            orbit.transform.RotateAround(new Vector3(1f, 0f, 0f), new Vector3(0f, 1f, 1f), 360f);
            e.Near("RotateAround 360 position", new Vector3(3f, 1f, 2f), orbit.transform.position, 1e-4f);
            e.Near("RotateAround 360 rotation", 0f, Quaternion.Angle(orbit.transform.rotation, before), 0.05f);
            orbit.transform.RotateAround(new Vector3(0f, 0f, 0f), Vector3.up, 90f);
            e.Near("RotateAround quarter", new Vector3(2f, 1f, -3f), orbit.transform.position, 1e-4f);

            // Directions, translation and look-at.
            GameObject mover = new GameObject("Mover");
            mover.transform.rotation = Quaternion.AngleAxis(90f, Vector3.up);
            mover.transform.Translate(new Vector3(0f, 0f, 1f));
            e.Near("Translate local", new Vector3(1f, 0f, 0f), mover.transform.position, 1e-6f);
            mover.transform.Translate(new Vector3(0f, 0f, 1f), Space.World);
            e.Near("Translate world", new Vector3(1f, 0f, 1f), mover.transform.position, 1e-6f);
            mover.transform.Translate(new Vector3(0f, 1f, 0f), (OrvixEngine.Transform)null);
            e.Near("Translate null transform", new Vector3(1f, 1f, 1f), mover.transform.position, 1e-6f);
            e.Near("forward", new Vector3(1f, 0f, 0f), mover.transform.forward, 1e-6f);
            mover.transform.forward = Vector3.forward;
            e.True("forward (0,0,1) is identity", mover.transform.rotation == Quaternion.identity);
            mover.transform.right = Vector3.right;
            e.True("right (1,0,0) is identity", mover.transform.rotation == Quaternion.identity);
            mover.transform.eulerAngles = new Vector3(10f, 20f, 30f);
            e.Near("eulerAngles round trip", new Vector3(10f, 20f, 30f), mover.transform.eulerAngles, 1e-3f);
            Quaternion kept = mover.transform.rotation;
            mover.transform.LookAt(mover.transform.position);
            e.True("LookAt own position changes nothing", mover.transform.rotation == kept);
            mover.transform.LookAt(mover.transform.position + Vector3.up, Vector3.up);
            e.Near("LookAt with parallel up", Vector3.up, mover.transform.forward, 1e-5f);
            mover.transform.LookAt((OrvixEngine.Transform)null);
            kept = mover.transform.rotation;
            mover.transform.RotateAroundLocal(Vector3.zero, 1f);
            e.True("RotateAroundLocal zero axis", mover.transform.rotation == kept);

            // Hierarchy.
            GameObject family = Parent("Family", 3);
            OrvixEngine.Transform ft = family.transform;
            ft.position = new Vector3(5f, 0f, 0f);
            OrvixEngine.Transform first = ft.GetChild(0);
            first.SetAsLastSibling();
            e.Equal("SetAsLastSibling", 2, first.GetSiblingIndex());
            first.SetAsFirstSibling();
            first.SetSiblingIndex(-1);
            e.Equal("SetSiblingIndex(-1)", 2, first.GetSiblingIndex());
            e.True("root", first.root == ft);
            e.True("IsChildOf parent", first.IsChildOf(ft));
            e.True("IsChildOf itself", ft.IsChildOf(ft));
            ExpectMessage<NullReferenceException>(e, "IsChildOf(null)", "", delegate { ft.IsChildOf(null); });
            e.True("Find", ft.Find("Family1") == ft.GetChild(0));
            e.True("Find missing", ft.Find("Nope") == null);
            ft.DetachChildren();
            e.Equal("DetachChildren", 0, ft.childCount);
            e.Near("world position kept", new Vector3(5f, 0f, 0f), first.position, 1e-6f);
            e.True("a root", first.parent == null);
            first.parent = ft;
            e.True("parent set", first.parent == ft);
            first.parent = null;
            e.True("parent null", first.parent == null);
            GameObject gone = new GameObject("Gone");
            first.SetParent(gone.transform);
            Object.DestroyImmediate(gone.transform.gameObject);
            e.True("destroyed with its child", first == null);
            OrvixEngine.Transform orphan = new GameObject("Orphan").transform;
            OrvixEngine.Transform dead = new GameObject("Dead").transform;
            Object.DestroyImmediate(dead.gameObject);
            orphan.SetParent(dead);
            e.True("destroyed parent makes a root", orphan.parent == null);
            orphan.localScale = new Vector3(2f, 3f, 4f);
            e.Exact("lossyScale", new Vector3(2f, 3f, 4f), orphan.lossyScale);
            e.Exact("TransformVector scales", new Vector3(2f, 3f, 4f), orphan.TransformVector(Vector3.one));
            e.Exact("TransformDirection does not", Vector3.one, orphan.TransformDirection(1f, 1f, 1f));
            orphan.position = new Vector3(1f, 1f, 1f);
            e.Exact("TransformPoint", new Vector3(3f, 4f, 5f), orphan.TransformPoint(Vector3.one));
            e.Near("InverseTransformPoint", Vector3.one, orphan.InverseTransformPoint(new Vector3(3f, 4f, 5f)), 1e-6f);
            e.Exact("localToWorldMatrix", new Vector3(3f, 4f, 5f), orphan.localToWorldMatrix.MultiplyPoint(Vector3.one));
            e.Near("worldToLocalMatrix", Vector3.one, orphan.worldToLocalMatrix.MultiplyPoint(new Vector3(3f, 4f, 5f)), 1e-6f);
            orphan.hasChanged = false;
            e.False("hasChanged cleared", orphan.hasChanged);
            orphan.localPosition = Vector3.zero;
            e.True("hasChanged set by a move", orphan.hasChanged);
            return e.Report();
        }
    }
}

namespace TestScripts
{
    public static class DebugProbes
    {
        public static void LogFive()
        {
            Debug.Log(5);
        }

        public static void LogNull()
        {
            Debug.Log(null);
        }

        public static void WarnWith(Component context)
        {
            Debug.LogWarning("careful", context);
        }

        public static void FormatTwo()
        {
            Debug.LogFormat("{0} and {1}", 3, "four");
        }

        // Each level and form once as a string, then as a builder of the same text.
        public static void EachLevelAsStringThenBuilder(Component context)
        {
            const string text = "unit 7 at (1.5, 0.0, -2.0)";
            Debug.Log(text);
            Debug.Log(new System.Text.StringBuilder(text));
            Debug.LogWarning(text);
            Debug.LogWarning(new System.Text.StringBuilder(text));
            Debug.LogError(text);
            Debug.LogError(new System.Text.StringBuilder(text));
            Debug.Log(text, context);
            Debug.Log(new System.Text.StringBuilder(text), context);
            Debug.LogWarning(text, context);
            Debug.LogWarning(new System.Text.StringBuilder(text), context);
            Debug.LogError(text, context);
            Debug.LogError(new System.Text.StringBuilder(text), context);
        }

        public static string LogErrorOfNull(Component context)
        {
            try
            {
                Debug.LogError(null, context);
                return "no exception";
            }
            catch (NullReferenceException)
            {
                return "NullReferenceException";
            }
        }

        public static string Aids()
        {
            Debug.DrawLine(Vector3.zero, Vector3.one);
            Debug.DrawRay(Vector3.zero, Vector3.one, Color.red);
            Debug.Break();
            Debug.DebugBreak();
            Debug.ClearDeveloperConsole();
            Debug.developerConsoleVisible = true;
            Debug.WriteLineToLogFile("a plain line");
            return Debug.developerConsoleVisible + "," + Debug.isDebugBuild;
        }

        public static void OpenConsole()
        {
            Debug.OpenConsoleFile();
        }

        public static void LogCaught(Component context)
        {
            try
            {
                throw new InvalidOperationException("boom");
            }
            catch (Exception caught)
            {
                Debug.LogException(caught, context);
            }
        }
    }

    [SingleComponent]
    public class SingleBase : MonoBehaviour
    {
    }

    [SingleComponent]
    public class SingleDerived : SingleBase
    {
    }

    [RequiredComponents(typeof(BoxColliderStandIn))]
    public class NeedsOne : MonoBehaviour
    {
    }

    public class PlainBase : MonoBehaviour
    {
    }

    // The same declaration on a class whose base is not MonoBehaviour.
    [RequiredComponents(typeof(BoxColliderStandIn))]
    public class NeedsOneDeeper : PlainBase
    {
    }

    [RequiredComponents(typeof(SceneMarker))]
    [RequiredComponents(typeof(SceneMarker))]
    public class NeedsTwice : MonoBehaviour
    {
    }

    [EditModeScript]
    public class EditBase : MonoBehaviour
    {
    }

    public class EditDerived : EditBase
    {
        string m_Last = "";

        void Plain()
        {
            m_Last = "plain";
        }

        void WithValue(int value)
        {
            m_Last = "value " + value;
        }

        public string Last
        {
            get { return m_Last; }
        }
    }

    public class BoxColliderStandIn : MonoBehaviour
    {
    }

    public static class ScriptServiceChecks
    {
        static object CallHelper(string method, Type argument)
        {
            Type helper = typeof(MonoBehaviour).Assembly.GetType("OrvixEngine.AttributeHelperEngine");
            return helper.GetMethod(method, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, new object[] { argument });
        }

        static object CallSetup(string method, object[] arguments)
        {
            return typeof(SetupCoroutine).GetMethod(method, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
        }

        public static string Run()
        {
            Expect e = new Expect();
            e.Equal("single B answers A", typeof(SingleBase), (Type)CallHelper("GetParentTypeDisallowingMultipleInclusion", typeof(SingleDerived)));
            e.Equal("single none", null, (Type)CallHelper("GetParentTypeDisallowingMultipleInclusion", typeof(SceneMarker)));
            e.Equal("single null", null, (Type)CallHelper("GetParentTypeDisallowingMultipleInclusion", null));
            Type[] direct = (Type[])CallHelper("GetRequiredComponents", typeof(NeedsOne));
            e.Equal("direct has three", 3, direct.Length);
            e.True("direct (t0, null, null)", direct[0] == typeof(BoxColliderStandIn) && direct[1] == null && direct[2] == null);
            Type[] deeper = (Type[])CallHelper("GetRequiredComponents", typeof(NeedsOneDeeper));
            e.True("deeper (t0)", deeper.Length == 1 && deeper[0] == typeof(BoxColliderStandIn));
            Type[] twice = (Type[])CallHelper("GetRequiredComponents", typeof(NeedsTwice));
            e.True("twice keeps duplicates", twice.Length == 2 && twice[0] == typeof(SceneMarker) && twice[1] == typeof(SceneMarker));
            e.Equal("no requirements", null, (Type[])CallHelper("GetRequiredComponents", typeof(SceneMarker)));
            e.True("edit mode inherited", (bool)CallHelper("CheckIsEditorScript", typeof(EditDerived)));
            e.False("not edit mode", (bool)CallHelper("CheckIsEditorScript", typeof(SceneMarker)));
            e.False("null not edit mode", (bool)CallHelper("CheckIsEditorScript", null));

            EditDerived target = new GameObject("Invoked").AddComponent<EditDerived>();
            CallSetup("InvokeMember", new object[] { target, "Plain", null });
            e.Equal("InvokeMember without value", "plain", target.Last);
            CallSetup("InvokeMember", new object[] { target, "WithValue", 7 });
            e.Equal("InvokeMember with value", "value 7", target.Last);
            e.Equal("InvokeStatic", "12", CallSetup("InvokeStatic", new object[] { typeof(Convert), "ToString", 12 }));

            // Adding a script adds what it requires.
            GameObject host = new GameObject("Host");
            host.AddComponent<NeedsOne>();
            e.True("required component added", host.GetComponent<BoxColliderStandIn>() != null);
            return e.Report();
        }
    }
}

namespace TestScripts
{
    public class DimensionListener : MonoBehaviour
    {
        public int changes;

        void OnRectTransformDimensionsChange()
        {
            changes++;
        }
    }

    public static class RectTransformChecks
    {
        static RectTransform NewRect(string name)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            return (RectTransform)go.transform;
        }

        public static string Run()
        {
            Expect e = new Expect();
            RectTransform rt = NewRect("Panel");
            e.True("the transform is a rect transform", rt != null);
            DimensionListener listener = rt.gameObject.AddComponent<DimensionListener>();

            rt.anchoredPosition = new Vector2(10.00001f, 10f);
            Vector2 stored = rt.anchoredPosition;
            int before = listener.changes;
            rt.anchoredPosition = new Vector2(10f, 10f);
            e.Exact("within tolerance keeps the stored value", 10.00001f, rt.anchoredPosition.x);
            e.True("stored value unchanged", rt.anchoredPosition == stored);
            rt.anchoredPosition = new Vector2(10.001f, 10f);
            e.Exact("beyond tolerance stores", 10.001f, rt.anchoredPosition.x);
            e.Equal("moving sends no dimension message", before, listener.changes);
            rt.sizeDelta = new Vector2(120f, 60f);
            e.True("a size change sends the dimension message", listener.changes > before);

            // Offsets.
            rt.pivot = new Vector2(0.5f, 0.5f);
            rt.sizeDelta = new Vector2(100f, 50f);
            rt.anchoredPosition = new Vector2(10f, 20f);
            e.Exact("offsetMin", new Vector3(-40f, -5f, 0f), (Vector3)rt.offsetMin);
            e.Exact("offsetMax", new Vector3(60f, 45f, 0f), (Vector3)rt.offsetMax);
            rt.offsetMin = new Vector2(-50f, -5f);
            e.Exact("offsetMin set: size", new Vector3(110f, 50f, 0f), (Vector3)rt.sizeDelta);
            e.Exact("offsetMin set: position", new Vector3(5f, 20f, 0f), (Vector3)rt.anchoredPosition);
            rt.offsetMax = new Vector2(65f, 45f);
            e.Exact("offsetMax set: size", new Vector3(115f, 50f, 0f), (Vector3)rt.sizeDelta);
            e.Exact("offsetMax set: position", new Vector3(7.5f, 20f, 0f), (Vector3)rt.anchoredPosition);

            // Corners of a rect (-50, -25, 100, 50).
            rt.anchoredPosition = Vector2.zero;
            rt.sizeDelta = new Vector2(100f, 50f);
            Vector3[] corners = new Vector3[6];
            corners[4] = Vector3.one;
            corners[5] = Vector3.one;
            rt.GetLocalCorners(corners);
            e.Exact("corner 0", new Vector3(-50f, -25f, 0f), corners[0]);
            e.Exact("corner 1", new Vector3(-50f, 25f, 0f), corners[1]);
            e.Exact("corner 2", new Vector3(50f, 25f, 0f), corners[2]);
            e.Exact("corner 3", new Vector3(50f, -25f, 0f), corners[3]);
            e.Exact("extra elements kept", Vector3.one, corners[5]);
            Vector3[] shortArray = new Vector3[3];
            rt.GetLocalCorners(shortArray);
            rt.GetWorldCorners(null);
            e.Exact("short array untouched", Vector3.zero, shortArray[0]);
            rt.localPosition = new Vector3(0f, 0f, 5f);
            rt.localScale = new Vector3(2f, 2f, 2f);
            Vector3[] world = new Vector3[4];
            rt.GetWorldCorners(world);
            e.Exact("world corner", new Vector3(-100f, -50f, 5f), world[0]);

            // Edges and sizes.
            RectTransform edge = NewRect("Edge");
            edge.pivot = new Vector2(0.5f, 0f);
            edge.SetEdgeInsetAndSize(RectTransform.Edge.Right, 10f, 100f);
            e.Exact("right anchors", 1f, edge.anchorMin.x);
            e.Exact("right anchors max", 1f, edge.anchorMax.x);
            e.Exact("right size", 100f, edge.sizeDelta.x);
            e.Exact("right position", -60f, edge.anchoredPosition.x);
            edge.SetEdgeInsetAndSize(RectTransform.Edge.Bottom, 10f, 100f);
            e.Exact("bottom anchors", 0f, edge.anchorMin.y);
            e.Exact("bottom size", 100f, edge.sizeDelta.y);
            e.Exact("bottom position", 10f, edge.anchoredPosition.y);
            // An edge placement that moves the anchors, the size and the
            // position applies them as one change; the same placement again
            // changes nothing.
            RectTransform stretched = NewRect("Stretched");
            RectTransform edgeParent = NewRect("EdgeParent");
            edgeParent.sizeDelta = new Vector2(200f, 100f);
            stretched.SetParent(edgeParent, false);
            stretched.anchorMin = Vector2.zero;
            stretched.anchorMax = Vector2.one;
            stretched.sizeDelta = Vector2.zero;
            DimensionListener placed = stretched.gameObject.AddComponent<DimensionListener>();
            stretched.SetEdgeInsetAndSize(RectTransform.Edge.Left, 5f, 40f);
            e.Exact("left: anchors, size and position", new Vector4(0f, 0f, 40f, 25f),
                    new Vector4(stretched.anchorMin.x, stretched.anchorMax.x, stretched.sizeDelta.x,
                                stretched.anchoredPosition.x));
            e.Exact("left: the rect's width", 40f, stretched.rect.width);
            e.Exact("one dimension change for the placement", 1, placed.changes);
            stretched.SetEdgeInsetAndSize(RectTransform.Edge.Left, 5f, 40f);
            e.Exact("the same placement again sends nothing", 1, placed.changes);
            edge.SetAxisSizeKeepingAnchors(RectTransform.Axis.Horizontal, 30f);
            e.Exact("no rect parent: size is the request", 30f, edge.sizeDelta.x);
            RectTransform parentRect = NewRect("ParentRect");
            parentRect.sizeDelta = new Vector2(200f, 100f);
            RectTransform child = NewRect("ChildRect");
            child.SetParent(parentRect, false);
            child.anchorMin = Vector2.zero;
            child.anchorMax = new Vector2(0.5f, 1f);
            child.SetAxisSizeKeepingAnchors(RectTransform.Axis.Horizontal, 150f);
            e.Exact("size against the parent", 50f, child.sizeDelta.x);
            e.Throws<IndexOutOfRangeException>("bad axis", delegate { child.SetAxisSizeKeepingAnchors((RectTransform.Axis)2, 1f); });
            e.Exact("bad axis changes nothing", 50f, child.sizeDelta.x);

            child.anchoredPosition3D = new Vector3(1f, 2f, 3f);
            e.Exact("anchoredPosition3D", new Vector3(1f, 2f, 3f), child.anchoredPosition3D);
            child.drivenByObject = child;
            e.True("drivenByObject", child.drivenByObject == null);
            e.Equal("drivenProperties", 0, (int)child.drivenProperties);

            int reapplied = 0;
            RectTransform.ReapplyDrivenProperties handler = delegate(RectTransform driven) { reapplied++; };
            RectTransform.drivenPropertiesReapply += handler;
            NewRect("Reapplied");
            RectTransform.drivenPropertiesReapply -= handler;
            NewRect("NotReapplied");
            e.True("the engine asks for re-application", reapplied >= 1);
            int afterRemove = reapplied;
            NewRect("Again");
            e.Equal("removed handler", afterRemove, reapplied);
            return e.Report();
        }

        public static void ParentProperty()
        {
            RectTransform rt = (RectTransform)new GameObject("Warned", typeof(RectTransform)).transform;
            GameObject plain = new GameObject("PlainParent");
            rt.parent = plain.transform;
            rt.SetParent(null);
        }
    }
}
