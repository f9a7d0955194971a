using System;

namespace OrvixEngine
{
    // One vertex's skin: up to four bones and their weights. The layout is
    // the native skin record's, so arrays are copied as raw memory.
    public struct BoneWeight
    {
        float m_Weight0;
        float m_Weight1;
        float m_Weight2;
        float m_Weight3;
        int m_BoneIndex0;
        int m_BoneIndex1;
        int m_BoneIndex2;
        int m_BoneIndex3;

        public float weight0 { get { return m_Weight0; } set { m_Weight0 = value; } }
        public float weight1 { get { return m_Weight1; } set { m_Weight1 = value; } }
        public float weight2 { get { return m_Weight2; } set { m_Weight2 = value; } }
        public float weight3 { get { return m_Weight3; } set { m_Weight3 = value; } }
        public int boneIndex0 { get { return m_BoneIndex0; } set { m_BoneIndex0 = value; } }
        public int boneIndex1 { get { return m_BoneIndex1; } set { m_BoneIndex1 = value; } }
        public int boneIndex2 { get { return m_BoneIndex2; } set { m_BoneIndex2 = value; } }
        public int boneIndex3 { get { return m_BoneIndex3; } set { m_BoneIndex3 = value; } }

        Vector4 Weights()
        {
            return new Vector4(m_Weight0, m_Weight1, m_Weight2, m_Weight3);
        }

        bool SameBones(BoneWeight other)
        {
            return m_BoneIndex0 == other.m_BoneIndex0 && m_BoneIndex1 == other.m_BoneIndex1 &&
                   m_BoneIndex2 == other.m_BoneIndex2 && m_BoneIndex3 == other.m_BoneIndex3;
        }

        public override int GetHashCode()
        {
            return m_BoneIndex0 ^ (m_BoneIndex1 << 2) ^ (m_BoneIndex2 >> 2) ^ (m_BoneIndex3 >> 1) ^
                   (BitConverter.ToInt32(BitConverter.GetBytes(m_Weight0), 0) << 5) ^
                   (BitConverter.ToInt32(BitConverter.GetBytes(m_Weight1), 0) << 4) ^
                   (BitConverter.ToInt32(BitConverter.GetBytes(m_Weight2), 0) >> 4) ^
                   (BitConverter.ToInt32(BitConverter.GetBytes(m_Weight3), 0) >> 3);
        }

        // Exact weights; == tolerates tiny differences.
        public override bool Equals(object other)
        {
            if (!(other is BoneWeight))
                return false;
            BoneWeight bw = (BoneWeight)other;
            return SameBones(bw) && Weights().Equals(bw.Weights());
        }

        public static bool operator ==(BoneWeight lhs, BoneWeight rhs)
        {
            return lhs.SameBones(rhs) && lhs.Weights() == rhs.Weights();
        }

        public static bool operator !=(BoneWeight lhs, BoneWeight rhs)
        {
            return !(lhs == rhs);
        }
    }
}
