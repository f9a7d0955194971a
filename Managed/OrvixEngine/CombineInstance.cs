using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One input of Mesh.CombineMeshes: a mesh's submesh placed by a matrix.
    // Arrays of it reach the engine as raw 72-byte elements.
    [StructLayout(LayoutKind.Sequential)]
    public struct CombineInstance
    {
        int m_MeshInstanceID;
        int m_SubMeshIndex;
        Matrix4x4 m_Transform;

        public Mesh mesh
        {
            get { return InternalGetMesh(m_MeshInstanceID); }
            set { m_MeshInstanceID = value != null ? value.GetInstanceID() : 0; }
        }

        public int subMeshIndex
        {
            get { return m_SubMeshIndex; }
            set { m_SubMeshIndex = value; }
        }

        public Matrix4x4 transform
        {
            get { return m_Transform; }
            set { m_Transform = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Mesh InternalGetMesh(int instanceID);
    }
}
