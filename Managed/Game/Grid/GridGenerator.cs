using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;
using Tile = Qorm.Tile;

// Builds a battle grid from a tile prefab of the resources: the cells of a
// hexagonal or square layout, centred on the origin under one new object,
// with a random share made unwalkable. Neighbours are linked afterwards
// (TileGrid.SetupNeighbours).
public class GridGenerator : MonoBehaviour
{
    public static readonly float hexColumnFactor = 0.75f;
    public static readonly float hexRowFactor = 0.86603f;
    public static readonly Quaternion tileRotation = Quaternion.FromEulerDegrees(-90f, 0f, 0f);

    // Resource paths of the tile prefabs, by layout and variant.
    const string kHexTilePath0 = "Tiles/HexTile0";
    const string kHexTilePath1 = "Tiles/HexTile1";
    const string kSquareTilePath0 = "Tiles/SquareTile0";
    const string kSquareTilePath1 = "Tiles/SquareTile1";

    const string kBuildParentName = "GridBuild";
    const string kHexGridName = "HexGrid";
    const string kSquareGridName = "SquareGrid";

    // The flat pick surface under a variant-0 grid.
    static readonly Vector3 kGroundColliderSize = new Vector3(5000f, 0f, 5000f);

    // Flat-topped hexagons in columns along z: odd columns are full, even
    // columns one cell shorter and shifted by half a row.
    public static TileGrid GenerateHexGrid(int width, int length, float tileSize, float spacing, float unwalkableRate,
                                           int tileVariant)
    {
        Transform prefab = LoadTilePrefab(tileVariant, kHexTilePath0, kHexTilePath1);
        var created = new List<Transform>();
        var buildParent = new GameObject(kBuildParentName);
        float stepX = hexColumnFactor * tileSize * spacing;
        float stepZ = hexRowFactor * tileSize * spacing;
        var grid = new TileGrid();
        for (int i = 0; prefab != null && i < width; i++)
        {
            bool odd = i % 2 == 1;
            int rows = odd ? length : length - 1;
            float offset = odd ? 0f : stepZ / 2f;
            for (int j = 0; j < rows; j++)
                AddTile(grid, created, prefab, buildParent, new Vector3(i * stepX, 0f, j * stepZ + offset), tileSize, 0);
        }
        return Finish(grid, created, buildParent, width, length, stepX, stepZ, unwalkableRate, tileVariant, kHexGridName);
    }

    public static TileGrid GenerateSquareGrid(int width, int length, float tileSize, float spacing, float unwalkableRate,
                                              int tileVariant)
    {
        Transform prefab = LoadTilePrefab(tileVariant, kSquareTilePath0, kSquareTilePath1);
        var created = new List<Transform>();
        var buildParent = new GameObject(kBuildParentName);
        float step = tileSize * spacing;
        var grid = new TileGrid();
        for (int x = 0; prefab != null && x < width; x++)
            for (int z = 0; z < length; z++)
                AddTile(grid, created, prefab, buildParent, new Vector3(x * step, 0f, z * step), tileSize, 1);
        return Finish(grid, created, buildParent, width, length, step, step, unwalkableRate, tileVariant, kSquareGridName);
    }

    // Without a prefab (an unknown variant, or none at the path) no cells are
    // made: the grid comes back empty, with its root.
    static Transform LoadTilePrefab(int tileVariant, string path0, string path1)
    {
        string path = tileVariant == 1 ? path1 : tileVariant == 0 ? path0 : "";
        var prefab = Resources.Load(path, typeof(Transform)) as Transform;
        if (prefab == null)
            Debug.LogError("No tile prefab for tile variant " + tileVariant.ToString(CultureInfo.InvariantCulture) +
                           " at the resource path '" + path + "'");
        return prefab;
    }

    static void AddTile(TileGrid grid, List<Transform> created, Transform prefab, GameObject parent, Vector3 position,
                        float tileSize, int layout)
    {
        var cell = (Transform)Instantiate(prefab, position, tileRotation);
        created.Add(cell);
        cell.localScale = cell.localScale * tileSize;
        cell.parent = parent.transform;
        cell.gameObject.layer = LayerRegistry.GetTileLayer();
        Tile tile = cell.GetComponent<Tile>();
        tile.layout = layout;
        grid.tiles.Add(tile);
    }

    static TileGrid Finish(TileGrid grid, List<Transform> created, GameObject buildParent, int width, int length,
                           float stepX, float stepZ, float unwalkableRate, int tileVariant, string gridName)
    {
        if (unwalkableRate > 0f)
        {
            // Draws may repeat a tile, so fewer tiles than drawn may end unwalkable.
            int count = grid.tiles.Count;
            int draws = (int)(count * unwalkableRate);
            for (int k = 0; k < draws; k++)
            {
                Tile tile = grid.tiles[Random.Range(0, count)];
                tile.walkable = false;
                tile.SetState(0);
            }
        }

        buildParent.transform.position -= new Vector3((width - 1) * stepX / 2f, 0f, (length - 1) * stepZ / 2f);

        var root = new GameObject(gridName);
        foreach (Transform cell in created)
            cell.parent = root.transform;
        DestroyImmediate(buildParent);
        grid.root = root;
        root.layer = LayerRegistry.GetTileLayer();
        if (tileVariant == 0)
            root.AddComponent<BoxCollider>().size = kGroundColliderSize;
        return grid;
    }
}
