using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Owns one native path record; the native side finds m_Ptr by name.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class NavMeshPath
    {
        internal IntPtr m_Ptr;
        internal Vector3[] m_corners;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern NavMeshPath();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyNavMeshPath();

        ~NavMeshPath()
        {
            DestroyNavMeshPath();
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetCornersNonAlloc(Vector3[] results);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Vector3[] CalculateCornersInternal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ClearCornersInternal();

        public void ClearCorners()
        {
            ClearCornersInternal();
            m_corners = null;
        }

        void CalculateCorners()
        {
            if (m_corners == null)
                m_corners = CalculateCornersInternal();
        }

        public Vector3[] corners
        {
            get
            {
                CalculateCorners();
                return m_corners;
            }
        }

        public extern NavMeshPathStatus status
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
