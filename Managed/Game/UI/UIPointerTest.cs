using OrvixEngine;

// Whether a touch is over the user interface, for the grid input to leave such
// touches to the interface. There is no UI event system in the battle yet, so
// no pointer is over it.
public class UIPointerTest : MonoBehaviour
{
    public static bool IsPointerOverUI(int pointerID)
    {
        return false;
    }
}
