using OrvixEngine;

// Where the game's screen panels go: world positions projected by the main
// camera in the HUD's UI units, and a panel set beside a unit on the side of
// the screen with more room.
public static class ScreenPlacement
{
    public const float sideOffset = 115f + 60f;
    public const float raise = 190f;

    public static Vector3 ToUI(Vector3 world)
    {
        Camera cam = Camera.main;
        if (cam == null)
            return Vector3.zero;
        return cam.WorldToScreenPoint(world) / BattleHUD.GetUIScale();
    }

    // p is a point in UI units.
    public static Vector3 Beside(Vector3 p)
    {
        float scale = BattleHUD.GetUIScale();
        float w = Screen.width / scale;
        float h = Screen.height / scale;
        float x = p.x <= w / 2f ? p.x + sideOffset : p.x - sideOffset;
        float y = p.y < h / 2f ? p.y + raise : p.y;
        return new Vector3(x, y, 0f);
    }
}
