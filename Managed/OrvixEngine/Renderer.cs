using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine.Rendering
{
    public enum ShadowCastingMode
    {
        Off = 0,
        On = 1,
        TwoSided = 2,
        ShadowsOnly = 3,
    }

    public enum ReflectionProbeUsage
    {
        Off = 0,
        BlendProbes = 1,
        BlendProbesAndSkybox = 2,
        Simple = 3,
    }
}

namespace OrvixEngine
{
    using OrvixEngine.Rendering;

    // The base of every drawable component: whether it draws, its materials
    // and its place in the draw order.
    public class Renderer : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The renderer's own instance of its first material, made on first
        // access; setting stores the material as it is.
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Material sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // A new array of the renderer's own instances, one per slot.
        public extern Material[] materials
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Material[] sharedMaterials
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ShadowCastingMode shadowCastingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool castShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool receiveShadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool useLightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern ReflectionProbeUsage reflectionProbeUsage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Transform probeAnchor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // -1 for none; values above 65535 are refused and store none.
        public extern int lightmapIndex
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int realtimeLightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector4 lightmapScaleOffset
        {
            get
            {
                Vector4 value = new Vector4();
                INTERNAL_get_lightmapScaleOffset(ref value);
                return value;
            }
            set { INTERNAL_set_lightmapScaleOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lightmapScaleOffset(ref Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lightmapScaleOffset(ref Vector4 value);

        public Vector4 realtimeLightmapScaleOffset
        {
            get
            {
                Vector4 value = new Vector4();
                INTERNAL_get_realtimeLightmapScaleOffset(ref value);
                return value;
            }
            set { INTERNAL_set_realtimeLightmapScaleOffset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_realtimeLightmapScaleOffset(ref Vector4 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_realtimeLightmapScaleOffset(ref Vector4 value);

        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Transform staticBatchRootTransform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetSubsetIndex(int index, int subSetIndexForMaterial);

        public extern bool isVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // World bounds; all zero when they have no size.
        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int staticBatchIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool isPartOfStaticBatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Matrix4x4 worldToLocalMatrix
        {
            get
            {
                Matrix4x4 value = new Matrix4x4();
                INTERNAL_get_worldToLocalMatrix(ref value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldToLocalMatrix(ref Matrix4x4 value);

        public Matrix4x4 localToWorldMatrix
        {
            get
            {
                Matrix4x4 value = new Matrix4x4();
                INTERNAL_get_localToWorldMatrix(ref value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_localToWorldMatrix(ref Matrix4x4 value);

        // "Default" for layer 0; an unknown name selects layer 0.
        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Copies the block's values into the renderer's own; null clears it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPropertyBlock(MaterialPropertyBlock properties);

        // Copies the renderer's own block into dest, or empties dest.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetPropertyBlock(MaterialPropertyBlock dest);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetClosestReflectionProbesInternal(object result);

        // The probes this renderer is drawn with and their weights; the list
        // is refilled in place.
        public void GetClosestReflectionProbes(System.Collections.Generic.List<ReflectionProbeBlendInfo> result)
        {
            GetClosestReflectionProbesInternal(result);
        }
    }
}
