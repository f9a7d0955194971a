using System;
using OrvixEngine;

namespace TestScripts
{
    // The 2D effectors as scripts see them, far from the built level.
    public static class Effector2DChecks
    {
        public static string Settings()
        {
            Expect e = new Expect();
            GameObject zone = new GameObject("EffectorZone2D");
            zone.transform.position = new Vector3(800.0f, 50.0f, 0.0f);
            BoxCollider2D box = zone.AddComponent<BoxCollider2D>();
            box.isTrigger = true;
            box.usedByEffector = true;

            AreaEffector2D area = zone.AddComponent<AreaEffector2D>();
            e.Equal("every layer at first", -1, area.colliderMask);
            area.colliderMask = 1 << 8;
            e.Equal("mask stored", 1 << 8, area.colliderMask);
            e.True("needs a collider", area.requiresCollider);
            e.True("made for triggers", area.designedForTrigger);
            e.False("not for solid colliders", area.designedForNonTrigger);
            area.forceDirection = -400.0f;
            e.Exact("direction clamped", -359.9999f, area.forceDirection);
            area.forceMagnitude = 5.0f;
            area.forceVariation = -1.0f;
            area.drag = -2.0f;
            area.angularDrag = 3.0f;
            e.Exact("magnitude", 5.0f, area.forceMagnitude);
            e.Exact("variation", -1.0f, area.forceVariation);
            e.Exact("drag at least 0", 0.0f, area.drag);
            e.Exact("angular drag", 3.0f, area.angularDrag);
            area.forceTarget = EffectorSelection2D.Collider;
            e.Equal("target", EffectorSelection2D.Collider, area.forceTarget);
            OrvixEngine.Object.DestroyImmediate(area);
            e.Throws<NullReferenceException>("a destroyed effector raises", delegate { float m = area.forceMagnitude; m += 1f; });

            PointEffector2D point = zone.AddComponent<PointEffector2D>();
            e.Exact("pulls by default", -10.0f, point.forceMagnitude);
            point.distanceScale = 0.0f;
            e.Exact("distance scale floor", 0.0001f, point.distanceScale);
            point.forceMode = EffectorForceMode2D.InverseSquared;
            point.forceSource = EffectorSelection2D.Collider;
            point.forceTarget = EffectorSelection2D.Collider;
            e.Equal("mode", EffectorForceMode2D.InverseSquared, point.forceMode);
            e.Equal("source", EffectorSelection2D.Collider, point.forceSource);
            e.Equal("point target", EffectorSelection2D.Collider, point.forceTarget);
            point.forceVariation = 2.0f;
            point.drag = 1.0f;
            point.angularDrag = 2e7f;
            e.Exact("point variation", 2.0f, point.forceVariation);
            e.Exact("point drag", 1.0f, point.drag);
            e.Exact("point angular drag clamped", 1000000.0f, point.angularDrag);
            OrvixEngine.Object.DestroyImmediate(point);

            box.isTrigger = false;
            PlatformEffector2D platform = zone.AddComponent<PlatformEffector2D>();
            e.True("one-way at first", platform.oneWay);
            platform.oneWay = false;
            platform.sideFriction = true;
            platform.sideBounce = true;
            platform.sideAngleVariance = 100.0f;
            e.False("one-way off", platform.oneWay);
            e.True("side friction on", platform.sideFriction && platform.sideBounce);
            e.Exact("side angle clamped", 89.9999f, platform.sideAngleVariance);
            OrvixEngine.Object.DestroyImmediate(platform);

            SurfaceEffector2D surface = zone.AddComponent<SurfaceEffector2D>();
            e.Exact("speed 1 at first", 1.0f, surface.speed);
            e.True("made for solid colliders", surface.designedForNonTrigger && !surface.designedForTrigger);
            surface.speed = -3.0f;
            surface.speedVariation = float.NaN;
            e.Exact("speed", -3.0f, surface.speed);
            e.Exact("variation clamped", 1000000.0f, surface.speedVariation);
            OrvixEngine.Object.DestroyImmediate(zone);
            return e.Report();
        }
    }
}
