using System;
using OrvixEngine.Rendering;

namespace OrvixEngine
{
    // A full render-target setup: colour buffers, a depth buffer, the mip
    // level and cube face, and the load and store action of each buffer.
    public struct RenderTargetBinding
    {
        RenderBuffer[] m_ColorRenderBuffers;
        RenderBuffer m_DepthRenderBuffer;
        int m_MipLevel;
        CubemapFace m_CubemapFace;
        RenderBufferLoadAction[] m_ColorLoadActions;
        RenderBufferStoreAction[] m_ColorStoreActions;
        RenderBufferLoadAction m_DepthLoadAction;
        RenderBufferStoreAction m_DepthStoreAction;

        public RenderTargetBinding(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel, CubemapFace cubemapFace,
                                   RenderBufferLoadAction[] colorLoadActions, RenderBufferStoreAction[] colorStoreActions,
                                   RenderBufferLoadAction depthLoadAction, RenderBufferStoreAction depthStoreAction)
        {
            m_ColorRenderBuffers = colorBuffers;
            m_DepthRenderBuffer = depthBuffer;
            m_MipLevel = mipLevel;
            m_CubemapFace = cubemapFace;
            m_ColorLoadActions = colorLoadActions;
            m_ColorStoreActions = colorStoreActions;
            m_DepthLoadAction = depthLoadAction;
            m_DepthStoreAction = depthStoreAction;
        }

        // The actions come from the buffers, which are reset to the defaults:
        // an action set on a buffer applies to the next binding made of it only.
        public RenderTargetBinding(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel, CubemapFace cubemapFace)
            : this(colorBuffers, depthBuffer, mipLevel, cubemapFace, CollectLoadActions(colorBuffers), CollectStoreActions(colorBuffers),
                   depthBuffer.loadAction, depthBuffer.storeAction)
        {
        }

        public RenderTargetBinding(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer)
            : this(colorBuffers, depthBuffer, 0, CubemapFace.Unknown)
        {
        }

        public RenderTargetBinding(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer, int mipLevel)
            : this(colorBuffers, depthBuffer, mipLevel, CubemapFace.Unknown)
        {
        }

        public RenderTargetBinding(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
            : this(new RenderBuffer[] { colorBuffer }, depthBuffer)
        {
        }

        public RenderTargetBinding(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel)
            : this(new RenderBuffer[] { colorBuffer }, depthBuffer, mipLevel)
        {
        }

        public RenderTargetBinding(RenderBuffer colorBuffer, RenderBuffer depthBuffer, int mipLevel, CubemapFace cubemapFace)
            : this(new RenderBuffer[] { colorBuffer }, depthBuffer, mipLevel, cubemapFace)
        {
        }

        public RenderBuffer[] colorBuffers { get { return m_ColorRenderBuffers; } set { m_ColorRenderBuffers = value; } }
        public RenderBuffer depthBuffer { get { return m_DepthRenderBuffer; } set { m_DepthRenderBuffer = value; } }
        public int mipLevel { get { return m_MipLevel; } set { m_MipLevel = value; } }
        public CubemapFace cubemapFace { get { return m_CubemapFace; } set { m_CubemapFace = value; } }
        public RenderBufferLoadAction[] colorLoadActions { get { return m_ColorLoadActions; } set { m_ColorLoadActions = value; } }
        public RenderBufferStoreAction[] colorStoreActions { get { return m_ColorStoreActions; } set { m_ColorStoreActions = value; } }
        public RenderBufferLoadAction depthLoadAction { get { return m_DepthLoadAction; } set { m_DepthLoadAction = value; } }
        public RenderBufferStoreAction depthStoreAction { get { return m_DepthStoreAction; } set { m_DepthStoreAction = value; } }

        static RenderBufferLoadAction[] CollectLoadActions(RenderBuffer[] buffers)
        {
            RenderBufferLoadAction[] actions = new RenderBufferLoadAction[buffers.Length];
            for (int i = 0; i < buffers.Length; ++i)
            {
                actions[i] = buffers[i].loadAction;
                buffers[i].loadAction = RenderBufferLoadAction.Load;
            }
            return actions;
        }

        static RenderBufferStoreAction[] CollectStoreActions(RenderBuffer[] buffers)
        {
            RenderBufferStoreAction[] actions = new RenderBufferStoreAction[buffers.Length];
            for (int i = 0; i < buffers.Length; ++i)
            {
                actions[i] = buffers[i].storeAction;
                buffers[i].storeAction = RenderBufferStoreAction.Store;
            }
            return actions;
        }
    }
}
