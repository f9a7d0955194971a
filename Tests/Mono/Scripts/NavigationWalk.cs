using System;
using OrvixEngine;

namespace TestScripts
{
    // Walks the navigation fixture's agent (Tests/Navigation/Assets) from its
    // corner through the wall's gap to the far corner, and remembers what it saw.
    public class NavigationWalk : MonoBehaviour
    {
        static readonly Vector3 Target = new Vector3(38.0f, 0.0f, 38.0f);
        static string s_Problems = "the walk did not start";
        static bool s_EnteredWall;
        static Vector3 s_Last;
        static float s_StoppingDistance;

        void Start()
        {
            Expect e = new Expect();
            NavMeshAgent agent = GetComponent<NavMeshAgent>();
            e.True("the agent is placed", agent != null && agent.isOnNavMesh);
            NavMeshPath path = new NavMeshPath();
            e.True("a path is found", NavMesh.CalculatePath(transform.position, Target, NavMesh.AllAreas, path));
            e.Equal("the path is complete", NavMeshPathStatus.PathComplete, path.status);
            bool atGap = false;
            foreach (Vector3 corner in path.corners)
                atGap |= corner.x >= 18.0f && corner.x <= 22.0f && Math.Abs(corner.z - 20.0f) < 1.5f;
            e.True("a corner lies at the gap", atGap);
            if (agent != null)
            {
                s_StoppingDistance = agent.stoppingDistance;
                e.True("the destination is taken", agent.SetDestination(Target));
            }
            s_Problems = e.Report();
            s_Last = transform.position;
        }

        void Update()
        {
            Vector3 p = transform.position;
            // Inside either wall block (z 19.5 to 20.5 outside the gap's x 18 to 22).
            if (p.z > 19.5f && p.z < 20.5f && (p.x < 18.0f || p.x > 22.0f))
                s_EnteredWall = true;
            s_Last = p;
        }

        public static string Report()
        {
            string report = s_Problems;
            if (s_EnteredWall)
                report += "the agent entered the wall\n";
            float dx = s_Last.x - Target.x, dz = s_Last.z - Target.z;
            float distance = (float)Math.Sqrt(dx * dx + dz * dz);
            if (distance > s_StoppingDistance + 0.1f)
                report += "the agent stopped " + distance + " from the far corner, at " + s_Last + "\n";
            return report;
        }
    }
}
