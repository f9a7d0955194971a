using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A set of the engine's 32 layers: bit n is layer n.
    public struct LayerMask
    {
        int m_Mask;

        public int value
        {
            get { return m_Mask; }
            set { m_Mask = value; }
        }

        public static implicit operator int(LayerMask mask)
        {
            return mask.m_Mask;
        }

        public static implicit operator LayerMask(int intVal)
        {
            LayerMask mask;
            mask.m_Mask = intVal;
            return mask;
        }

        // "Layer index out of bounds" is logged for a layer outside 0-31, and "" returned.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string LayerToName(int layer);

        // -1 when no layer has the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NameToLayer(string layerName);

        // An unknown name adds nothing: -1 must not set bit 31, which is a real layer.
        public static int GetMask(params string[] layerNames)
        {
            if (layerNames == null)
                throw new System.NullReferenceException("LayerMask.GetMask: layerNames is null.");
            int mask = 0;
            int count = layerNames.Length;
            for (int i = 0; i < count; ++i)
            {
                int layer = NameToLayer(layerNames[i]);
                if (layer >= 0)
                    mask |= 1 << layer;
            }
            return mask;
        }
    }
}
