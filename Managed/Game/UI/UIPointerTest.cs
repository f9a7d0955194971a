using OrvixEngine;
using OrvixEngine.EventSystems;

// Whether a touch is over the user interface, for the grid input to leave such
// touches to the interface.
public class UIPointerTest : MonoBehaviour
{
    // Without a current event system (a scene with no UI) no pointer is over it.
    public static bool IsPointerOverUI(int pointerID)
    {
        EventSystem current = EventSystem.current;
        return current != null && current.IsPointerOverUI(pointerID);
    }
}
