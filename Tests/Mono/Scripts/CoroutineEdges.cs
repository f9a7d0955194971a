using System.Collections;
using OrvixEngine;

namespace TestScripts
{
    // A coroutine that ends its own game object.
    public class CoroutineEdgeHost : MonoBehaviour
    {
        public IEnumerator DestroyOwnObject(bool atOnce)
        {
            if (!atOnce)
                yield return null;
            Recorder.Record("Dying");
            DestroyImmediate(gameObject);
            yield return null;
            Recorder.Record("Dead:resumed");
        }
    }

    public static class CoroutineEdgeProbes
    {
        static string Describe(Coroutine c)
        {
            return c == null ? "null" : "handle";
        }

        public static string StartDestroyingOwnObject(CoroutineEdgeHost host, bool atOnce)
        {
            return Describe(host.StartCoroutine(host.DestroyOwnObject(atOnce)));
        }

        public static void DestroyObjectOf(MonoBehaviour behaviour)
        {
            Object.DestroyImmediate(behaviour.gameObject);
        }
    }
}
