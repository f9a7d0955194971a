using System;
using System.Collections;
using OrvixEngine;

namespace TestScripts
{
    // Records every life-cycle call with the component's name.
    public class LifeCycle : MonoBehaviour
    {
        void Awake() { Recorder.Record("Awake:" + name); }
        void OnEnable() { Recorder.Record("OnEnable:" + name); }
        void Start() { Recorder.Record("Start:" + name); }
        void Update() { Recorder.Record("Update:" + name); }
        void FixedUpdate() { Recorder.Record("FixedUpdate:" + name); }
        void LateUpdate() { Recorder.Record("LateUpdate:" + name); }
        void OnDisable() { Recorder.Record("OnDisable:" + name); }
        void OnDestroy() { Recorder.Record("OnDestroy:" + name); }
    }

    public class MainThenStart : MonoBehaviour
    {
        void Main() { Recorder.Record("Main"); }
        void Start() { Recorder.Record("Start"); }
        void Update() { Recorder.Record("Update"); }
    }

    public class DestroysItselfInAwake : MonoBehaviour
    {
        void Awake()
        {
            Recorder.Record("Awake");
            DestroyImmediate(this);
        }
        void OnEnable() { Recorder.Record("OnEnable"); }
    }

    public class ThrowsInAwake : MonoBehaviour
    {
        void Awake() { throw new InvalidOperationException("awake failed"); }
        void OnEnable() { Recorder.Record("OnEnable"); }
    }

    public class ThrowsInUpdate : MonoBehaviour
    {
        void Update()
        {
            throw new InvalidOperationException("update failed");
        }
    }

    public class ThrowsInConstructor : MonoBehaviour
    {
        public ThrowsInConstructor()
        {
            throw new InvalidOperationException("constructor failed");
        }
    }

    public class LogsEveryFrame : MonoBehaviour
    {
        int frames;
        void Update()
        {
            frames++;
            Debug.Log("frame " + frames + " of " + name);
        }
    }

    public class Invoker : MonoBehaviour
    {
        void Tick() { Recorder.Record("Tick"); }

        public string Try(float rate)
        {
            try
            {
                InvokeRepeating("Tick", 1.0f, rate);
                return "scheduled";
            }
            catch (OrvixException e)
            {
                return e.Message;
            }
        }
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class UpdateWithParameter : MonoBehaviour
    {
        void Update(int frame) { }
        void Update() { }
    }

    public class UpdateAsCoroutine : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
    }

    // Remote calls declared on an overload that is not the first, and on a
    // base method the class overrides without the attribute.
    public class RemoteCallOverloads : MonoBehaviour
    {
        void OverloadedRemoteCall() { }
        [RPC] void OverloadedRemoteCall(int value) { }
    }

    public class RemoteCallBase : MonoBehaviour
    {
        [RPC] public virtual void InheritedRemoteCall() { }
    }

    public class RemoteCallOverride : RemoteCallBase
    {
        public override void InheritedRemoteCall() { }
    }

    // Not the engine's class: a script type of the same name.
    public class Collider : Component
    {
    }

    public class CollisionWithWrongParameter : MonoBehaviour
    {
        void OnCollisionEnter(Collider other) { }
    }

    public class MessageWithTwoParameters : MonoBehaviour
    {
        void OnTransformParentChanged(int a, int b) { }
    }

    public class ParameterOnPlainMessage : MonoBehaviour
    {
        void OnTransformChildrenChanged(int a) { }
    }

    public class CollisionEnterOnly : MonoBehaviour
    {
        void OnCollisionEnter() { }
    }

    public class CollisionExit2DOnly : MonoBehaviour
    {
        void OnCollisionExit2D() { }
    }

    public class LevelListener : MonoBehaviour
    {
        void OnLevelWasLoaded(int level) { Recorder.Record("OnLevelWasLoaded:" + level); }
        void OnApplicationFocus(bool focus) { Recorder.Record("OnApplicationFocus:" + focus); }
    }

    // The application's events as the shell sends them.
    public class AppEvents : MonoBehaviour
    {
        void Update() { Recorder.Record("Update"); }
        void OnApplicationFocus(bool focus) { Recorder.Record("Focus:" + focus); }
        void OnApplicationPause(bool pause) { Recorder.Record("Pause:" + pause); }
        void OnApplicationQuit() { Debug.Log("OnApplicationQuit reached " + name); }
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    public class PlainClass
    {
    }

    // A user class named like an engine class.
    public class Transform : MonoBehaviour
    {
    }

    public class TestAsset : ScriptableObject
    {
        void Awake() { Recorder.Record("Asset.Awake"); }
        void OnEnable() { Recorder.Record("Asset.OnEnable"); }
        void OnDisable() { Recorder.Record("Asset.OnDisable"); }
        void OnDestroy() { Recorder.Record("Asset.OnDestroy"); }
    }
}

namespace TestScripts
{
    public class RenderListener : MonoBehaviour
    {
        void OnWillRenderObject() { Recorder.Record("OnWillRenderObject"); }
        void OnTransformChildrenChanged() { Recorder.Record("OnTransformChildrenChanged"); }
    }
}
