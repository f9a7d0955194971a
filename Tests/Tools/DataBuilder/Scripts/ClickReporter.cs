using OrvixEngine;
using OrvixEngine.EventSystems;

namespace BuilderScripts
{
    // Says which object a pointer clicked, so a player run shows the click
    // reached the handler.
    public class ClickReporter : MonoBehaviour, IPointerClickHandler
    {
        public void HandlePointerClick(PointerEventData data)
        {
            Debug.Log("Clicked " + name + " with pointer " + data.pointerId);
        }
    }
}
