using System;
using System.Runtime.CompilerServices;
using OrvixEngine.Rendering;

namespace OrvixEngine
{
    public enum RenderingPath
    {
        UsePlayerSettings = -1,
        VertexLit = 0,
        Forward = 1,
        DeferredLighting = 2,
        DeferredShading = 3
    }

    public enum TransparencySortMode
    {
        Default = 0,
        Perspective = 1,
        Orthographic = 2
    }

    public enum CameraClearFlags
    {
        Skybox = 1,
        Color = 2,
        SolidColor = 2,
        Depth = 3,
        Nothing = 4
    }

    [Flags]
    public enum DepthTextureMode
    {
        None = 0,
        Depth = 1,
        DepthNormals = 2
    }

    // The camera component: its settings, matrices and conversions live in
    // the native camera; the static hooks run around every camera's render.
    public class Camera : Behaviour
    {
        public delegate void CameraCallback(Camera cam);

        public static CameraCallback onPreCull;
        public static CameraCallback onPreRender;
        public static CameraCallback onPostRender;

        // --- Projection ------------------------------------------------------------------------
        public extern float fieldOfView
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float nearClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float farClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Kept for older scripts.
        public float fovAlias { get { return fieldOfView; } set { fieldOfView = value; } }
        public float nearAlias { get { return nearClipPlane; } set { nearClipPlane = value; } }
        public float farAlias { get { return farClipPlane; } set { farClipPlane = value; } }

        public extern float orthographicSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool orthographic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float aspect
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- Rendering mode --------------------------------------------------------------------
        public extern RenderingPath renderingPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern RenderingPath actualRenderingPath
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Reads whether the camera really renders HDR; writing stores the request.
        public extern bool hdr
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern TransparencySortMode transparencySortMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CameraClearFlags clearFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useOcclusionCulling
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern DepthTextureMode depthTextureMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool clearStencilAfterLightingPass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- Masks -----------------------------------------------------------------------------
        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int eventMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float[] layerCullDistances
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool layerCullSpherical
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- Target ----------------------------------------------------------------------------
        public extern RenderTexture targetTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void SetTargetBuffers(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
        {
            SetTargetBuffersImpl(ref colorBuffer, ref depthBuffer);
        }

        public void SetTargetBuffers(RenderBuffer[] colorBuffer, RenderBuffer depthBuffer)
        {
            SetTargetBuffersMRTImpl(colorBuffer, ref depthBuffer);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTargetBuffersImpl(ref RenderBuffer color, ref RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTargetBuffersMRTImpl(RenderBuffer[] color, ref RenderBuffer depth);

        public extern float pixelWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float pixelHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int targetDisplay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- Stereo ----------------------------------------------------------------------------
        public extern bool stereoEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float stereoSeparation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float stereoConvergence
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // --- Value-type properties -------------------------------------------------------------
        public Color backgroundColor
        {
            get { Color value = new Color(); INTERNAL_get_backgroundColor(ref value); return value; }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        public Rect rect
        {
            get { Rect value = new Rect(); INTERNAL_get_rect(ref value); return value; }
            set { INTERNAL_set_rect(ref value); }
        }

        public Rect pixelRect
        {
            get { Rect value = new Rect(); INTERNAL_get_pixelRect(ref value); return value; }
            set { INTERNAL_set_pixelRect(ref value); }
        }

        public Matrix4x4 cameraToWorldMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_cameraToWorldMatrix(ref value); return value; }
        }

        public Matrix4x4 worldToCameraMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_worldToCameraMatrix(ref value); return value; }
            set { INTERNAL_set_worldToCameraMatrix(ref value); }
        }

        public Matrix4x4 projectionMatrix
        {
            get { Matrix4x4 value = new Matrix4x4(); INTERNAL_get_projectionMatrix(ref value); return value; }
            set { INTERNAL_set_projectionMatrix(ref value); }
        }

        public Vector3 velocity
        {
            get { Vector3 value = new Vector3(); INTERNAL_get_velocity(ref value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_backgroundColor(ref Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelRect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelRect(ref Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_cameraToWorldMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldToCameraMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_worldToCameraMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_projectionMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_projectionMatrix(ref Matrix4x4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(ref Vector3 value);

        // --- Resets ----------------------------------------------------------------------------
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetAspect(Camera self);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);

        // --- Conversions -----------------------------------------------------------------------
        public Vector3 WorldToScreenPoint(Vector3 position) { return INTERNAL_CALL_WorldToScreenPoint(this, ref position); }
        public Vector3 WorldToViewportPoint(Vector3 position) { return INTERNAL_CALL_WorldToViewportPoint(this, ref position); }
        public Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, ref position); }
        public Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, ref position); }
        public Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, ref position); }
        public Vector3 ViewportToScreenPoint(Vector3 position) { return INTERNAL_CALL_ViewportToScreenPoint(this, ref position); }
        public Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, ref position); }
        public Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);

        public Matrix4x4 CalculateObliqueMatrix(Vector4 clipPlane) { return INTERNAL_CALL_CalculateObliqueMatrix(this, ref clipPlane); }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern Matrix4x4 INTERNAL_CALL_CalculateObliqueMatrix(Camera self, ref Vector4 clipPlane);

        // --- Camera lists ----------------------------------------------------------------------
        public static extern Camera main
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Camera current
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern Camera[] allCameras
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int allCamerasCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAllCameras(Camera[] cameras);

        public static extern int PreviewCullingLayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetupCurrent(Camera cur);

        // --- Rendering -------------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Render();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderWithShader(Shader shader, string replacementTag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetReplacementShader(Shader shader, string replacementTag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RenderDontRestore();

        // One bit per cube face; 63 renders all six.
        public bool RenderToCubemap(Cubemap cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }

        public bool RenderToCubemap(Cubemap cubemap, int faceMask)
        {
            return Internal_RenderToCubemapTexture(cubemap, faceMask);
        }

        public bool RenderToCubemap(RenderTexture cubemap)
        {
            return RenderToCubemap(cubemap, 63);
        }

        public bool RenderToCubemap(RenderTexture cubemap, int faceMask)
        {
            return Internal_RenderToCubemapRT(cubemap, faceMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_RenderToCubemapRT(RenderTexture cubemap, int faceMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_RenderToCubemapTexture(Cubemap cubemap, int faceMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CopyFrom(Camera other);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsFiltered(GameObject go);

        // --- Command buffers -------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddCommandBuffer(CameraEvent evt, CommandBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveCommandBuffer(CameraEvent evt, CommandBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveCommandBuffers(CameraEvent evt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RemoveAllCommandBuffers();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern CommandBuffer[] GetCommandBuffers(CameraEvent evt);

        public extern int commandBufferCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // --- Picking ---------------------------------------------------------------------------
        public GameObject RaycastTry(Ray ray, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastTry(this, ref ray, distance, layerMask);
        }

        public GameObject RaycastTry2D(Ray ray, float distance, int layerMask)
        {
            return INTERNAL_CALL_RaycastTry2D(this, ref ray, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern GameObject INTERNAL_CALL_RaycastTry(Camera self, ref Ray ray, float distance, int layerMask);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern GameObject INTERNAL_CALL_RaycastTry2D(Camera self, ref Ray ray, float distance, int layerMask);

        // --- Hooks the renderer fires ----------------------------------------------------------
        static void FireOnPreCull(Camera cam)
        {
            if (onPreCull != null)
                onPreCull(cam);
        }

        static void FireOnPreRender(Camera cam)
        {
            if (onPreRender != null)
                onPreRender(cam);
        }

        static void FireOnPostRender(Camera cam)
        {
            if (onPostRender != null)
                onPostRender(cam);
        }
    }
}
