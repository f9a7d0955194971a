using System;
using System.Runtime.InteropServices;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of navigation over the zigzag tile the suite loads at (96..104, 0, 96..104).
    public static class NavigationChecks
    {
        static readonly Vector3 Start = new Vector3(103.5f, 0.0f, 96.5f);
        static readonly Vector3 End = new Vector3(103.5f, 0.0f, 103.5f);

        public static string Records()
        {
            Expect e = new Expect();
            e.Equal("NavMeshHit size", 36, Marshal.SizeOf(typeof(NavMeshHit)));
            e.Equal("OffMeshLinkData size", 40, Marshal.SizeOf(typeof(OffMeshLinkData)));
            NavMeshHit hit;
            e.True("a point above the floor samples", NavMesh.SamplePosition(new Vector3(100.25f, 0.5f, 96.75f), out hit, 2.0f, NavMesh.AllAreas));
            e.Near("sampled position", new Vector3(100.25f, 0.0f, 96.75f), hit.position, 1e-3f);
            e.Near("sampled distance", 0.5f, hit.distance, 1e-3f);
            e.Equal("area flags of area 0", 1, hit.mask);
            e.True("hit flag", hit.hit);
            e.False("a wall stops a ray", !NavMesh.Raycast(new Vector3(100.5f, 0.0f, 96.5f), new Vector3(100.5f, 0.0f, 98.5f), out hit, NavMesh.AllAreas));
            e.Near("the ray stops at the wall", 97.0f, hit.position.z, 1e-3f);
            e.True("the ray's hit flag", hit.hit);
            e.False("an excluded area samples nothing", NavMesh.SamplePosition(new Vector3(100.25f, 0.0f, 96.75f), out hit, 2.0f, 0));
            NavMeshHit flagged = new NavMeshHit();
            flagged.hit = true;
            e.True("set_hit", flagged.hit);
            return e.Report();
        }

        public static string Paths()
        {
            Expect e = new Expect();
            NavMeshPath path = new NavMeshPath();
            e.Equal("a new path is invalid", NavMeshPathStatus.PathInvalid, path.status);
            e.Equal("a new path has no corners", 0, path.corners.Length);
            e.True("the zigzag is found", NavMesh.CalculatePath(Start, End, NavMesh.AllAreas, path));
            e.Equal("complete", NavMeshPathStatus.PathComplete, path.status);
            Vector3[] corners = path.corners;
            e.True("several corners", corners.Length >= 4);
            e.True("the corners are cached", object.ReferenceEquals(corners, path.corners));
            e.Near("first corner", Start, corners[0], 1e-3f);
            e.Near("last corner", End, corners[corners.Length - 1], 1e-3f);
            Vector3[] two = new Vector3[2];
            e.Equal("corners into two elements", 2, path.GetCornersNonAlloc(two));
            e.Near("the first of them", Start, two[0], 1e-3f);
            e.Throws<NullReferenceException>("a null array", () => path.GetCornersNonAlloc(null));
            e.Throws<NullReferenceException>("a null path", () => NavMesh.CalculatePath(Start, End, NavMesh.AllAreas, null));
            path.ClearCorners();
            e.Equal("cleared", 0, path.corners.Length);
            e.False("no path between unreachable points", NavMesh.CalculatePath(Start, new Vector3(500.0f, 0.0f, 500.0f), NavMesh.AllAreas, path));
            return e.Report();
        }

        public static string Agent()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Navigation agent");
            go.transform.position = Start;
            NavMeshAgent agent = go.AddComponent<NavMeshAgent>();
            e.True("placed", agent.isOnNavMesh);
            agent.avoidancePriority = 150;
            e.Equal("priority clamped", 99, agent.avoidancePriority);
            agent.areaMask = 5;
            e.Equal("walkableMask is areaMask", 5, agent.walkableMask);
            agent.areaMask = -1;
            e.Equal("no corridor yet", 0.0f, agent.velocity.x);
            e.False("a destination that is not a number", agent.SetDestination(new Vector3(float.NaN, 0.0f, 100.0f)));
            e.True("a destination on the mesh", agent.SetDestination(End));
            NavMeshPath path = new NavMeshPath();
            e.True("the agent's own path", agent.CalculatePath(End, path));
            e.True("taken over", agent.SetPath(path));
            NavMeshPath copy = agent.path;
            e.Equal("copied status", NavMeshPathStatus.PathComplete, copy.status);
            e.True("two reads give two paths", !object.ReferenceEquals(copy, agent.path));
            e.Throws<NullReferenceException>("SetPath(null)", () => agent.SetPath(null));
            e.Throws<NullReferenceException>("path = null", () => { agent.path = null; });
            e.Exact("area index out of bounds", 0.0f, agent.GetAreaCost(32));
            OffMeshLinkData link = agent.currentOffMeshLinkData;
            e.False("not on a link", link.valid);
            e.True("no link component", link.offMeshLink == null);
            NavMeshHit hit;
            e.True("the nearest edge", agent.FindClosestEdge(out hit));
            e.True("edge hit flag", hit.hit);
            OrvixEngine.Object.DestroyImmediate(agent);
            e.Throws<NullReferenceException>("a destroyed agent", () => agent.SetDestination(End));
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }

        public static string Obstacle()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Navigation obstacle");
            NavMeshObstacle obstacle = go.AddComponent<NavMeshObstacle>();
            e.Equal("a box by default", NavMeshObstacleShape.Box, obstacle.shape);
            obstacle.height = 0.0f;
            e.Exact("height floor", 0.00001f, obstacle.height);
            obstacle.size = new Vector3(2.0f, 4.0f, 2.0f);
            e.Exact("size", new Vector3(2.0f, 4.0f, 2.0f), obstacle.size);
            obstacle.center = new Vector3(0.0f, 1.0f, 0.0f);
            e.Exact("center", new Vector3(0.0f, 1.0f, 0.0f), obstacle.center);
            obstacle.velocity = new Vector3(1.0f, 0.0f, 0.0f);
            e.Exact("velocity", new Vector3(1.0f, 0.0f, 0.0f), obstacle.velocity);
            obstacle.carving = true;
            e.True("carving", obstacle.carving);
            OrvixEngine.Object.DestroyImmediate(obstacle);
            e.Throws<NullReferenceException>("a destroyed obstacle", () => { obstacle.radius = 1.0f; });
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }

        public static string Link()
        {
            Expect e = new Expect();
            GameObject a = new GameObject("Link start");
            // Over the wall of row 1, which the walk goes round by x 96.
            a.transform.position = new Vector3(100.5f, 0.0f, 96.5f);
            GameObject b = new GameObject("Link end");
            b.transform.position = new Vector3(100.5f, 0.0f, 98.5f);
            OffMeshLink link = a.AddComponent<OffMeshLink>();
            link.startTransform = a.transform;
            link.endTransform = b.transform;
            e.True("start transform", link.startTransform == a.transform);
            link.UpdatePositions();

            GameObject walker = new GameObject("Link walker");
            walker.transform.position = new Vector3(100.5f, 0.0f, 96.2f);
            NavMeshAgent agent = walker.AddComponent<NavMeshAgent>();
            NavMeshPath path = new NavMeshPath();
            e.True("a path over the link", agent.CalculatePath(new Vector3(100.5f, 0.0f, 98.8f), path));
            e.True("the agent takes it", agent.SetPath(path));
            OffMeshLinkData next = agent.nextOffMeshLinkData;
            e.True("the next link is valid", next.valid);
            e.True("and active", next.activated);
            e.Equal("made by a component", OffMeshLinkType.LinkTypeManual, next.linkType);
            e.Near("its start", new Vector3(100.5f, 0.0f, 96.5f), next.startPos, 0.3f);
            e.Near("its end", new Vector3(100.5f, 0.0f, 98.5f), next.endPos, 0.3f);
            e.True("its component", next.offMeshLink == link);
            OrvixEngine.Object.DestroyImmediate(walker);

            link.costOverride = -3.0f;
            e.Exact("cost override", -3.0f, link.costOverride);
            link.area = 3;
            e.Equal("navMeshLayer is area", 3, link.navMeshLayer);
            e.False("nobody on it", link.occupied);
            link.activated = false;
            e.False("deactivated", link.activated);
            OrvixEngine.Object.DestroyImmediate(a);
            OrvixEngine.Object.DestroyImmediate(b);
            return e.Report();
        }
    }
}
