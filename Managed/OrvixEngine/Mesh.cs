using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A geometry asset.
    public sealed class Mesh : Object
    {
        // An empty mesh.
        public Mesh()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Mesh mono);
    }
}
