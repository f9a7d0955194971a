using OrvixEngine;
using TestScripts;

namespace GameChecks
{
    public static class UtilityChecks
    {
        public static string Angles()
        {
            var expect = new Expect();
            float[,] directions = { { 1, 0, 0 }, { 0, 1, 90 }, { -1, 0, 180 }, { 0, -1, 270 }, { 1, -1, 315 },
                                    { -1, -1, 225 }, { 1, 1, 45 }, { -1, 1, 135 }, { 0, 0, 0 } };
            for (int i = 0; i < directions.GetLength(0); i++)
                expect.Near("DirectionAngle(" + directions[i, 0] + "," + directions[i, 1] + ")", directions[i, 2],
                            Utility.DirectionAngle(directions[i, 0], directions[i, 1]), 1e-3f);

            float[,] hex = { { 359.9f, 330 }, { 0, 30 }, { 59.99f, 30 }, { 60, 90 }, { 299.9f, 270 }, { 300, 330 }, { -5, 330 } };
            for (int i = 0; i < hex.GetLength(0); i++)
                expect.Exact("SnapAngleHex(" + hex[i, 0] + ")", hex[i, 1], Utility.SnapAngleHex(hex[i, 0]));
            float[,] square = { { 44.9f, 0 }, { 45, 90 }, { 134.9f, 90 }, { 135, 180 }, { 225, 270 }, { 315, 0 } };
            for (int i = 0; i < square.GetLength(0); i++)
                expect.Exact("SnapAngleSquare(" + square[i, 0] + ")", square[i, 1], Utility.SnapAngleSquare(square[i, 0]));
            expect.Exact("FacingAngleHex(-1,-1)", 210, Utility.FacingAngleHex(-1, -1));
            expect.Exact("FacingAngleSquare(0,-1)", 270, Utility.FacingAngleSquare(0, -1));
            return expect.Report();
        }

        // A line put together in the log buffer reads as the concatenation
        // did: whole numbers as ToString writes them, each line from empty,
        // the attack result and the tile description in place.
        public static string LogLineText()
        {
            var expect = new Expect();
            int[] numbers = { 0, 7, -7, 10, -10, 99, 1000000, int.MaxValue, int.MinValue };
            foreach (int n in numbers)
                expect.Equal("number " + n, n.ToString(), LogLine.Begin().AppendInt(n).ToString());
            // Floats as ToString("0.##") writes them: ties of the seven
            // digits, values just off a tie, the ends of the fast range and
            // what lies beyond it.
            float[] floats = { 0f, -0f, 5f, 0.004f, 0.005f, 0.015f, 1.005f, 2.675f, 12.345f, 0.1f + 0.2f, 1e-8f,
                               99.995f, 99.994995f, 9999.99f, 9999.995f, 10000f, 12345.678f, -1.5f, -0.004f,
                               -0.005f, -2.675f, -12.345f, -9999.995f, -10000f, float.NaN, float.PositiveInfinity,
                               float.NegativeInfinity, float.Epsilon };
            foreach (float f in floats)
                expect.Equal("float " + f.ToString("R"), f.ToString("0.##"),
                             LogLine.Begin().AppendTwoDecimals(f).ToString());
            float[] plain = { 0f, -0f, 1f, 10f, 250f, 1000000f, 1000001f, 16777216f, 2.5f, 0.1f, -3f, float.NaN,
                              float.PositiveInfinity };
            foreach (float f in plain)
                expect.Equal("plain float " + f.ToString("R"), f.ToString(), LogLine.Begin().AppendFloat(f).ToString());
            // One decimal as ToString("F1") and a Vector3's text: ties, the
            // ends of the fast range, negatives that round to 0, and a sweep
            // of floats across the fast range.
            float[] tenths = { 0f, -0f, 0.05f, 0.15f, 0.25f, 2.45f, -2.45f, -0.04f, -0.05f, 0.95f, 99.95f, 9999.95f,
                               9999.94f, 10000f, -9999.95f, -10000f, 123456.7f, 1e-8f, -1e-8f, float.NaN,
                               float.NegativeInfinity, float.Epsilon };
            foreach (float f in tenths)
                expect.Equal("tenths " + f.ToString("R"), f.ToString("F1"), LogLine.Begin().AppendOneDecimal(f).ToString());
            int sweepMismatches = 0;
            for (float f = -10000f; f < 10000f; f += 0.0371f)
            {
                if (f.ToString("F1") != LogLine.Begin().AppendOneDecimal(f).ToString() && sweepMismatches++ == 0)
                    expect.Equal("tenths sweep " + f.ToString("R"), f.ToString("F1"),
                                 LogLine.Begin().AppendOneDecimal(f).ToString());
            }
            expect.Equal("tenths sweep mismatches", "0", sweepMismatches.ToString());
            Vector3[] vectors = { Vector3.zero, new Vector3(1.25f, -0.04f, 7f), new Vector3(-3.35f, 12345.67f, 0.05f) };
            foreach (Vector3 v in vectors)
                expect.Equal("vector " + v.x.ToString("R"), v.ToString(), LogLine.Begin().AppendVector(v).ToString());
            LogLine.Begin().Append("an earlier line");
            expect.Equal("from empty", "a 1 b", LogLine.Begin().Append("a ").AppendInt(1).Append(" b").ToString());

            var attack = new AttackInstance();
            attack.missed = true;
            expect.Equal("missed", "missed", attack.DescribeResult());
            attack.missed = false;
            attack.damage = 12.345f;
            expect.Equal("hit", "hit for 12.35 damage", attack.DescribeResult());
            attack.critical = attack.stunned = attack.silenced = attack.destroyed = true;
            expect.Equal("every flag", "hit for 12.35 damage, critical, stunned, silenced, destroyed",
                         attack.DescribeResult());
            expect.Equal("in a line", "Attack: hit for 12.35 damage, critical, stunned, silenced, destroyed",
                         attack.AppendResult(LogLine.Begin().Append("Attack: ")).ToString());

            var tile = new GameObject("tile").AddComponent<Qorm.Tile>();
            tile.transform.position = new Vector3(1.5f, 0f, -2.125f);
            expect.Equal("tile", "tile -1 at (1.5, -2.13)", tile.Describe());
            expect.Equal("tile in a line", "to tile -1 at (1.5, -2.13)",
                         tile.AppendDescription(LogLine.Begin().Append("to ")).ToString());
            return expect.Report();
        }

        public static string Hierarchy()
        {
            var expect = new Expect();
            var root = new GameObject("root");
            var child = new GameObject("child");
            var grandChild = new GameObject("grandChild");
            child.transform.parent = root.transform;
            grandChild.transform.parent = child.transform;
            root.transform.localScale = new Vector3(2, 3, 4);
            child.transform.localScale = new Vector3(0.5f, 1, 2);
            grandChild.transform.localScale = new Vector3(3, 1, 1);

            Utility.SetLayerRecursively(grandChild.transform, 9);
            expect.Equal("leaf keeps its layer", 0, grandChild.layer);
            Utility.SetLayerRecursively(root.transform, 27);
            expect.Equal("root layer", 0, root.layer);
            expect.Equal("child layer", 27, child.layer);
            expect.Equal("grandchild layer", 27, grandChild.layer);

            expect.Exact("world scale", new Vector3(3, 3, 8), Utility.GetWorldScale(grandChild.transform));
            expect.Exact("root scale", new Vector3(2, 3, 4), Utility.GetWorldScale(root.transform));
            Object.DestroyImmediate(root);
            return expect.Report();
        }
    }
}
