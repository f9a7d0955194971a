using System;
using OrvixEngine;

namespace TestScripts
{
    // Checks of the script-side Camera on the built level's main camera (at
    // (0, 1, -10), looking down +z, unless a group moves it). Each group
    // returns its failures, "" when everything held.
    public static class CameraChecks
    {
        public static string Conversions()
        {
            Expect e = new Expect();
            Camera camera = Camera.main;
            e.True("main exists", camera != null);
            if (camera == null)
                return e.Report();
            // At the origin looking down +z.
            camera.transform.position = Vector3.zero;
            camera.transform.rotation = Quaternion.identity;
            Rect pixels = camera.pixelRect;
            e.True("pixel rect has an area", pixels.width > 0f && pixels.height > 0f);
            Vector3 centre = new Vector3(pixels.x + pixels.width / 2f, pixels.y + pixels.height / 2f, 0f);
            Ray ray = camera.ScreenPointToRay(centre);
            e.Near("centre ray", new Vector3(0f, 0f, 1f), ray.direction, 1e-5f);
            e.Near("centre ray starts on the near plane", new Vector3(0f, 0f, 0.3f), ray.origin, 1e-5f);
            e.Near("viewport ray", ray.direction, camera.ViewportPointToRay(new Vector3(0.5f, 0.5f, 7f)).direction, 1e-6f);

            Vector3[] points = { new Vector3(0.5f, 1.5f, 10f), new Vector3(-2f, 0f, 5f), new Vector3(0f, 1f, 1f) };
            foreach (Vector3 point in points)
            {
                Vector3 screen = camera.WorldToScreenPoint(point);
                e.Near("depth of " + point, point.z, screen.z, 1e-4f);
                e.Near("round trip of " + point, point, camera.ScreenToWorldPoint(screen), 1e-4f);
            }
            Vector3 viewport = camera.ScreenToViewportPoint(new Vector3(centre.x, centre.y, 3f));
            e.Near("centre in viewport", new Vector3(0.5f, 0.5f, 3f), viewport, 1e-6f);
            e.Near("viewport back", new Vector3(centre.x, centre.y, 3f), camera.ViewportToScreenPoint(viewport), 1e-4f);
            e.Near("viewport to world", new Vector3(0f, 0f, 10f), camera.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 10f)), 1e-4f);
            return e.Report();
        }

        public static string Settings()
        {
            Expect e = new Expect();
            Camera camera = Camera.main;
            if (camera == null)
                return "no main camera";
            e.Exact("fieldOfView", 60f, camera.fieldOfView);
            e.Exact("nearClipPlane", 0.3f, camera.nearClipPlane);
            e.Exact("farClipPlane", 1000f, camera.farClipPlane);
            e.Equal("clearFlags", CameraClearFlags.Skybox, camera.clearFlags);
            e.Equal("cullingMask", -1, camera.cullingMask);
            e.Equal("renderingPath", RenderingPath.UsePlayerSettings, camera.renderingPath);
            e.Equal("PreviewCullingLayer", 31, Camera.PreviewCullingLayer);
            e.True("IsFiltered", camera.IsFiltered(null));
            Color background = camera.backgroundColor;
            e.Near("background r", 49f / 255f, background.r, 1e-6f);
            e.Near("background a", 5f / 255f, background.a, 1e-6f);

            camera.fovAlias = 45f;
            e.Exact("fovAlias writes fieldOfView", 45f, camera.fieldOfView);
            Matrix4x4 projection = camera.projectionMatrix;
            e.Near("projection [1,1] at 45 degrees", 1f / (float)Math.Tan(Math.PI / 8.0), projection.m11, 1e-5f);
            camera.fieldOfView = 60f;
            e.Near("projection follows", 1.7320508f, camera.projectionMatrix.m11, 1e-6f);

            Matrix4x4 view = camera.worldToCameraMatrix;
            e.Near("view flips z and moves by the position", -10f, view.m23, 1e-5f);

            float[] distances = camera.layerCullDistances;
            e.Equal("32 layer distances", 32, distances.Length);
            distances[3] = 25f;
            camera.layerCullDistances = distances;
            e.Exact("layer distance stored", 25f, camera.layerCullDistances[3]);
            bool refused = false;
            try
            {
                camera.layerCullDistances = new float[31];
            }
            catch (OrvixException ex)
            {
                refused = ex.Message == " Array needs to contain exactly 32 floats for layerCullDistances.";
            }
            e.True("31 distances refused", refused);
            e.Exact("distances kept", 25f, camera.layerCullDistances[3]);
            e.True("raycast with distance 0 hits nothing", camera.RaycastTry(new Ray(Vector3.zero, Vector3.forward), 0f, -1) == null);
            return e.Report();
        }

        // Renders the main camera once with the static hooks attached; what
        // they saw, in order.
        public static string HooksAroundRender()
        {
            System.Collections.Generic.List<string> seen = new System.Collections.Generic.List<string>();
            Camera main = Camera.main;
            Camera.CameraCallback pre = delegate(Camera cam) { seen.Add(cam == main ? "pre:main" : "pre:other"); };
            Camera.CameraCallback post = delegate(Camera cam) { seen.Add(cam == main ? "post:main" : "post:other"); };
            Camera.onPreRender += pre;
            Camera.onPostRender += post;
            main.Render();
            Camera.onPreRender -= pre;
            Camera.onPostRender -= post;
            main.Render();
            return String.Join(",", seen.ToArray());
        }

        public static string Displays()
        {
            Expect e = new Expect();
            e.Equal("one placeholder display", 1, Display.displays.Length);
            e.True("main is the first display", Display.main == Display.displays[0]);
            e.Equal("rendering width is the system width", Display.main.systemWidth, Display.main.renderingWidth);
            e.Exact("RelativeMouseAt", Vector3.zero, Display.RelativeMouseAt(new Vector3(12.9f, -3.7f, 5f)));

            System.Collections.Generic.List<string> fired = new System.Collections.Generic.List<string>();
            Display.DisplaysUpdatedDelegate first = delegate { fired.Add("first"); };
            Display.DisplaysUpdatedDelegate second = delegate { fired.Add("second"); };
            System.Reflection.BindingFlags statics = System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic;
            System.Reflection.MethodInfo fire = typeof(Display).GetMethod("FireDisplaysUpdated", statics);
            fire.Invoke(null, null);
            Display.onDisplaysUpdated += first;
            Display.onDisplaysUpdated += second;
            fire.Invoke(null, null);
            Display.onDisplaysUpdated -= first;
            Display.onDisplaysUpdated -= second;
            e.Equal("subscribers in order", "first,second", String.Join(",", fired.ToArray()));

            Display before = Display.main;
            System.Reflection.MethodInfo recreate = typeof(Display).GetMethod("RecreateDisplayList", statics);
            recreate.Invoke(null, new object[] { new IntPtr[] { new IntPtr(7), new IntPtr(9) } });
            e.Equal("two displays", 2, Display.displays.Length);
            e.True("main is the new first", Display.main == Display.displays[0] && Display.main != before);
            return e.Report();
        }

        public static string Lists()
        {
            Expect e = new Expect();
            Camera main = Camera.main;
            e.Equal("allCamerasCount", 1, Camera.allCamerasCount);
            Camera[] all = Camera.allCameras;
            e.Equal("allCameras length", 1, all.Length);
            e.True("allCameras holds main", all.Length == 1 && all[0] == main);
            Camera[] longer = new Camera[3];
            longer[2] = main;
            e.Equal("GetAllCameras count", 1, Camera.GetAllCameras(longer));
            e.True("GetAllCameras nulls the rest", longer[0] == main && longer[1] == null && longer[2] == null);
            bool nullRaised = false;
            try { Camera.GetAllCameras(null); } catch (NullReferenceException) { nullRaised = true; }
            e.True("null array raises", nullRaised);
            bool shortRaised = false;
            try { Camera.GetAllCameras(new Camera[0]); } catch (ArgumentException) { shortRaised = true; }
            e.True("short array raises", shortRaised);
            return e.Report();
        }
    }
}
