using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A camera's own sky: while enabled, its material (or none) replaces the
    // render settings' sky for the camera on the same game object.
    public sealed class Skybox : Behaviour
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
