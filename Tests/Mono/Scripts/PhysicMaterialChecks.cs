using OrvixEngine;

namespace TestScripts
{
    public static class PhysicMaterialChecks
    {
        public static string Values()
        {
            var expect = new Expect();
            var fresh = new PhysicMaterial();
            expect.Equal("name", "", fresh.name);
            expect.Exact("dynamicFriction", 0.6f, fresh.dynamicFriction);
            expect.Exact("staticFriction", 0.6f, fresh.staticFriction);
            expect.Exact("bounciness", 0f, fresh.bounciness);
            expect.Equal("frictionCombine", PhysicMaterialCombine.Average, fresh.frictionCombine);
            expect.Equal("named", "Ice", new PhysicMaterial("Ice").name);

            float[,] bounces = { { 1.5f, 1f }, { -0.2f, 0f }, { 0.3f, 0.3f } };
            for (int i = 0; i < bounces.GetLength(0); i++)
            {
                fresh.bounciness = bounces[i, 0];
                expect.Exact("bounciness after " + bounces[i, 0], bounces[i, 1], fresh.bounciness);
                expect.Exact("bouncinessAlias after " + bounces[i, 0], bounces[i, 1], fresh.bouncinessAlias);
            }
            fresh.dynamicFriction = -1f;
            expect.Exact("negative friction stores 0", 0f, fresh.dynamicFriction);

            fresh.frictionCombine = PhysicMaterialCombine.Minimum;
            expect.Equal("combine 2", PhysicMaterialCombine.Minimum, fresh.frictionCombine);
            fresh.bounceCombine = (PhysicMaterialCombine)7;
            expect.Equal("combine 7 stores average", PhysicMaterialCombine.Average, fresh.bounceCombine);

            fresh.frictionDirectionAlias = new Vector3(1, 0, 0);
            expect.Exact("frictionDirection2", new Vector3(1, 0, 0), fresh.frictionDirection2);
            Vector3 copy = fresh.frictionDirection2;
            copy.y = 5;
            expect.Exact("a read copy changes nothing", 0f, fresh.frictionDirection2.y);
            return expect.Report();
        }

        public static string ColliderMaterials()
        {
            var expect = new Expect();
            var go = new GameObject("ground");
            var box = go.AddComponent<BoxCollider>();
            expect.True("no shared material at first", box.sharedMaterial == null);

            var shared = new PhysicMaterial("Rubber");
            shared.bounciness = 0.8f;
            box.sharedMaterial = shared;
            expect.True("shared material set", box.sharedMaterial == shared);

            PhysicMaterial own = box.material;
            expect.True("an instance of its own", own != null && own != shared);
            expect.Equal("instance name", "Rubber (Instance)", own.name);
            expect.Exact("instance keeps the values", 0.8f, own.bounciness);
            expect.True("second read returns the same instance", box.material == own);
            expect.True("shared now returns the instance", box.sharedMaterial == own);

            box.sharedMaterial = null;
            expect.True("cleared", box.sharedMaterial == null);
            OrvixEngine.Object.DestroyImmediate(go);
            return expect.Report();
        }
    }
}
