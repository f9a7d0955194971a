using System;
using OrvixEngine;

namespace TestScripts
{
    // Cloth as scripts see it: a cloth without a skinned mesh keeps and checks its settings.
    public static class ClothChecks
    {
        public static string Settings()
        {
            Expect e = new Expect();
            GameObject go = new GameObject("Script cloth");
            Cloth cloth = go.AddComponent<Cloth>();
            e.True("added", cloth != null);

            cloth.selfCollision = true;
            e.False("self collision always reads false", cloth.selfCollision);
            cloth.useContinuousCollision = 0.25f;
            e.Exact("any non-zero turns it on", 1.0f, cloth.useContinuousCollision);
            cloth.useContinuousCollision = 0.0f;
            e.Exact("zero turns it off", 0.0f, cloth.useContinuousCollision);
            cloth.solverFrequency = false;
            e.True("solver frequency reads true after false", cloth.solverFrequency);
            cloth.stretchingStiffness = 1.5f;
            e.Exact("stretching clamps", 1.0f, cloth.stretchingStiffness);
            cloth.externalAcceleration = new Vector3(1.0f, 2.0f, 3.0f);
            e.Exact("external acceleration", new Vector3(1.0f, 2.0f, 3.0f), cloth.externalAcceleration);
            e.Equal("no particles without a mesh", 0, cloth.vertices.Length);

            cloth.coefficients = new ClothSkinningCoefficient[3];
            e.Equal("a wrong count changes nothing", 0, cloth.coefficients.Length);

            e.Throws<NullReferenceException>("null capsules", () => cloth.capsuleColliders = null);
            e.Throws<NullReferenceException>("null spheres", () => cloth.sphereColliders = null);

            GameObject ball = new GameObject("Cloth ball");
            SphereCollider sphere = ball.AddComponent<SphereCollider>();
            cloth.sphereColliders = new ClothSphereColliderPair[] { new ClothSphereColliderPair(sphere), new ClothSphereColliderPair(sphere, null) };
            ClothSphereColliderPair[] pairs = cloth.sphereColliders;
            e.Equal("pairs", 2, pairs.Length);
            e.True("first kept", pairs[0].first == sphere);
            e.True("second empty", pairs[1].second == null);

            GameObject stick = new GameObject("Cloth stick");
            CapsuleCollider capsule = stick.AddComponent<CapsuleCollider>();
            cloth.capsuleColliders = new CapsuleCollider[] { capsule, null };
            CapsuleCollider[] capsules = cloth.capsuleColliders;
            e.Equal("capsules", 2, capsules.Length);
            e.True("capsule kept", capsules[0] == capsule);

            cloth.SetEnabledFading(false, 0.0f);
            e.True("still enabled until its late update", cloth.enabled);

            OrvixEngine.Object.DestroyImmediate(go);
            OrvixEngine.Object.DestroyImmediate(ball);
            OrvixEngine.Object.DestroyImmediate(stick);
            return e.Report();
        }
    }
}
