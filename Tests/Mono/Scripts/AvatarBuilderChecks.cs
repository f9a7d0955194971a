using System;
using OrvixEngine;

namespace TestScripts
{
    // Avatars built by scripts from a small 15-bone human made in the scene.
    public static class AvatarBuilderChecks
    {
        static readonly string[] Bones = {"Hips", "Spine", "Head", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",
                                          "RightUpperLeg", "RightLowerLeg", "RightFoot", "LeftUpperArm", "LeftLowerArm",
                                          "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand"};
        static readonly int[] Parents = {-1, 0, 1, 0, 3, 4, 0, 6, 7, 1, 9, 10, 1, 12, 13};
        static readonly float[] X = {0, 0, 0, -0.1f, 0, 0, 0.1f, 0, 0, -0.2f, -0.3f, -0.25f, 0.2f, 0.3f, 0.25f};
        static readonly float[] Y = {1, 0.2f, 0.5f, -0.05f, -0.45f, -0.45f, -0.05f, -0.45f, -0.45f, 0.4f, 0, 0, 0.4f, 0, 0};

        static GameObject MakeRig(out HumanDescription description)
        {
            var unit = new GameObject("unit");
            var armature = new GameObject("Armature");
            armature.transform.parent = unit.transform;
            var made = new GameObject[Bones.Length];
            description = new HumanDescription();
            description.human = new HumanBone[Bones.Length];
            description.skeleton = new SkeletonBone[Bones.Length + 2];
            description.skeleton[0].name = "unit";
            description.skeleton[1].name = "Armature";
            for (int i = 0; i < Bones.Length; ++i)
            {
                made[i] = new GameObject(Bones[i]);
                made[i].transform.parent = Parents[i] < 0 ? armature.transform : made[Parents[i]].transform;
                description.human[i].boneName = Bones[i];
                description.human[i].humanName = Bones[i];
                description.human[i].limit.useDefaultLimits = true;
                description.skeleton[i + 2].name = Bones[i];
                description.skeleton[i + 2].position = new Vector3(X[i], Y[i], 0);
                description.skeleton[i + 2].rotation = Quaternion.identity;
                description.skeleton[i + 2].scale = Vector3.one;
            }
            for (int i = 0; i < 2; ++i)
            {
                description.skeleton[i].rotation = Quaternion.identity;
                description.skeleton[i].scale = Vector3.one;
            }
            description.armTwist = 0.5f;
            description.foreArmTwist = 0.5f;
            description.upperLegTwist = 0.5f;
            description.legTwist = 0.5f;
            return unit;
        }

        public static string Human()
        {
            var expect = new Expect();
            HumanDescription description;
            GameObject unit = MakeRig(out description);
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(unit, description);
            expect.True("an avatar is returned", avatar != null);
            expect.True("valid", avatar.isValid);
            expect.True("human", avatar.isHuman);
            // The rest pose crossed: the feet stand 0.05 above the ground, the hand is half its forearm.
            expect.Near("left foot axis", 0.05f, avatar.GetAxisLength(5), 1e-5f);
            expect.Near("left hand axis", 0.125f, avatar.GetAxisLength(17), 1e-5f);
            expect.Equal("no chest", 0f, avatar.GetAxisLength(8));
            expect.True("hips collider", HumanTrait.HasCollider(avatar, 0));
            expect.False("no chest collider", HumanTrait.HasCollider(avatar, 8));
            expect.False("bone 30 has none", HumanTrait.HasCollider(avatar, 30));
            avatar.SetMuscleMinMax(20, -30, 30);
            expect.Exact("sign of a missing bone", Vector3.one, avatar.GetLimitSign(8));
            expect.Exact("pre rotation of a missing bone", Quaternion.identity, avatar.GetPreRotation(8));
            expect.Near("roll of no muscles", Quaternion.identity, avatar.GetZYRoll(13, Vector3.zero), 1e-6f);
            expect.Exact("swing of a missing bone", Quaternion.identity,
                         avatar.GetZYPostQ(8, Quaternion.identity, new Quaternion(0, 1, 0, 0)));
            Avatar generic = AvatarBuilder.BuildGenericAvatar(unit, "Spine");
            expect.True("generic valid", generic.isValid);
            expect.False("generic not human", generic.isHuman);
            expect.Equal("generic axis", 0f, generic.GetAxisLength(5));
            DestroyAll(unit, avatar, generic);
            return expect.Report();
        }

        // Limits and settings cross to the native description; the test reads them back from the
        // avatar left behind, named "ScriptLimits".
        public static string Limits()
        {
            var expect = new Expect();
            HumanDescription description;
            GameObject unit = MakeRig(out description);
            HumanLimit limit = description.human[9].limit; // LeftUpperArm
            limit.useDefaultLimits = false;
            limit.min = new Vector3(-10, -20, -30);
            limit.max = new Vector3(10, 20, 30);
            description.human[9].limit = limit;
            description.human[12].limit.min = new Vector3(-1, -1, -1); // RightUpperArm keeps its defaults
            description.feetSpacing = 0.25f;
            description.legStretch = 0.125f;
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(unit, description);
            expect.True("valid", avatar.isValid);
            expect.True("stored as 0", !description.human[9].limit.useDefaultLimits);
            avatar.name = "ScriptLimits";
            DestroyAll(unit, null, null);
            return expect.Report();
        }

        public static string Failures()
        {
            var expect = new Expect();
            HumanDescription description;
            GameObject unit = MakeRig(out description);
            description.human[0].humanName = "Pelvis";
            description.human[1].limit.useDefaultLimits = false;
            Avatar avatar = AvatarBuilder.BuildHumanAvatar(unit, description);
            expect.True("an avatar is returned all the same", avatar != null);
            expect.False("not valid", avatar.isValid);
            expect.False("not human", avatar.isHuman);
            Avatar generic = AvatarBuilder.BuildGenericAvatar(unit, "Tail");
            expect.False("generic without its root-motion transform", generic.isValid);
            bool raised = false;
            int avatars = Resources.FindObjectsOfTypeAll<Avatar>().Length;
            try
            {
                AvatarBuilder.BuildGenericAvatar(null, "");
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            expect.True("a null game object raises", raised);
            expect.Equal("and leaves no avatar behind", avatars, Resources.FindObjectsOfTypeAll<Avatar>().Length);
            raised = false;
            try
            {
                HumanTrait.HasCollider(null, 0);
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            expect.True("a null avatar raises", raised);
            DestroyAll(unit, avatar, generic);
            return expect.Report();
        }

        static void DestroyAll(GameObject unit, Avatar a, Avatar b)
        {
            DestroyNow(unit);
            DestroyNow(a);
            DestroyNow(b);
        }

        static void DestroyNow(OrvixEngine.Object o)
        {
            if (o != null)
                OrvixEngine.Object.DestroyImmediate(o);
        }
    }
}
