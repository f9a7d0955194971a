using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Names the mesh its game object's MeshRenderer draws.
    public sealed class MeshFilter : Component
    {
        // The filter's own mesh, made unique to it on first access.
        public extern Mesh mesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
