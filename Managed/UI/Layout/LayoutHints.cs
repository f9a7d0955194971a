using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // Overrides the sizes the other layout elements of its game object report.
    public class LayoutHints : UIComponentBase, ILayoutElement, ILayoutExcluded
    {
        [SerializeField] bool m_ExcludeFromLayout;
        [SerializeField] float m_MinimumWidth = -1;
        [SerializeField] float m_MinimumHeight = -1;
        [SerializeField] float m_PreferredWidth = -1;
        [SerializeField] float m_PreferredHeight = -1;
        [SerializeField] float m_FlexWidth = -1;
        [SerializeField] float m_FlexHeight = -1;

        public virtual int hintPriority { get { return 1; } }

        public virtual float flexHeight
        {
            get { return m_FlexHeight; }
            set { Store(ref m_FlexHeight, value); }
        }

        public virtual float flexWidth
        {
            get { return m_FlexWidth; }
            set { Store(ref m_FlexWidth, value); }
        }

        public virtual float preferredHeight
        {
            get { return m_PreferredHeight; }
            set { Store(ref m_PreferredHeight, value); }
        }

        public virtual float preferredWidth
        {
            get { return m_PreferredWidth; }
            set { Store(ref m_PreferredWidth, value); }
        }

        public virtual float minimumHeight
        {
            get { return m_MinimumHeight; }
            set { Store(ref m_MinimumHeight, value); }
        }

        public virtual float minimumWidth
        {
            get { return m_MinimumWidth; }
            set { Store(ref m_MinimumWidth, value); }
        }

        public virtual void MeasureVertical()
        {
        }

        public virtual void MeasureHorizontal()
        {
        }

        public virtual bool excludeFromLayout
        {
            get { return m_ExcludeFromLayout; }
            set { Store(ref m_ExcludeFromLayout, value); }
        }

        void Store<T>(ref T field, T value) where T : struct
        {
            if (SetIfChanged.SetValue(ref field, value))
                SetDirty();
        }

        protected void SetDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuildEntry.RequestLayoutRebuild(transform as RectTransform);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetDirty();
        }

        protected override void OnDisable()
        {
            SetDirty();
            base.OnDisable();
        }

        protected override void OnTransformParentChanged()
        {
            SetDirty();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            SetDirty();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            SetDirty();
        }
    }
}
