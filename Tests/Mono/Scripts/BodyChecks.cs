using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of rigid bodies over the built first level. Bodies float
    // without gravity far from the board; the native test runs one fixed step
    // between BodiesBeforeStep and BodiesAfterStep.
    public static class BodyChecks
    {
        static readonly Vector3 Down = new Vector3(0.0f, -1.0f, 0.0f);
        static Rigidbody s_VelocityChange, s_Impulse, s_Acceleration, s_Force, s_FloatForce, s_VectorForce, s_Torque, s_Kinematic, s_Mover;

        static Rigidbody NewBody(string name, Vector3 position, float mass)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            Rigidbody body = go.AddComponent<Rigidbody>();
            go.AddComponent<SphereCollider>();
            body.useGravity = false;
            body.mass = mass;
            return body;
        }

        public static string Settings()
        {
            Expect e = new Expect();
            Rigidbody body = NewBody("Settings body", new Vector3(-200.0f, 50.0f, -200.0f), 1.0f);
            e.False("gravity off", body.useGravity);
            body.mass = 0.0f;
            e.Exact("mass 0 becomes the smallest", 1e-7f, body.mass);
            body.mass = 1e12f;
            e.Exact("mass is capped", 1e9f, body.mass);
            body.mass = 3.0f;
            e.Exact("mass", 3.0f, body.mass);
            body.drag = 0.5f;
            e.Exact("drag", 0.5f, body.drag);
            body.angularDrag = 0.25f;
            e.Exact("angular drag", 0.25f, body.angularDrag);
            body.drag = -1.0f;
            e.Exact("drag reads the body's damping, which stays at 0 or more", 0.0f, body.drag);
            body.drag = 0.5f;
            body.SetDensity(2.0f);
            e.Near("mass follows the density of the unit sphere", 2.0f * 4.0f / 3.0f * 3.1415927f * 0.125f, body.mass, 1e-3f);
            body.mass = 3.0f;

            body.freezeRotation = true;
            e.Equal("freeze rotation sets three bits", RigidbodyConstraints.FreezeRotation, body.constraints);
            body.constraints = RigidbodyConstraints.FreezeRotationX | RigidbodyConstraints.FreezeRotationY | RigidbodyConstraints.FreezePositionZ;
            e.False("two of three rotation bits are no freeze", body.freezeRotation);
            body.freezeRotation = true;
            e.Equal("the position bit stays", RigidbodyConstraints.FreezeRotation | RigidbodyConstraints.FreezePositionZ, body.constraints);
            body.freezeRotation = false;
            e.Equal("clearing leaves the position bit", RigidbodyConstraints.FreezePositionZ, body.constraints);

            body.isKinematic = true;
            e.True("kinematic", body.isKinematic);
            body.isKinematic = false;
            body.interpolation = RigidbodyInterpolation.Interpolate;
            e.Equal("interpolation", RigidbodyInterpolation.Interpolate, body.interpolation);
            body.interpolation = RigidbodyInterpolation.None;
            body.collisionDetectionMode = CollisionDetectionMode.Continuous;
            e.Equal("collision detection", CollisionDetectionMode.Continuous, body.collisionDetectionMode);
            body.detectCollisions = false;
            e.False("detect collisions", body.detectCollisions);
            body.detectCollisions = true;

            body.sleepVelocity = 5.0f;
            e.Exact("sleep velocity is retired", 0.0f, body.sleepVelocity);
            body.sleepAngularVelocity = 5.0f;
            e.Exact("sleep angular velocity is retired", 0.0f, body.sleepAngularVelocity);
            body.useConeFriction = true;
            e.False("cone friction is retired", body.useConeFriction);
            body.SetMaxAngularVelocity(12.5f);
            e.Exact("max angular velocity", 12.5f, body.maxAngularVelocity);
            body.sleepThreshold = 0.25f;
            e.Exact("sleep threshold", 0.25f, body.sleepThreshold);
            body.solverIterationCount = 0;
            e.Equal("solver iterations at least 1", 1, body.solverIterationCount);
            body.solverIterationCount = 9;
            e.Equal("solver iterations", 9, body.solverIterationCount);
            body.maxDepenetrationVelocity = 4.0f;
            e.Exact("max depenetration velocity", 4.0f, body.maxDepenetrationVelocity);

            body.centerOfMass = new Vector3(0.0f, 0.25f, 0.0f);
            e.Exact("centre of mass", new Vector3(0.0f, 0.25f, 0.0f), body.centerOfMass);
            e.Near("world centre of mass", new Vector3(-200.0f, 50.25f, -200.0f), body.worldCenterOfMass, 1e-4f);
            body.inertiaTensor = new Vector3(1.0f, 2.0f, 3.0f);
            e.Exact("inertia tensor", new Vector3(1.0f, 2.0f, 3.0f), body.inertiaTensor);
            body.inertiaTensor = new Vector3(0.0f, 2.0f, 3.0f);
            e.Exact("a zero inertia component is refused", new Vector3(1.0f, 2.0f, 3.0f), body.inertiaTensor);

            body.velocity = new Vector3(1.0f, 2.0f, 3.0f);
            e.Exact("velocity", new Vector3(1.0f, 2.0f, 3.0f), body.velocity);
            body.angularVelocity = new Vector3(0.0f, 1.0f, 0.0f);
            e.Exact("angular velocity", new Vector3(0.0f, 1.0f, 0.0f), body.angularVelocity);
            e.Exact("position", new Vector3(-200.0f, 50.0f, -200.0f), body.position);
            body.position = new Vector3(-210.0f, 50.0f, -200.0f);
            e.Exact("position set", new Vector3(-210.0f, 50.0f, -200.0f), body.position);

            body.Sleep();
            e.True("asleep", body.IsSleeping());
            body.WakeUp();
            e.False("awake", body.IsSleeping());

            OrvixEngine.Object.DestroyImmediate(body);
            e.Throws<NullReferenceException>("a destroyed body raises", delegate { float m = body.mass; m += 1f; });
            return e.Report();
        }

        public static string Hits()
        {
            Expect e = new Expect();
            GameObject parent = new GameObject("Hit body");
            parent.transform.position = new Vector3(60.0f, 2.0f, 60.0f);
            Rigidbody body = parent.AddComponent<Rigidbody>();
            body.useGravity = false;
            GameObject child = new GameObject("Hit part");
            child.transform.parent = parent.transform;
            child.transform.localPosition = new Vector3(0.0f, 1.0f, 0.0f);
            BoxCollider part = child.AddComponent<BoxCollider>();

            e.True("the part belongs to the body", part.attachedRigidbody == body);
            RaycastHit hit;
            e.True("part hit", Physics.Raycast(new Vector3(60.0f, 10.0f, 60.0f), Down, out hit, 100.0f));
            e.True("hit collider is the part", hit.collider == part);
            e.True("hit body", hit.rigidbody == body);
            e.True("hit transform is the body's", hit.transform == parent.transform);

            RaycastHit board;
            e.True("board hit", Physics.Raycast(new Vector3(12.3f, 10.0f, -7.7f), Down, out board));
            e.True("the board has no body", board.collider.attachedRigidbody == null);
            e.True("no body on the board hit", board.rigidbody == null);
            e.True("board transform is its own", board.transform == board.collider.transform);
            RaycastHit miss = new RaycastHit();
            e.True("a miss has no body", miss.rigidbody == null);
            e.True("a miss has no transform", miss.transform == null);

            RaycastHit swept;
            e.True("the body sweeps onto the board", body.SweepTest(Down, out swept));
            e.Equal("swept onto", "Board", swept.collider != null ? swept.collider.name : "");
            e.Near("sweep distance", 2.5f, swept.distance, 1e-3f);
            e.False("a zero sweep", body.SweepTest(Vector3.zero, out swept, 10.0f));
            e.True("a zero sweep clears", swept.collider == null);
            RaycastHit[] all = body.SweepTestAll(Down);
            e.Equal("sweep all", 1, all.Length);
            e.Equal("sweep all of no direction", 0, body.SweepTestAll(Vector3.zero).Length);

            OrvixEngine.Object.DestroyImmediate(body);
            e.True("without its body the part stands alone", part.attachedRigidbody == null);
            OrvixEngine.Object.DestroyImmediate(parent);
            return e.Report();
        }

        public static string BodiesBeforeStep()
        {
            Expect e = new Expect();
            Vector3 v = new Vector3(1.0f, 0.0f, 0.5f);
            s_VelocityChange = NewBody("Velocity change", new Vector3(100.0f, 50.0f, 0.0f), 2.0f);
            s_VelocityChange.AddForce(v, ForceMode.VelocityChange);
            s_Impulse = NewBody("Impulse", new Vector3(110.0f, 50.0f, 0.0f), 2.0f);
            s_Impulse.AddForce(v * 2.0f, ForceMode.Impulse);
            s_Acceleration = NewBody("Acceleration", new Vector3(120.0f, 50.0f, 0.0f), 2.0f);
            s_Acceleration.AddForce(v, ForceMode.Acceleration);
            s_Force = NewBody("Force", new Vector3(130.0f, 50.0f, 0.0f), 2.0f);
            s_Force.AddForce(v * 2.0f);
            s_FloatForce = NewBody("Float force", new Vector3(140.0f, 50.0f, 0.0f), 2.0f);
            s_FloatForce.AddForce(2.0f, 0.0f, 1.0f);
            s_VectorForce = NewBody("Vector force", new Vector3(150.0f, 50.0f, 0.0f), 2.0f);
            s_VectorForce.AddForce(new Vector3(2.0f, 0.0f, 1.0f), (ForceMode)3);
            s_Torque = NewBody("Torque", new Vector3(160.0f, 50.0f, 0.0f), 2.0f);
            s_Torque.angularDrag = 0.0f;
            s_Torque.AddTorque(0.0f, 1.0f, 0.0f, ForceMode.VelocityChange);
            s_Kinematic = NewBody("Kinematic", new Vector3(170.0f, 50.0f, 0.0f), 2.0f);
            s_Kinematic.isKinematic = true;
            s_Kinematic.AddForce(v, ForceMode.VelocityChange);
            s_Mover = NewBody("Mover", new Vector3(180.0f, 50.0f, 0.0f), 2.0f);
            s_Mover.isKinematic = true;
            s_Mover.MovePosition(new Vector3(181.0f, 50.0f, 0.0f));
            s_Mover.MoveRotation(Quaternion.EulerRadians(0.0f, (float)(0.5 * Math.PI), 0.0f));
            e.Exact("forces act at the step", Vector3.zero, s_VelocityChange.velocity);
            return e.Report();
        }

        public static string BodiesAfterStep()
        {
            Expect e = new Expect();
            Vector3 v = new Vector3(1.0f, 0.0f, 0.5f);
            e.Near("velocity change ignores mass", v, s_VelocityChange.velocity, 1e-5f);
            e.Near("impulse of m v", v, s_Impulse.velocity, 1e-5f);
            float dt = Time.fixedDeltaTime;
            e.Near("acceleration ignores mass", v * dt, s_Acceleration.velocity, 1e-6f);
            e.Near("force of m a", s_Acceleration.velocity, s_Force.velocity, 1e-6f);
            e.Near("three floats are a force", s_Force.velocity, s_FloatForce.velocity, 1e-6f);
            e.Near("mode 3 acts as force", s_Force.velocity, s_VectorForce.velocity, 1e-6f);
            e.Near("torque as velocity change", new Vector3(0.0f, 1.0f, 0.0f), s_Torque.angularVelocity, 1e-4f);
            e.Exact("a kinematic body takes no force", Vector3.zero, s_Kinematic.velocity);
            e.Near("moved", new Vector3(181.0f, 50.0f, 0.0f), s_Mover.position, 1e-4f);
            Quaternion turned = s_Mover.rotation;
            e.Near("turned y", Mathf.Sqrt(0.5f), Math.Abs(turned.y), 1e-4f);
            e.Near("turned w", Mathf.Sqrt(0.5f), Math.Abs(turned.w), 1e-4f);
            return e.Report();
        }
    }
}
