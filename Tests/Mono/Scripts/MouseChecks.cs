using System;
using System.Globalization;
using OrvixEngine;

namespace TestScripts
{
    // Records every mouse message its game object receives as "<name>:<message>".
    public class MouseRecorder : MonoBehaviour
    {
        void OnMouseEnter() { Recorder.Record(name + ":OnMouseEnter"); }
        void OnMouseOver() { Recorder.Record(name + ":OnMouseOver"); }
        void OnMouseExit() { Recorder.Record(name + ":OnMouseExit"); }
        void OnMouseDown() { Recorder.Record(name + ":OnMouseDown"); }
        void OnMouseDrag() { Recorder.Record(name + ":OnMouseDrag"); }
        void OnMouseUp() { Recorder.Record(name + ":OnMouseUp"); }
        void OnMouseUpAsButton() { Recorder.Record(name + ":OnMouseUpAsButton"); }
    }

    // Records its mouse messages and destroys its game object at once in
    // the handler of the message named by destroyOn.
    public class DestroyedOnMessage : MonoBehaviour
    {
        public string destroyOn = "OnMouseDown";

        void Receive(string message)
        {
            Recorder.Record(name + ":" + message);
            if (message == destroyOn)
                DestroyImmediate(gameObject);
        }

        void OnMouseEnter() { Receive("OnMouseEnter"); }
        void OnMouseOver() { Receive("OnMouseOver"); }
        void OnMouseExit() { Receive("OnMouseExit"); }
        void OnMouseDown() { Receive("OnMouseDown"); }
        void OnMouseDrag() { Receive("OnMouseDrag"); }
        void OnMouseUp() { Receive("OnMouseUp"); }
        void OnMouseUpAsButton() { Receive("OnMouseUpAsButton"); }
    }

    // A scene for mouse picking in front of the level's main camera (at
    // (0, 1, -10), looking down +z), built by the native tests:
    //   "Cube"   a 3D box at (-3, 1, 0);
    //   "Sprite" a 2D box at (3, 1, 0);
    //   "Hidden" a 3D box at (0, 1, 0) on layer 8, which the camera's event mask leaves out;
    //   "Unseen" a 3D box at (0, 2.5, 0) on layer 9, which its culling mask leaves out;
    //   "Empty"  a point at (0, 5, 0) with nothing on the way to it.
    // Each but Empty carries a MouseRecorder.
    public static class MouseScene
    {
        public const int kEventHiddenLayer = 8;
        public const int kCullingHiddenLayer = 9;
        public const int kFrontCameraLayer = 10;

        static GameObject Recorded(string name, Vector3 position, int layer)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            go.layer = layer;
            go.AddComponent<MouseRecorder>();
            return go;
        }

        public static string Build()
        {
            Camera camera = Camera.main;
            if (camera == null)
                return "no main camera";
            camera.eventMask = ~(1 << kEventHiddenLayer);
            camera.cullingMask = ~(1 << kCullingHiddenLayer);
            Recorded("Cube", new Vector3(-3f, 1f, 0f), 0).AddComponent<BoxCollider>();
            Recorded("Sprite", new Vector3(3f, 1f, 0f), 0).AddComponent<BoxCollider2D>();
            Recorded("Hidden", new Vector3(0f, 1f, 0f), kEventHiddenLayer).AddComponent<BoxCollider>();
            Recorded("Unseen", new Vector3(0f, 2.5f, 0f), kCullingHiddenLayer).AddComponent<BoxCollider>();
            new GameObject("Empty").transform.position = new Vector3(0f, 5f, 0f);
            return "";
        }

        // A second camera at the main camera's place, listed after it, with
        // the given event mask (usually layer 10 only); and "Back", a large
        // box on layer 10 behind Cube, which the main camera would find only
        // past Cube.
        public static string AddFrontCamera(int clearFlags, int eventMask)
        {
            GameObject go = new GameObject("Front");
            go.transform.position = new Vector3(0f, 1f, -10f);
            Camera front = go.AddComponent<Camera>();
            front.clearFlags = (CameraClearFlags)clearFlags;
            front.eventMask = eventMask;
            GameObject back = Recorded("Back", new Vector3(-3f, 1f, 5f), kFrontCameraLayer);
            back.transform.localScale = new Vector3(3f, 3f, 1f);
            back.AddComponent<BoxCollider>();
            Camera[] all = Camera.allCameras;
            return all.Length == 2 && all[1] == front ? "" : "the front camera is not listed last";
        }

        // Makes the camera of AddFrontCamera render into the given texture.
        public static string SetFrontTarget(RenderTexture texture)
        {
            Camera front = GameObject.Find("Front").GetComponent<Camera>();
            front.targetTexture = texture;
            return front.targetTexture == texture && texture != null ? "" : "the front camera took no target texture";
        }

        // "Fragile", a 3D box at (-3, 3.5, 0) that destroys itself in its
        // handler of the given message, and "Witness", a 2D box behind it on
        // the same camera ray.
        public static string AddFragile(string destroyOn)
        {
            GameObject go = new GameObject("Fragile");
            go.transform.position = new Vector3(-3f, 3.5f, 0f);
            go.AddComponent<BoxCollider>();
            go.AddComponent<DestroyedOnMessage>().destroyOn = destroyOn;
            Recorded("Witness", new Vector3(-4.5f, 4.75f, 5f), 0).AddComponent<BoxCollider2D>();
            return "";
        }

        // A GUI layer on the main camera and two recorded GUI textures:
        // "Tex" alone near the top left corner, and "Badge" over Cube.
        public static string AddGUITextures()
        {
            Camera camera = Camera.main;
            camera.gameObject.AddComponent<GUILayer>();
            AddGUITexture("Tex", new Vector3(0.1f, 0.9f, 0f));
            Vector3 cube = camera.WorldToViewportPoint(GameObject.Find("Cube").transform.position);
            AddGUITexture("Badge", new Vector3(cube.x, cube.y, 0f));
            // A GUI layer takes its new elements when it draws.
            camera.Render();
            return camera.GetComponent<GUILayer>() != null ? "" : "the main camera took no GUI layer";
        }

        static void AddGUITexture(string name, Vector3 viewportPosition)
        {
            GameObject go = Recorded(name, viewportPosition, 0);
            go.transform.localScale = new Vector3(0.1f, 0.1f, 1f);
            go.AddComponent<GUITexture>();
        }

        // The screen point of a named object through the main camera, "x y";
        // a GUI element's position is in viewport units.
        public static string ScreenPointOf(string name)
        {
            GameObject go = GameObject.Find(name);
            if (go == null)
                return "";
            Vector3 p = go.GetComponent<GUIElement>() != null
                ? Camera.main.ViewportToScreenPoint(go.transform.position)
                : Camera.main.WorldToScreenPoint(go.transform.position);
            return p.x.ToString("R", CultureInfo.InvariantCulture) + " " + p.y.ToString("R", CultureInfo.InvariantCulture);
        }

        static Ray RayTo(Camera camera, string name)
        {
            Vector3 origin = camera.transform.position;
            return new Ray(origin, GameObject.Find(name).transform.position - origin);
        }

        static string NameOf(GameObject go)
        {
            return go == null ? "null" : go.name;
        }

        // The camera's two picks straight at the objects of Build.
        public static string Picks()
        {
            Expect e = new Expect();
            Camera camera = Camera.main;

            GameObject body = new GameObject("Body");
            body.transform.position = new Vector3(-6f, 1f, 0f);
            body.AddComponent<Rigidbody>().isKinematic = true;
            GameObject part = new GameObject("Part");
            part.transform.parent = body.transform;
            part.transform.localPosition = Vector3.zero;
            part.AddComponent<BoxCollider>();

            GameObject body2D = new GameObject("Body2D");
            body2D.transform.position = new Vector3(6f, 1f, 0f);
            body2D.AddComponent<Rigidbody2D>().isKinematic = true;
            GameObject part2D = new GameObject("Part2D");
            part2D.transform.parent = body2D.transform;
            part2D.transform.localPosition = Vector3.zero;
            part2D.AddComponent<BoxCollider2D>();

            GameObject ignored = new GameObject("Ignored");
            ignored.transform.position = new Vector3(0f, 7f, 0f);
            ignored.layer = 2;
            ignored.AddComponent<BoxCollider>();
            GameObject ignored2D = new GameObject("Ignored2D");
            ignored2D.transform.position = new Vector3(0f, 9f, 0f);
            ignored2D.layer = 2;
            ignored2D.AddComponent<BoxCollider2D>();

            e.Equal("3D hit", "Cube", NameOf(camera.RaycastTry(RayTo(camera, "Cube"), 100f, -1)));
            e.Equal("3D collider of a rigidbody", "Body", NameOf(camera.RaycastTry(RayTo(camera, "Body"), 100f, -1)));
            e.Equal("3D given mask unused", "Cube", NameOf(camera.RaycastTry(RayTo(camera, "Cube"), 100f, 0)));
            e.Equal("3D layer out of the event mask", "null", NameOf(camera.RaycastTry(RayTo(camera, "Hidden"), 100f, -1)));
            e.Equal("3D layer out of the culling mask", "null", NameOf(camera.RaycastTry(RayTo(camera, "Unseen"), 100f, -1)));
            e.Equal("3D too short", "null", NameOf(camera.RaycastTry(RayTo(camera, "Cube"), 5f, -1)));
            e.Equal("3D distance 0", "null", NameOf(camera.RaycastTry(RayTo(camera, "Cube"), 0f, -1)));
            e.Equal("3D never layer 2", "null", NameOf(camera.RaycastTry(RayTo(camera, "Ignored"), 100f, -1)));
            e.Equal("3D misses 2D colliders", "null", NameOf(camera.RaycastTry(RayTo(camera, "Sprite"), 100f, -1)));
            e.Equal("3D zero direction", "null",
                    NameOf(camera.RaycastTry(new Ray(camera.transform.position, Vector3.zero), 100f, -1)));

            e.Equal("2D hit", "Sprite", NameOf(camera.RaycastTry2D(RayTo(camera, "Sprite"), 100f, -1)));
            e.Equal("2D collider of a rigidbody", "Body2D", NameOf(camera.RaycastTry2D(RayTo(camera, "Body2D"), 100f, -1)));
            e.Equal("2D given mask unused", "Sprite", NameOf(camera.RaycastTry2D(RayTo(camera, "Sprite"), 100f, 0)));
            camera.eventMask = ~1;
            e.Equal("2D layer out of the event mask", "null", NameOf(camera.RaycastTry2D(RayTo(camera, "Sprite"), 100f, -1)));
            camera.eventMask = -1;
            e.Equal("3D with every layer back", "Hidden", NameOf(camera.RaycastTry(RayTo(camera, "Hidden"), 100f, -1)));
            e.Equal("2D too short", "null", NameOf(camera.RaycastTry2D(RayTo(camera, "Sprite"), 5f, -1)));
            e.Equal("2D never layer 2", "null", NameOf(camera.RaycastTry2D(RayTo(camera, "Ignored2D"), 100f, -1)));
            e.Equal("2D misses 3D colliders", "null", NameOf(camera.RaycastTry2D(RayTo(camera, "Cube"), 100f, -1)));
            return e.Report();
        }
    }
}
