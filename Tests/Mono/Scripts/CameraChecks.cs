using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.Rendering;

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
            // A projection a script made singular has no far corner to aim a clip plane at: it comes back as it
            // is, with no infinities or NaNs.
            Matrix4x4 flat = Matrix4x4.zero;
            flat.m00 = 1f;
            flat.m11 = 1f;
            camera.projectionMatrix = flat;
            Matrix4x4 oblique = camera.CalculateObliqueMatrix(new Vector4(0f, 0f, 1f, -2f));
            for (int i = 0; i < 16; ++i)
                e.Exact("oblique of a singular projection [" + i + "]", flat[i], oblique[i]);
            camera.ResetProjectionMatrix();
            e.Near("projection reset", 1.7320508f, camera.projectionMatrix.m11, 1e-6f);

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

        // Renders the main camera once with the static hooks attached and a
        // script on it that records its camera messages; what both saw, in order.
        public static string HooksAroundRender()
        {
            List<string> seen = CameraMessageRecorder.seen;
            seen.Clear();
            Camera main = Camera.main;
            CameraMessageRecorder recorder = main.gameObject.AddComponent<CameraMessageRecorder>();
            Camera.CameraCallback cull = delegate(Camera cam) { seen.Add(cam == main ? "cull:main" : "cull:other"); };
            Camera.CameraCallback pre = delegate(Camera cam) { seen.Add(cam == main ? "pre:main" : "pre:other"); };
            Camera.CameraCallback post = delegate(Camera cam) { seen.Add(cam == main ? "post:main" : "post:other"); };
            Camera.onPreCull += cull;
            Camera.onPreRender += pre;
            Camera.onPostRender += post;
            main.Render();
            Camera.onPreCull -= cull;
            Camera.onPreRender -= pre;
            Camera.onPostRender -= post;
            OrvixEngine.Object.DestroyImmediate(recorder);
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

        public static string CommandBuffers()
        {
            Expect e = new Expect();
            Camera camera = Camera.main;
            CommandBuffer buffer = new CommandBuffer();
            e.Equal("a new buffer's name", "Unnamed command buffer", buffer.name);
            e.Equal("a new buffer is empty", 0, buffer.sizeInBytes);
            buffer.ClearRenderTarget(true, true, Color.red);
            int recorded = buffer.sizeInBytes;
            e.True("a clear is recorded", recorded > 0);
            buffer.name = "clears";

            camera.AddCommandBuffer(CameraEvent.AfterEverything, buffer);
            camera.AddCommandBuffer(CameraEvent.AfterEverything, buffer);
            CommandBuffer other = new CommandBuffer();
            camera.AddCommandBuffer(CameraEvent.BeforeSkybox, other);
            e.Equal("entries over every event", 3, camera.commandBufferCount);
            CommandBuffer[] listed = camera.GetCommandBuffers(CameraEvent.AfterEverything);
            e.Equal("entries of one event", 2, listed.Length);
            e.True("listed handles are new handles of the buffer",
                   listed.Length == 2 && listed[0] != buffer && listed[0].name == "clears" && listed[1].sizeInBytes == recorded);
            e.Equal("an event without entries", 0, camera.GetCommandBuffers(CameraEvent.BeforeLighting).Length);

            // The camera and the listed handles hold references of their own.
            buffer.Dispose();
            buffer.Dispose();
            e.Equal("a listed handle outlives the disposed one", recorded, listed[0].sizeInBytes);
            e.Equal("released handle", "GetRef", NullReferenceMessage(delegate { GC.KeepAlive(buffer.sizeInBytes); }));
            e.Equal("adding a released handle", "GetRef",
                    NullReferenceMessage(delegate { camera.AddCommandBuffer(CameraEvent.AfterEverything, buffer); }));
            e.Equal("a refused add adds nothing", 3, camera.commandBufferCount);

            camera.RemoveCommandBuffer(CameraEvent.AfterEverything, listed[0]);
            e.Equal("removing a buffer removes each of its entries", 1, camera.commandBufferCount);
            camera.AddCommandBuffer(CameraEvent.AfterEverything, other);
            camera.RemoveCommandBuffers(CameraEvent.BeforeSkybox);
            e.Equal("one event emptied", 1, camera.commandBufferCount);
            camera.RemoveAllCommandBuffers();
            e.Equal("every event emptied", 0, camera.commandBufferCount);
            listed[1].Clear();
            e.Equal("clear empties the stream", 0, listed[1].sizeInBytes);
            other.Dispose();
            listed[0].Dispose();
            listed[1].Dispose();
            return e.Report();
        }

        // With the device running: a buffer that clears red runs after the
        // main camera's own blue clear. The caller reads the pixels.
        public static void RenderWithRedAfterEverything()
        {
            Camera camera = Camera.main;
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = Color.blue;
            CommandBuffer red = new CommandBuffer();
            red.ClearRenderTarget(false, true, Color.red);
            camera.AddCommandBuffer(CameraEvent.AfterEverything, red);
            red.Dispose();
            camera.Render();
            camera.RemoveAllCommandBuffers();
        }

        // With the device running: what the static hooks saw for a render
        // with the shader, one without, and a plain render with the shader
        // stored as the camera's replacement.
        public static string ReplacementRenders(Shader shader)
        {
            List<string> seen = new List<string>();
            Camera main = Camera.main;
            Camera.CameraCallback pre = delegate(Camera cam) { seen.Add("pre"); };
            Camera.CameraCallback post = delegate(Camera cam) { seen.Add("post"); };
            Camera.onPreRender += pre;
            Camera.onPostRender += post;
            main.RenderWithShader(shader, "RenderType");
            seen.Add("|");
            main.RenderWithShader(null, "RenderType");
            seen.Add("|");
            main.SetReplacementShader(shader, "RenderType");
            main.Render();
            main.ResetReplacementShader();
            Camera.onPreRender -= pre;
            Camera.onPostRender -= post;
            return String.Join(",", seen.ToArray());
        }

        internal static RenderBuffer MakeBuffer(int textureInstanceID, long surface)
        {
            object boxed = new RenderBuffer();
            BindingFlags fields = BindingFlags.Instance | BindingFlags.NonPublic;
            typeof(RenderBuffer).GetField("m_TextureInstanceID", fields).SetValue(boxed, textureInstanceID);
            typeof(RenderBuffer).GetField("m_SurfaceHandle", fields).SetValue(boxed, new IntPtr(surface));
            return (RenderBuffer)boxed;
        }

        internal static RenderBufferLoadAction LoadActionOf(RenderBuffer buffer)
        {
            PropertyInfo property = typeof(RenderBuffer).GetProperty("loadAction", BindingFlags.Instance | BindingFlags.NonPublic);
            return (RenderBufferLoadAction)property.GetValue(buffer, null);
        }

        internal static long SurfaceOf(RenderBuffer buffer)
        {
            BindingFlags fields = BindingFlags.Instance | BindingFlags.NonPublic;
            return ((IntPtr)typeof(RenderBuffer).GetField("m_SurfaceHandle", fields).GetValue(buffer)).ToInt64();
        }

        // With the device running (a 32 x 32 screen): the screen's buffers,
        // and buffers of two render textures whose surfaces the caller made:
        // `small` holds a 64 x 64 colour and a 32 x 32 depth surface, `large`
        // the same colour and a 64 x 64 depth surface. The caller counts the
        // logged errors.
        public static string TargetBuffers(RenderTexture small, RenderTexture large, long color, long smallDepth, long largeDepth)
        {
            Expect e = new Expect();
            Camera camera = Camera.main;
            RenderBuffer screenColor = Display.main.colorBuffer;
            RenderBuffer screenDepth = Display.main.depthBuffer;
            e.True("the display hands out its surfaces", SurfaceOf(screenColor) != 0 && SurfaceOf(screenDepth) != 0 &&
                   SurfaceOf(screenColor) != SurfaceOf(screenDepth));
            camera.SetTargetBuffers(screenColor, screenDepth);
            e.True("pixel sizes are single", typeof(Camera).GetProperty("pixelWidth").PropertyType == typeof(float) &&
                   typeof(Camera).GetProperty("pixelHeight").PropertyType == typeof(float));
            e.Equal("on the screen", 32f, camera.pixelWidth);

            camera.SetTargetBuffers(MakeBuffer(small.GetInstanceID(), color), MakeBuffer(small.GetInstanceID(), smallDepth));
            e.Equal("buffers of other sizes keep the targets", 32f, camera.pixelWidth);
            camera.SetTargetBuffers(new RenderBuffer[0], screenDepth);
            camera.SetTargetBuffers(new RenderBuffer[9], screenDepth);
            // A surface the texture does not own, and an address nothing owns.
            camera.SetTargetBuffers(MakeBuffer(small.GetInstanceID(), largeDepth), screenDepth);
            camera.SetTargetBuffers(MakeBuffer(0, 0x1234), screenDepth);
            e.Equal("refused buffers keep the targets", 32f, camera.pixelWidth);

            camera.SetTargetBuffers(new RenderBuffer[] { MakeBuffer(small.GetInstanceID(), color) },
                                    MakeBuffer(large.GetInstanceID(), largeDepth));
            e.Equal("matching render-texture buffers", 64f, camera.pixelWidth);
            camera.SetTargetBuffers(screenColor, screenDepth);
            e.Equal("back on the screen", 32f, camera.pixelWidth);

            // Actions live on the surface: every copy of the buffer sees them.
            RenderBuffer copy = Display.main.colorBuffer;
            screenColor.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("load action through a copy", RenderBufferLoadAction.DontCare, LoadActionOf(copy));
            screenColor.SetLoadAction(RenderBufferLoadAction.Load);
            e.Equal("load action reset", RenderBufferLoadAction.Load, LoadActionOf(copy));
            // Buffers that name no surface of their owner have no actions to change.
            RenderBuffer madeUp = MakeBuffer(0, 0x1234);
            madeUp.SetLoadAction(RenderBufferLoadAction.DontCare);
            e.Equal("made-up buffer", RenderBufferLoadAction.Load, LoadActionOf(madeUp));
            e.Equal("default buffer", RenderBufferLoadAction.Load, LoadActionOf(new RenderBuffer()));
            return e.Report();
        }

        // Without a texture subsystem no cube map is readable: every render
        // into one fails. The caller counts the logged errors.
        public static string Cubemaps(Cubemap cubemap)
        {
            Expect e = new Expect();
            Camera camera = Camera.main;
            e.False("null cube map", camera.RenderToCubemap((Cubemap)null));
            e.False("null render texture", camera.RenderToCubemap((RenderTexture)null, 1));
            e.False("a cube map that cannot be read", camera.RenderToCubemap(cubemap));
            return e.Report();
        }

        static string NullReferenceMessage(Action action)
        {
            try
            {
                action();
            }
            catch (NullReferenceException ex)
            {
                return ex.Message;
            }
            return "no exception";
        }
    }

    // Records the camera messages its game object receives.
    public class CameraMessageRecorder : MonoBehaviour
    {
        public static List<string> seen = new List<string>();

        void OnPreCull() { seen.Add("OnPreCull"); }
        void OnPreRender() { seen.Add("OnPreRender"); }
        void OnPostRender() { seen.Add("OnPostRender"); }
    }
}
