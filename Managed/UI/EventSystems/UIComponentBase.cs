using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // The base of every UI component: the engine messages UI components react
    // to, as overridable hooks that do nothing, and two common queries.
    public abstract class UIComponentBase : MonoBehaviour
    {
        protected virtual void OnCanvasGroupChanged()
        {
        }

        protected virtual void OnDidApplyAnimationProperties()
        {
        }

        protected virtual void OnTransformParentChanged()
        {
        }

        protected virtual void OnBeforeTransformParentChanged()
        {
        }

        protected virtual void OnRectTransformDimensionsChange()
        {
        }

        // Enabled, active and enabled, and in an active hierarchy, tested in
        // that order.
        public virtual bool IsActive()
        {
            return enabled && isActiveAndEnabled && gameObject.activeInHierarchy;
        }

        protected virtual void OnDestroy()
        {
        }

        protected virtual void OnDisable()
        {
        }

        protected virtual void Start()
        {
        }

        protected virtual void OnEnable()
        {
        }

        protected virtual void Awake()
        {
        }

        // The native object is gone while the managed one remains.
        public bool IsDestroyed()
        {
            return this == null;
        }
    }
}
