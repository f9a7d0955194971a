using System.Collections;
using OrvixEngine;

namespace TestScripts
{
    // Placed in the level: records the frame of its Start, of a coroutine
    // begun there and of that coroutine's step after "yield return null".
    public class FirstFrameProbe : MonoBehaviour
    {
        void Start()
        {
            Recorder.Record("Start" + Time.frameCount);
            StartCoroutine(Steps());
        }

        IEnumerator Steps()
        {
            Recorder.Record("Begin" + Time.frameCount);
            yield return null;
            Recorder.Record("Resume" + Time.frameCount);
        }

        void Update() { Recorder.Record("Update" + Time.frameCount); }

        public static void LoadFirstLevel()
        {
            Application.LoadLevel(0);
        }
    }
}
