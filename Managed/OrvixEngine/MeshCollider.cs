using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A collider shaped by a mesh: any mesh while concave, its convex hull
    // when convex (concave mesh colliders can be neither triggers nor moving
    // bodies' shapes).
    public class MeshCollider : Collider
    {
        public extern Mesh sharedMesh
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool convex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Kept for scripts written against older versions; it holds no state.
        public bool alwaysTrueFlag
        {
            get { return true; }
            set { }
        }
    }
}
