using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Keeps the 2D collisions and triggers its game object is told about.
    public class Collision2DRecorder : MonoBehaviour
    {
        public static readonly Dictionary<string, List<Collision2D>> Entered = new Dictionary<string, List<Collision2D>>();
        public static readonly Dictionary<string, List<Collider2D>> Triggered = new Dictionary<string, List<Collider2D>>();

        void OnCollisionEnter2D(Collision2D collision)
        {
            List<Collision2D> list;
            if (!Entered.TryGetValue(name, out list))
                Entered[name] = list = new List<Collision2D>();
            list.Add(collision);
        }

        void OnTriggerEnter2D(Collider2D other)
        {
            List<Collider2D> list;
            if (!Triggered.TryGetValue(name, out list))
                Triggered[name] = list = new List<Collider2D>();
            list.Add(other);
        }
    }

    // 2D bodies and colliders as scripts see them, far from the built level;
    // the native test runs the 2D fixed steps between the calls.
    public static class Physics2DChecks
    {
        static Rigidbody2D s_Body;
        static BoxCollider2D s_Crate;
        static BoxCollider2D s_Floor;
        static CircleCollider2D s_Zone;

        public static string SetUpLanding()
        {
            Collision2DRecorder.Entered.Clear();
            Collision2DRecorder.Triggered.Clear();
            GameObject floor = new GameObject("Floor2D");
            floor.transform.position = new Vector3(500.0f, -0.5f, 0.0f);
            s_Floor = floor.AddComponent<BoxCollider2D>();
            s_Floor.size = new Vector2(10.0f, 1.0f);
            floor.AddComponent<Collision2DRecorder>();

            GameObject zone = new GameObject("Zone2D");
            zone.transform.position = new Vector3(500.0f, 2.0f, 0.0f);
            s_Zone = zone.AddComponent<CircleCollider2D>();
            s_Zone.radius = 0.5f;
            s_Zone.isTrigger = true;

            GameObject crate = new GameObject("Crate2D");
            crate.transform.position = new Vector3(500.0f, 3.0f, 0.0f);
            s_Crate = crate.AddComponent<BoxCollider2D>();
            s_Body = crate.AddComponent<Rigidbody2D>();
            crate.AddComponent<Collision2DRecorder>();
            Expect e = new Expect();
            e.True("the crate sits on its body", s_Crate.attachedRigidbody == s_Body);
            e.True("the floor sits on none", s_Floor.attachedRigidbody == null);
            e.Equal("one shape", 1, s_Crate.shapeCount);
            e.Equal("no error", 0, s_Crate.errorState);
            return e.Report();
        }

        public static string Landed()
        {
            Expect e = new Expect();
            List<Collision2D> mine, theirs;
            Collision2DRecorder.Entered.TryGetValue("Crate2D", out mine);
            Collision2DRecorder.Entered.TryGetValue("Floor2D", out theirs);
            e.Equal("one enter for the crate", 1, mine != null ? mine.Count : 0);
            e.Equal("one enter for the floor", 1, theirs != null ? theirs.Count : 0);
            List<Collider2D> passed;
            Collision2DRecorder.Triggered.TryGetValue("Crate2D", out passed);
            e.True("the crate passed the zone", passed != null && passed.Count == 1 && passed[0] == s_Zone);
            if (mine == null || theirs == null || mine.Count != 1 || theirs.Count != 1)
                return e.Report();
            Collision2D a = mine[0], b = theirs[0];
            e.True("the crate sees the floor", a.collider == s_Floor && a.rigidbody == null);
            e.True("the floor sees the crate and its body", b.collider == s_Crate && b.rigidbody == s_Body);
            e.True("game objects", a.gameObject == s_Floor.gameObject && b.gameObject == s_Body.gameObject);
            e.True("enabled", a.enabled && b.enabled);
            e.True("the crate was falling", a.relativeVelocity.y < 0.0f);
            e.Exact("mirrored velocity", -a.relativeVelocity.y, b.relativeVelocity.y);
            e.Equal("two corners touch", 2, a.contacts.Length);
            e.Equal("on both sides", 2, b.contacts.Length);
            for (int i = 0; i < a.contacts.Length && i < b.contacts.Length; ++i)
            {
                e.Near("normal points at the crate " + i, 1.0f, a.contacts[i].normal.y, 1e-3f);
                e.Exact("opposite normals " + i, -a.contacts[i].normal.y, b.contacts[i].normal.y);
                e.True("colliders " + i, a.contacts[i].collider == s_Floor && a.contacts[i].otherCollider == s_Crate);
            }
            e.True("touching", s_Crate.IsTouching(s_Floor) && s_Floor.IsTouchingLayers());
            e.False("not touching nothing", s_Crate.IsTouching(null));
            e.True("a point inside the floor", s_Floor.OverlapPoint(new Vector2(500.0f, -0.5f)));
            e.Near("floor bounds", 5.0f, s_Floor.bounds.extents.x, 1e-4f);
            return e.Report();
        }

        public static string Bodies()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Body2D");
            go.transform.position = new Vector3(600.0f, 0.0f, 0.0f);
            Rigidbody2D body = go.AddComponent<Rigidbody2D>();
            body.mass = 0.0f;
            e.Exact("mass floor", 0.0001f, body.mass);
            body.mass = 2.0f;
            body.gravityScale = 0.0f;
            body.AddForce(new Vector2(10.0f, 0.0f), ForceMode2D.Impulse);
            e.Near("an impulse acts at once", 5.0f, body.velocity.x, 1e-5f);
            body.angularVelocity = 90.0f;
            e.Near("degrees per second", 90.0f, body.angularVelocity, 1e-3f);
            body.rotation = 45.0f;
            e.Near("degrees", 45.0f, body.rotation, 1e-3f);
            body.interpolation = (RigidbodyInterpolation2D)5;
            e.Equal("enum values are stored as given", 5, (int)body.interpolation);
            body.isKinematic = true;
            e.True("kinematic stops it", body.velocity == Vector2.zero);
            e.True("awake", body.IsAwake() && !body.IsSleeping());
            body.Sleep();
            e.True("asleep", body.IsSleeping());
            Vector2 p = new Vector2(3.0f, 4.0f);
            Vector2 back = body.GetRelativePoint(body.GetPoint(p));
            e.Near("point round trip", 3.0f, back.x, 1e-4f);
            e.Near("point round trip y", 4.0f, back.y, 1e-4f);
            EdgeCollider2D edge = go.AddComponent<EdgeCollider2D>();
            e.Equal("default edge", 2, edge.pointCount);
            edge.points = new Vector2[] { new Vector2(0.0f, 0.0f), new Vector2(1.0f, 0.0f), new Vector2(2.0f, 1.0f) };
            e.Equal("three points", 3, edge.points.Length);
            e.Equal("two edges", 2, edge.edgeCount);
            edge.points = new Vector2[] { new Vector2(0.0f, 0.0f) };
            e.Equal("one point is refused", 3, edge.pointCount);
            PhysicsMaterial2D ice = new PhysicsMaterial2D("Ice");
            ice.friction = -1.0f;
            ice.bounciness = 2e5f;
            e.Exact("friction at least 0", 0.0f, ice.friction);
            e.Exact("bounciness at most 100000", 100000.0f, ice.bounciness);
            e.True("no material of its own", edge.sharedMaterial == null);
            edge.sharedMaterial = ice;
            e.True("the material it was given", edge.sharedMaterial == ice);
            edge.sharedMaterial = null;
            e.True("and none again", edge.sharedMaterial == null);
            OrvixEngine.Object.DestroyImmediate(body);
            e.Throws<NullReferenceException>("a destroyed body", delegate { float m = body.mass; m += 1f; });
            return e.Report();
        }

        // A parent with a dynamic body and a child with a kinematic one.
        public static string HeldBodies()
        {
            Expect e = new Expect();
            GameObject parent = new GameObject("Held");
            GameObject child = new GameObject("Kinematic child");
            child.transform.parent = parent.transform;
            Rigidbody2D dynamic = parent.AddComponent<Rigidbody2D>();
            Rigidbody2D kinematic = child.AddComponent<Rigidbody2D>();
            kinematic.isKinematic = true;
            GameObject other = new GameObject("Other");
            Rigidbody2D second = other.AddComponent<Rigidbody2D>();

            Physics2D.HoldBodiesKinematic(true, new GameObject[] { parent });
            e.True("the dynamic body is held kinematic", dynamic.isKinematic);
            Physics2D.HoldBodiesKinematic(true, new GameObject[] { other });
            e.False("a second hold releases the first", dynamic.isKinematic);
            e.True("and holds its own", second.isKinematic);
            Physics2D.HoldBodiesKinematic(false, null);
            e.False("released", second.isKinematic);
            e.True("a body kinematic before stays so", kinematic.isKinematic);
            e.Throws<NullReferenceException>("a null element", delegate {
                Physics2D.HoldBodiesKinematic(true, new GameObject[] { other, null });
            });
            e.True("the bodies before the null element are held", second.isKinematic);
            OrvixEngine.Object.DestroyImmediate(other);
            e.Throws<NullReferenceException>("a held body destroyed since", delegate {
                Physics2D.HoldBodiesKinematic(false, null);
            });
            OrvixEngine.Object.DestroyImmediate(parent);
            return e.Report();
        }

        public static string Polygons()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Polygon2D");
            go.transform.position = new Vector3(800.0f, 0.0f, 0.0f);
            PolygonCollider2D polygon = go.AddComponent<PolygonCollider2D>();
            e.Equal("the default pentagon", 5, polygon.points.Length);
            e.Equal("one path", 1, polygon.pathCount);
            polygon.CreatePrimitive(4);
            Vector2[] diamond = polygon.points;
            e.Near("first point straight up", 1.0f, diamond[0].y, 1e-6f);
            e.Near("then clockwise", 1.0f, diamond[1].x, 1e-6f);
            polygon.CreatePrimitive(2);
            e.Equal("two sides change nothing", 4, polygon.GetTotalPointCount());
            polygon.CreatePrimitive(3, new Vector2(0.0f, 1.0f));
            e.Equal("a zero scale changes nothing", 4, polygon.GetTotalPointCount());
            polygon.pathCount = 2;
            polygon.SetPath(1, new Vector2[] { new Vector2(0.0f, 0.0f), new Vector2(0.1f, 0.0f), new Vector2(0.0f, 0.1f) });
            e.Equal("two paths", 2, polygon.pathCount);
            e.Equal("seven points", 7, polygon.GetTotalPointCount());
            e.Equal("a path copy", 3, polygon.GetPath(1).Length);
            e.Throws<ArgumentException>("a negative path", delegate { polygon.GetPath(-1); });
            e.Throws<ArgumentException>("a path past the end", delegate { polygon.GetPath(2); });
            e.Throws<ArgumentException>("setting a negative path", delegate { polygon.SetPath(-1, new Vector2[0]); });
            string negative = "";
            string pastEnd = "";
            try { polygon.GetPath(-1); } catch (ArgumentException x) { negative = x.Message; }
            try { polygon.GetPath(2); } catch (ArgumentException x) { pastEnd = x.Message; }
            e.Equal("negative message", "Path -1 does not exist; negative path index is invalid.", negative);
            e.Equal("past-the-end message", "Path 2 does not exist.", pastEnd);
            polygon.points = new Vector2[] { new Vector2(0.0f, 0.0f), new Vector2(3.0f, 0.0f), new Vector2(3.0f, 1.0f),
                                             new Vector2(1.0f, 1.0f), new Vector2(1.0f, 3.0f), new Vector2(0.0f, 3.0f) };
            e.Equal("points leave one path", 1, polygon.pathCount);
            e.True("an L is several pieces", polygon.shapeCount >= 2);
            e.Equal("no error", 0, polygon.errorState);
            OrvixEngine.Object.DestroyImmediate(go);
            return e.Report();
        }

        public static string Queries()
        {
            Expect e = new Expect();
            GameObject wall = new GameObject("Wall2D");
            wall.transform.position = new Vector3(700.0f, 12.5f, 0.0f);
            BoxCollider2D box = wall.AddComponent<BoxCollider2D>();
            RaycastHit2D hit = Physics2D.Raycast(new Vector2(700.0f, 0.0f), Vector2.up);
            e.True("the ray hits the wall", hit && hit.collider == box);
            e.Near("an infinite ray reports its distance as the fraction", 12.0f, hit.fraction, 0.01f);
            e.Near("distance", 12.0f, hit.distance, 0.01f);
            RaycastHit2D[] all = Physics2D.RaycastAll(new Vector2(700.0f, 0.0f), Vector2.up, 100.0f);
            e.Equal("one hit", 1, all.Length);
            RaycastHit2D[] none = new RaycastHit2D[0];
            e.Equal("an empty buffer takes nothing", 0, Physics2D.RaycastNonAlloc(new Vector2(700.0f, 0.0f), Vector2.up, none));
            RaycastHit2D[] three = new RaycastHit2D[3];
            e.Equal("a buffer takes the hit", 1, Physics2D.RaycastNonAlloc(new Vector2(700.0f, 0.0f), Vector2.up, three));
            e.True("written from index 0", three[0].collider == box && three[1].collider == null);
            e.Equal("a null buffer takes nothing", 0, Physics2D.RaycastNonAlloc(new Vector2(700.0f, 0.0f), Vector2.up, null));
            e.Equal("a null overlap buffer takes nothing", 0, Physics2D.OverlapCircleNonAlloc(new Vector2(700.0f, 12.5f), 2.0f, null));
            e.Equal("a hit sorts before no hit", -1, three[0].CompareTo(three[1]));
            e.Equal("no hit sorts after any", 1, three[1].CompareTo(three[0]));
            e.Equal("two without a collider compare as 1", 1, three[1].CompareTo(three[2]));
            RaycastHit2D nearer = three[0];
            nearer.fraction = three[0].fraction - 1.0f;
            e.Equal("hits sort by fraction", 1, three[0].CompareTo(nearer));
            e.False("no collider touches nothing on any layer", Physics2D.IsTouchingLayers(box));
            e.False("a miss is false", Physics2D.Linecast(new Vector2(710.0f, 0.0f), new Vector2(710.0f, 20.0f)));
            e.True("a point inside", Physics2D.OverlapPoint(new Vector2(700.0f, 12.5f)) == box);
            RaycastHit2D swept = Physics2D.CircleCast(new Vector2(700.0f, 0.0f), 0.5f, Vector2.up, 100.0f);
            e.True("a circle cast meets the wall", swept.collider == box);
            e.Near("its centre stops short of the face", 11.5f, swept.centroid.y, 0.05f);
            Collider2D[] one = new Collider2D[1];
            e.Equal("a non-alloc overlap fills its array", 1, Physics2D.OverlapCircleNonAlloc(new Vector2(700.0f, 12.5f), 2.0f, one));
            e.True("with the wall", one[0] == box);
            Ray down = new Ray(new Vector3(700.0f, 12.5f, -10.0f), new Vector3(0.0f, 0.0f, 1.0f));
            e.True("a camera ray meets the wall", Physics2D.GetRayIntersection(down).collider == box);
            Collider2D[] empty = Physics2D.OverlapPointAll(new Vector2(800.0f, 800.0f));
            e.True("nothing there is an empty array", empty != null && empty.Length == 0);

            int iterations = Physics2D.velocityIterations;
            Physics2D.velocityIterations = 0;
            e.Equal("iterations at least 1", 1, Physics2D.velocityIterations);
            Physics2D.velocityIterations = iterations;
            bool stops = Physics2D.changeStopsCallbacks;
            Physics2D.deleteStopsCallbacks = true;
            e.True("one field under two names", Physics2D.changeStopsCallbacks);
            Physics2D.changeStopsCallbacks = stops;
            float skin = Physics2D.minPenetrationForPenalty;
            Physics2D.minPenetrationForPenalty = 2.0f;
            e.Exact("skin at most 1", 1.0f, Physics2D.minPenetrationForPenalty);
            Physics2D.minPenetrationForPenalty = skin;
            e.False("null touches nothing", Physics2D.IsTouching(box, null));
            OrvixEngine.Object.DestroyImmediate(wall);
            return e.Report();
        }
    }
}
