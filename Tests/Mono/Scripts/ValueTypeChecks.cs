using System;
using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;

namespace TestScripts
{
    public static class ValueTypeChecks
    {
        static float FromBits(int bits)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(bits), 0);
        }

        static int ToBits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public static string Vectors()
        {
            Expect e = new Expect();
            e.Exact("Normalize 1e-6", Vector3.zero, Vector3.Normalize(new Vector3(1e-6f, 0f, 0f)));
            e.Exact("Normalize 2e-5", new Vector3(1f, 0f, 0f), Vector3.Normalize(new Vector3(2e-5f, 0f, 0f)));
            Vector3 inPlace = new Vector3(0f, 3f, 4f);
            inPlace.Normalize();
            e.Exact("instance Normalize", new Vector3(0f, 0.6f, 0.8f), inPlace);
            Vector3 unchanged = new Vector3(0f, 0f, 2f);
            e.Exact("normalized", new Vector3(0f, 0f, 1f), unchanged.normalized);
            e.Exact("normalized leaves v", new Vector3(0f, 0f, 2f), unchanged);

            // Squared length 5e-11 of the difference: == but not Equals.
            Vector3 a = new Vector3(1f, 2f, 3f);
            Vector3 near = new Vector3(1f + 7.0710678e-6f, 2f, 3f);
            Vector3 diff = near - a;
            e.True("difference is small", diff.squaredLength < 9.99999944E-11f && diff.squaredLength > 1e-11f);
            e.True("== within tolerance", a == near);
            e.False("!= within tolerance", a != near);
            e.False("Equals within tolerance", a.Equals(near));
            // Exactly the float nearest 1e-10 is already unequal.
            Vector3 edge = new Vector3((float)Math.Sqrt(FromBits(0x2edbe6ff)), 0f, 0f);
            if (edge.squaredLength == FromBits(0x2edbe6ff))
                e.True("nearest 1e-10 is unequal", edge != Vector3.zero);

            Vector3 nan = new Vector3(float.NaN, 0f, 0f);
            Vector3 nanCopy = nan;
            e.False("NaN ==", nan == nanCopy);
            e.False("NaN !=", nan != nanCopy);
            e.True("NaN Equals boxed copy", nan.Equals((object)new Vector3(float.NaN, 0f, 0f)));
            e.False("Equals other type", a.Equals((object)new Vector4(1f, 2f, 3f, 0f)));
            e.False("Equals null", a.Equals(null));

            e.Exact("MoveTowards exact distance", new Vector3(3f, 4f, 0f), Vector3.MoveTowards(Vector3.zero, new Vector3(3f, 4f, 0f), 5f));
            e.Exact("MoveTowards negative", new Vector3(-1f, 0f, 0f), Vector3.MoveTowards(Vector3.zero, new Vector3(4f, 0f, 0f), -1f));
            e.Exact("Lerp 2", new Vector3(4f, 5f, 6f), Vector3.Lerp(a, new Vector3(4f, 5f, 6f), 2f));
            e.Exact("Lerp -1", a, Vector3.Lerp(a, new Vector3(4f, 5f, 6f), -1f));
            e.Exact("ClampLength negative", new Vector3(-2f, -0f, -0f), Vector3.ClampLength(new Vector3(3f, 0f, 0f), -2f));
            e.Exact("ClampLength short", new Vector3(1f, 0f, 0f), Vector3.ClampLength(new Vector3(1f, 0f, 0f), 2f));
            e.Exact("Angle zero", 90f, Vector3.Angle(Vector3.zero, new Vector3(1f, 2f, 3f)));
            e.Near("Angle right", 90f, Vector3.Angle(Vector3.right, Vector3.up), 1e-5f);
            e.Near("AngleRadians", 1.57079637f, Vector3.AngleRadians(Vector3.right, Vector3.up), 1e-6f);
            e.Exact("Project onto zero", Vector3.zero, Vector3.Project(new Vector3(1f, 2f, 3f), Vector3.zero));
            e.Exact("Project", new Vector3(0f, 2f, 0f), Vector3.Project(new Vector3(1f, 2f, 3f), new Vector3(0f, 5f, 0f)));
            e.Exact("Reject", new Vector3(1f, 0f, 3f), Vector3.Reject(new Vector3(0f, 1f, 0f), new Vector3(1f, 2f, 3f)));
            e.Exact("Reflect", new Vector3(1f, 1f, 0f), Vector3.Reflect(new Vector3(1f, -1f, 0f), Vector3.up));
            e.Exact("Cross", new Vector3(0f, 0f, 1f), Vector3.Cross(Vector3.right, Vector3.up));
            e.Exact("Distance", 5f, Vector3.Distance(new Vector3(3f, 4f, 0f), Vector3.zero));
            e.Exact("forwardAlias", Vector3.forward, Vector3.forwardAlias);
            e.Throws<IndexOutOfRangeException>("Vector3[3]", delegate { float f = a[3]; f += 1f; });
            e.Throws<IndexOutOfRangeException>("Vector3[-1] set", delegate { Vector3 v = a; v[-1] = 0f; });
            Vector2 v2 = new Vector2(1f, 2f);
            e.Throws<IndexOutOfRangeException>("Vector2[2]", delegate { float f = v2[2]; f += 1f; });

            // Hashes from raw bits: -0 and 0 differ.
            e.Equal("hash of -0", unchecked((int)0x80000000), new Vector3(-0f, 0f, 0f).GetHashCode());
            e.Equal("hash combine", 1 ^ (2 << 2) ^ (-8 >> 2),
                    new Vector3(FromBits(1), FromBits(2), FromBits(-8)).GetHashCode());

            // Damped approach: smoothTime 0 acts as 0.0001; an overshoot lands on the target with zero velocity.
            Vector3 velocity = new Vector3(1000f, 0f, 0f);
            Vector3 landed = Vector3.DampTowards(Vector3.zero, new Vector3(10f, 0f, 0f), ref velocity, 1f, float.PositiveInfinity, 1f);
            e.Exact("DampTowards lands", new Vector3(10f, 0f, 0f), landed);
            e.Exact("DampTowards velocity", Vector3.zero, velocity);
            Vector3 zeroTimeVelocity = Vector3.zero;
            Vector3 tinyTimeVelocity = Vector3.zero;
            e.Exact("DampTowards smoothTime 0",
                    Vector3.DampTowards(Vector3.zero, Vector3.one, ref tinyTimeVelocity, 0.0001f, float.PositiveInfinity, 0.02f),
                    Vector3.DampTowards(Vector3.zero, Vector3.one, ref zeroTimeVelocity, 0f, float.PositiveInfinity, 0.02f));
            e.Exact("DampTowards smoothTime 0 velocity", tinyTimeVelocity, zeroTimeVelocity);
            Vector3 slowVelocity = Vector3.zero;
            Vector3 step = Vector3.DampTowards(Vector3.zero, new Vector3(10f, 0f, 0f), ref slowVelocity, 1f, float.PositiveInfinity, 0.1f);
            e.True("DampTowards steps part way", step.x > 0f && step.x < 10f && slowVelocity.x > 0f);

            // The native vector operations.
            float half = 0.707106769f;
            e.Near("Slerp", new Vector3(half, half, 0f), Vector3.Slerp(Vector3.right, Vector3.up, 0.5f), 1e-6f);
            e.Near("Slerp lengths", 3f, Vector3.Slerp(Vector3.right, new Vector3(0f, 5f, 0f), 0.5f).length, 1e-5f);
            e.Near("Slerp clamps", Vector3.up, Vector3.Slerp(Vector3.right, Vector3.up, 5f), 1e-6f);
            e.Near("Slerp clamps below", Vector3.right, Vector3.Slerp(Vector3.right, Vector3.up, -1f), 1e-6f);
            e.Near("RotateTowards", new Vector3(half, half, 0f), Vector3.RotateTowards(Vector3.right, Vector3.up, 0.785398185f, 0f), 1e-6f);
            Vector3 normal = new Vector3(0f, 2f, 0f);
            Vector3 tangent = new Vector3(1f, 1f, 0f);
            Vector3.OrthoNormalize(ref normal, ref tangent);
            e.Near("OrthoNormalize normal", Vector3.up, normal, 1e-6f);
            e.Near("OrthoNormalize tangent", Vector3.right, tangent, 1e-6f);
            Vector3 n3 = new Vector3(0f, 0f, 3f);
            Vector3 t3 = new Vector3(1f, 0f, 1f);
            Vector3 b3 = new Vector3(1f, 1f, 1f);
            Vector3.OrthoNormalize(ref n3, ref t3, ref b3);
            e.Near("OrthoNormalize binormal", Vector3.up, b3, 1e-6f);
            e.Near("OrthoNormalize tangent of three", Vector3.right, t3, 1e-6f);

            // Vector2 and Vector3 conversions.
            Vector3 widened = new Vector2(1f, 2f);
            e.Exact("Vector2 to Vector3", new Vector3(1f, 2f, 0f), widened);
            Vector2 narrowed = new Vector3(1f, 2f, 3f);
            e.Exact("Vector3 to Vector2", 2f, narrowed.y);
            e.Exact("Vector2 normalized", 1f, new Vector2(0f, 5f).normalized.y);
            e.Exact("Vector2 tiny normalized", 0f, new Vector2(1e-6f, 0f).normalized.x);
            e.Exact("Vector2 Angle", 90f, Vector2.Angle(Vector2.zero, Vector2.one));
            e.Equal("Vector2 hash", 1 ^ (2 << 2), new Vector2(FromBits(1), FromBits(2)).GetHashCode());

            // Vector4.
            e.Exact("Vector4 Normalize tiny", Vector4.zero, Vector4.Normalize(new Vector4(1e-6f, 0f, 0f, 0f)));
            e.Exact("Vector4 Normalize", new Vector4(0f, 0f, 0f, 1f), Vector4.Normalize(new Vector4(0f, 0f, 0f, 2e-5f)));
            e.True("Vector4 Project onto zero is NaN", float.IsNaN(Vector4.Project(Vector4.one, Vector4.zero).x));
            e.True("Vector4 5e-6 ==", new Vector4(5e-6f, 0f, 0f, 0f) == Vector4.zero);
            e.False("Vector4 5e-6 Equals", new Vector4(5e-6f, 0f, 0f, 0f).Equals(Vector4.zero));
            e.True("Vector4 1e-5 !=", new Vector4(1e-5f, 0f, 0f, 0f) != Vector4.zero);
            e.Throws<IndexOutOfRangeException>("Vector4[4]", delegate { float f = Vector4.one[4]; f += 1f; });
            Vector3 dropped = new Vector4(1f, 2f, 3f, 4f);
            e.Exact("Vector4 round trip", new Vector4(1f, 2f, 3f, 0f), (Vector4)dropped);
            e.Exact("Vector4 MoveTowards", new Vector4(0f, 3f, 4f, 0f),
                    Vector4.MoveTowards(Vector4.zero, new Vector4(0f, 3f, 4f, 0f), 5f));
            return e.Report();
        }

        public static string Colors()
        {
            Expect e = new Expect();
            Color32 c32 = new Color(1.5f, -0.2f, 0.999f, 1f);
            e.Equal("to Color32", "255,0,254,255", c32.r + "," + c32.g + "," + c32.b + "," + c32.a);
            Color32 fromNaN = new Color(float.NaN, 0f, 0f, 0f);
            e.Equal("NaN channel", (byte)0, fromNaN.r);
            Color back = new Color32(255, 0, 128, 255);
            e.Exact("to Color r", 1f, back.r);
            e.Exact("to Color g", 0f, back.g);
            e.Exact("to Color b", 0.501960814f, back.b);
            Color32 half = Color32.Lerp(new Color32(0, 0, 0, 0), new Color32(255, 255, 255, 255), 0.5f);
            e.Equal("Color32 Lerp", "127,127,127,127", half.r + "," + half.g + "," + half.b + "," + half.a);
            Color32 beyond = Color32.Lerp(new Color32(0, 0, 0, 0), new Color32(255, 10, 20, 30), 2f);
            e.Equal("Color32 Lerp clamps", "255,10,20,30", beyond.r + "," + beyond.g + "," + beyond.b + "," + beyond.a);
            Color first = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            e.True("Lerp -1", Color.Lerp(first, Color.white, -1f).Equals(first));
            e.Exact("Lerp alpha", 0.7f, Color.Lerp(first, Color.white, 0.5f).a);
            Color nudged = new Color(0.1f + 1e-6f, 0.2f, 0.3f, 0.4f);
            e.True("colour ==", first == nudged);
            e.False("colour Equals", first.Equals(nudged));
            e.Exact("yellow g", FromBits(0x3f6bebec), Color.yellow.g);
            e.Exact("yellow b", FromBits(0x3c808081), Color.yellow.b);
            Color grey = new Color(0.5f, 0.5f, 0.5f, 0.5f);
            e.True("ScaleRgb", grey.ScaleRgb(2f).Equals(new Color(1f, 1f, 1f, 0.5f)));
            e.True("times 2", (grey * 2f).Equals(new Color(1f, 1f, 1f, 1f)));
            e.Throws<IndexOutOfRangeException>("Color[4]", delegate { float f = grey[4]; f += 1f; });
            e.Equal("hash as Vector4", new Vector4(0.1f, 0.2f, 0.3f, 0.4f).GetHashCode(), first.GetHashCode());
            e.Near("grayscale", 0.299f, Color.red.grayscale, 1e-7f);
            e.Exact("linear keeps alpha", 0.5f, grey.linear.a);
            e.Near("linear", 0.214041144f, grey.linear.r, 1e-6f);
            e.Near("gamma", 0.735356927f, grey.gamma.r, 1e-6f);
            return e.Report();
        }

        public static string Quaternions()
        {
            Expect e = new Expect();
            Quaternion q = Quaternion.AngleAxis(40f, new Vector3(1f, 2f, 3f));
            Quaternion minus = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            e.Exact("Angle(q,-q)", Quaternion.Angle(q, q), Quaternion.Angle(q, minus));
            e.False("q == -q", q == minus);
            e.True("q != -q", q != minus);
            e.Exact("AngleAxis zero axis", Quaternion.identity, Quaternion.AngleAxis(90f, Vector3.zero));
            e.Near("AngleAxis long axis", Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 1f)),
                   Quaternion.AngleAxis(90f, new Vector3(0f, 0f, 2f)), 1e-7f);
            e.Near("AngleAxis 90 about z", new Quaternion(0f, 0f, 0.707106781f, 0.707106781f),
                   Quaternion.AngleAxis(90f, Vector3.forward), 1e-6f);
            e.Exact("Angle identity", 0f, Quaternion.Angle(Quaternion.identity, Quaternion.identity));
            e.Exact("RotateTowards same", q, Quaternion.RotateTowards(q, q, 5f));
            Quaternion target = Quaternion.AngleAxis(90f, Vector3.up);
            e.Exact("RotateTowards far", Quaternion.UnclampedSlerp(Quaternion.identity, target, 1f),
                    Quaternion.RotateTowards(Quaternion.identity, target, 1000f));
            e.Near("RotateTowards limited", 30f,
                   Quaternion.Angle(Quaternion.identity, Quaternion.RotateTowards(Quaternion.identity, target, 30f)), 1e-3f);
            Quaternion twice = new Quaternion(0f, 0f, 0f, 2f);
            e.Exact("Inverse is conjugate", new Quaternion(-1f, -2f, -3f, 4f), Quaternion.Inverse(new Quaternion(1f, 2f, 3f, 4f)));
            e.Exact("Inverse long", new Quaternion(-0f, -0f, -0f, 2f), Quaternion.Inverse(twice));
            e.True("FromEulerDegrees matches AngleAxis", Quaternion.FromEulerDegrees(0f, 90f, 0f) == Quaternion.AngleAxis(90f, Vector3.up));
            e.Exact("identity product", q, Quaternion.identity * q);
            e.Exact("identity rotates nothing", new Vector3(1f, 2f, 3f), Quaternion.identity * new Vector3(1f, 2f, 3f));
            e.Near("rotate x by 90 about y", new Vector3(0f, 0f, -1f), target * Vector3.right, 1e-6f);
            e.Throws<IndexOutOfRangeException>("Quaternion[4]", delegate { float f = q[4]; f += 1f; });
            e.True("Slerp clamps below", Quaternion.Slerp(Quaternion.identity, target, -1f) == Quaternion.identity);
            e.True("Slerp clamps above", Quaternion.Slerp(Quaternion.identity, target, 5f) == target);
            e.Near("UnclampedSlerp extrapolates", 180f,
                   Quaternion.Angle(Quaternion.identity, Quaternion.UnclampedSlerp(Quaternion.identity, target, 2f)), 1e-3f);
            e.True("Lerp towards -b", Quaternion.Lerp(Quaternion.identity, new Quaternion(0f, 0f, 0f, -1f), 0.5f) == Quaternion.identity);
            Vector3 euler = new Vector3(10f, 20f, 30f);
            e.Near("euler round trip", euler, Quaternion.FromEulerDegrees(euler).eulerDegrees, 1e-3f);
            float angle;
            Vector3 axis;
            Quaternion.AngleAxis(60f, Vector3.up).ToAngleAxis(out angle, out axis);
            e.Near("ToAngleAxis angle", 60f, angle, 1e-3f);
            e.Near("ToAngleAxis axis", Vector3.up, axis, 1e-5f);
            Quaternion.identity.ToAngleAxis(out angle, out axis);
            e.Exact("ToAngleAxis identity axis", Vector3.right, axis);
            e.Exact("LookRotation zero", Quaternion.identity, Quaternion.LookRotation(Vector3.zero));
            e.Near("LookRotation parallel", Quaternion.FromToRotation(Vector3.forward, Vector3.up),
                   Quaternion.LookRotation(Vector3.up, Vector3.up), 1e-6f);
            e.Near("AxisAngle radians", Quaternion.AngleAxis(90f, Vector3.up), Quaternion.AxisAngle(Vector3.up, 1.57079637f), 1e-6f);
            e.Equal("hash", 1 ^ (2 << 2) ^ (3 >> 2) ^ (-5 >> 1),
                    new Quaternion(FromBits(1), FromBits(2), FromBits(3), FromBits(-5)).GetHashCode());
            return e.Report();
        }

        public static string Matrices()
        {
            Expect e = new Expect();
            Matrix4x4 trs = Matrix4x4.TRS(Vector3.zero, new Quaternion(1f, 0f, 0f, 1f), Vector3.one);
            e.Exact("TRS column 1", new Vector4(0f, -1f, 2f, 0f), trs.GetColumn(1));
            e.Exact("TRS column 2", new Vector4(0f, -2f, -1f, 0f), trs.GetColumn(2));
            e.Exact("TRS column 3", new Vector4(0f, 0f, 0f, 1f), trs.GetColumn(3));
            Matrix4x4 moved = Matrix4x4.TRS(new Vector3(1f, 2f, 3f), Quaternion.identity, new Vector3(2f, 3f, 4f));
            e.Exact("TRS translation", new Vector4(1f, 2f, 3f, 1f), moved.GetColumn(3));
            e.Exact("TRS scale", 3f, moved.m11);

            Matrix4x4 m = Matrix4x4.identity;
            m[5] = 7f;
            e.Exact("flat 5 is m11", 7f, m[1, 1]);
            e.Exact("(5,0) reads flat 5", 7f, m[5, 0]);
            e.Throws<IndexOutOfRangeException>("(0,4)", delegate { float f = m[0, 4]; f += 1f; });
            Matrix4x4 row = Matrix4x4.zero;
            e.Throws<IndexOutOfRangeException>("SetRow 4", delegate { row.SetRow(4, new Vector4(1f, 2f, 3f, 4f)); });

            e.True("Inverse of zero is zero", Matrix4x4.Inverse(Matrix4x4.zero).Equals(Matrix4x4.zero));
            Matrix4x4 dest;
            e.False("Invert zero", Matrix4x4.Invert(Matrix4x4.zero, out dest));
            e.True("Invert zero gives zero", dest.Equals(Matrix4x4.zero));
            e.True("Invert TRS", Matrix4x4.Invert(moved, out dest));
            e.True("inverse product", moved * dest == Matrix4x4.identity);
            e.True("Inverse", moved.inverse == dest);
            e.Exact("Transpose", 1f, moved.transpose.m30);
            e.Exact("Scale times one", new Vector4(2f, 3f, 4f, 1f), Matrix4x4.Scale(new Vector3(2f, 3f, 4f)) * Vector4.one);
            e.True("identity isIdentity", Matrix4x4.identity.isIdentity);
            Matrix4x4 off = Matrix4x4.identity;
            off.m03 = 2e-5f;
            e.False("2e-5 is not identity", off.isIdentity);
            off.m03 = 5e-6f;
            e.True("5e-6 is identity", off.isIdentity);
            Matrix4x4 nudged = Matrix4x4.identity;
            nudged.m12 = 1e-6f;
            e.True("== within tolerance", nudged == Matrix4x4.identity);
            e.False("Equals within tolerance", nudged.Equals(Matrix4x4.identity));
            Matrix4x4 nan = Matrix4x4.identity;
            nan.m00 = float.NaN;
            Matrix4x4 nanCopy = nan;
            e.False("NaN ==", nan == nanCopy);
            e.True("NaN !=", nan != nanCopy);

            e.Exact("MultiplyPoint affine", moved.MultiplyPointAffine(Vector3.one), moved.MultiplyPoint(Vector3.one));
            Matrix4x4 perspective = Matrix4x4.Perspective(90f, 1f, 1f, 3f);
            Vector3 projected = perspective.MultiplyPoint(new Vector3(1f, 1f, -2f));
            e.Near("MultiplyPoint divides by w", new Vector3(0.5f, 0.5f, 0.5f), projected, 1e-6f);
            e.Exact("Perspective m32", -1f, perspective.m32);
            e.Exact("Perspective m33", 0f, perspective.m33);
            e.Near("Perspective m22", -2f, perspective.m22, 1e-6f);
            e.Near("Perspective m23", -3f, perspective.m23, 1e-6f);
            Matrix4x4 ortho = Matrix4x4.Ortho(-2f, 2f, -1f, 1f, 1f, 5f);
            e.Exact("Ortho m00", 0.5f, ortho.m00);
            e.Exact("Ortho m22", -0.5f, ortho.m22);
            e.Exact("Ortho m23", -1.5f, ortho.m23);
            e.Exact("MultiplyDirection", new Vector3(2f, 3f, 4f), moved.MultiplyDirection(Vector3.one));
            return e.Report();
        }

        public static string Rects()
        {
            Expect e = new Expect();
            Rect r = new Rect(0f, 0f, 10f, 10f);
            e.True("contains (0,0)", r.Contains(new Vector2(0f, 0f)));
            e.True("contains (9.99,5)", r.Contains(new Vector2(9.99f, 5f)));
            e.False("contains (10,5)", r.Contains(new Vector2(10f, 5f)));
            e.False("contains (5,10)", r.Contains(new Vector3(5f, 10f, 0f)));
            e.False("contains NaN", r.Contains(new Vector2(float.NaN, 5f)));
            Rect inverted = new Rect(10f, 0f, -10f, 10f);
            e.False("inverted contains", inverted.Contains(new Vector2(5f, 5f)));
            e.False("inverted contains (10,5) plainly", inverted.Contains(new Vector3(10f, 5f, 0f), false));
            e.True("inverted allowInverse (10,5)", inverted.Contains(new Vector3(10f, 5f, 0f), true));
            e.False("inverted allowInverse (0,5)", inverted.Contains(new Vector3(0f, 5f, 0f), true));
            e.False("touching edges", r.Overlaps(new Rect(10f, 0f, 5f, 5f)));
            e.True("overlapping", r.Overlaps(new Rect(9.9f, 0f, 5f, 5f)));
            e.True("overlaps inverted with allowInverse", r.Overlaps(new Rect(12f, 5f, -4f, 2f), true));
            e.False("overlaps inverted plainly", r.Overlaps(new Rect(12f, 5f, -4f, 2f)));
            e.True("OrderMinMax", Rect.OrderMinMax(inverted) == r);
            Rect a = r;
            a.xMin = 2f;
            e.True("set_xMin", a == new Rect(2f, 0f, 8f, 10f));
            a = r;
            a.xMax = 2f;
            e.True("set_xMax", a == new Rect(0f, 0f, 2f, 10f));
            a = r;
            a.center = Vector2.zero;
            e.True("set_center", a == new Rect(-5f, -5f, 10f, 10f));
            a = r;
            a.min = new Vector2(1f, 2f);
            e.True("set_min keeps max", a == new Rect(1f, 2f, 9f, 8f));
            Vector2 normalized = Rect.PointToNormalized(r, new Vector2(-5f, 20f));
            e.True("PointToNormalized clamps", normalized.x == 0f && normalized.y == 1f);
            Vector2 point = Rect.NormalizedToPoint(r, new Vector2(2f, -1f));
            e.True("NormalizedToPoint clamps", point.x == 10f && point.y == 0f);
            Rect step = new Rect(0f, 0f, 10f, FromBits(0x41200001));
            e.False("one step apart ==", r == step);
            e.False("one step apart Equals", r.Equals(step));
            e.True("NaN makes !=", new Rect(float.NaN, 0f, 1f, 1f) != new Rect(float.NaN, 0f, 1f, 1f));
            e.True("NaN Equals itself", new Rect(float.NaN, 0f, 1f, 1f).Equals(new Rect(float.NaN, 0f, 1f, 1f)));
            e.Equal("hash order", 1 ^ (2 << 2) ^ (3 >> 2) ^ (4 >> 1),
                    new Rect(FromBits(1), FromBits(3), FromBits(2), FromBits(4)).GetHashCode());
            return e.Report();
        }

        public static string BoundsAndRays()
        {
            Expect e = new Expect();
            Bounds b = new Bounds(Vector3.zero, new Vector3(2f, 4f, 6f));
            e.Exact("extents", new Vector3(1f, 2f, 3f), b.extents);
            e.Exact("min", new Vector3(-1f, -2f, -3f), b.min);
            b.max = new Vector3(5f, 5f, 5f);
            e.Exact("set_max keeps min", new Vector3(-1f, -2f, -3f), b.min);
            e.Exact("set_max centre", new Vector3(2f, 1.5f, 1f), b.center);
            e.Exact("set_max extents", new Vector3(3f, 3.5f, 4f), b.extents);
            Bounds unit = new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f));
            Bounds grown = unit;
            grown.Encapsulate(new Vector3(3f, 0f, 0f));
            e.Exact("Encapsulate min", new Vector3(-1f, -1f, -1f), grown.min);
            e.Exact("Encapsulate max", new Vector3(3f, 1f, 1f), grown.max);
            Bounds expanded = unit;
            expanded.Expand(2f);
            e.Exact("Expand", new Vector3(2f, 2f, 2f), expanded.extents);
            e.True("face touch intersects", unit.Intersects(new Bounds(new Vector3(2f, 0f, 0f), new Vector3(2f, 2f, 2f))));
            e.False("apart", unit.Intersects(new Bounds(new Vector3(2.001f, 0f, 0f), new Vector3(2f, 2f, 2f))));
            e.True("Contains face point", unit.Contains(new Vector3(1f, 0f, 0f)));
            e.False("Contains outside", unit.Contains(new Vector3(1.01f, 0f, 0f)));
            e.Exact("SqrDistance", 4f, unit.SqrDistance(new Vector3(3f, 0f, 0f)));
            e.Exact("SqrDistance inside", 0f, unit.SqrDistance(new Vector3(0.5f, 0f, 0f)));
            e.Exact("GetClosestPoint", new Vector3(1f, 0.5f, -1f), unit.GetClosestPoint(new Vector3(5f, 0.5f, -7f)));
            e.Exact("GetClosestPoint inside", new Vector3(0.25f, 0.5f, -0.125f), unit.GetClosestPoint(new Vector3(0.25f, 0.5f, -0.125f)));
            float distance;
            e.True("ray from inside", unit.IntersectRay(new Ray(Vector3.zero, Vector3.up), out distance));
            e.Exact("ray from inside distance", -1f, distance);
            e.True("ray hits", unit.IntersectRay(new Ray(new Vector3(0f, 5f, 0f), Vector3.down), out distance));
            e.Exact("ray hit distance", 4f, distance);
            e.False("ray away", unit.IntersectRay(new Ray(new Vector3(0f, 5f, 0f), Vector3.up)));
            e.True("Bounds ==", unit == new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f)));
            e.False("Bounds Equals other extents", unit.Equals(expanded));

            Ray ray = new Ray(new Vector3(1f, 2f, 3f), new Vector3(0f, 0f, 5f));
            e.Exact("Ray direction", Vector3.forward, ray.direction);
            e.Exact("PointAt", new Vector3(1f, 2f, 5f), ray.PointAt(2f));
            e.Exact("tiny direction", Vector3.zero, new Ray(Vector3.zero, new Vector3(1e-6f, 0f, 0f)).direction);
            Ray2D ray2 = new Ray2D(Vector2.zero, new Vector2(0f, 3f));
            e.Exact("Ray2D direction", 1f, ray2.direction.y);

            // A plane built from a point and a normal of any length contains the point.
            Plane p = new Plane(new Vector3(0f, 2f, 0f), new Vector3(0f, 3f, 0f));
            e.Exact("plane normal", Vector3.up, p.normal);
            e.Exact("plane distance", -3f, p.distance);
            e.Exact("contains its point", 0f, p.SignedDistance(new Vector3(0f, 3f, 0f)));
            Plane q = new Plane();
            q.SetFromNormalAndPoint(new Vector3(0f, 0f, 4f), new Vector3(1f, 1f, 2f));
            e.Exact("SetFromNormalAndPoint contains its point", 0f, q.SignedDistance(new Vector3(1f, 1f, 2f)));
            Plane unitPlane = new Plane(Vector3.up, new Vector3(0f, 3f, 0f));
            e.Exact("unit normal distance", -3f, unitPlane.distance);
            Plane three = new Plane(Vector3.zero, Vector3.right, Vector3.up);
            e.Exact("three points normal", Vector3.forward, three.normal);
            e.Exact("three points distance", -0f, three.distance);
            float enter;
            Plane ground = new Plane(Vector3.up, 0f);
            e.True("Raycast hits", ground.Raycast(new Ray(new Vector3(0f, 5f, 0f), Vector3.down), out enter));
            e.Exact("Raycast enter", 5f, enter);
            e.False("Raycast behind", new Plane(Vector3.up, -10f).Raycast(new Ray(new Vector3(0f, 5f, 0f), Vector3.down), out enter));
            e.True("behind is negative", enter < 0f);
            e.False("Raycast parallel", ground.Raycast(new Ray(new Vector3(0f, 5f, 0f), Vector3.right), out enter));
            e.Exact("parallel enter", 0f, enter);
            e.True("OnSameSide on the plane", ground.OnSameSide(Vector3.zero, Vector3.right));
            e.False("OnSameSide NaN", ground.OnSameSide(new Vector3(0f, float.NaN, 0f), Vector3.up));
            return e.Report();
        }

        public static string Floats()
        {
            Expect e = new Expect();
            e.Exact("Round 2.5", 2f, Mathf.Round(2.5f));
            e.Exact("Round 3.5", 4f, Mathf.Round(3.5f));
            e.Equal("RoundToInt -2.5", -2, Mathf.RoundToInt(-2.5f));
            e.Equal("CeilToInt 1e10", int.MaxValue, Mathf.CeilToInt(1e10f));
            e.Equal("FloorToInt -1e10", int.MinValue, Mathf.FloorToInt(-1e10f));
            e.Equal("CeilToInt NaN", 0, Mathf.CeilToInt(float.NaN));
            e.Equal("RoundToInt NaN", 0, Mathf.RoundToInt(float.NaN));
            e.Exact("Clamp(5,10,0)", 10f, Mathf.Clamp(5f, 10f, 0f));
            e.Exact("Clamp(-5,10,0)", 10f, Mathf.Clamp(-5f, 10f, 0f));
            e.True("Clamp NaN", float.IsNaN(Mathf.Clamp(float.NaN, 0f, 1f)));
            e.Exact("Min(NaN,1)", 1f, Mathf.Min(float.NaN, 1f));
            e.True("Min(1,NaN)", float.IsNaN(Mathf.Min(1f, float.NaN)));
            e.Exact("Max(NaN,1)", 1f, Mathf.Max(float.NaN, 1f));
            e.True("Max(1,NaN)", float.IsNaN(Mathf.Max(1f, float.NaN)));
            e.Exact("Min empty", 0f, Mathf.Min(new float[0]));
            e.True("Max NaN first survives", float.IsNaN(Mathf.Max(float.NaN, 5f, 7f)));
            e.Equal("Min ints", -3, Mathf.Min(4, -3, 9));
            e.Throws<NullReferenceException>("Min null", delegate { Mathf.Min((float[])null); });
            e.Exact("Abs -2", 2f, Mathf.Abs(-2f));
            e.Equal("Abs -0 stays -0", unchecked((int)0x80000000), ToBits(Mathf.Abs(-0f)));
            e.True("Abs NaN", float.IsNaN(Mathf.Abs(float.NaN)));
            e.Exact("Sign 0", 1f, Mathf.Sign(0f));
            e.Exact("Sign -0", 1f, Mathf.Sign(-0f));
            e.Exact("Sign NaN", -1f, Mathf.Sign(float.NaN));
            e.Exact("Lerp 1.5", 10f, Mathf.Lerp(0f, 10f, 1.5f));
            e.Exact("InverseLerp(10,0,2)", 0.8f, Mathf.InverseLerp(10f, 0f, 2f));
            e.Exact("InverseLerp(3,3,3)", 0f, Mathf.InverseLerp(3f, 3f, 3f));
            e.Exact("LerpAngle(350,10,0.5)", 360f, Mathf.LerpAngle(350f, 10f, 0.5f));
            e.Exact("AngleDifference(10,350)", -20f, Mathf.AngleDifference(10f, 350f));
            e.Exact("AngleDifference(0,180)", 180f, Mathf.AngleDifference(0f, 180f));
            e.Exact("Wrap(-1,3)", 2f, Mathf.Wrap(-1f, 3f));
            e.Exact("Bounce(4,3)", 2f, Mathf.Bounce(4f, 3f));
            e.Exact("MoveTowards(0,10,20)", 10f, Mathf.MoveTowards(0f, 10f, 20f));
            e.Exact("MoveTowards(0,10,-1)", -1f, Mathf.MoveTowards(0f, 10f, -1f));
            e.True("NearlyEqual(1,1.0000001)", Mathf.NearlyEqual(1f, 1.0000001f));
            e.False("NearlyEqual(0,1e-30)", Mathf.NearlyEqual(0f, 1e-30f));
            e.True("NearlyEqual zeros", Mathf.NearlyEqual(0f, 0f));
            e.Exact("SmoothStep half", 5f, Mathf.SmoothStep(0f, 10f, 0.5f));
            e.Exact("GammaCurve above absmax", -3f, Mathf.GammaCurve(-3f, 2f, 2f));
            e.Exact("GammaCurve", -0.5f, Mathf.GammaCurve(-1f, 2f, 2f));
            float velocity = 1000f;
            e.Exact("DampTowards lands", 10f, Mathf.DampTowards(0f, 10f, ref velocity, 1f, float.PositiveInfinity, 1f));
            e.Exact("DampTowards velocity", 0f, velocity);
            float zeroTimeVelocity = 0f;
            float tinyTimeVelocity = 0f;
            e.Exact("DampTowards smoothTime 0", Mathf.DampTowards(0f, 1f, ref tinyTimeVelocity, 0.0001f, float.PositiveInfinity, 0.02f),
                    Mathf.DampTowards(0f, 1f, ref zeroTimeVelocity, 0f, float.PositiveInfinity, 0.02f));
            e.Exact("DampTowards smoothTime 0 velocity", tinyTimeVelocity, zeroTimeVelocity);
            float angleVelocity = 0f;
            e.True("DampTowardsAngle takes the short way", Mathf.DampTowardsAngle(350f, 10f, ref angleVelocity, 1f, float.PositiveInfinity, 0.1f) > 350f);
            e.True("Epsilon", Mathf.Epsilon == FromBits(1) || Mathf.Epsilon == FromBits(0x00800000));
            Vector2 untouched = new Vector2(7f, 7f);
            e.False("parallel lines", Mathf.LineIntersection(Vector2.zero, Vector2.right, Vector2.up, new Vector2(1f, 1f), ref untouched));
            e.Exact("parallel leaves result", 7f, untouched.x);
            Vector2 hit = Vector2.zero;
            e.True("lines meet", Mathf.LineIntersection(Vector2.zero, new Vector2(2f, 2f), new Vector2(0f, 2f), new Vector2(2f, 0f), ref hit));
            e.Exact("lines meet at", 1f, hit.x);
            e.True("segments meet at an end", Mathf.SegmentIntersection(Vector2.zero, Vector2.right, Vector2.right, new Vector2(1f, 1f), ref hit));
            e.False("segments apart", Mathf.SegmentIntersection(Vector2.zero, Vector2.right, new Vector2(2f, -1f), new Vector2(2f, 1f), ref hit));

            // The native helpers.
            e.Equal("IsPowerOfTwo 0", true, Mathf.IsPowerOfTwo(0));
            e.Equal("IsPowerOfTwo 6", false, Mathf.IsPowerOfTwo(6));
            e.Equal("NextPowerOfTwo 0", 0, Mathf.NextPowerOfTwo(0));
            e.Equal("NextPowerOfTwo 17", 32, Mathf.NextPowerOfTwo(17));
            e.Equal("NextPowerOfTwo -5", 0, Mathf.NextPowerOfTwo(-5));
            e.Equal("ClosestPowerOfTwo 3", 4, Mathf.ClosestPowerOfTwo(3));
            e.Equal("ClosestPowerOfTwo 5", 4, Mathf.ClosestPowerOfTwo(5));
            e.Equal("ClosestPowerOfTwo 6", 8, Mathf.ClosestPowerOfTwo(6));
            e.Equal("FloatToHalf 65520", (ushort)0x7BFF, Mathf.FloatToHalf(65520f));
            e.Equal("FloatToHalf 65536", (ushort)0x7C00, Mathf.FloatToHalf(65536f));
            e.Equal("FloatToHalf 1", (ushort)0x3C00, Mathf.FloatToHalf(1f));
            e.Equal("FloatToHalf -2", (ushort)0xC000, Mathf.FloatToHalf(-2f));
            e.Exact("HalfToFloat 1", FromBits(0x33800000), Mathf.HalfToFloat(1));
            e.Exact("HalfToFloat 0x3C00", 1f, Mathf.HalfToFloat(0x3C00));
            e.Exact("HalfToFloat -0", -0f, Mathf.HalfToFloat(0x8000));
            e.True("HalfToFloat infinity", float.IsPositiveInfinity(Mathf.HalfToFloat(0x7C00)));
            e.Exact("LinearToGammaSpace -1", 0f, Mathf.LinearToGammaSpace(-1f));
            e.Exact("GammaToLinearSpace 2", (float)Math.Pow(2.0, 2.2f), Mathf.GammaToLinearSpace(2f));
            float noise = Mathf.PerlinNoise(0.3f, 0.7f);
            e.True("PerlinNoise in range", noise >= 0f && noise <= 1f);
            e.Exact("PerlinNoise is a function", noise, Mathf.PerlinNoise(0.3f, 0.7f));
            e.True("PerlinNoise remaps the raw noise", Math.Abs(noise - (0.69f - 0.114156f) / 1.483f) < 1e-5f);
            e.Exact("PerlinNoise ignores the sign", noise, Mathf.PerlinNoise(-0.3f, 0.7f));
            e.Exact("PerlinNoise at a lattice point", 0.69f / 1.483f, Mathf.PerlinNoise(2f, 3f));
            return e.Report();
        }

        // Text forms go through the engine's formatting routine.
        public static string Texts()
        {
            Expect e = new Expect();
            e.Equal("Vector3", "(1.0, 2.5, -3.0)", new Vector3(1f, 2.5f, -3f).ToString());
            e.Equal("Vector3 format", "(1.00, 2.50, -3.00)", new Vector3(1f, 2.5f, -3f).ToString("F2"));
            e.Equal("Color32", "RGBA(1, 2, 3, 4)", new Color32(1, 2, 3, 4).ToString());
            e.Equal("Color", "RGBA(1.000, 0.500, 0.000, 1.000)", new Color(1f, 0.5f, 0f).ToString());
            e.Equal("Bounds", "Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0)",
                    new Bounds(Vector3.zero, new Vector3(2f, 2f, 2f)).ToString());
            e.Equal("Ray", "Origin: (0.0, 0.0, 0.0), Dir: (0.0, 1.0, 0.0)", new Ray(Vector3.zero, Vector3.up).ToString());
            e.Equal("Rect", "(x:1.00, y:2.00, width:3.00, height:4.00)", new Rect(1f, 2f, 3f, 4f).ToString());
            return e.Report();
        }
    }
}
