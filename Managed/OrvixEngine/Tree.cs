using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The component of a single tree model; it sways with the wind.
    public sealed class Tree : Component
    {
        public extern ScriptableObject data
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Whether the tree's wind parameters asset is there.
        public extern bool hasSpeedTreeWind
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }

    // The wind parameters of a tree model.
    public sealed class SpeedTreeWindAsset : Object
    {
    }
}
