using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Draws the mesh of its game object's MeshFilter.
    public class MeshRenderer : Renderer
    {
        // A mesh whose vertex channels override the filter mesh's when drawing.
        public extern Mesh additionalVertexStreams
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
