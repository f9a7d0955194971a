using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum NavMeshPathStatus
    {
        PathComplete = 0,
        PathPartial = 1,
        PathInvalid = 2
    }

    // Filled whole by the native queries: 36 bytes.
    [StructLayout(LayoutKind.Sequential)]
    public struct NavMeshHit
    {
        Vector3 m_Position;
        Vector3 m_Normal;
        float m_Distance;
        int m_Mask;
        int m_Hit;

        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public int mask { get { return m_Mask; } set { m_Mask = value; } }
        public bool hit { get { return m_Hit != 0; } set { m_Hit = value ? 1 : 0; } }
    }

    public struct NavMeshTriangles
    {
        public Vector3[] vertices;
        public int[] indices;
        public int[] layers;

        public int[] areaIndices { get { return layers; } }
    }

    public sealed class NavMesh
    {
        public const int AllAreas = -1;

        public NavMesh()
        {
        }

        public static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, out NavMeshHit hit, int areaMask)
        {
            return INTERNAL_CALL_Raycast(ref sourcePosition, ref targetPosition, out hit, areaMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Raycast(ref Vector3 sourcePosition, ref Vector3 targetPosition, out NavMeshHit hit, int areaMask);

        public static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath path)
        {
            path.ClearCorners();
            return CalculatePathInternal(sourcePosition, targetPosition, areaMask, path);
        }

        static bool CalculatePathInternal(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath path)
        {
            return INTERNAL_CALL_CalculatePathInternal(ref sourcePosition, ref targetPosition, areaMask, path);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CalculatePathInternal(ref Vector3 sourcePosition, ref Vector3 targetPosition, int areaMask, NavMeshPath path);

        public static bool FindClosestEdge(Vector3 sourcePosition, out NavMeshHit hit, int areaMask)
        {
            return INTERNAL_CALL_FindClosestEdge(ref sourcePosition, out hit, areaMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_FindClosestEdge(ref Vector3 sourcePosition, out NavMeshHit hit, int areaMask);

        public static bool SamplePosition(Vector3 sourcePosition, out NavMeshHit hit, float maxDistance, int areaMask)
        {
            return INTERNAL_CALL_SamplePosition(ref sourcePosition, out hit, maxDistance, areaMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SamplePosition(ref Vector3 sourcePosition, out NavMeshHit hit, float maxDistance, int areaMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLayerCost(int layer, float cost);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetLayerCost(int layer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetNavMeshLayerFromName(string layerName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetAreaCost(int areaIndex, float cost);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAreaCost(int areaIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAreaFromName(string areaName);

        public static NavMeshTriangles CalculateTriangulation()
        {
            NavMeshTriangles triangles = new NavMeshTriangles();
            TriangulateInternal(out triangles.vertices, out triangles.indices, out triangles.layers);
            return triangles;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void TriangulateInternal(out Vector3[] vertices, out int[] indices, out int[] areas);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Triangulate(out Vector3[] vertices, out int[] indices);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AddOffMeshLinks();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RestoreNavMesh();

        public static float avoidancePredictionTime
        {
            get { return GetAvoidancePredictionTime(); }
            set { SetAvoidancePredictionTime(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetAvoidancePredictionTime(float t);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern float GetAvoidancePredictionTime();

        public static int pathfindingIterationsPerFrame
        {
            get { return GetPathfindingIterationsPerFrame(); }
            set { SetPathfindingIterationsPerFrame(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetPathfindingIterationsPerFrame(int iter);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetPathfindingIterationsPerFrame();
    }
}
