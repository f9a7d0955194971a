using OrvixEngine;

namespace OrvixEngine.UI
{
    // The corner of the first cell: bit 0 the side (left, right), bit 1 the
    // edge (upper, lower).
    public enum GridCorner
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3
    }

    // Whether consecutive children advance along a row or down a column.
    public enum GridAxis
    {
        Horizontal = 0,
        Vertical = 1
    }

    public enum GridConstraint
    {
        Free = 0,
        FixedColumns = 1,
        FixedRows = 2
    }

    // Places the children in equal cells, row by row or column by column from
    // a chosen corner; the children's own layout values never change a cell.
    public class GridLayout : LayoutContainer
    {
        [SerializeField] protected GridCorner m_FirstCorner = GridCorner.UpperLeft;
        [SerializeField] protected GridAxis m_FillAxis = GridAxis.Horizontal;
        [SerializeField] protected Vector2 m_CellSize = new Vector2(100f, 100f);
        [SerializeField] protected Vector2 m_Spacing = Vector2.zero;
        [SerializeField] protected GridConstraint m_Constraint = GridConstraint.Free;
        [SerializeField] protected int m_FixedCount = 2;

        [System.NonSerialized] bool m_ReportedFixedCount;

        public GridCorner firstCorner
        {
            get { return m_FirstCorner; }
            set { SetProperty(ref m_FirstCorner, value); }
        }

        public GridAxis fillAxis
        {
            get { return m_FillAxis; }
            set { SetProperty(ref m_FillAxis, value); }
        }

        public Vector2 cellSize
        {
            get { return m_CellSize; }
            set { SetProperty(ref m_CellSize, value); }
        }

        public Vector2 spacing
        {
            get { return m_Spacing; }
            set { SetProperty(ref m_Spacing, value); }
        }

        public GridConstraint constraint
        {
            get { return m_Constraint; }
            set { SetProperty(ref m_Constraint, value); }
        }

        // Stored as given; a count below 1 with a fixed constraint is used as 1.
        public int fixedCount
        {
            get { return m_FixedCount; }
            set { SetProperty(ref m_FixedCount, value); }
        }

        void ReportFixedCountOnce()
        {
            if (m_FixedCount >= 1 || m_Constraint == GridConstraint.Free || m_ReportedFixedCount)
                return;
            m_ReportedFixedCount = true;
            Debug.LogWarning("The grid layout of " + name + " has a fixed count of " + m_FixedCount + ": it lays out 1", this);
        }

        public override void MeasureHorizontal()
        {
            base.MeasureHorizontal();
            ReportFixedCountOnce();
            int minColumns, preferredColumns;
            GridArithmetic.ColumnsForInput(m_Constraint, m_FixedCount, layoutChildren.Count, out minColumns,
                                           out preferredColumns);
            float paddingHorizontal = CombinedPadding(0);
            StoreAxisTotals(GridArithmetic.Extent(paddingHorizontal, m_CellSize.x, m_Spacing.x, minColumns),
                            GridArithmetic.Extent(paddingHorizontal, m_CellSize.x, m_Spacing.x, preferredColumns), -1f, 0);
        }

        public override void MeasureVertical()
        {
            int rows = GridArithmetic.RowsForInput(m_Constraint, m_FixedCount, layoutChildren.Count,
                                                   rectTransform.rect.size.x, CombinedPadding(0), m_CellSize.x, m_Spacing.x);
            float space = GridArithmetic.Extent(CombinedPadding(1), m_CellSize.y, m_Spacing.y, rows);
            StoreAxisTotals(space, space, -1f, 1);
        }

        public override void PlaceHorizontal()
        {
            // Sizes only: the cells are placed in the vertical pass, once the
            // group's final width is known.
            Vector2 upperLeft = new Vector2(0f, 1f);
            RectTransform.SetAnchorsAndSizeOfAll(layoutChildren, upperLeft, upperLeft, m_CellSize);
        }

        public override void PlaceVertical()
        {
            int n = layoutChildren.Count;
            Vector2 size = rectTransform.rect.size;
            int cellCountX, cellCountY, cellsPerMainAxis, actualX, actualY;
            GridArithmetic.CellCounts(m_Constraint, m_FixedCount, n, size, new Vector2(CombinedPadding(0), CombinedPadding(1)),
                                      m_CellSize, m_Spacing, out cellCountX, out cellCountY);
            GridArithmetic.ActualCounts(m_FillAxis, cellCountX, cellCountY, n, out cellsPerMainAxis, out actualX,
                                        out actualY);
            float startX = StartOffsetOnAxis(0, actualX * m_CellSize.x + (actualX - 1) * m_Spacing.x);
            float startY = StartOffsetOnAxis(1, actualY * m_CellSize.y + (actualY - 1) * m_Spacing.y);
            float[] placements = PlacementValues(4 * n);
            for (int i = 0; i < n; ++i)
            {
                int column, row;
                GridArithmetic.CellOf(i, m_FillAxis, m_FirstCorner, cellsPerMainAxis, actualX, actualY, out column,
                                      out row);
                placements[4 * i] = startX + (m_CellSize.x + m_Spacing.x) * column;
                placements[4 * i + 1] = m_CellSize.x;
                placements[4 * i + 2] = startY + (m_CellSize.y + m_Spacing.y) * row;
                placements[4 * i + 3] = m_CellSize.y;
            }
            PlaceLayoutChildrenOnBothAxes(placements);
        }
    }
}
