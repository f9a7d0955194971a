using OrvixEngine;
using OrvixEngine.UI;

// One instantiated button object as the panels use it: its root, its button,
// the label and the icon found among its direct children by name.
[System.Serializable]
public class ButtonView
{
    public const string labelChildName = "Label";
    public const string iconChildName = "Icon";

    public GameObject rootObject;
    public Transform rectTransform;
    public Button button;
    public Text label;
    public Image icon;

    public ButtonView() { }

    public ButtonView(GameObject root)
    {
        rootObject = root;
    }

    public void Init()
    {
        if (rootObject == null)
        {
            Debug.LogWarning("A button view without its button object");
            return;
        }
        rectTransform = rootObject.transform;
        button = rootObject.GetComponent<Button>();
        foreach (Transform child in rectTransform)
        {
            if (child.name == iconChildName)
                icon = child.GetComponent<Image>();
            else if (child.name == labelChildName)
                label = child.GetComponent<Text>();
        }
    }

    public ButtonView Clone(string name, Vector3 offset)
    {
        var copy = (GameObject)Object.Instantiate(rootObject);
        copy.name = name;
        var view = new ButtonView(copy);
        view.Init();
        view.rectTransform.SetParent(rectTransform.parent);
        view.rectTransform.localPosition = rectTransform.localPosition + offset;
        view.rectTransform.localScale = Vector3.one;
        return view;
    }

    public void SetActive(bool on)
    {
        if (rootObject != null)
            rootObject.SetActive(on);
    }

    public void SetLabel(string text)
    {
        if (label != null)
            label.text = text;
    }

    public void SetIcon(Sprite sprite)
    {
        if (icon != null)
            icon.sprite = sprite;
    }

    public void SetIconColour(Color colour)
    {
        if (icon != null)
            icon.color = colour;
    }

    // The colour block's normal colour carries the selection highlight.
    public void SetNormalColour(Color colour)
    {
        if (button == null)
            return;
        ColorBlock block = button.colors;
        block.restTint = colour;
        button.colors = block;
    }

    public bool IsRoot(GameObject o)
    {
        return rootObject != null && rootObject == o;
    }
}
