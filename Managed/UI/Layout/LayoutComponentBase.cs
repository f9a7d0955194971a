using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // What the layout groups and the size fitters share: their own rect
    // transform, fetched once and again when destroyed, and a rebuild asked
    // for when they are disabled, so that the layout they drove is redone
    // without them.
    public abstract class LayoutComponentBase : UIComponentBase
    {
        [System.NonSerialized] RectTransform m_CachedRectTransform;

        public RectTransform rectTransform
        {
            get
            {
                if (m_CachedRectTransform == null)
                    m_CachedRectTransform = GetComponent<RectTransform>();
                return m_CachedRectTransform;
            }
        }

        protected abstract void SetDirty();

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnDisable()
        {
            LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
            base.OnDisable();
        }
    }
}
