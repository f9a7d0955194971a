using System;
using OrvixEngine;

namespace TestScripts
{
    // The human model as scripts see it through HumanTrait.
    public static class HumanTraitChecks
    {
        public static string Counts()
        {
            var expect = new Expect();
            expect.Equal("muscles", 92, HumanTrait.MuscleCount);
            expect.Equal("bones", 54, HumanTrait.BoneCount);
            expect.Equal("required bones", 15, HumanTrait.RequiredBoneCount);
            int required = 0;
            for (int b = -2; b < 60; ++b)
                required += HumanTrait.RequiredBone(b) ? 1 : 0;
            expect.Equal("required bones counted one by one", 15, required);
            expect.True("hips required", HumanTrait.RequiredBone(0));
            expect.False("chest optional", HumanTrait.RequiredBone(8));
            expect.False("a finger optional", HumanTrait.RequiredBone(24));
            return expect.Report();
        }

        public static string Names()
        {
            var expect = new Expect();
            string[] muscles = HumanTrait.MuscleName;
            string[] bones = HumanTrait.BoneName;
            expect.Equal("muscle names", 92, muscles.Length);
            expect.Equal("bone names", 54, bones.Length);
            expect.Equal("first muscle", "Spine Front-Back", muscles[0]);
            expect.Equal("last body muscle", "Right Hand In-Out", muscles[51]);
            expect.Equal("a right hand muscle", "Right Thumb Spread", muscles[73]);
            expect.Equal("last muscle", "Right Little 3 Stretched", muscles[91]);
            expect.Equal("first bone", "Hips", bones[0]);
            expect.Equal("a left finger", "Left Index Intermediate", bones[28]);
            expect.Equal("a right finger", "Right Thumb Proximal", bones[39]);
            muscles[0] = "changed";
            expect.Equal("each read is a new array", "Spine Front-Back", HumanTrait.MuscleName[0]);
            return expect.Report();
        }

        public static string Lookups()
        {
            var expect = new Expect();
            expect.Equal("left thumb proximal, z", 52, HumanTrait.MuscleFromBone(24, 2));
            expect.Equal("right little distal, z", 91, HumanTrait.MuscleFromBone(53, 2));
            expect.Equal("left upper leg twist", 20, HumanTrait.MuscleFromBone(1, 0));
            expect.Equal("axis out of range", -1, HumanTrait.MuscleFromBone(24, 3));
            expect.Equal("no muscle about the axis", -1, HumanTrait.MuscleFromBone(0, 1));
            expect.Equal("bone out of range", -1, HumanTrait.MuscleFromBone(54, 2));
            expect.Equal("negative bone", -1, HumanTrait.MuscleFromBone(-1, 0));
            expect.Equal("right thumb spread", 39, HumanTrait.BoneFromMuscle(73));
            expect.Equal("muscle out of range", -1, HumanTrait.BoneFromMuscle(92));
            expect.Equal("negative muscle", -1, HumanTrait.BoneFromMuscle(-1));
            for (int m = 0; m < HumanTrait.MuscleCount; ++m)
            {
                int bone = HumanTrait.BoneFromMuscle(m);
                bool found = false;
                for (int axis = 0; axis < 3; ++axis)
                    found |= HumanTrait.MuscleFromBone(bone, axis) == m;
                expect.True("muscle " + m + " is on its bone", found);
            }
            expect.Exact("left arm down-up min", -60f, HumanTrait.GetMuscleDefaultMin(36));
            expect.Exact("left arm down-up max", 100f, HumanTrait.GetMuscleDefaultMax(36));
            expect.Exact("left middle spread max", 7.5f, HumanTrait.GetMuscleDefaultMax(61));
            expect.Exact("min out of range", 0f, HumanTrait.GetMuscleDefaultMin(92));
            expect.Exact("max out of range", 0f, HumanTrait.GetMuscleDefaultMax(-1));
            return expect.Report();
        }
    }
}
