using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of the 3D joints, on bodies far from the board with gravity off.
    public static class JointChecks
    {
        static Rigidbody NewBody(string name, Vector3 position)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            go.AddComponent<SphereCollider>();
            Rigidbody body = go.AddComponent<Rigidbody>();
            body.useGravity = false;
            return body;
        }

        public static string Base()
        {
            Expect e = new Expect();
            Rigidbody own = NewBody("Joint base own", new Vector3(300.0f, 50.0f, 300.0f));
            Rigidbody other = NewBody("Joint base other", new Vector3(305.0f, 50.0f, 300.0f));
            HingeJoint hinge = own.gameObject.AddComponent<HingeJoint>();
            e.True("a new joint is connected to the world", hinge.connectedBody == null);
            hinge.connectedBody = other;
            e.True("connected", hinge.connectedBody == other);
            hinge.connectedBody = own;
            e.True("connecting to the own body keeps the old one", hinge.connectedBody == other);
            hinge.anchor = new Vector3(1.0f, 0.0f, 0.0f);
            e.Exact("anchor", new Vector3(1.0f, 0.0f, 0.0f), hinge.anchor);
            e.Near("auto-configured connected anchor", new Vector3(-4.0f, 0.0f, 0.0f), hinge.connectedAnchor, 1e-4f);
            hinge.autoConfigureConnectedAnchor = false;
            e.False("auto-configure off", hinge.autoConfigureConnectedAnchor);
            hinge.axis = new Vector3(0.0f, 2.0f, 0.0f);
            e.Exact("axis is stored unnormalised", new Vector3(0.0f, 2.0f, 0.0f), hinge.axis);
            e.True("break force starts infinite", float.IsPositiveInfinity(hinge.breakForce));
            hinge.breakForce = 12.0f;
            hinge.breakTorque = 7.0f;
            e.Exact("break force", 12.0f, hinge.breakForce);
            e.Exact("break torque", 7.0f, hinge.breakTorque);
            hinge.enableCollision = true;
            e.True("collision", hinge.enableCollision);
            hinge.enablePreprocessing = false;
            e.False("preprocessing", hinge.enablePreprocessing);

            JointLimits limits = new JointLimits();
            limits.min = -30.0f;
            limits.max = 45.0f;
            limits.contactDistance = 2.0f;
            hinge.limits = limits;
            e.True("setting limits turns them on", hinge.useLimits);
            e.Exact("limit min", -30.0f, hinge.limits.min);
            e.Exact("limit contact", 2.0f, hinge.limits.contactDistance);
            JointMotor motor = new JointMotor();
            motor.targetVelocity = 90.0f;
            motor.force = 3.0f;
            motor.freeSpin = true;
            hinge.motor = motor;
            e.True("setting a motor turns it on", hinge.useMotor);
            e.True("free spin", hinge.motor.freeSpin);
            JointSpring spring = new JointSpring();
            spring.spring = 5.0f;
            hinge.spring = spring;
            e.Exact("a spring is ignored while the motor is on", 0.0f, hinge.spring.spring);
            e.False("and stays off", hinge.useSpring);
            e.Exact("angle at rest", 0.0f, hinge.angle);

            SpringJoint springJoint = other.gameObject.AddComponent<SpringJoint>();
            e.Exact("spring joint default spring", 10.0f, springJoint.spring);
            e.Exact("spring joint default damper", 0.2f, springJoint.damper);
            springJoint.minDistance = 3.0f;
            springJoint.maxDistance = 1.0f;
            e.Exact("min is not reordered", 3.0f, springJoint.minDistance);
            e.Exact("max", 1.0f, springJoint.maxDistance);

            OrvixEngine.Object.DestroyImmediate(hinge);
            e.Throws<NullReferenceException>("a destroyed joint raises on get", delegate { float f = hinge.breakForce; f += 1f; });
            e.Throws<NullReferenceException>("a destroyed joint raises on set", delegate { hinge.anchor = Vector3.zero; });
            e.Throws<NullReferenceException>("a destroyed hinge raises", delegate { JointLimits l = hinge.limits; l.min += 1f; });
            return e.Report();
        }

        public static string Character()
        {
            Expect e = new Expect();
            Rigidbody own = NewBody("Character joint own", new Vector3(310.0f, 50.0f, 300.0f));
            CharacterJoint joint = own.gameObject.AddComponent<CharacterJoint>();
            e.Exact("reset low twist", -20.0f, joint.lowTwistLimit.limit);
            e.Exact("reset high twist", 70.0f, joint.highTwistLimit.limit);
            e.Exact("reset swing", 40.0f, joint.swing1Limit.limit);
            e.Exact("reset swing axis", new Vector3(0.0f, 1.0f, 0.0f), joint.swingAxis);
            SoftJointLimit low = new SoftJointLimit();
            low.limit = 100.0f;
            low.bounciness = 0.5f;
            low.spring = 3.0f;
            e.Exact("a limit's retired spring stores nothing", 0.0f, low.spring);
            e.Exact("the alias reads the bounciness", 0.5f, low.bouncinessAlias);
            joint.lowTwistLimit = low;
            e.Exact("a low limit above the high one is swapped", 70.0f, joint.lowTwistLimit.limit);
            e.Exact("high takes it", 100.0f, joint.highTwistLimit.limit);
            e.Exact("bounciness stays with its record", 0.5f, joint.lowTwistLimit.bounciness);
            // Written angle, angle read back.
            float[,] swings = { { 200.0f, 177.0f }, { 177.5f, 177.0f }, { -5.0f, 0.0f }, { 120.0f, 120.0f } };
            for (int i = 0; i < swings.GetLength(0); ++i)
            {
                SoftJointLimit swing = new SoftJointLimit();
                swing.limit = swings[i, 0];
                swing.bounciness = 0.25f;
                joint.swing1Limit = swing;
                e.Exact("swing 1 limit written as " + swings[i, 0], swings[i, 1], joint.swing1Limit.limit);
                e.Exact("swing 1 bounciness kept", 0.25f, joint.swing1Limit.bounciness);
                joint.swing2Limit = swing;
                e.Exact("swing 2 limit written as " + swings[i, 0], swings[i, 1], joint.swing2Limit.limit);
            }
            joint.projectionAngle = 200.0f;
            e.Exact("projection angle clamps", 180.0f, joint.projectionAngle);
            SoftJointLimitSpring spring = new SoftJointLimitSpring();
            spring.spring = -4.0f;
            spring.damper = 2.0f;
            joint.twistLimitSpring = spring;
            e.Exact("negative spring stored as 0", 0.0f, joint.twistLimitSpring.spring);
            e.Exact("damper", 2.0f, joint.twistLimitSpring.damper);
            return e.Report();
        }

        public static string Configurable()
        {
            Expect e = new Expect();
            Rigidbody own = NewBody("Configurable joint own", new Vector3(320.0f, 50.0f, 300.0f));
            ConfigurableJoint joint = own.gameObject.AddComponent<ConfigurableJoint>();
            e.True("axes start free", joint.xMotion == ConfigurableJointMotion.Free && joint.angularZMotion == ConfigurableJointMotion.Free);
            e.Exact("secondary axis", new Vector3(0.0f, 1.0f, 0.0f), joint.secondaryAxis);
            e.Exact("projection distance", 0.1f, joint.projectionDistance);
            joint.xMotion = ConfigurableJointMotion.Limited;
            e.True("x limited", joint.xMotion == ConfigurableJointMotion.Limited);
            SoftJointLimit linear = new SoftJointLimit();
            linear.limit = -2.0f;
            joint.linearLimit = linear;
            e.Exact("a negative linear limit reads back as 0 once applied", 0.0f, joint.linearLimit.limit);

            JointDrive drive = new JointDrive();
            drive.mode = JointDriveMode.Velocity;
            drive.positionSpring = 4.0f;
            drive.positionDamper = 6.0f;
            drive.maximumForce = 8.0f;
            joint.xDrive = drive;
            JointDrive read = joint.xDrive;
            e.True("drive mode copied", read.mode == JointDriveMode.Velocity);
            e.Exact("drive spring copied", 4.0f, read.positionSpring);
            e.Exact("drive damper copied", 6.0f, read.positionDamper);
            e.Exact("drive force copied", 8.0f, read.maximumForce);
            e.Exact("reset drives have no force limit", float.MaxValue, joint.slerpDrive.maximumForce);

            joint.targetPosition = new Vector3(1.0f, 2.0f, 3.0f);
            e.Exact("target position", new Vector3(1.0f, 2.0f, 3.0f), joint.targetPosition);
            Quaternion q = Quaternion.AngleAxis(30.0f, new Vector3(0.0f, 1.0f, 0.0f));
            joint.targetRotation = q;
            e.Near("target rotation", q, joint.targetRotation, 1e-6f);
            joint.targetAngularVelocity = new Vector3(0.0f, 0.0f, 5.0f);
            e.Exact("target angular velocity", new Vector3(0.0f, 0.0f, 5.0f), joint.targetAngularVelocity);
            joint.rotationDriveMode = RotationDriveMode.Slerp;
            e.True("rotation drive mode", joint.rotationDriveMode == RotationDriveMode.Slerp);
            joint.projectionMode = JointProjectionMode.PositionOnly;
            e.True("projection mode", joint.projectionMode == JointProjectionMode.PositionOnly);
            joint.projectionAngle = 45.0f;
            e.Exact("projection angle", 45.0f, joint.projectionAngle);
            joint.configuredInWorldSpace = true;
            e.True("world space", joint.configuredInWorldSpace);
            joint.swapBodies = true;
            e.True("swapped", joint.swapBodies);

            OrvixEngine.Object.DestroyImmediate(joint);
            e.Throws<NullReferenceException>("a destroyed joint raises on a motion", delegate { joint.yMotion = ConfigurableJointMotion.Locked; });
            e.Throws<NullReferenceException>("a destroyed joint raises on a drive", delegate { JointDrive d = joint.zDrive; d.positionSpring += 1f; });
            return e.Report();
        }

        public static string Forces()
        {
            Expect e = new Expect();
            Rigidbody body = NewBody("Constant force body", new Vector3(330.0f, 50.0f, 300.0f));
            ConstantForce force = body.gameObject.AddComponent<ConstantForce>();
            e.Exact("force starts at zero", Vector3.zero, force.force);
            force.force = new Vector3(1.0f, 2.0f, 3.0f);
            force.relativeForce = new Vector3(0.0f, 0.0f, 4.0f);
            force.torque = new Vector3(5.0f, 0.0f, 0.0f);
            force.relativeTorque = new Vector3(0.0f, 6.0f, 0.0f);
            e.Exact("force", new Vector3(1.0f, 2.0f, 3.0f), force.force);
            e.Exact("relative force", new Vector3(0.0f, 0.0f, 4.0f), force.relativeForce);
            e.Exact("torque", new Vector3(5.0f, 0.0f, 0.0f), force.torque);
            e.Exact("relative torque", new Vector3(0.0f, 6.0f, 0.0f), force.relativeTorque);
            e.Exact("setting stores only", Vector3.zero, body.velocity);
            OrvixEngine.Object.DestroyImmediate(force);
            e.Throws<NullReferenceException>("a destroyed constant force raises", delegate { force.torque = Vector3.zero; });
            return e.Report();
        }
    }
}
