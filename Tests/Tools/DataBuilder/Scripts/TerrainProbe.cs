using OrvixEngine;

namespace BuilderScripts
{
    // Says, on its second frame (the colliders are in the physics scene by
    // then), the terrain's height at two points, where a ray down from above
    // meets the ground there, and how many trees the terrain holds.
    public class TerrainProbe : MonoBehaviour
    {
        int updates;

        static string Fixed(float value)
        {
            return value.ToString("F2", System.Globalization.CultureInfo.InvariantCulture);
        }

        void Update()
        {
            if (++updates != 2)
                return;
            Terrain terrain = Terrain.activeTerrain;
            if (terrain == null)
            {
                Debug.Log("TerrainProbe: no active terrain");
                return;
            }
            Debug.Log("TerrainProbe: trees " + terrain.terrainData.treeInstanceCount);
            Vector2[] points = { new Vector2(32, 32), new Vector2(20, 44) };
            foreach (Vector2 point in points)
            {
                float height = terrain.SampleHeight(new Vector3(point.x, 0, point.y));
                RaycastHit hit;
                string ray = "missed";
                if (Physics.Raycast(new Vector3(point.x, 100, point.y), Vector3.down, out hit, 200))
                    ray = hit.collider.GetType().Name + " at " + Fixed(hit.point.y);
                Debug.Log("TerrainProbe: (" + point.x + ", " + point.y + ") height " + Fixed(height) + " ray " + ray);
            }
        }
    }
}
