using OrvixEngine;

namespace TestScripts
{
    // Behaviours whose OnDisable destroys something at once: themselves,
    // their game object.
    public class DestroysItselfOnDisable : MonoBehaviour
    {
        void OnDisable()
        {
            Recorder.Record("self:" + name);
            DestroyImmediate(this);
        }
    }

    public class DestroysItsObjectOnDisable : MonoBehaviour
    {
        void OnDisable()
        {
            Recorder.Record("object:" + name);
            DestroyImmediate(gameObject);
        }
    }

    public class RecordsOnDisable : MonoBehaviour
    {
        void OnDisable() { Recorder.Record("disabled:" + name); }
    }

    public static class DisableDestroyerProbes
    {
        public static void Destroy(GameObject go)
        {
            Object.Destroy(go);
        }
    }
}
