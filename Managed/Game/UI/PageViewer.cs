using OrvixEngine;
using OrvixEngine.UI;

// The help pages: fourteen pictures stepped through on one image; the next
// button on the last page closes the viewer.
public class PageViewer : MonoBehaviour
{
    public const int pageCount = 14;

    public Image pageImage;
    public Sprite pageSprites1;
    public Sprite pageSprites2;
    public Sprite pageSprites3;
    public Sprite pageSprites4;
    public Sprite pageSprites5;
    public Sprite pageSprites6;
    public Sprite pageSprites7;
    public Sprite pageSprites8;
    public Sprite pageSprites9;
    public Sprite pageSprites10;
    public Sprite pageSprites11;
    public Sprite pageSprites12;
    public Sprite pageSprites13;
    public Sprite pageSprites14;
    public int currentPage = 1;

    // One serialized field per page, as the scenes store them.
    Sprite PageSprite(int page)
    {
        switch (page)
        {
            case 1: return pageSprites1;
            case 2: return pageSprites2;
            case 3: return pageSprites3;
            case 4: return pageSprites4;
            case 5: return pageSprites5;
            case 6: return pageSprites6;
            case 7: return pageSprites7;
            case 8: return pageSprites8;
            case 9: return pageSprites9;
            case 10: return pageSprites10;
            case 11: return pageSprites11;
            case 12: return pageSprites12;
            case 13: return pageSprites13;
            case 14: return pageSprites14;
            default: return null;
        }
    }

    public void ShowPreviousPage()
    {
        if (pageImage == null)
            return;
        Sprite before = pageImage.sprite;
        if (currentPage >= 2 && currentPage <= pageCount)
            pageImage.sprite = PageSprite(currentPage - 1);
        if (pageImage.sprite != before)
            currentPage -= 1;
    }

    public void ShowNextPage()
    {
        if (pageImage == null)
            return;
        Sprite before = pageImage.sprite;
        if (currentPage >= 1 && currentPage < pageCount)
            pageImage.sprite = PageSprite(currentPage + 1);
        else if (currentPage == pageCount)
            ClosePages();
        Debug.Log("Help page " + currentPage);
        if (pageImage.sprite != before)
            currentPage += 1;
        Debug.Log("Help page now " + currentPage);
    }

    public void ClosePages()
    {
        Destroy(gameObject);
    }
}

// A tab of the paused information screen.
public class TabButton : MonoBehaviour
{
    public Sprite tabSprite;

    public void Select()
    {
        Time.timeScale = 0f;
        TabGroup.SelectTab(transform);
    }
}

// The tabs of the paused information screen: the selected tab is outlined
// and its caption set in the selected font; the tab image shows its picture.
public class TabGroup : MonoBehaviour
{
    public Transform currentTab;
    public Font normalFont;
    public Font selectedFont;
    public Image tabImage;

    public static TabGroup instance;

    void Awake()
    {
        if (instance != null && instance != this)
        {
            Destroy(gameObject);
            return;
        }
        instance = this;
    }

    public static void SelectTab(Transform tab)
    {
        Debug.Log("Tab group " + (instance == null ? "none" : instance.name));
        if (instance != null && tab != null)
            instance.Select(tab);
    }

    static void Mark(Transform tab, bool on, Font font)
    {
        Outline highlight = tab.GetComponent<Outline>();
        if (highlight != null)
            highlight.enabled = on;
        Text caption = tab.childCount > 0 ? tab.GetChild(0).GetComponent<Text>() : null;
        if (caption != null && font != null)
            caption.font = font;
    }

    public void Select(Transform tab)
    {
        if (currentTab != null)
            Mark(currentTab, false, normalFont);
        currentTab = tab;
        Mark(tab, true, selectedFont);
        TabButton button = tab.GetComponent<TabButton>();
        if (tabImage != null && button != null)
            tabImage.sprite = button.tabSprite;
    }
}
