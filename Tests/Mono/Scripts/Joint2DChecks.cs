using System;
using OrvixEngine;

namespace TestScripts
{
    // The 2D joints as scripts see them, far from the built level; the native
    // test runs the 2D fixed steps between SetUpMotorHinge and MotorHingeTurned.
    public static class Joint2DChecks
    {
        static HingeJoint2D s_Hinge;

        static GameObject MakeBody(string name, float x)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(x, 50.0f, 0.0f);
            go.AddComponent<Rigidbody2D>().gravityScale = 0.0f;
            go.AddComponent<BoxCollider2D>();
            return go;
        }

        public static string Settings()
        {
            Expect e = new Expect();
            GameObject crate = MakeBody("JointCrate2D", 700.0f);
            GameObject post = MakeBody("JointPost2D", 702.0f);
            Rigidbody2D postBody = post.GetComponent<Rigidbody2D>();

            DistanceJoint2D rod = crate.AddComponent<DistanceJoint2D>();
            e.True("no connected body at first", rod.connectedBody == null);
            rod.connectedBody = postBody;
            e.True("connected body read back", rod.connectedBody == postBody);
            rod.connectedBody = null;
            e.True("null ties it to the world", rod.connectedBody == null);
            rod.distance = 0.0f;
            e.Exact("distance floor", 0.005f, rod.distance);
            rod.maxDistanceOnly = true;
            e.True("rope", rod.maxDistanceOnly);
            rod.collideConnected = true;
            e.True("collide connected", rod.collideConnected);
            rod.anchor = new Vector2(1.0f, 2.0f);
            rod.connectedAnchor = new Vector2(-3.0f, 4.0f);
            e.Exact("anchor", new Vector3(1.0f, 2.0f, 0.0f), (Vector3)rod.anchor);
            e.Exact("connected anchor", new Vector3(-3.0f, 4.0f, 0.0f), (Vector3)rod.connectedAnchor);
            e.True("no reaction for a zero step", rod.GetReactionForce(0.0f) == Vector2.zero);
            e.Exact("no torque for a zero step", 0.0f, rod.GetReactionTorque(0.0f));

            SpringJoint2D spring = crate.AddComponent<SpringJoint2D>();
            spring.dampingRatio = 3.0f;
            spring.frequency = -2.0f;
            spring.distance = 2.5f;
            e.Exact("damping ratio at most 1", 1.0f, spring.dampingRatio);
            e.Exact("frequency at least 0", 0.0f, spring.frequency);
            e.Exact("spring distance", 2.5f, spring.distance);
            e.True("spring reaction for a zero step", spring.GetReactionForce(0.0f) == Vector2.zero);

            HingeJoint2D hinge = crate.AddComponent<HingeJoint2D>();
            e.False("motor off at first", hinge.useMotor);
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 45.0f;
            motor.maxMotorTorque = -10.0f;
            hinge.motor = motor;
            e.True("setting the motor turns it on", hinge.useMotor);
            e.Exact("motor speed", 45.0f, hinge.motor.motorSpeed);
            e.Exact("motor force at least 0", 0.0f, hinge.motor.maxMotorTorque);
            JointAngleLimits2D limits = new JointAngleLimits2D();
            limits.min = 90.0f;
            limits.max = -90.0f;
            hinge.limits = limits;
            e.True("setting the limits turns them on", hinge.useLimits);
            e.Exact("limits stored as given", 90.0f, hinge.limits.min);
            hinge.useLimits = false;
            e.False("limits off", hinge.useLimits);
            hinge.enabled = false;
            e.Equal("disabled: no limit state", JointLimitState2D.Inactive, hinge.limitState);
            e.Exact("disabled: no reference angle", 0.0f, hinge.referenceAngle);
            e.Exact("disabled: no joint angle", 0.0f, hinge.jointAngle);
            e.Exact("disabled: no joint speed", 0.0f, hinge.jointSpeed);
            e.Exact("disabled: no motor torque", 0.0f, hinge.GetMotorTorque(0.02f));
            e.True("hinge reaction for a zero step", hinge.GetReactionForce(0.0f) == Vector2.zero);
            e.Exact("hinge torque for a zero step", 0.0f, hinge.GetReactionTorque(0.0f));

            SliderJoint2D slider = crate.AddComponent<SliderJoint2D>();
            slider.angle = 2e7f;
            e.Exact("slider angle clamped", 1000000.0f, slider.angle);
            JointTranslationLimits2D travel = new JointTranslationLimits2D();
            travel.min = 2.0f;
            travel.max = 1.0f;
            slider.limits = travel;
            e.True("slider limits on", slider.useLimits);
            e.Exact("upper at least lower", 2.0f, slider.limits.max);
            slider.motor = motor;
            e.True("slider motor on", slider.useMotor);
            slider.useMotor = false;
            e.False("slider motor off", slider.useMotor);
            slider.enabled = false;
            e.Equal("slider disabled: no limit state", JointLimitState2D.Inactive, slider.limitState);
            e.Exact("slider disabled: no translation", 0.0f, slider.jointTranslation);
            e.Exact("slider disabled: no speed", 0.0f, slider.jointSpeed);
            e.Exact("slider disabled: no reference angle", 0.0f, slider.referenceAngle);
            e.Exact("slider disabled: no motor force", 0.0f, slider.GetMotorForce(0.02f));

            WheelJoint2D wheel = crate.AddComponent<WheelJoint2D>();
            JointSuspension2D suspension = wheel.suspension;
            e.Exact("default suspension angle", 90.0f, suspension.angle);
            e.Near("default damping", 0.7f, suspension.dampingRatio, 1e-6f);
            suspension.dampingRatio = 2.0f;
            suspension.frequency = 5.0f;
            wheel.suspension = suspension;
            e.Exact("the suspension setter does not clamp", 2.0f, wheel.suspension.dampingRatio);
            e.Exact("suspension frequency", 5.0f, wheel.suspension.frequency);
            wheel.motor = motor;
            e.True("wheel motor on", wheel.useMotor);
            e.Exact("wheel motor kept as given", -10.0f, wheel.motor.maxMotorTorque);
            e.Exact("no wheel without a connected body", 0.0f, wheel.jointTranslation);
            e.Exact("no wheel speed", 0.0f, wheel.jointSpeed);
            e.Exact("no wheel torque", 0.0f, wheel.GetMotorTorque(0.02f));

            OrvixEngine.Object.DestroyImmediate(hinge);
            e.Throws<NullReferenceException>("a destroyed joint raises", delegate { bool on = hinge.useMotor; on = !on; });
            e.Throws<NullReferenceException>("a destroyed joint raises on set", delegate { hinge.connectedBody = postBody; });
            OrvixEngine.Object.DestroyImmediate(crate);
            OrvixEngine.Object.DestroyImmediate(post);
            return e.Report();
        }

        public static string ConstantForce()
        {
            Expect e = new Expect();
            GameObject rocket = MakeBody("Rocket2D", 720.0f);
            ConstantForce2D push = rocket.AddComponent<ConstantForce2D>();
            e.True("brings a rigidbody", rocket.GetComponent<Rigidbody2D>() != null);
            e.True("no force at first", push.force == Vector2.zero && push.relativeForce == Vector2.zero);
            push.force = new Vector2(float.NaN, 1.0f);
            e.True("stored as given", float.IsNaN(push.force.x));
            push.relativeForce = new Vector2(1.0f, 2.0f);
            e.Exact("relative force", new Vector3(1.0f, 2.0f, 0.0f), (Vector3)push.relativeForce);
            push.torque = 90.0f;
            e.Exact("torque", 90.0f, push.torque);
            OrvixEngine.Object.DestroyImmediate(push);
            e.Throws<NullReferenceException>("a destroyed force raises", delegate { float t = push.torque; t += 1f; });
            OrvixEngine.Object.DestroyImmediate(rocket);
            return e.Report();
        }

        public static string SetUpMotorHinge()
        {
            Expect e = new Expect();
            GameObject wheel = MakeBody("MotorWheel2D", 710.0f);
            s_Hinge = wheel.AddComponent<HingeJoint2D>();
            s_Hinge.connectedAnchor = new Vector2(710.0f, 50.0f);
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 90.0f;
            motor.maxMotorTorque = 10000.0f;
            s_Hinge.motor = motor;
            e.True("motor on", s_Hinge.useMotor);
            return e.Report();
        }

        public static string MotorHingeTurned()
        {
            Expect e = new Expect();
            e.Near("the motor reached its speed", 90.0f, s_Hinge.jointSpeed, 1.0f);
            e.True("torque while driving", Mathf.Abs(s_Hinge.GetMotorTorque(0.02f)) > 0.0f);
            e.Equal("no limits", JointLimitState2D.Inactive, s_Hinge.limitState);
            OrvixEngine.Object.DestroyImmediate(s_Hinge.gameObject);
            return e.Report();
        }
    }
}
