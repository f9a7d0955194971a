using OrvixEngine;

// The studio's logo on the intro screen: a sprite cut from the logo texture
// and drawn by a sprite renderer on this object.
public class IntroLogo : MonoBehaviour
{
    public Texture2D logo;
    public float pixelsPerUnit = 32f;

    void Awake()
    {
        if (logo == null)
        {
            Debug.LogError("The intro logo has no texture.");
            return;
        }
        Sprite sprite = Sprite.Create(logo, new Rect(0, 0, logo.width, logo.height), new Vector2(0.5f, 0.5f), pixelsPerUnit);
        sprite.name = "Logo";
        SpriteRenderer spriteRenderer = GetComponent<SpriteRenderer>();
        if (spriteRenderer == null)
            spriteRenderer = gameObject.AddComponent<SpriteRenderer>();
        spriteRenderer.sprite = sprite;
    }
}
