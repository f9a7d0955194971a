using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The base of everything that lives on a game object.
    public class Component : Object
    {
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);
    }
}
