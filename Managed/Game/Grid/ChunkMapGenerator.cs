using OrvixEngine;

// Grows the hexagonal level map chunk by chunk. Only the level counter that
// survives scene loads is in place so far.
public class ChunkMapGenerator : MonoBehaviour
{
    public int chunkCount = 30;
    public bool specialEnemySpawned = false;

    public static ChunkMapGenerator instance;
    public static int levelNumber = 1;
    public static float chunkRotationStep = -60f;
    public static int enemyFactionId = 0;

    public static void ExpandAt(Qorm.Tile tile) { }
    public static void OnLevelCleared() { }
    public static void OnGameRestarted() { }
}
