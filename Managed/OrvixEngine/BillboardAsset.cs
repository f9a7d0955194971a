using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A flat, image-based stand-in for an object: its quad's size, images and outline.
    public sealed class BillboardAsset : Object
    {
        public extern float width
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern float bottom
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int imageCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int vertexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int indexCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakeRenderMesh(Mesh mesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakePreviewMesh(Mesh mesh);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void MakeMaterialProperties(MaterialPropertyBlock properties, Camera camera, float a, float b, float c);
    }

    // Draws one billboard asset at its game object.
    public sealed class BillboardRenderer : Renderer
    {
        public extern BillboardAsset billboard
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
