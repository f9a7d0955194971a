using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum NPOTSupport
    {
        None = 0,
        Restricted = 1,
        Full = 2
    }

    public enum DeviceType
    {
        Unknown = 0,
        Handheld = 1,
        Console = 2,
        Desktop = 3
    }

    // The device and its graphics device, read afresh on every call.
    public sealed class SystemInfo
    {
        public static extern string operatingSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string processorType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int processorCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int systemMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceVendor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsDeviceID { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsDeviceVendorID { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsShaderLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool graphicsMultiThreaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRenderToCubemap { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsImageEffects { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supports3DTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsComputeShaders { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsInstancing { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsSparseTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int supportedRenderTargetCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int supportsStencil { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Always answers -1.
        public static int graphicsPixelFillrate
        {
            get { return -1; }
        }

        // Always true.
        public static bool supportsVertexPrograms
        {
            get { return true; }
        }

        // Format 22 or more (negatives too) raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(RenderTextureFormat format);

        // A format outside 1-59 raises ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsTextureFormat(TextureFormat format);

        public static extern NPOTSupport npotSupport { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceUniqueIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceModel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsAccelerometer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsGyroscope { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsLocationService { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsVibration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern DeviceType deviceType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int maxTextureSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
