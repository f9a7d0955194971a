using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of the 3D physics over the built first level: the board's
    // surface (a box of size (5000, 0, 5000) at the origin), three cells of
    // (1, 0.2, 1) at x = -1, 0 and 1, and the marker's half-unit box at (1, 0.5, 0).
    public static class PhysicsChecks
    {
        static readonly Vector3 Down = new Vector3(0.0f, -1.0f, 0.0f);

        public static string Queries()
        {
            Expect e = new Expect();
            RaycastHit hit;
            e.True("pick hits", Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out hit, Single.PositiveInfinity, -5));
            e.Near("pick y", 0.0f, hit.point.y, 1e-5f);
            e.Exact("pick normal", new Vector3(0.0f, 1.0f, 0.0f), hit.normal);
            e.Near("pick distance", 10.0f, hit.distance, 1e-5f);
            e.Equal("pick triangle", -1, hit.triangleIndex);
            e.True("pick collider", hit.collider != null);
            e.Equal("pick collider name", "Board", hit.collider != null ? hit.collider.name : "");
            e.True("pick collider is a box", hit.collider is OrvixEngine.BoxCollider);
            e.True("transform is the collider's", hit.transform == hit.collider.transform);

            e.True("default overload", Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down));
            e.True("ray overload", Physics.Raycast(new Ray(new Vector3(12.3f, 10.0f, -7.7f), Down), out hit));
            e.False("too short", Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, 9.5f));
            e.False("mask 0", Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out hit, 100.0f, 0));
            e.True("a miss clears the collider", hit.collider == null);

            RaycastHit kept = new RaycastHit();
            Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out kept);
            e.False("zero direction", Physics.Raycast(Vector3.zero, Vector3.zero, out kept, 100.0f, -1));
            e.True("zero direction clears the collider", kept.collider == null);
            RaycastHit[] none = Physics.RaycastAll(Vector3.zero, Vector3.zero);
            e.True("zero direction gives an array", none != null);
            e.Equal("zero direction gives no hits", 0, none != null ? none.Length : -1);

            // Over cell 0: the cell, then the board below it.
            RaycastHit[] all = Physics.RaycastAll(new Vector3(-1.0f, 10.0f, 0.0f), Down, 100.0f, -1);
            e.Equal("all hits", 2, all.Length);
            string names = "";
            foreach (RaycastHit h in all)
                names += "[" + (h.collider != null ? h.collider.name : "null") + "]";
            e.True("all colliders " + names, names == "[Cell 0][Board]" || names == "[Board][Cell 0]");

            e.True("line cast", Physics.Linecast(new Vector3(1.0f, 3.0f, 0.0f), new Vector3(1.0f, 0.6f, 0.0f), out hit));
            e.Equal("line cast collider", "Marker", hit.collider != null ? hit.collider.name : "");
            e.Near("line cast distance from start", 2.25f, hit.distance, 1e-5f);
            e.False("line of no length", Physics.Linecast(Vector3.one, Vector3.one));

            e.True("check sphere", Physics.CheckSphere(new Vector3(1.0f, 0.5f, 0.0f), 0.1f));
            OrvixEngine.Collider[] near = Physics.OverlapSphere(new Vector3(1.0f, 0.5f, 0.0f), 0.1f);
            e.Equal("overlap", 1, near.Length);
            e.Equal("overlap collider", "Marker", near.Length == 1 ? near[0].name : "");
            return e.Report();
        }

        public static string Colliders()
        {
            Expect e = new Expect();
            RaycastHit hit;
            Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out hit);
            OrvixEngine.BoxCollider board = hit.collider as OrvixEngine.BoxCollider;
            if (board == null)
                return "the board's collider was not found";
            e.Exact("size", new Vector3(5000.0f, 0.0f, 5000.0f), board.size);
            e.Exact("half size", new Vector3(2500.0f, 0.0f, 2500.0f), board.halfSize);
            e.Exact("centre", Vector3.zero, board.center);
            e.True("enabled", board.enabled);
            e.False("trigger", board.isTrigger);
            e.Exact("bounds centre", Vector3.zero, board.bounds.center);

            RaycastHit own;
            e.True("own raycast", board.Raycast(new Ray(new Vector3(3.0f, 5.0f, 3.0f), Down), out own, 100.0f));
            e.True("own raycast collider", own.collider == board);
            e.Near("own raycast distance", 5.0f, own.distance, 1e-5f);
            e.False("own raycast misses", board.Raycast(new Ray(new Vector3(3.0f, 5.0f, 3.0f), new Vector3(0.0f, 1.0f, 0.0f)), out own, 100.0f));
            e.True("own miss clears", own.collider == null);

            // Raycasts hit triggers in the built settings; a disabled collider is never hit.
            Vector3 start = new Vector3(30.0f, 10.0f, 30.0f);
            board.isTrigger = true;
            e.True("trigger set", board.isTrigger);
            e.True("a trigger board is picked", Physics.Raycast(start, Down, 100.0f));
            board.isTrigger = false;
            e.False("trigger cleared", board.isTrigger);
            board.enabled = false;
            e.False("a disabled board is not picked", Physics.Raycast(start, Down, 100.0f));
            board.enabled = true;
            e.True("picked again", Physics.Raycast(start, Down, 100.0f));

            board.halfSize = new Vector3(1.0f, 1.0f, 1.0f);
            e.Exact("size from half size", new Vector3(2.0f, 2.0f, 2.0f), board.size);
            e.False("a small board misses", Physics.Raycast(start, Down, 100.0f));
            board.size = new Vector3(5000.0f, 0.0f, 5000.0f);
            e.True("restored", Physics.Raycast(start, Down, 100.0f));
            return e.Report();
        }

        public static string Casts()
        {
            Expect e = new Expect();
            RaycastHit hit;
            // A sphere of radius 0.5 dropped at (12.3, 10, -7.7) touches the board after 9.5.
            e.True("sphere cast", Physics.SphereCast(new Vector3(12.3f, 10.0f, -7.7f), 0.5f, Down, out hit));
            e.Near("sphere cast distance", 9.5f, hit.distance, 1e-3f);
            e.Equal("sphere cast collider", "Board", hit.collider != null ? hit.collider.name : "");
            e.Exact("a sweep has no barycentric pair", new Vector3(1.0f, 0.0f, 0.0f), hit.barycentricCoordinate);
            RaycastHit capsule;
            e.True("capsule cast of one point",
                   Physics.CapsuleCast(new Vector3(12.3f, 10.0f, -7.7f), new Vector3(12.3f, 10.0f, -7.7f), 0.5f, Down, out capsule));
            e.Exact("the same as the sphere", hit.distance, capsule.distance);
            e.True("hit-less sphere cast", Physics.SphereCast(new Ray(new Vector3(12.3f, 10.0f, -7.7f), Down), 0.5f));
            e.False("zero direction", Physics.CapsuleCast(Vector3.zero, Vector3.one, 0.5f, Vector3.zero, out capsule));
            e.True("zero direction clears", capsule.collider == null);
            RaycastHit[] all = Physics.SphereCastAll(new Vector3(-1.0f, 10.0f, 0.0f), 0.1f, Down, 100.0f, -1);
            e.Equal("sphere cast all", 2, all.Length);
            e.True("check capsule", Physics.CheckCapsule(new Vector3(1.0f, 0.2f, 0.0f), new Vector3(1.0f, 1.0f, 0.0f), 0.1f));
            e.False("check capsule above", Physics.CheckCapsule(new Vector3(1.0f, 2.0f, 0.0f), new Vector3(1.0f, 3.0f, 0.0f), 0.1f));
            return e.Report();
        }

        public static string Settings()
        {
            Expect e = new Expect();
            Physics.solverIterationCount = 0;
            e.Equal("solver iterations at least 1", 1, Physics.solverIterationCount);
            Physics.solverIterationCount = 500;
            e.Equal("solver iterations at most 100", 100, Physics.solverIterationCount);
            Physics.solverIterationCount = 6;
            Physics.bounceThreshold = 3.5f;
            e.Exact("bounce threshold", 3.5f, Physics.bounceThreshold);
            e.Exact("its alias", 3.5f, Physics.bounceThresholdAlias);
            float offset = Physics.defaultContactOffset;
            Physics.defaultContactOffset = 0.0f;
            e.Exact("a zero contact offset is refused", offset, Physics.defaultContactOffset);
            Physics.sleepVelocity = 5.0f;
            e.Exact("sleep velocity reads 0", 0.0f, Physics.sleepVelocity);
            Physics.penetrationPenaltyForce = 5.0f;
            e.Exact("penalty force reads 0", 0.0f, Physics.penetrationPenaltyForce);

            e.Throws<NullReferenceException>("ignore with a null collider",
                                             "Physics.IgnoreCollision: collider1 is null or has been destroyed.",
                                             () => Physics.IgnoreCollision(null, null));
            RaycastHit board, cell;
            Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out board);
            Physics.Raycast(new Vector3(-1.0f, 10.0f, 0.0f), Down, out cell);
            e.Throws<NullReferenceException>("ignore with a null second collider",
                                             "Physics.IgnoreCollision: collider2 is null or has been destroyed.",
                                             () => Physics.IgnoreCollision(cell.collider, null));
            Physics.IgnoreCollision(cell.collider, board.collider);
            Physics.IgnoreCollision(cell.collider, board.collider, false);
            return e.Report();
        }

        public static string Shapes()
        {
            Expect e = new Expect();
            RaycastHit hit;
            Physics.Raycast(new Vector3(1.0f, 3.0f, 0.0f), Down, out hit);
            OrvixEngine.BoxCollider marker = hit.collider as OrvixEngine.BoxCollider;
            if (marker == null)
                return "the marker's collider was not found";
            marker.center = new Vector3(0.0f, 1.0f, 0.0f);
            e.Exact("centre", new Vector3(0.0f, 1.0f, 0.0f), marker.center);
            e.True("the box moved up", Physics.Raycast(new Vector3(1.0f, 3.0f, 0.0f), Down, out hit));
            e.Near("hit on the moved box", 1.75f, hit.point.y, 1e-4f);
            marker.center = Vector3.zero;
            return e.Report();
        }

        public static string MeshColliders()
        {
            Expect e = new Expect();
            var go = new GameObject("rock");
            var collider = go.AddComponent<MeshCollider>();
            e.True("no mesh at first", collider.sharedMesh == null);
            var mesh = new Mesh();
            collider.sharedMesh = mesh;
            e.True("the mesh set", collider.sharedMesh == mesh);
            e.True("alwaysTrueFlag", collider.alwaysTrueFlag);

            // A concave collider refuses to be a trigger; a convex one may be.
            collider.isTrigger = true;
            e.False("concave trigger refused", collider.isTrigger);
            collider.convex = true;
            e.True("convex", collider.convex);
            collider.isTrigger = true;
            e.True("convex trigger", collider.isTrigger);
            collider.sharedMesh = null;
            e.True("mesh cleared", collider.sharedMesh == null);
            OrvixEngine.Object.DestroyImmediate(go);

            // A mirrored collider cooks its own copy of the mesh it reads:
            // rays hit it and read the mesh's texture coordinates.
            var quad = new Mesh();
            quad.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 0, 1), new Vector3(1, 0, 1) };
            quad.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            quad.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
            var mirrored = new GameObject("mirrored quad");
            mirrored.transform.position = new Vector3(100.0f, 5.0f, 0.0f);
            mirrored.transform.localScale = new Vector3(-2.0f, 1.0f, 2.0f);
            mirrored.AddComponent<MeshCollider>().sharedMesh = quad;
            RaycastHit hit;
            e.True("mirrored quad hit", Physics.Raycast(new Vector3(99.6f, 10.0f, 1.2f), Down, out hit, 100.0f, -1));
            e.Equal("mirrored quad collider", "mirrored quad", hit.collider != null ? hit.collider.name : "");
            e.Near("mirrored quad height", 5.0f, hit.point.y, 1e-4f);
            // (99.6, 1.2) is the quad's local (0.2, 0.6).
            e.Near("mirrored quad u", 0.2f, hit.textureCoord.x, 1e-4f);
            e.Near("mirrored quad v", 0.6f, hit.textureCoord.y, 1e-4f);
            e.Near("without a renderer the lightmap coordinate is the second set's", hit.textureCoord2.x, hit.lightmapCoord.x, 1e-6f);
            MeshRenderer lit = mirrored.AddComponent<MeshRenderer>();
            lit.lightmapScaleOffset = new Vector4(0.5f, 0.25f, 0.1f, 0.2f);
            e.Near("lightmap u", 0.2f * 0.5f + 0.1f, hit.lightmapCoord.x, 1e-5f);
            e.Near("lightmap v", 0.6f * 0.25f + 0.2f, hit.lightmapCoord.y, 1e-5f);
            OrvixEngine.Object.DestroyImmediate(mirrored);

            // Colliders of one mesh share its cooked mesh; after the mesh's
            // positions change, a collider given the mesh again reads the new ones.
            var left = new GameObject("left quad");
            left.transform.position = new Vector3(200.0f, 5.0f, 0.0f);
            var leftCollider = left.AddComponent<MeshCollider>();
            leftCollider.sharedMesh = quad;
            var right = new GameObject("right quad");
            right.transform.position = new Vector3(210.0f, 5.0f, 0.0f);
            right.transform.localScale = new Vector3(2.0f, 1.0f, 2.0f);
            right.AddComponent<MeshCollider>().sharedMesh = quad;
            e.True("left quad hit", Physics.Raycast(new Vector3(200.5f, 10.0f, 0.5f), Down, out hit, 100.0f, -1));
            e.Equal("left quad collider", "left quad", hit.collider != null ? hit.collider.name : "");
            e.True("right quad hit", Physics.Raycast(new Vector3(211.5f, 10.0f, 1.5f), Down, out hit, 100.0f, -1));
            e.Equal("right quad collider", "right quad", hit.collider != null ? hit.collider.name : "");
            e.Near("right quad height", 5.0f, hit.point.y, 1e-4f);
            quad.vertices = new Vector3[] { new Vector3(0, 1, 0), new Vector3(1, 1, 0), new Vector3(0, 1, 1), new Vector3(1, 1, 1) };
            e.True("left quad before it is set again", Physics.Raycast(new Vector3(200.5f, 10.0f, 0.5f), Down, out hit, 100.0f, -1));
            e.Equal("left quad before", "left quad", hit.collider != null ? hit.collider.name : "");
            e.Near("the old height until set again", 5.0f, hit.point.y, 1e-4f);
            leftCollider.sharedMesh = null;
            leftCollider.sharedMesh = quad;
            e.True("left quad after", Physics.Raycast(new Vector3(200.5f, 10.0f, 0.5f), Down, out hit, 100.0f, -1));
            e.Equal("left quad after", "left quad", hit.collider != null ? hit.collider.name : "");
            e.Near("the edited height", 6.0f, hit.point.y, 1e-4f);
            OrvixEngine.Object.DestroyImmediate(left);
            OrvixEngine.Object.DestroyImmediate(right);

            // Destroying the mesh takes the shape of its collider with it.
            var floor = new GameObject("floor of a destroyed mesh");
            floor.transform.position = new Vector3(300.0f, 5.0f, 0.0f);
            floor.AddComponent<MeshCollider>().sharedMesh = quad;
            // The level's board lies 5 below the floor: the rays stop short of it.
            e.True("floor hit while its mesh lives", Physics.Raycast(new Vector3(300.5f, 10.0f, 0.5f), Down, out hit, 6.0f, -1));
            OrvixEngine.Object.DestroyImmediate(quad);
            e.False("no floor once its mesh is destroyed", Physics.Raycast(new Vector3(300.5f, 10.0f, 0.5f), Down, out hit, 6.0f, -1));
            OrvixEngine.Object.DestroyImmediate(floor);
            return e.Report();
        }

        public static string Filters()
        {
            Expect e = new Expect();
            e.False("layers collide", Physics.GetIgnoreLayerCollision(3, 5));
            Physics.IgnoreLayerCollision(3, 5);
            e.True("ignored", Physics.GetIgnoreLayerCollision(3, 5));
            e.True("symmetric", Physics.GetIgnoreLayerCollision(5, 3));
            Physics.IgnoreLayerCollision(5, 3, false);
            e.False("collide again", Physics.GetIgnoreLayerCollision(3, 5));
            Vector3 gravity = Physics.gravity;
            e.Exact("gravity", new Vector3(0.0f, -9.81f, 0.0f), gravity);
            Physics.gravity = new Vector3(0.0f, -1.0f, 0.0f);
            e.Exact("gravity set", new Vector3(0.0f, -1.0f, 0.0f), Physics.gravity);
            Physics.gravity = gravity;
            return e.Report();
        }
    }
}
