using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    // Keeps the collisions its game object is told about.
    public class CollisionRecorder : MonoBehaviour
    {
        public static readonly Dictionary<string, List<Collision>> Entered = new Dictionary<string, List<Collision>>();
        // The receiver's own body velocity when the message came.
        public static readonly Dictionary<string, Vector3> OwnVelocity = new Dictionary<string, Vector3>();

        void OnCollisionEnter(Collision collision)
        {
            List<Collision> list;
            if (!Entered.TryGetValue(name, out list))
                Entered[name] = list = new List<Collision>();
            list.Add(collision);
            Rigidbody body = GetComponent<Rigidbody>();
            OwnVelocity[name] = body != null ? body.velocity : Vector3.zero;
        }
    }

    // A sphere body dropped onto a static box, far from the built level; the
    // native test runs the fixed steps between the two calls.
    public static class CollisionChecks
    {
        static Rigidbody s_Body;
        static SphereCollider s_Sphere;
        static BoxCollider s_Ground;

        public static string SetUpLanding()
        {
            CollisionRecorder.Entered.Clear();
            CollisionRecorder.OwnVelocity.Clear();
            GameObject ground = new GameObject("Landing ground");
            ground.transform.position = new Vector3(300.0f, 0.0f, 300.0f);
            s_Ground = ground.AddComponent<BoxCollider>();
            s_Ground.size = new Vector3(10.0f, 1.0f, 10.0f);
            ground.AddComponent<CollisionRecorder>();

            GameObject faller = new GameObject("Faller");
            faller.transform.position = new Vector3(300.0f, 1.5f, 300.0f);
            s_Sphere = faller.AddComponent<SphereCollider>();
            s_Sphere.radius = 0.5f;
            s_Body = faller.AddComponent<Rigidbody>();
            faller.AddComponent<CollisionRecorder>();
            return "";
        }

        public static string Landed()
        {
            Expect e = new Expect();
            List<Collision> mine, theirs;
            CollisionRecorder.Entered.TryGetValue("Faller", out mine);
            CollisionRecorder.Entered.TryGetValue("Landing ground", out theirs);
            e.Equal("one enter for the body", 1, mine != null ? mine.Count : 0);
            e.Equal("one enter for the ground", 1, theirs != null ? theirs.Count : 0);
            if (mine == null || theirs == null || mine.Count != 1 || theirs.Count != 1)
                return e.Report();
            Collision a = mine[0], b = theirs[0];

            e.True("the body sees the ground", a.collider == s_Ground);
            e.True("the ground has no body", a.rigidbody == null);
            e.True("the ground sees the sphere", b.collider == s_Sphere);
            e.True("and its body", b.rigidbody == s_Body);
            e.True("transform of a body's collision", b.transform == s_Body.transform);
            e.True("transform without a body", a.transform == s_Ground.transform);
            e.True("game object", b.gameObject == s_Body.gameObject && a.gameObject == s_Ground.gameObject);
            e.True("other component is the body", b.otherComponent == s_Body);
            e.True("other component is the collider", a.otherComponent == s_Ground);

            // The sphere fell half a metre: the ground comes up at it at the
            // speed of the fall, though the landing has already slowed the body.
            float approach = Mathf.Sqrt(2.0f * 9.81f * 0.5f);
            e.Near("relative velocity is other minus self, before the landing", new Vector3(0.0f, approach, 0.0f), a.relativeVelocity, 0.3f);
            e.True("the landing slowed the body", Mathf.Abs(CollisionRecorder.OwnVelocity["Faller"].y) < 0.5f * approach);
            e.Exact("mirrored velocity", -a.relativeVelocity, b.relativeVelocity);
            e.Exact("velocity alias", a.relativeVelocity, a.velocityAlias);
            e.Exact("constant zero", Vector3.zero, a.constantZero);

            e.True("contacts", a.contacts.Length > 0 && a.contacts.Length <= 16);
            e.Equal("as many contacts on both sides", a.contacts.Length, b.contacts.Length);
            for (int i = 0; i < a.contacts.Length && i < b.contacts.Length; ++i)
            {
                ContactPoint ca = a.contacts[i], cb = b.contacts[i];
                e.Near("normal points at the body " + i, 1.0f, ca.normal.y, 1e-3f);
                e.Exact("opposite normals " + i, -ca.normal, cb.normal);
                e.Exact("same point " + i, ca.point, cb.point);
                e.Near("on the ground " + i, 0.5f, ca.point.y, 0.05f);
                e.True("this collider " + i, ca.thisCollider == s_Sphere && cb.thisCollider == s_Ground);
                e.True("other collider " + i, ca.otherCollider == s_Ground && cb.otherCollider == s_Sphere);
            }
            int count = 0;
            foreach (ContactPoint c in a)
                ++count;
            e.Equal("enumerates its contacts", a.contacts.Length, count);
            return e.Report();
        }
    }
}
