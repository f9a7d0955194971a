using System.Runtime.CompilerServices;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // The arithmetic of the layout groups, kept apart from the components so
    // that it can be checked (and measured) without rect transforms. Axis 0 is
    // the width, axis 1 the height; vertical positions run down from the top.
    internal static class LayoutArithmetic
    {
        // Where a block of requiredWithoutPadding units starts inside a rect of
        // available units, aligned by a 3 x 3 anchor (column = anchor % 3,
        // row = anchor / 3). A block larger than the rect overhangs the same way.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static float StartOffset(int axis, int childAnchor, float leadingPadding, float combinedPadding,
                                          float available, float requiredWithoutPadding)
        {
            float surplus = available - (requiredWithoutPadding + combinedPadding);
            float alignment = axis == 0 ? (childAnchor % 3) * 0.5f : (childAnchor / 3) * 0.5f;
            return leadingPadding + surplus * alignment;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static float ExpandedFlex(float flexible, bool forceExpand)
        {
            return forceExpand ? Mathf.Max(flexible, 1f) : flexible;
        }

        // One child's share of a row's or column's totals; the totals start at
        // (padding, padding, 0).
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static void AddChildToTotals(bool mainAxis, float combinedPadding, float spacing, float min,
                                              float preferred, float flexible, ref float totalMin,
                                              ref float totalPreferred, ref float totalFlexible)
        {
            if (mainAxis)
            {
                totalMin += min + spacing;
                totalPreferred += preferred + spacing;
                totalFlexible += flexible;
                return;
            }
            totalMin = Mathf.Max(min + combinedPadding, totalMin);
            totalPreferred = Mathf.Max(preferred + combinedPadding, totalPreferred);
            totalFlexible = Mathf.Max(flexible, totalFlexible);
        }

        // Spacing lies between children only; preferred is never below min.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static void FinishTotals(bool mainAxis, int childCount, float spacing, ref float totalMin,
                                          ref float totalPreferred)
        {
            if (mainAxis && childCount > 0)
            {
                totalMin -= spacing;
                totalPreferred -= spacing;
            }
            totalPreferred = Mathf.Max(totalMin, totalPreferred);
        }

        // Across the stacking axis a child fills the inner space, raised to its
        // min and limited to the whole size (flexible) or its preferred size.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static float CrossAxisSize(float size, float innerSize, float min, float preferred, float flexible)
        {
            float limit = flexible > 0f ? size : preferred;
            if (innerSize < min)
                return min;
            return innerSize > limit ? limit : innerSize;
        }

        // Whether the children stand at their preferred sizes as one block that
        // the child anchor aligns.
        internal static bool AlignsAsBlock(float size, float totalPreferred, float totalFlexible)
        {
            return totalFlexible == 0f && totalPreferred < size;
        }

        // lerp: how far every child moves from its min towards its preferred
        // size; multiplier: the surplus beyond the preferred total per unit of
        // flexible size.
        internal static void MainAxisFactors(float size, float totalMin, float totalPreferred, float totalFlexible,
                                             out float lerp, out float multiplier)
        {
            lerp = 0f;
            if (totalMin != totalPreferred)
                lerp = Mathf.Clamp01((size - totalMin) / (totalPreferred - totalMin));
            multiplier = 0f;
            if (size > totalPreferred && totalFlexible > 0f)
                multiplier = (size - totalPreferred) / totalFlexible;
        }

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        internal static float MainAxisSize(float min, float preferred, float flexible, float lerp, float multiplier)
        {
            return min + (preferred - min) * lerp + flexible * multiplier;
        }
    }

    // The grid's counts and cell positions. A fixed count below 1 would divide
    // by zero: it counts as 1 (GridLayout reports such a stored value).
    internal static class GridArithmetic
    {
        internal static int UsableFixedCount(int fixedCount)
        {
            return fixedCount < 1 ? 1 : fixedCount;
        }

        // ceiling(n / count - 0.001): a quotient less than 0.001 past a whole
        // number adds no line.
        internal static int LinesFor(int n, int perLine)
        {
            return Mathf.CeilToInt(n / (float)perLine - 0.001f);
        }

        // How many cells of `cell` with `spacing` between them fit in `space`
        // less its padding; at least 1. FloorToInt saturates: with no extent
        // to a step any number of cells fits a positive space, and one fits
        // where there is no space either (0 / 0).
        internal static int CellsThatFit(float space, float combinedPadding, float cell, float spacing)
        {
            return Mathf.Max(1, Mathf.FloorToInt((space - combinedPadding + spacing + 0.001f) / (cell + spacing)));
        }

        internal static void ColumnsForInput(GridConstraint constraint, int fixedCount, int n, out int minColumns,
                                             out int preferredColumns)
        {
            int count = UsableFixedCount(fixedCount);
            if (constraint == GridConstraint.FixedColumns)
            {
                minColumns = preferredColumns = count;
            }
            else if (constraint == GridConstraint.FixedRows)
            {
                minColumns = preferredColumns = LinesFor(n, count);
            }
            else
            {
                minColumns = 1;
                preferredColumns = Mathf.CeilToInt(Mathf.Sqrt(n));
            }
        }

        internal static int RowsForInput(GridConstraint constraint, int fixedCount, int n, float width,
                                         float paddingHorizontal, float cellWidth, float spacingX)
        {
            int count = UsableFixedCount(fixedCount);
            if (constraint == GridConstraint.FixedColumns)
                return LinesFor(n, count);
            if (constraint == GridConstraint.FixedRows)
                return count;
            int columns = CellsThatFit(width, paddingHorizontal, cellWidth, spacingX);
            return Mathf.CeilToInt(n / (float)columns);
        }

        // The whole extent of `lines` cells with spacing between them, padding included.
        internal static float Extent(float combinedPadding, float cell, float spacing, int lines)
        {
            return combinedPadding + (cell + spacing) * lines - spacing;
        }

        // The cell counts the placement uses for a rect of width x height.
        internal static void CellCounts(GridConstraint constraint, int fixedCount, int n, Vector2 size,
                                        Vector2 padding, Vector2 cellSize, Vector2 spacing, out int cellCountX,
                                        out int cellCountY)
        {
            int count = UsableFixedCount(fixedCount);
            cellCountX = 1;
            cellCountY = 1;
            if (constraint == GridConstraint.FixedColumns)
            {
                cellCountX = count;
                cellCountY = LinesFor(n, cellCountX);
            }
            else if (constraint == GridConstraint.FixedRows)
            {
                cellCountY = count;
                cellCountX = LinesFor(n, cellCountY);
            }
            else
            {
                cellCountX = CellsThatFit(size.x, padding.x, cellSize.x, spacing.x);
                cellCountY = CellsThatFit(size.y, padding.y, cellSize.y, spacing.y);
            }
        }

        // The counts the block really takes: never more cells along the fill
        // axis than children, never more lines than the children fill.
        internal static void ActualCounts(GridAxis fillAxis, int cellCountX, int cellCountY, int n,
                                          out int cellsPerMainAxis, out int actualX, out int actualY)
        {
            if (fillAxis == GridAxis.Vertical)
            {
                cellsPerMainAxis = cellCountY;
                actualY = Mathf.Clamp(cellCountY, 1, n);
                actualX = Mathf.Clamp(cellCountX, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }
            else
            {
                cellsPerMainAxis = cellCountX;
                actualX = Mathf.Clamp(cellCountX, 1, n);
                actualY = Mathf.Clamp(cellCountY, 1, Mathf.CeilToInt(n / (float)cellsPerMainAxis));
            }
        }

        // Column and row of child i, counted from the first corner's side.
        internal static void CellOf(int i, GridAxis fillAxis, GridCorner firstCorner, int cellsPerMainAxis, int actualX,
                                    int actualY, out int column, out int row)
        {
            if (fillAxis == GridAxis.Vertical)
            {
                column = i / cellsPerMainAxis;
                row = i % cellsPerMainAxis;
            }
            else
            {
                column = i % cellsPerMainAxis;
                row = i / cellsPerMainAxis;
            }
            int corner = (int)firstCorner;
            if (corner % 2 == 1)
                column = actualX - 1 - column;
            if (corner / 2 == 1)
                row = actualY - 1 - row;
        }
    }
}
