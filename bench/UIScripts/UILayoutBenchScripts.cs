using System;
using OrvixEngine;
using OrvixEngine.UI;

namespace UILayoutBenchScripts
{
    // An overlay canvas with a grid of 1000 cells (40 fixed columns) and a
    // column of 10 columns of 10 leaves, each leaf with min 10, preferred 20
    // and flexible 1 on both axes. The benchmark rebuilds one or the other.
    public static class LayoutScene
    {
        public const int gridCells = 1000;
        public const int gridColumns = 40;
        public const int columnGroups = 10;
        public const int leavesPerGroup = 10;

        static RectTransform s_Grid;
        static RectTransform s_Column;

        static RectTransform Rect(string name, Transform parent, Vector2 size)
        {
            var rect = (RectTransform)new GameObject(name, typeof(RectTransform)).transform;
            if (parent != null)
                rect.SetParent(parent, false);
            rect.anchorMin = rect.anchorMax = new Vector2(0f, 1f);
            rect.sizeDelta = size;
            return rect;
        }

        public static int Prepare()
        {
            RectTransform canvas = Rect("Canvas", null, new Vector2(1200f, 1200f));
            canvas.gameObject.AddComponent<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;

            s_Grid = Rect("Grid", canvas, new Vector2(840f, 1200f));
            var grid = s_Grid.gameObject.AddComponent<GridLayout>();
            grid.constraint = GridConstraint.FixedColumns;
            grid.fixedCount = gridColumns;
            grid.cellSize = new Vector2(20f, 20f);
            grid.spacing = new Vector2(1f, 1f);
            grid.padding = new RectOffset(2, 2, 3, 3);
            for (int i = 0; i < gridCells; ++i)
                Rect("Cell", s_Grid, Vector2.zero);

            s_Column = Rect("Column", canvas, new Vector2(300f, 1100f));
            var column = s_Column.gameObject.AddComponent<ColumnLayout>();
            column.spacing = 2f;
            column.padding = new RectOffset(4, 4, 4, 4);
            for (int g = 0; g < columnGroups; ++g)
            {
                RectTransform group = Rect("Group", s_Column, Vector2.zero);
                group.gameObject.AddComponent<ColumnLayout>().spacing = 1f;
                for (int i = 0; i < leavesPerGroup; ++i)
                {
                    var hints = Rect("Leaf", group, Vector2.zero).gameObject.AddComponent<LayoutHints>();
                    hints.minimumWidth = hints.minimumHeight = 10f;
                    hints.preferredWidth = hints.preferredHeight = 20f;
                    hints.flexWidth = hints.flexHeight = 1f;
                }
            }
            Canvas.ForceUpdateCanvases();
            return s_Grid.childCount + s_Column.childCount * leavesPerGroup;
        }

        public static void RebuildGrid()
        {
            LayoutRebuildEntry.RequestLayoutRebuild(s_Grid);
            Canvas.ForceUpdateCanvases();
        }

        public static void RebuildColumn()
        {
            LayoutRebuildEntry.RequestLayoutRebuild(s_Column);
            Canvas.ForceUpdateCanvases();
        }

        // The two layout roots, for the peer to place the same children.
        public static RectTransform GridRect()
        {
            return s_Grid;
        }

        public static RectTransform ColumnRect()
        {
            return s_Column;
        }

        // The grid cell's or the leaf's (group g, leaf i) rect in its parent:
        // left, top, width, height; the peer must place the same.
        public static Vector4 CellRect(int i)
        {
            return RectInParent((RectTransform)s_Grid.GetChild(i));
        }

        public static Vector4 LeafRect(int g, int i)
        {
            return RectInParent((RectTransform)s_Column.GetChild(g).GetChild(i));
        }

        public static Vector4 GroupRect(int g)
        {
            return RectInParent((RectTransform)s_Column.GetChild(g));
        }

        static Vector4 RectInParent(RectTransform child)
        {
            Rect parent = ((RectTransform)child.parent).rect;
            Rect own = child.rect;
            float left = child.localPosition.x + own.xMin - parent.xMin;
            float top = parent.yMax - (child.localPosition.y + own.yMax);
            return new Vector4(left, top, own.width, own.height);
        }

        // One object a call: the benchmark's byte count must see it.
        public static object AllocateOneObject()
        {
            return new object();
        }
    }
}
