using System.Collections.Generic;
using OrvixEngine;
using Object = OrvixEngine.Object;

// Per-level answers of the campaign, by level number: the scene, the theme,
// the map chunks, the enemies, the music and the cards that can be dealt.
// Levels fall into three bands: below 5, 5 to 8, 9 and above.
public class LevelContent : MonoBehaviour
{
    public const string enemyFolderPrefix = "Enemies/";
    public const string chunkFolderPrefix = "Chunks/";
    public const string musicFolderPrefix = "Music/";
    // The special chunk, and the tag of the unit the objective picks.
    public const string specialNamePart = "Special";
    public const string namePartA = "Open";
    public const string namePartB = "Ridge";
    public const string namePartC = "Wood";
    public const string namePartD = "Maze";

    static readonly string[] themeNames = { "Plains", "Tundra", "Ashland" };
    static readonly string[] themedUnitNames = { "Trooper", "Sniper", "Brute", "Warlord" };
    static readonly string[] plainUnitPaths =
    {
        "Enemies/Common/Drone", "Enemies/Common/Walker", "Enemies/Common/Turret", "Enemies/Common/Crawler"
    };
    public static readonly string[] cardNames = { "Card1", "Card2", "Card3", "Card4", "Card5" };

    static int Band(int level)
    {
        if (level < 5)
            return 0;
        if (level < 9)
            return 1;
        return 2;
    }

    public static int GetSceneIndex(int level)
    {
        return 3 + Band(level);
    }

    public static string GetThemeName(int level)
    {
        return themeNames[Band(level)];
    }

    public static int GetChunkCount(int level)
    {
        if (level == 1)
            return 7;
        if (level == 2)
            return 8;
        if (level == 3)
            return 9;
        return 10;
    }

    static Transform LoadUnit(string path)
    {
        var prefab = Resources.Load(path) as GameObject;
        return prefab == null ? null : prefab.transform;
    }

    // c1..c4 are the level band's themed units, p1..p4 the plain ones.
    public static List<Transform> GetEnemyPrefabs(int level)
    {
        string themed = enemyFolderPrefix + GetThemeName(level) + "/";
        string[] picks;
        if (level < 2)
            picks = new[] { "c1" };
        else if (level == 2)
            picks = new[] { "c1", "c2" };
        else if (level == 3)
            picks = new[] { "c1", "c2", "c3" };
        else if (level == 4)
            picks = new[] { "c1", "p1", "p2" };
        else if (level == 5)
            picks = new[] { "c1", "c2", "p2" };
        else if (level == 6)
            picks = new[] { "c1", "c2", "c3" };
        else if (level <= 8)
            picks = new[] { "c1", "p3", "p4" };
        else if (level == 9)
            picks = new[] { "c1", "c2", "p4" };
        else
            picks = new[] { "c1", "c2", "c3", "c4" };

        var list = new List<Transform>();
        foreach (string pick in picks)
        {
            int n = pick[1] - '1';
            list.Add(LoadUnit(pick[0] == 'c' ? themed + themedUnitNames[n] : plainUnitPaths[n]));
        }
        return list;
    }

    // The filter kind and place count of a level's random chunks.
    public static int GetChunkKind(int level)
    {
        if (level >= 10)
            return 4;
        int r = level % 4;
        return r == 0 ? 4 : r;
    }

    public static GameObject[] GetChunkSet(int level)
    {
        var prefabs = new List<GameObject>();
        foreach (Object loaded in Resources.LoadAll(chunkFolderPrefix + GetThemeName(level)))
        {
            var go = loaded as GameObject;
            if (go != null)
                prefabs.Add(go);
        }
        int kind = GetChunkKind(level);
        return FilterChunkPrefabs(kind, prefabs.ToArray(), new GameObject[kind + 1]);
    }

    static bool Qualifies(int kind, string name)
    {
        switch (kind)
        {
            case 1: return name.Contains(namePartA) || name.Contains(namePartB);
            case 2: return name.Contains(namePartA) || name.Contains(namePartB) || name.Contains(namePartC);
            case 3: return !name.Contains(namePartD);
            default: return true;
        }
    }

    // Qualifying prefabs fill the output from its start; a resource set with
    // more of them than places keeps the first ones and says so.
    public static GameObject[] FilterChunkPrefabs(int kind, GameObject[] prefabs, GameObject[] output)
    {
        int filled = 0;
        foreach (GameObject prefab in prefabs)
        {
            if (prefab == null || prefab.name.Contains(specialNamePart) || !Qualifies(kind, prefab.name))
                continue;
            if (filled == output.Length)
            {
                Debug.LogError("More map chunks of kind " + kind + " than its " + output.Length + " places: " + prefab.name + " is left out");
                continue;
            }
            output[filled++] = prefab;
        }
        return output;
    }

    // A missing track gives none; a resource of another type is reported and
    // gives none too.
    public static AudioClip GetMusicClip(int level)
    {
        string path = musicFolderPrefix + GetThemeName(level);
        Object loaded = Resources.Load(path);
        if (loaded == null)
            return null;
        AudioClip clip = loaded as AudioClip;
        if (clip == null)
            Debug.LogError("The music resource " + path + " is not an audio clip");
        return clip;
    }

    public static Dictionary<int, string> CardTable(int level)
    {
        var table = new Dictionary<int, string>();
        if (level < 5)
        {
            table[40] = cardNames[0];
            table[80] = cardNames[1];
            table[100] = cardNames[2];
        }
        else
        {
            table[25] = cardNames[0];
            table[50] = cardNames[1];
            table[70] = cardNames[2];
            table[85] = cardNames[3];
            table[100] = cardNames[4];
        }
        return table;
    }

    public static Dictionary<string, int> StartingHand()
    {
        var hand = new Dictionary<string, int>();
        hand[cardNames[0]] = 3;
        hand[cardNames[1]] = 2;
        return hand;
    }
}
