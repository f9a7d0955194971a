using OrvixEngine;

// Ground-plane angle arithmetic shared by the cover rules and the tile
// neighbour search, and two walks over the scene hierarchy. Angles are in
// degrees from a direction (dx, dz): 0 along +x, 90 along +z, in [0, 360).
public static class Utility
{
    public static float DirectionAngle(float dx, float dz)
    {
        float r = Mathf.Sqrt(dx * dx + dz * dz);
        // No direction: answer 0 rather than the NaN of 0/0.
        if (r == 0f)
            return 0f;
        float a = Mathf.Asin(dz / r) * 57.29578f;
        if (dz > 0f)
        {
            if (dx < 0f)
                a = 180f - a;
        }
        else if (dx > 0f)
            a = 360f + a;
        else if (dx < 0f)
            a = 180f - a;
        else
            a = 270f;
        if (a == 360f)
            a = 0f;
        return a;
    }

    public static float SnapAngleHex(float angle)
    {
        if (angle >= 0f && angle < 60f)
            return 30f;
        if (angle >= 60f && angle < 120f)
            return 90f;
        if (angle >= 120f && angle < 180f)
            return 150f;
        if (angle >= 180f && angle < 240f)
            return 210f;
        if (angle >= 240f && angle < 300f)
            return 270f;
        return 330f;
    }

    public static float SnapAngleSquare(float angle)
    {
        if (angle >= 45f && angle < 135f)
            return 90f;
        if (angle >= 135f && angle < 225f)
            return 180f;
        if (angle >= 225f && angle < 315f)
            return 270f;
        return 0f;
    }

    public static float FacingAngleHex(float dx, float dz)
    {
        return SnapAngleHex(DirectionAngle(dx, dz));
    }

    public static float FacingAngleSquare(float dx, float dz)
    {
        return SnapAngleSquare(DirectionAngle(dx, dz));
    }

    // The root keeps its own layer: callers set it first.
    public static void SetLayerRecursively(Transform root, int layer)
    {
        for (int i = 0; i < root.childCount; i++)
        {
            Transform child = root.GetChild(i);
            child.gameObject.layer = layer;
            SetLayerRecursively(child, layer);
        }
    }

    public static Vector3 GetWorldScale(Transform t)
    {
        Vector3 s = t.localScale;
        for (Transform p = t.parent; p != null; p = p.parent)
            s = Vector3.Scale(s, p.localScale);
        return s;
    }
}
