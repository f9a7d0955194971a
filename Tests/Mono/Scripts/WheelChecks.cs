using System;
using OrvixEngine;

namespace TestScripts
{
    // Wheel colliders as scripts see them, far from the built level.
    public static class WheelChecks
    {
        static Vector3 Origin { get { return new Vector3(3000.0f, 500.0f, 3000.0f); } }

        static WheelCollider NewWheel(string name, GameObject parent, Vector3 position)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            if (parent != null)
                go.transform.parent = parent.transform;
            return go.AddComponent<WheelCollider>();
        }

        public static string Records()
        {
            Expect e = new Expect();
            WheelFrictionCurve blank = new WheelFrictionCurve();
            e.Exact("a new curve is zero", 0.0f, blank.extremumSlip + blank.extremumValue + blank.asymptoteSlip + blank.asymptoteValue + blank.stiffness);

            GameObject car = new GameObject("Wheel car");
            car.transform.position = Origin + new Vector3(0.0f, 50.0f, 0.0f);
            car.AddComponent<Rigidbody>().isKinematic = true;
            WheelCollider wheel = NewWheel("Wheel", car, car.transform.position);
            WheelFrictionCurve forward = wheel.forwardFriction;
            e.Exact("forward extremum slip", 0.4f, forward.extremumSlip);
            e.Exact("forward extremum value", 1.0f, forward.extremumValue);
            e.Exact("forward asymptote slip", 0.8f, forward.asymptoteSlip);
            e.Exact("forward asymptote value", 0.5f, forward.asymptoteValue);
            e.Exact("forward stiffness", 1.0f, forward.stiffness);
            e.Exact("sideways asymptote value", 0.75f, wheel.sidewaysFriction.asymptoteValue);

            JointSpring spring = wheel.suspensionSpring;
            e.Exact("spring", 35000.0f, spring.spring);
            spring.spring = 1.0f;
            e.Exact("a copy changed alone leaves the wheel", 35000.0f, wheel.suspensionSpring.spring);
            wheel.suspensionSpring = spring;
            e.Exact("assigned back", 1.0f, wheel.suspensionSpring.spring);

            wheel.center = new Vector3(0.0f, 0.25f, 0.0f);
            e.Exact("center", new Vector3(0.0f, 0.25f, 0.0f), wheel.center);
            wheel.radius = 0.35f;
            e.Exact("radius", 0.35f, wheel.radius);
            wheel.mass = 0.0f;
            e.Exact("mass floor", 0.00001f, wheel.mass);
            wheel.wheelDampingRate = 0.0f;
            e.Exact("damping floor", 0.001f, wheel.wheelDampingRate);

            wheel.steerAngle = 30.0f;
            e.Near("steer reads back", 30.0f, wheel.steerAngle, 1e-4f);
            wheel.motorTorque = 12.0f;
            e.Exact("motor", 12.0f, wheel.motorTorque);
            e.False("in the air", wheel.isGrounded);
            e.Exact("sprung mass of the only wheel", 1.0f, wheel.sprungMass);

            WheelHit hit = new WheelHit();
            hit.force = 7.0f;
            e.False("no ground hit in the air", wheel.GetGroundHit(out hit));
            e.Exact("the record stays as passed", 7.0f, hit.force);

            Vector3 position;
            Quaternion rotation;
            wheel.GetWorldPose(out position, out rotation);
            e.Near("before any step the pose is the resting centre", car.transform.position + new Vector3(0.0f, 0.25f - 0.15f, 0.0f), position, 1e-4f);

            WheelCollider loose = NewWheel("Loose wheel", null, Origin);
            loose.steerAngle = 30.0f;
            e.Exact("a wheel without a vehicle reads steer 0", 0.0f, loose.steerAngle);
            e.Exact("and rpm 0", 0.0f, loose.rpm);
            loose.ConfigureVehicleSubsteps(0.0f, 5, 1);

            OrvixEngine.Object.DestroyImmediate(car);
            OrvixEngine.Object.DestroyImmediate(loose.gameObject);
            return e.Report();
        }

        // A car on a floor under the wheels' ground: it stands, then drives on its wheels.
        static GameObject s_Car;

        public static string SetUpCar()
        {
            Expect e = new Expect();
            GameObject floor = new GameObject("Wheel floor");
            floor.transform.position = Origin + new Vector3(0.0f, -0.5f, 0.0f);
            floor.AddComponent<BoxCollider>().size = new Vector3(100.0f, 1.0f, 100.0f);
            s_Car = new GameObject("Script car");
            s_Car.transform.position = Origin + new Vector3(0.0f, 0.6f, 0.0f);
            Rigidbody body = s_Car.AddComponent<Rigidbody>();
            s_Car.AddComponent<BoxCollider>().size = new Vector3(2.0f, 0.5f, 4.0f);
            body.mass = 1000.0f;
            for (int i = 0; i < 4; ++i)
            {
                Vector3 at = s_Car.transform.position + new Vector3(i % 2 == 0 ? -0.9f : 0.9f, 0.0f, i < 2 ? -1.5f : 1.5f);
                WheelCollider wheel = NewWheel("Script wheel", s_Car, at);
                wheel.radius = 0.4f;
                wheel.motorTorque = 400.0f;
            }
            return e.Report();
        }

        public static string CarDrove()
        {
            Expect e = new Expect();
            WheelCollider[] wheels = s_Car.GetComponentsInChildren<WheelCollider>();
            e.Equal("wheels", 4, wheels.Length);
            WheelHit hit;
            e.True("grounded", wheels[0].isGrounded);
            e.True("ground hit", wheels[0].GetGroundHit(out hit));
            e.Equal("on the floor", "Wheel floor", hit.collider != null ? hit.collider.name : "none");
            e.True("the spring carries the car", hit.force > 1000.0f);
            e.True("moved forward", s_Car.transform.position.z - Origin.z > 0.5f);
            e.True("the wheels turn", wheels[0].rpm > 0.0f);
            return e.Report();
        }
    }
}
