using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // A graphic that masks above it can clip: below an enabled mask it draws
    // with a stencil-testing copy of its material, keyed by the mask depth.
    public abstract class MaskableGraphic : Graphic, IMaskStateListener
    {
        Material m_MaskMaterial;
        [SerializeField] bool m_ClipByMasks = true;
        bool m_IncludeForMasking;
        int m_StencilValue;
        bool m_ShouldRecalculate = true;

        public bool clipByMasks
        {
            get { return m_ClipByMasks; }
            set
            {
                if (m_ClipByMasks == value)
                    return;
                m_ClipByMasks = value;
                // Without a fresh look upwards the old inclusion would stand.
                m_ShouldRecalculate = true;
                MarkMaterialDirty();
            }
        }

        public override Material material
        {
            get
            {
                Recalculate();
                if (!m_IncludeForMasking)
                    return base.material;
                if (m_MaskMaterial == null)
                    m_MaskMaterial = StencilMaterials.Add(base.material, (1 << m_StencilValue) - 1);
                return m_MaskMaterial != null ? m_MaskMaterial : base.material;
            }
            set { base.material = value; }
        }

        public override void MarkMaterialDirty()
        {
            base.MarkMaterialDirty();
            ReleaseMaskMaterial();
        }

        public virtual void OnParentMaskChanged()
        {
            m_ShouldRecalculate = true;
            MarkMaterialDirty();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_ShouldRecalculate = true;
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            ReleaseMaskMaterial();
        }

        protected override void OnTransformParentChanged()
        {
            base.OnTransformParentChanged();
            m_ShouldRecalculate = true;
        }

        void ReleaseMaskMaterial()
        {
            StencilMaterials.Remove(m_MaskMaterial);
            m_MaskMaterial = null;
        }

        // Any mask component above includes the graphic, enabled or not; only
        // masking ones count towards the depth.
        void Recalculate()
        {
            if (!m_ShouldRecalculate)
                return;
            m_StencilValue = UiObjectUtility.StencilDepth(transform);
            m_IncludeForMasking = false;
            Transform t = transform.parent;
            List<Component> sources = SharedListPool<Component>.Get();
            while (m_ClipByMasks && t != null)
            {
                t.GetComponents(typeof(IMaskSource), sources);
                if (sources.Count > 0)
                {
                    m_IncludeForMasking = true;
                    break;
                }
                t = t.parent;
            }
            m_ShouldRecalculate = false;
            SharedListPool<Component>.Release(sources);
        }
    }

    public static class UiObjectUtility
    {
        const int kMaxStencilDepth = 8;

        // The number of masking masks above the transform, at most 8: the
        // stencil buffer has eight bits.
        public static int StencilDepth(Transform transform)
        {
            int depth = 0;
            Transform t = transform.parent;
            List<Component> sources = SharedListPool<Component>.Get();
            while (t != null)
            {
                t.GetComponents(typeof(IMaskSource), sources);
                for (int i = 0; i < sources.Count; ++i)
                {
                    IMaskSource source = sources[i] as IMaskSource;
                    if (source != null && source.IsMasking())
                    {
                        depth = Mathf.Clamp(depth + 1, 0, kMaxStencilDepth);
                        break;
                    }
                }
                t = t.parent;
            }
            SharedListPool<Component>.Release(sources);
            return depth;
        }

        // A game object is detached first so that it leaves its parent's
        // children at once, not at the end of the frame.
        public static void DestroyNow(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isPlaying)
            {
                GameObject go = obj as GameObject;
                if ((object)go != null && obj.GetType() == typeof(GameObject))
                    go.transform.parent = null;
                Object.Destroy(obj);
            }
            else
            {
                Object.DestroyImmediate(obj);
            }
        }

        public static void DestroyForEditor(Object obj)
        {
            if (obj == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediate(obj);
            else
                Object.Destroy(obj);
        }
    }
}
