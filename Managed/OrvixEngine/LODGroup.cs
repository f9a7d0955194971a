using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One detail level: shown while the group's height on screen, relative
    // to the screen height, is above screenRelativeHeight.
    [StructLayout(LayoutKind.Sequential)]
    public struct LOD
    {
        public float screenRelativeHeight;
        public Renderer[] renderers;

        public LOD(float screenRelativeHeight, Renderer[] renderers)
        {
            this.screenRelativeHeight = screenRelativeHeight;
            this.renderers = renderers;
        }
    }

    // Up to eight detail levels of one object's renderers.
    public sealed class LODGroup : Component
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localReferencePoint(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_localReferencePoint(ref Vector3 value);

        public Vector3 localReferencePoint
        {
            get
            {
                Vector3 value = Vector3.zero;
                INTERNAL_get_localReferencePoint(out value);
                return value;
            }
            set { INTERNAL_set_localReferencePoint(ref value); }
        }

        public extern float size
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int lodCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLODS(LOD[] lods);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ForceLOD(int index);
    }
}
