// Per-level answers of the campaign, by level number. The scene choice is in
// place; the themed content tables come with the level map.
public static class LevelContent
{
    public static int GetSceneIndex(int level)
    {
        if (level < 5)
            return 3;
        if (level < 9)
            return 4;
        return 5;
    }
}
