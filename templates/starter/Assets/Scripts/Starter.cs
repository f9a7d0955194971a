using OrvixEngine;
using OrvixEngine.UI;

// Turns the cube and counts the taps into the text.
public class Starter : MonoBehaviour
{
    public float degreesPerSecond = 30f;
    public Text counter;

    int taps;

    void Update()
    {
        transform.Rotate(0f, degreesPerSecond * Time.deltaTime, 0f);
        if (Input.GetMouseButtonDown(0))
            ++taps;
        if (counter != null)
            counter.text = "Taps: " + taps;
    }
}
