using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // The image's mesh and hit-test arithmetic on plain rects and borders.
    public static class ImageGeometryChecks
    {
        static readonly Vector4 kUnitUV = new Vector4(0f, 0f, 1f, 1f);

        static UIVertex Template()
        {
            return ImageGeometry.Template(new Color32(10, 20, 30, 40));
        }

        static Vector2 At(List<UIVertex> vertices, int index)
        {
            Vector3 p = vertices[index].position;
            return new Vector2(p.x, p.y);
        }

        static void Point(Expect e, string what, Vector2 expected, Vector2 actual)
        {
            e.Exact(what + ".x", expected.x, actual.x);
            e.Exact(what + ".y", expected.y, actual.y);
        }

        static void NearPoint(Expect e, string what, Vector2 expected, Vector2 actual)
        {
            e.Near(what + ".x", expected.x, actual.x, 1e-5f);
            e.Near(what + ".y", expected.y, actual.y, 1e-5f);
        }

        public static string Stretched()
        {
            Expect e = new Expect();
            List<UIVertex> vertices = new List<UIVertex>();
            ImageGeometry.BuildStretched(vertices, Template(), new Vector4(1, 2, 3, 4), new Vector4(0.1f, 0.2f, 0.3f, 0.4f));
            e.Equal("one quad", 4, vertices.Count);
            Point(e, "bottom-left", new Vector2(1, 2), At(vertices, 0));
            Point(e, "top-left", new Vector2(1, 4), At(vertices, 1));
            Point(e, "top-right", new Vector2(3, 4), At(vertices, 2));
            Point(e, "bottom-right", new Vector2(3, 2), At(vertices, 3));
            Point(e, "top-left uv", new Vector2(0.1f, 0.4f), vertices[1].uv0);
            Point(e, "bottom-right uv", new Vector2(0.3f, 0.2f), vertices[3].uv0);
            e.Equal("template colour", (byte)40, vertices[2].color.a);
            e.Exact("template normal", Vector3.back, vertices[2].normal);
            e.Exact("z", 0f, vertices[2].position.z);

            Vector2 pivot = new Vector2(0.5f, 0.5f);
            e.Exact("keep aspect of a wide sprite in a square", new Vector4(0, 25, 100, 75),
                    ImageGeometry.DrawingBounds(new Vector2(200, 100), Vector4.zero, new Rect(0, 0, 100, 100), pivot, true));
            e.Exact("keep aspect of a tall sprite in a square, pivot left", new Vector4(0, 0, 50, 100),
                    ImageGeometry.DrawingBounds(new Vector2(100, 200), Vector4.zero, new Rect(0, 0, 100, 100),
                                                new Vector2(0, 0.5f), true));
            e.Exact("without keep aspect the whole rect", new Vector4(0, 0, 100, 100),
                    ImageGeometry.DrawingBounds(new Vector2(200, 100), Vector4.zero, new Rect(0, 0, 100, 100), pivot, false));
            e.Exact("padding of 10 pixels on the left", new Vector4(10, 0, 100, 50),
                    ImageGeometry.DrawingBounds(new Vector2(100, 50), new Vector4(10, 0, 0, 0), new Rect(0, 0, 100, 50), pivot, false));
            e.Exact("an empty sprite draws the rect, no division by zero", new Vector4(-5, -5, 5, 5),
                    ImageGeometry.DrawingBounds(Vector2.zero, new Vector4(1, 1, 1, 1), new Rect(-5, -5, 10, 10), pivot, true));
            return e.Report();
        }

        public static string BorderFitting()
        {
            Expect e = new Expect();
            e.Exact("two 30 borders in 40", new Vector4(20, 0, 20, 0),
                    ImageGeometry.FitBordersToRect(new Vector4(30, 0, 30, 0), new Rect(0, 0, 40, 100)));
            e.Exact("fitting borders stay", new Vector4(10, 10, 10, 10),
                    ImageGeometry.FitBordersToRect(new Vector4(10, 10, 10, 10), new Rect(0, 0, 100, 50)));
            e.Exact("each axis on its own", new Vector4(10, 5, 10, 15),
                    ImageGeometry.FitBordersToRect(new Vector4(10, 10, 10, 30), new Rect(0, 0, 100, 20)));
            e.Exact("zero borders in an empty rect are never divided", Vector4.zero,
                    ImageGeometry.FitBordersToRect(Vector4.zero, new Rect(0, 0, -1, -1)));
            return e.Report();
        }

        public static string Sliced()
        {
            Expect e = new Expect();
            Vector4 outer = new Vector4(0.5f, 0.25f, 1f, 0.75f);
            Vector4 inner = new Vector4(0.6f, 0.3f, 0.9f, 0.7f);
            List<UIVertex> vertices = new List<UIVertex>();
            ImageGeometry.BuildSliced(vertices, Template(), new Rect(0, 0, 100, 50), new Vector4(10, 10, 10, 10),
                                      Vector4.zero, outer, inner, true);
            e.Equal("nine quads", 36, vertices.Count);
            float[] xs = { 0, 10, 90, 100 };
            float[] ys = { 0, 10, 40, 50 };
            if (vertices.Count == 36)
            {
                for (int i = 0; i < 3; ++i)
                {
                    for (int j = 0; j < 3; ++j)
                    {
                        int quad = (i * 3 + j) * 4;
                        Point(e, "cell " + i + "," + j + " min", new Vector2(xs[i], ys[j]), At(vertices, quad));
                        Point(e, "cell " + i + "," + j + " max", new Vector2(xs[i + 1], ys[j + 1]), At(vertices, quad + 2));
                    }
                }
                Point(e, "first quad's uv from outer", new Vector2(outer.x, outer.y), vertices[0].uv0);
                Point(e, "first quad's uv to inner", new Vector2(inner.x, inner.y), vertices[2].uv0);
                Point(e, "centre uv to inner max", new Vector2(inner.z, inner.w), vertices[18].uv0);
                Point(e, "last quad's uv to outer max", new Vector2(outer.z, outer.w), vertices[34].uv0);
            }

            vertices.Clear();
            ImageGeometry.BuildSliced(vertices, Template(), new Rect(0, 0, 15, 50), new Vector4(10, 10, 10, 10),
                                      Vector4.zero, outer, inner, false);
            e.Equal("15 wide without the centre", 32, vertices.Count);
            if (vertices.Count == 32)
            {
                Point(e, "left border fitted to 7.5", new Vector2(7.5f, 10), At(vertices, 2));
                Point(e, "centre column of zero width", new Vector2(7.5f, 0), At(vertices, 12));
                Point(e, "right border fitted to 7.5", new Vector2(7.5f, 0), At(vertices, 20));
            }

            vertices.Clear();
            ImageGeometry.BuildSliced(vertices, Template(), new Rect(-50, -25, 100, 50), new Vector4(10, 10, 10, 10),
                                      new Vector4(2, 0, 0, 4), outer, inner, true);
            Point(e, "padding and the rect's corner move the outer lines", new Vector2(-48, -25), At(vertices, 0));
            Point(e, "top-right outer line", new Vector2(50, 21), At(vertices, 34));
            return e.Report();
        }

        static List<UIVertex> Tiled(Rect rect, bool drawCenter)
        {
            List<UIVertex> vertices = new List<UIVertex>();
            ImageGeometry.BuildTiled(vertices, Template(), rect, new Vector4(4, 4, 4, 4), new Vector2(20, 20), 1f,
                                     kUnitUV, new Vector4(0.2f, 0.2f, 0.8f, 0.8f), drawCenter, true);
            return vertices;
        }

        public static string TiledMesh()
        {
            Expect e = new Expect();
            List<UIVertex> vertices = Tiled(new Rect(0, 0, 50, 30), true);
            e.Equal("24 quads", 96, vertices.Count);
            if (vertices.Count == 96)
            {
                float[] columns = { 4, 16, 28, 40 };
                for (int c = 0; c < 4; ++c)
                    Point(e, "centre column " + c, new Vector2(columns[c], 4), At(vertices, c * 4));
                Point(e, "second row", new Vector2(4, 16), At(vertices, 16));
                Point(e, "last tile cut at the inner corner", new Vector2(46, 26), At(vertices, 30));
                e.Near("cut tile's u at 6/12", 0.2f + 0.6f * 6f / 12f, vertices[30].uv0.x, 1e-6f);
                e.Near("cut row's v at 10/12", 0.2f + 0.6f * 10f / 12f, vertices[30].uv0.y, 1e-6f);
                Point(e, "left edge starts at the rect", new Vector2(0, 4), At(vertices, 32));
                Point(e, "right edge", new Vector2(46, 4), At(vertices, 36));
                Point(e, "bottom edge", new Vector2(4, 0), At(vertices, 48));
                Point(e, "last corner (top-right)", new Vector2(50, 30), At(vertices, 94));
                Point(e, "its uv", new Vector2(1, 1), vertices[94].uv0);
            }

            vertices = Tiled(new Rect(0, 0, 2000, 30), true);
            int rows = 0;
            int centre = 0;
            for (int q = 0; q < vertices.Count; q += 4)
            {
                Vector2 min = At(vertices, q);
                if (min.x >= 4f && min.y >= 4f && min.x < 1996f && min.y < 26f)
                {
                    ++centre;
                    if (min.x == 4f)
                        ++rows;
                }
            }
            e.Equal("2000 wide: 101 rows", 101, rows);
            e.Equal("of 100 columns", 10100, centre);

            vertices.Clear();
            ImageGeometry.BuildTiled(vertices, Template(), new Rect(0, 0, 50, 30), Vector4.zero, new Vector2(20, 20), 1f,
                                     kUnitUV, kUnitUV, false, false);
            e.Equal("no centre and no border: nothing", 0, vertices.Count);
            return e.Report();
        }

        public static string TinyTileStepsEnd()
        {
            Expect e = new Expect();
            // Borders fitted into a rect a few float steps wider than them: a
            // hundredth of the inner extent is lost when added at x 1000.
            List<UIVertex> vertices = new List<UIVertex>();
            Rect rect = new Rect(0, 0, 2000.0002f, 2000.0002f);
            ImageGeometry.BuildTiled(vertices, Template(), rect, new Vector4(1000, 1000, 1000, 1000),
                                     new Vector2(2000, 2000), 1f, kUnitUV, kUnitUV, true, true);
            int limit = ImageGeometry.kMaxTileSteps;
            e.True("the loops end, bounded by the tile limit: " + vertices.Count,
                   vertices.Count > 0 && vertices.Count <= 4 * (limit * limit + 4 * limit + 4));
            return e.Report();
        }

        static List<UIVertex> Filled(ImageFillStyle style, int start, float fraction, bool clockwise, Vector4 bounds)
        {
            List<UIVertex> vertices = new List<UIVertex>();
            ImageGeometry.BuildFilled(vertices, Template(), bounds, kUnitUV, style, start, fraction, clockwise);
            return vertices;
        }

        public static string FilledMesh()
        {
            Expect e = new Expect();
            Vector4 wide = new Vector4(0, 0, 100, 50);
            Vector4 unit = new Vector4(0, 0, 1, 1);
            List<UIVertex> v = Filled(ImageFillStyle.Horizontal, 0, 0.25f, true, wide);
            e.Equal("horizontal: one quad", 4, v.Count);
            Point(e, "from the left", new Vector2(0, 0), At(v, 0));
            Point(e, "to 25", new Vector2(25, 50), At(v, 2));
            e.Exact("u to 0.25", 0.25f, v[2].uv0.x);
            v = Filled(ImageFillStyle.Horizontal, 1, 0.25f, true, wide);
            Point(e, "from the right: 75", new Vector2(75, 0), At(v, 0));
            e.Exact("u from 0.75", 0.75f, v[0].uv0.x);
            v = Filled(ImageFillStyle.Vertical, 3, 0.5f, true, wide);
            Point(e, "vertical start 3 is bottom", new Vector2(100, 25), At(v, 2));

            v = Filled(ImageFillStyle.RadialQuarter, 0, 0.25f, true, unit);
            e.Equal("quarter: one quad", 4, v.Count);
            if (v.Count == 4)
            {
                Point(e, "pivot", new Vector2(0, 0), At(v, 0));
                Point(e, "along the left side", new Vector2(0, 1), At(v, 1));
                NearPoint(e, "a quarter of the sweep", new Vector2(0.41421f, 1), At(v, 2));
                NearPoint(e, "collapsed corner", new Vector2(0.41421f, 1), At(v, 3));
                NearPoint(e, "uv follows", new Vector2(0.41421f, 1), v[2].uv0);
            }
            v = Filled(ImageFillStyle.RadialQuarter, 0, 0.25f, false, unit);
            if (v.Count == 4)
            {
                NearPoint(e, "counter-clockwise 1", new Vector2(1, 0.41421f), At(v, 1));
                NearPoint(e, "counter-clockwise 2", new Vector2(1, 0.41421f), At(v, 2));
                Point(e, "counter-clockwise 3", new Vector2(1, 0), At(v, 3));
            }
            v = Filled(ImageFillStyle.RadialQuarter, 0, 0.9995f, true, unit);
            e.True("0.9995 on an even corner is still cut", v.Count == 4 && At(v, 3).y != 0f);
            v = Filled(ImageFillStyle.RadialQuarter, 1, 0.9995f, true, unit);
            Point(e, "on an odd corner it is whole", new Vector2(1, 0), At(v, 3));

            e.Equal("half, bottom, 0.5: the left half", 4, Filled(ImageFillStyle.RadialHalf, 0, 0.5f, true, unit).Count);
            v = Filled(ImageFillStyle.RadialHalf, 0, 0.75f, true, unit);
            e.Equal("half, bottom, 0.75", 8, v.Count);
            if (v.Count == 8)
            {
                Point(e, "left half whole", new Vector2(0.5f, 1), At(v, 2));
                Point(e, "triangle from the bottom centre", new Vector2(0.5f, 0), At(v, 4));
                Point(e, "through the top of the centre line", new Vector2(0.5f, 1), At(v, 5));
                Point(e, "to the top-right corner", new Vector2(1, 1), At(v, 6));
                Point(e, "collapsed", new Vector2(1, 1), At(v, 7));
            }
            e.Equal("full, bottom, 0.5", 8, Filled(ImageFillStyle.RadialFull, 0, 0.5f, true, unit).Count);
            e.Equal("full just below 1", 16, Filled(ImageFillStyle.RadialFull, 0, 0.999f, true, unit).Count);
            for (int style = 0; style <= 4; ++style)
            {
                e.Equal("0.0005 draws nothing, style " + style, 0,
                        Filled((ImageFillStyle)style, 0, 0.0005f, true, unit).Count);
                e.True("0.001 draws, style " + style, Filled((ImageFillStyle)style, 0, 0.001f, true, unit).Count > 0);
                e.Equal("1 is the whole quad, style " + style, 4, Filled((ImageFillStyle)style, 0, 1f, true, unit).Count);
            }
            return e.Report();
        }

        static string Corners(List<UIVertex> v)
        {
            string text = "";
            for (int i = 0; i < v.Count; ++i)
                text += At(v, i) + " " + v[i].uv0 + ";";
            return text;
        }

        public static string FillStartOutOfRange()
        {
            Expect e = new Expect();
            Vector4 unit = new Vector4(0, 0, 1, 1);
            ImageFillStyle[] radial = { ImageFillStyle.RadialQuarter, ImageFillStyle.RadialHalf, ImageFillStyle.RadialFull };
            foreach (ImageFillStyle style in radial)
            {
                foreach (bool clockwise in new bool[] { true, false })
                {
                    e.Equal(style + " start 9 is start 3", Corners(Filled(style, 3, 0.3f, clockwise, unit)),
                            Corners(Filled(style, 9, 0.3f, clockwise, unit)));
                    e.Equal(style + " start -6 is start 0", Corners(Filled(style, 0, 0.7f, clockwise, unit)),
                            Corners(Filled(style, -6, 0.7f, clockwise, unit)));
                }
            }
            return e.Report();
        }

        public static string HitMapping()
        {
            Expect e = new Expect();
            Rect rect = new Rect(-50, -10, 100, 20);
            Vector2 sprite = new Vector2(40, 40);
            Vector4 border = new Vector4(10, 0, 10, 0);
            ImageDrawMode sliced = ImageDrawMode.Sliced;
            float[,] slicedCases = { { 5, 5 }, { 95, 35 }, { 50, 20 }, { 10, 10 }, { 90, 30 } };
            for (int i = 0; i < slicedCases.GetLength(0); ++i)
                e.Exact("sliced x " + slicedCases[i, 0], slicedCases[i, 1],
                        ImageGeometry.MapToSpritePixels(new Vector2(slicedCases[i, 0], 0), rect, sliced, sprite, border, 1f).x);
            float[,] tiledCases = { { 50, 10 }, { 5, 5 }, { 95, 35 }, { 35, 15 } };
            for (int i = 0; i < tiledCases.GetLength(0); ++i)
                e.Exact("tiled x " + tiledCases[i, 0], tiledCases[i, 1],
                        ImageGeometry.MapToSpritePixels(new Vector2(tiledCases[i, 0], 0), rect, ImageDrawMode.Tiled,
                                                        sprite, border, 1f).x);
            Point(e, "stretched: the centre of 128 maps to 32 of 64", new Vector2(32, 32),
                    ImageGeometry.MapToSpritePixels(new Vector2(64, 64), new Rect(0, 0, 128, 128), ImageDrawMode.Stretch,
                                                    new Vector2(64, 64), Vector4.zero, 1f));
            Point(e, "filled maps as stretched", new Vector2(16, 48),
                    ImageGeometry.MapToSpritePixels(new Vector2(32, 96), new Rect(0, 0, 128, 128), ImageDrawMode.Filled,
                                                    new Vector2(64, 64), Vector4.zero, 1f));
            Point(e, "an empty rect divides by nothing", Vector2.zero,
                    ImageGeometry.MapToSpritePixels(new Vector2(3, 3), new Rect(0, 0, 0, 0), ImageDrawMode.Stretch,
                                                    new Vector2(64, 64), Vector4.zero, 1f));
            e.Exact("a tiled sprite that is all border has no period", 10f,
                    ImageGeometry.MapToSpritePixels(new Vector2(50, 0), rect, ImageDrawMode.Tiled, new Vector2(20, 20),
                                                    border, 1f).x);
            return e.Report();
        }
    }
}
