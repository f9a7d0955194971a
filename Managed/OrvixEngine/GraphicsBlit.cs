using System;
using System.Runtime.CompilerServices;
using OrvixEngine.Rendering;

namespace OrvixEngine
{
    // Blits: a texture drawn over the whole target through a material's
    // passes (pass -1: every pass), and command buffers run at once.
    public partial class Graphics
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Blit(Texture source, RenderTexture dest);

        public static void Blit(Texture source, RenderTexture dest, Material mat)
        {
            Blit(source, dest, mat, -1);
        }

        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass)
        {
            Internal_BlitMaterial(source, dest, mat, pass, true);
        }

        public static void Blit(Texture source, Material mat)
        {
            Blit(source, mat, -1);
        }

        // Draws into the current target.
        public static void Blit(Texture source, Material mat, int pass)
        {
            Internal_BlitMaterial(source, null, mat, pass, false);
        }

        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets)
        {
            Internal_BlitMultiTap(source, dest, mat, offsets);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ExecuteCommandBuffer(CommandBuffer buffer);

        // Every colour buffer needs its load and store action.
        public static void SetRenderTarget(RenderTargetBinding setup)
        {
            RenderBuffer[] colors = setup.colorBuffers;
            if (colors == null || colors.Length == 0)
            {
                Debug.LogError("Invalid color buffer count for SetRenderTarget");
                return;
            }
            if (setup.colorLoadActions == null || setup.colorLoadActions.Length != colors.Length)
            {
                Debug.LogError("Color LoadAction and Color Buffer count do not match");
                return;
            }
            if (setup.colorStoreActions == null || setup.colorStoreActions.Length != colors.Length)
            {
                Debug.LogError("Color StoreAction and Color Buffer count do not match");
                return;
            }
            RenderBuffer depth = setup.depthBuffer;
            Internal_SetMRTFullSetup(colors, ref depth, setup.mipLevel, setup.cubemapFace, setup.colorLoadActions,
                                     setup.colorStoreActions, setup.depthLoadAction, setup.depthStoreAction);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetRTFullSetup(ref RenderBuffer color, ref RenderBuffer depth, int mip, CubemapFace face,
                                                   RenderBufferLoadAction colorLoad, RenderBufferStoreAction colorStore,
                                                   RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetMRTFullSetup(RenderBuffer[] colors, ref RenderBuffer depth, int mip, CubemapFace face,
                                                    RenderBufferLoadAction[] colorLoads, RenderBufferStoreAction[] colorStores,
                                                    RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass, bool setRT);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);
    }
}
