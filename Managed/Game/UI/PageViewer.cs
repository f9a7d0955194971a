using OrvixEngine;
using OrvixEngine.UI;

// The help pages: fourteen pictures stepped through on one image; the next
// button on the last page closes the viewer.
public class PageViewer : MonoBehaviour
{
    public const int pageCount = 14;

    public Image pageImage;
    public Sprite[] pageSprites = new Sprite[pageCount];
    public int currentPage = 1;

    Sprite PageSprite(int page)
    {
        return page >= 1 && page <= pageSprites.Length ? pageSprites[page - 1] : null;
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
