using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // The placement arithmetic of the layout groups, the fitters, the canvas
    // scaler and the scroll view, without a scene.
    public static class LayoutArithmeticChecks
    {
        // A row of children along its main axis, as the row layout runs it:
        // totals, then sizes and positions (no padding).
        static void PlaceRow(float[] mins, float[] preferreds, float[] flexibles, bool forceExpand, float spacing,
                             float size, float[] positions, float[] sizes)
        {
            float totalMin = 0f, totalPreferred = 0f, totalFlexible = 0f;
            for (int i = 0; i < mins.Length; ++i)
                LayoutArithmetic.AddChildToTotals(true, 0f, spacing, mins[i], preferreds[i],
                                                  LayoutArithmetic.ExpandedFlex(flexibles[i], forceExpand),
                                                  ref totalMin, ref totalPreferred, ref totalFlexible);
            LayoutArithmetic.FinishTotals(true, mins.Length, spacing, ref totalMin, ref totalPreferred);
            float lerp, multiplier;
            LayoutArithmetic.MainAxisFactors(size, totalMin, totalPreferred, totalFlexible, out lerp, out multiplier);
            float position = 0f;
            if (LayoutArithmetic.AlignsAsBlock(size, totalPreferred, totalFlexible))
                position = LayoutArithmetic.StartOffset(0, 2, 0f, 0f, size, totalPreferred);
            for (int i = 0; i < mins.Length; ++i)
            {
                float flexible = LayoutArithmetic.ExpandedFlex(flexibles[i], forceExpand);
                sizes[i] = LayoutArithmetic.MainAxisSize(mins[i], preferreds[i], flexible, lerp, multiplier);
                positions[i] = position;
                position += sizes[i] + spacing;
            }
        }

        public static string Rows()
        {
            var expect = new Expect();
            float[] mins = {10f, 10f, 10f}, preferreds = {30f, 30f, 30f}, flexibles = {0f, 0f, 0f};
            var positions = new float[3];
            var sizes = new float[3];

            // (cases: force expand, width, size of each, first position, step)
            object[][] cases = {
                new object[] {false, 60f, 20f, 0f, 20f},   // half way from min to preferred
                new object[] {true, 120f, 40f, 0f, 40f},   // 30 beyond the preferred total, 10 a child
                new object[] {false, 20f, 10f, 0f, 10f},   // short of the min: min each, overflowing
                new object[] {false, 120f, 30f, 30f, 30f}, // preferred sizes as a block, right-aligned
            };
            foreach (object[] c in cases)
            {
                string name = "width " + c[1] + (((bool)c[0]) ? " expanded" : "");
                PlaceRow(mins, preferreds, flexibles, (bool)c[0], 0f, (float)c[1], positions, sizes);
                for (int i = 0; i < 3; ++i)
                {
                    expect.Exact(name + ": size of child " + i, (float)c[2], sizes[i]);
                    expect.Exact(name + ": position of child " + i, (float)c[3] + i * (float)c[4], positions[i]);
                }
            }

            // Spacing only between children.
            PlaceRow(mins, preferreds, flexibles, false, 5f, 100f, positions, sizes);
            expect.Exact("spaced: the block of 100 starts 0 in", 0f, positions[0]);
            expect.Exact("spaced: the last child ends at the width", 100f, positions[2] + sizes[2]);

            float totalMin = 4f, totalPreferred = 4f;
            LayoutArithmetic.FinishTotals(true, 0, 5f, ref totalMin, ref totalPreferred);
            expect.Exact("an empty group reports its padding", 4f, totalMin);

            // Cross axis: the inner size raised to min, limited to preferred or the whole size.
            expect.Exact("cross, fixed: limited to preferred", 30f, LayoutArithmetic.CrossAxisSize(100f, 90f, 10f, 30f, 0f));
            expect.Exact("cross, flexible: the inner size", 90f, LayoutArithmetic.CrossAxisSize(100f, 90f, 10f, 30f, 1f));
            expect.Exact("cross: raised to min", 50f, LayoutArithmetic.CrossAxisSize(40f, 30f, 50f, 20f, 0f));
            expect.Exact("cross totals take the largest child", 34f, CrossTotal(4f, 12f, 30f));
            return expect.Report();
        }

        static float CrossTotal(float padding, float first, float second)
        {
            float totalMin = padding, totalPreferred = padding, totalFlexible = 0f;
            LayoutArithmetic.AddChildToTotals(false, padding, 0f, first, first, 0f, ref totalMin, ref totalPreferred,
                                              ref totalFlexible);
            LayoutArithmetic.AddChildToTotals(false, padding, 0f, second, second, 0f, ref totalMin, ref totalPreferred,
                                              ref totalFlexible);
            return totalPreferred;
        }

        public static string StartOffsets()
        {
            var expect = new Expect();
            // Padding 3 left, 7 right; a block 20 smaller than the inner space.
            expect.Exact("upper left: at the padding", 3f, LayoutArithmetic.StartOffset(0, 0, 3f, 10f, 100f, 70f));
            expect.Exact("middle centre: 10 after the padding", 13f, LayoutArithmetic.StartOffset(0, 4, 3f, 10f, 100f, 70f));
            expect.Exact("middle centre, vertical", 13f, LayoutArithmetic.StartOffset(1, 4, 3f, 10f, 100f, 70f));
            float end = LayoutArithmetic.StartOffset(0, 8, 3f, 10f, 100f, 70f) + 70f;
            expect.Exact("lower right: ends at the trailing padding", 93f, end);
            expect.Exact("upper right: vertical stays at the top", 3f, LayoutArithmetic.StartOffset(1, 2, 3f, 10f, 100f, 70f));
            expect.Exact("a larger block overhangs centred", -7f, LayoutArithmetic.StartOffset(0, 4, 3f, 10f, 100f, 110f));
            return expect.Report();
        }

        public static string Grid()
        {
            var expect = new Expect();
            int minColumns, preferredColumns;
            GridArithmetic.ColumnsForInput(GridConstraint.FixedColumns, 2, 5, out minColumns, out preferredColumns);
            expect.Equal("2 fixed columns: min", 2, minColumns);
            expect.Equal("2 fixed columns: preferred", 2, preferredColumns);
            expect.Equal("5 in 2 columns: 3 rows", 3, GridArithmetic.RowsForInput(GridConstraint.FixedColumns, 2, 5, 0f, 0f, 100f, 0f));
            expect.Equal("4 in 2 columns: 2 rows", 2, GridArithmetic.RowsForInput(GridConstraint.FixedColumns, 2, 4, 0f, 0f, 100f, 0f));
            expect.Equal("a quotient less than 0.001 past a whole number adds no row", 1, GridArithmetic.LinesFor(2001, 2000));
            expect.Equal("one 0.01 past adds a row", 2, GridArithmetic.LinesFor(101, 100));
            GridArithmetic.ColumnsForInput(GridConstraint.Free, 2, 5, out minColumns, out preferredColumns);
            expect.Equal("free: min 1 column", 1, minColumns);
            expect.Equal("free grid of 5: 3 columns", 3, preferredColumns);
            GridArithmetic.ColumnsForInput(GridConstraint.FixedRows, 2, 5, out minColumns, out preferredColumns);
            expect.Equal("5 in 2 fixed rows: 3 columns", 3, preferredColumns);
            expect.Exact("extent of 2 cells of 100 spaced 10, padding 6", 216f, GridArithmetic.Extent(6f, 100f, 10f, 2));

            // Free: 3 cells of 100 with spacing 10 and padding 10 need 330, and
            // take 330 less a float rounding error.
            expect.Equal("free: exactly three cells", 3, GridArithmetic.CellsThatFit(330f, 10f, 100f, 10f));
            expect.Equal("free: a rounding error short", 3, GridArithmetic.CellsThatFit(329.9995f, 10f, 100f, 10f));
            expect.Equal("free: a unit short", 2, GridArithmetic.CellsThatFit(329f, 10f, 100f, 10f));
            expect.Equal("free: never below 1", 1, GridArithmetic.CellsThatFit(0f, 10f, 100f, 10f));

            // Child 4 of 5 in 2 fixed columns, upper left, horizontal: column 0, row 2.
            int column, row;
            Cell(4, 5, GridConstraint.FixedColumns, 2, GridAxis.Horizontal, GridCorner.UpperLeft, out column, out row);
            expect.Equal("child 4: column", 0, column);
            expect.Equal("child 4: row 2", 2, row);

            // Lower right, 2 columns: child 0 in the lower-right cell, then leftwards, then up.
            Cell(0, 4, GridConstraint.FixedColumns, 2, GridAxis.Horizontal, GridCorner.LowerRight, out column, out row);
            expect.True("lower right: child 0 lower right", column == 1 && row == 1);
            Cell(1, 4, GridConstraint.FixedColumns, 2, GridAxis.Horizontal, GridCorner.LowerRight, out column, out row);
            expect.True("lower right: child 1 to its left", column == 0 && row == 1);
            Cell(2, 4, GridConstraint.FixedColumns, 2, GridAxis.Horizontal, GridCorner.LowerRight, out column, out row);
            expect.True("lower right: child 2 above child 0", column == 1 && row == 0);

            // Vertical with 2 fixed rows: a column of two, then the next column.
            Cell(1, 5, GridConstraint.FixedRows, 2, GridAxis.Vertical, GridCorner.UpperLeft, out column, out row);
            expect.True("vertical: child 1 below child 0", column == 0 && row == 1);
            Cell(2, 5, GridConstraint.FixedRows, 2, GridAxis.Vertical, GridCorner.UpperLeft, out column, out row);
            expect.True("vertical: child 2 starts the next column", column == 1 && row == 0);

            // Fewer children than a row holds: the block is only that wide.
            int perMain, actualX, actualY;
            GridArithmetic.ActualCounts(GridAxis.Horizontal, 4, 1, 2, out perMain, out actualX, out actualY);
            expect.Equal("two children in a row of four: two columns", 2, actualX);
            return expect.Report();
        }

        static void Cell(int i, int n, GridConstraint constraint, int fixedCount, GridAxis fill, GridCorner corner,
                         out int column, out int row)
        {
            int countX, countY, perMain, actualX, actualY;
            GridArithmetic.CellCounts(constraint, fixedCount, n, new Vector2(1000f, 1000f), Vector2.zero,
                                      new Vector2(100f, 100f), Vector2.zero, out countX, out countY);
            GridArithmetic.ActualCounts(fill, countX, countY, n, out perMain, out actualX, out actualY);
            GridArithmetic.CellOf(i, fill, corner, perMain, actualX, actualY, out column, out row);
        }

        // A fixed count below 1 counts as 1: nothing divides by zero.
        public static string GridCountBelowOne()
        {
            var expect = new Expect();
            int[] counts = {0, -3};
            foreach (int fixedCount in counts)
            {
                string name = "fixed count " + fixedCount;
                int minColumns, preferredColumns;
                GridArithmetic.ColumnsForInput(GridConstraint.FixedColumns, fixedCount, 5, out minColumns, out preferredColumns);
                expect.Equal(name + ": one column", 1, preferredColumns);
                expect.Equal(name + ": five rows", 5, GridArithmetic.RowsForInput(GridConstraint.FixedColumns, fixedCount, 5, 0f, 0f, 100f, 0f));
                GridArithmetic.ColumnsForInput(GridConstraint.FixedRows, fixedCount, 5, out minColumns, out preferredColumns);
                expect.Equal(name + ": one row holds five columns", 5, preferredColumns);
                int column, row;
                Cell(3, 5, GridConstraint.FixedColumns, fixedCount, GridAxis.Horizontal, GridCorner.UpperLeft, out column, out row);
                expect.True(name + ": child 3 in row 3", column == 0 && row == 3);
            }
            expect.Equal("cells of no extent all fit in one row", 1,
                         GridArithmetic.RowsForInput(GridConstraint.Free, 2, 5, 100f, 0f, 0f, 0f));
            // Cells whose step runs backwards: the quotient is negative, so one fits.
            expect.Equal("cells of a negative step: one column", 1, GridArithmetic.CellsThatFit(300f, 0f, 10f, -20f));
            expect.Equal("and five rows", 5, GridArithmetic.RowsForInput(GridConstraint.Free, 2, 5, 300f, 0f, 10f, -20f));
            return expect.Report();
        }

        public static string Fitters()
        {
            var expect = new Expect();
            expect.Exact("ratio 2 on width 300", 150f, AspectArithmetic.HeightForWidth(300f, 2f));
            expect.Exact("ratio 2 on height 150", 300f, AspectArithmetic.WidthForHeight(150f, 2f));
            Vector2 parent = new Vector2(200f, 100f);
            Vector2 inside = parent + AspectArithmetic.StretchedSizeDelta(true, parent, 1f);
            expect.True("fit inside 1 in 200 x 100: 100 x 100", inside.x == 100f && inside.y == 100f);
            Vector2 cover = parent + AspectArithmetic.StretchedSizeDelta(false, parent, 1f);
            expect.True("cover 1 over 200 x 100: 200 x 200", cover.x == 200f && cover.y == 200f);
            Vector2 tall = new Vector2(100f, 300f);
            Vector2 tallInside = tall + AspectArithmetic.StretchedSizeDelta(true, tall, 2f);
            expect.True("fit inside 2 in 100 x 300: 100 x 50", tallInside.x == 100f && tallInside.y == 50f);
            return expect.Report();
        }

        public static string Scaler()
        {
            var expect = new Expect();
            Vector2 design = new Vector2(800f, 600f);
            Vector2 wide = new Vector2(1600f, 600f);
            expect.Exact("blend 0 follows the width", 2f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.BlendWidthHeight, 0f));
            expect.Exact("blend 1 follows the height", 1f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.BlendWidthHeight, 1f));
            expect.Near("blend 0.5: the geometric mean", 1.4142135f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.BlendWidthHeight, 0.5f), 1e-6f);
            expect.Exact("a blend past 1 acts as 1", 1f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.BlendWidthHeight, 3f));
            expect.Exact("a blend below 0 acts as 0", 2f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.BlendWidthHeight, -1f));
            expect.Exact("expand", 1f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.Expand, 0f));
            expect.Exact("shrink", 2f, ScalerArithmetic.ScreenFactor(wide, design, ScreenFitMode.Shrink, 0f));
            float[] blends = {0f, 0.3f, 1f};
            foreach (float blend in blends)
                expect.Exact("1600 x 1200: 2 at blend " + blend, 2f,
                             ScalerArithmetic.ScreenFactor(new Vector2(1600f, 1200f), design, ScreenFitMode.BlendWidthHeight, blend));

            expect.Near("326 dpi in points", 4.5277777f, ScalerArithmetic.PhysicalFactor(326f, 96f, PhysicalUnit.Points), 1e-5f);
            expect.Exact("points: 75 pixels per unit", 75f, ScalerArithmetic.PhysicalPixelsPerUnit(100f, PhysicalUnit.Points, 96f));
            expect.Near("dpi 0 uses the default 96", 96f / 72f, ScalerArithmetic.PhysicalFactor(0f, 96f, PhysicalUnit.Points), 1e-6f);
            expect.Near("centimetres", 39.370079f, ScalerArithmetic.PhysicalFactor(100f, 96f, PhysicalUnit.Centimeters), 1e-4f);

            // A factor that is not a number or infinite would size the canvas
            // by it: 1 instead. One of 0 or below is the canvas's to keep.
            expect.Exact("an unknown fit mode: 0", 0f, ScalerArithmetic.ScreenFactor(wide, design, (ScreenFitMode)7, 0f));
            expect.Exact("a design size of 0", 1f, ScalerArithmetic.ScreenFactor(wide, Vector2.zero, ScreenFitMode.Expand, 0f));
            expect.Exact("a design width of 0, following the width", 1f,
                         ScalerArithmetic.ScreenFactor(wide, new Vector2(0f, 600f), ScreenFitMode.BlendWidthHeight, 0f));
            expect.Exact("a screen of no size, blended", 1f, ScalerArithmetic.ScreenFactor(Vector2.zero, design, ScreenFitMode.BlendWidthHeight, 0.5f));
            expect.Exact("a screen of no size, expanded: 0", 0f, ScalerArithmetic.ScreenFactor(Vector2.zero, design, ScreenFitMode.Expand, 0f));
            expect.Exact("dpi 0 and a default of 0: 0", 0f, ScalerArithmetic.PhysicalFactor(0f, 0f, PhysicalUnit.Points));
            expect.Exact("sprites of 0 dpi count as 96", 75f, ScalerArithmetic.PhysicalPixelsPerUnit(100f, PhysicalUnit.Points, 0f));
            expect.Exact("sprites of -96 dpi: -75", -75f, ScalerArithmetic.PhysicalPixelsPerUnit(100f, PhysicalUnit.Points, -96f));
            return expect.Report();
        }

        public static string Scrolling()
        {
            var expect = new Expect();
            float width = 200f;
            float[] pulls = {1f, 50f, 400f, 100000f};
            foreach (float d in pulls)
            {
                float lag = ScrollArithmetic.RubberBand(d, width);
                expect.Near("lag past the edge by " + d, (1f - 1f / (d * 0.55f / width + 1f)) * width, lag, 1e-3f);
                expect.True("lag below the view's width at " + d, lag < width);
                expect.Exact("the other side mirrors " + d, -lag, ScrollArithmetic.RubberBand(-d, width));
            }
            expect.Near("a small pull moves the content about 0.55 of it", 0.55f, ScrollArithmetic.RubberBand(1f, width), 0.005f);
            expect.Exact("a view of no size", 0f, ScrollArithmetic.RubberBand(10f, 0f));

            float v = 500f;
            float[] times = {0.1f, 0.5f, 1f, 2f};
            foreach (float t in times)
                expect.Near("velocity after " + t + " s", v * Mathf.Pow(0.135f, t), ScrollArithmetic.DecayedVelocity(v, 0.135f, t), 1e-3f);
            expect.Exact("below 1 unit a second: stopped", 0f, ScrollArithmetic.DecayedVelocity(1.2f, 0.135f, 0.5f));
            expect.Exact("stopped backwards too", 0f, ScrollArithmetic.DecayedVelocity(-0.99f, 1f, 0.1f));

            Vector2 wheel = new Vector2(0f, 3f);
            Vector2 horizontalOnly = ScrollArithmetic.WheelDelta(wheel, true, false);
            expect.True("a wheel (0, +3) on a horizontal view moves x by -3", horizontalOnly.x == -3f && horizontalOnly.y == 0f);
            Vector2 verticalOnly = ScrollArithmetic.WheelDelta(new Vector2(4f, 1f), false, true);
            expect.True("a sideways wheel on a vertical view moves y", verticalOnly.x == 0f && verticalOnly.y == 4f);
            Vector2 both = ScrollArithmetic.WheelDelta(new Vector2(2f, 3f), true, true);
            expect.True("both axes: y negated", both.x == 2f && both.y == -3f);
            return expect.Report();
        }
    }
}
