using OrvixEngine;

namespace GamePathBenchScripts
{
    // The board of a game benchmark: a registered grid manager over a grid of
    // 1 x 1 tiles made by the game's generator, and a registered game control
    // whose object stays inactive, so that its battle set-up never runs.
    public static class BenchGrid
    {
        public static TileGrid Make(int gridType, int width, int length)
        {
            var holder = new GameObject("GridManager");
            GridManager manager = holder.AddComponent<GridManager>();
            manager.gridType = gridType;
            manager.width = width;
            manager.length = length;
            GridManager.instance = manager;
            var sleeper = new GameObject("GameControl");
            sleeper.SetActive(false);
            GameControl.instance = sleeper.AddComponent<GameControl>();

            TileGrid grid = gridType == 0 ? GridGenerator.GenerateHexGrid(width, length, 1f, 1f, 0f, 1)
                                          : GridGenerator.GenerateSquareGrid(width, length, 1f, 1f, 0f, 1);
            manager.grid = grid;
            grid.SetupNeighbours();
            return grid;
        }
    }
}
