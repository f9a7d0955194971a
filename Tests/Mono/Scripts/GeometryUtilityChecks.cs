using System;
using OrvixEngine;

namespace TestScripts
{
    // The frustum planes and the box test scripts use.
    public static class GeometryUtilityChecks
    {
        public static string Planes()
        {
            Expect e = new Expect();
            Plane[] planes = GeometryUtility.ExtractFrustumPlanes(Matrix4x4.identity);
            e.Equal("six planes", 6, planes.Length);
            Vector3[] normals = { Vector3.right, Vector3.left, Vector3.up, Vector3.down, Vector3.forward, Vector3.back };
            for (int i = 0; i < 6; ++i)
            {
                e.Near("normal " + i, normals[i], planes[i].normal, 1e-6f);
                e.Near("distance " + i, 1f, planes[i].distance, 1e-6f);
            }
            e.True("inside", GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, Vector3.one)));
            // The nearest corner exactly on the plane x = 1 from outside still counts.
            e.True("touching", GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(1.5f, 0f, 0f), Vector3.one)));
            e.False("outside", GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(3f, 0f, 0f), Vector3.one)));
            e.True("no planes", GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(new Vector3(99f, 0f, 0f), Vector3.one)));
            e.True("null planes", GeometryUtility.TestPlanesAABB(null, new Bounds(Vector3.zero, Vector3.one)));
            Plane[] many = new Plane[32];
            e.Throws<ArgumentException>("32 planes", () => GeometryUtility.TestPlanesAABB(many, new Bounds(Vector3.zero, Vector3.one)));
            Plane[] thirtyOne = new Plane[31];
            for (int i = 0; i < 31; ++i)
                thirtyOne[i] = planes[i % 6];
            e.True("31 planes", GeometryUtility.TestPlanesAABB(thirtyOne, new Bounds(Vector3.zero, Vector3.one)));
            // Extraction writes six planes: a shorter array is refused, not overrun.
            System.Reflection.MethodInfo extract = typeof(GeometryUtility).GetMethod("Internal_ExtractPlanes",
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            e.True("the helper exists", extract != null);
            if (extract != null)
            {
                Plane[] three = new Plane[3];
                bool refused = false;
                try { extract.Invoke(null, new object[] { three, Matrix4x4.identity }); }
                catch (System.Reflection.TargetInvocationException ex) { refused = ex.InnerException is ArgumentException; }
                e.True("three planes refused", refused);
            }
            return e.Report();
        }
    }
}
