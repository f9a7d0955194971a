using OrvixEngine;
using TestScripts;

namespace GameChecks
{
    public static class CameraControlChecks
    {
        static CameraControl Rig()
        {
            var rig = new GameObject("camera rig");
            CameraControl control = rig.AddComponent<CameraControl>();
            var cam = new GameObject("camera");
            cam.transform.parent = rig.transform;
            cam.transform.localPosition = new Vector3(0f, 0f, -20f);
            control.cameraTransform = cam.transform;
            control.zoomDistance = -20f;
            CardManager.inputCaptured = false;
            return control;
        }

        public static string TimeStep()
        {
            var expect = new Expect();
            var rows = new[] { new[] { 2f, 0.032f, 0.016f }, new[] { 0.5f, 0.032f, 0.015f }, new[] { 0f, 0.032f, 0.015f },
                               new[] { 1f, 0.032f, 0.032f }, new[] { 4f, 0.02f, 0.005f } };
            foreach (float[] row in rows)
                expect.Near("time scale " + row[0] + ", frame " + row[1], row[2], CameraControl.FrameDeltaFor(row[0], row[1]), 1e-7f);
            return expect.Report();
        }

        public static string Zoom()
        {
            var expect = new Expect();
            CameraControl control = Rig();
            control.ApplyWheel(1f);
            expect.Exact("a wheel step of +1: 5 toward the pivot", -15f, control.zoomDistance);
            control.ApplyWheel(0f);
            expect.Exact("0 leaves it", -15f, control.zoomDistance);
            control.zoomDistance = -50f;
            UnitRig.RunMessage(control, "Update");
            expect.Exact("never beyond -30", -30f, control.zoomDistance);
            control.zoomDistance = 3f;
            UnitRig.RunMessage(control, "Update");
            expect.Exact("never nearer than -8", -8f, control.zoomDistance);
            return expect.Report();
        }

        public static string Limits()
        {
            var expect = new Expect();
            CameraControl control = Rig();
            control.limitExtendX = 4f;
            control.limitExtendZ = 2f;
            CameraControl.ExtendLimitsMax(true, false);
            expect.Exact("max x 14", 14f, control.maxPosX);
            expect.Exact("z unchanged", 10f, control.maxPosZ);
            CameraControl.ExtendLimitsMax(true, false);
            expect.Exact("twice: 18", 18f, control.maxPosX);
            CameraControl.ExtendLimitsMin(false, true);
            expect.Exact("min z -12", -12f, control.minPosZ);
            expect.Exact("min x unchanged", -10f, control.minPosX);

            control.transform.position = new Vector3(50f, 1f, -50f);
            CardManager.inputCaptured = true;
            UnitRig.RunMessage(control, "Update");
            expect.Exact("no clamp while the cards hold the input", new Vector3(50f, 1f, -50f), control.transform.position);
            CardManager.inputCaptured = false;
            UnitRig.RunMessage(control, "Update");
            expect.Exact("clamped", new Vector3(18f, 1f, -12f), control.transform.position);
            return expect.Report();
        }

        public static string MouseTurn()
        {
            var expect = new Expect();
            CameraControl control = Rig();
            control.rotateStartYaw = 30f;
            control.rotateStartPitch = 40f;
            control.mouseStartX = 100f;
            control.mouseStartY = 100f;
            expect.Exact("no screen size: no offset", 0f, CameraControl.MouseOffsetTerm(30f, 0));
            expect.Near("offset per width", 0.1f * 30f / 300f, CameraControl.MouseOffsetTerm(30f, 300), 1e-7f);
            Vector2 e = control.MouseAngles(110f, 90f, 0, 0);
            expect.Exact("a headless screen pitches by the pixels", 50f, e.x);
            expect.Exact("and turns by them", 40f, e.y);
            e = control.MouseAngles(110f, 90f, 300, 200);
            expect.Near("a screen adds its offsets", 40f + 0.1f * 30f / 300f, e.y, 1e-5f);

            e = control.MouseAngles(100f, 50f, 0, 0);
            expect.Exact("pitch held at its limit", 89f, e.x);
            e = control.MouseAngles(100f, 51f, 0, 0);
            expect.Exact("the first pixel back turns back", 88f, e.x);
            e = control.MouseAngles(100f, 200f, 0, 0);
            expect.Exact("the lower limit", 10f, e.x);
            return expect.Report();
        }

        public static string EdgeBands()
        {
            var expect = new Expect();
            var rows = new[] { new[] { 0f, -3f }, new[] { 5f, -1f }, new[] { 10f, -1f }, new[] { 11f, 0f },
                               new[] { 491f, 1f }, new[] { 500f, 3f }, new[] { 490f, 0f } };
            foreach (float[] row in rows)
                expect.Exact("mouse at " + row[0], row[1], CameraControl.EdgeFactor(row[0], 500, 10));
            return expect.Report();
        }
    }
}
