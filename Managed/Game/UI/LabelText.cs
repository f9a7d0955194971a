using OrvixEngine;

// The text a label shows, its size and colour. The engine's UI library has no
// text widget yet; the game's labels keep their state here and the widget
// takes it over when it comes.
public class LabelText : MonoBehaviour
{
    public string text = "";
    public int fontSize = 14;
    public Color color = Color.white;
}
