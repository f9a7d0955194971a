using System.Collections.Generic;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // Clips the UI graphics below it to the shape of the graphic on its own
    // game object, through the canvas renderer's stencil handling.
    public class Mask : UIComponentBase, IRaycastLocationFilter, IRenderMaterialModifier, IMaskSource,
                        ISiblingGraphicListener
    {
        const string kColorMaskProperty = "_ColorMask";
        const int kAllChannels = 15;
        const HideFlags kMaterialHideFlags = (HideFlags)61;

        Material m_MaskMaterial;
        Graphic m_CachedGraphic;
        RectTransform m_CachedRectTransform;
        [SerializeField] bool m_DrawMaskGraphic = true;

        public Graphic graphic
        {
            get
            {
                if (m_CachedGraphic == null)
                    m_CachedGraphic = GetComponent<Graphic>();
                return m_CachedGraphic;
            }
        }

        public RectTransform rectTransform
        {
            get
            {
                if ((object)m_CachedRectTransform == null)
                    m_CachedRectTransform = GetComponent<RectTransform>();
                return m_CachedRectTransform;
            }
        }

        // The mask always writes the stencil; this only decides whether its
        // graphic's colour reaches the screen.
        public bool drawMaskGraphic
        {
            get { return m_DrawMaskGraphic; }
            set
            {
                if (m_DrawMaskGraphic == value)
                    return;
                m_DrawMaskGraphic = value;
                if (graphic != null)
                    graphic.MarkMaterialDirty();
            }
        }

        public virtual void OnGraphicToggled()
        {
            BroadcastMaskChange();
        }

        public virtual bool IsMasking()
        {
            return IsActive() && graphic != null;
        }

        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            return RectTransformUtility.RectangleContainsScreenPoint(rectTransform, screenPoint, eventCamera);
        }

        public virtual Material ModifyMaterial(Material baseMaterial)
        {
            ClearCachedMaterial();
            if (!IsActive())
                return baseMaterial;
            m_MaskMaterial = new Material(baseMaterial);
            m_MaskMaterial.name = "Mask copy of " + baseMaterial.name;
            m_MaskMaterial.hideFlags = kMaterialHideFlags;
            if (m_MaskMaterial.HasProperty(kColorMaskProperty))
                m_MaskMaterial.SetInt(kColorMaskProperty, m_DrawMaskGraphic ? kAllChannels : 0);
            else
                Debug.LogWarning("Material " + baseMaterial + " has no " + kColorMaskProperty +
                                 " property, which a mask needs to hide its graphic.", baseMaterial);
            return m_MaskMaterial;
        }

        void ISiblingGraphicListener.OnSiblingGraphicToggled()
        {
            OnGraphicToggled();
        }

        void ClearCachedMaterial()
        {
            if (m_MaskMaterial != null)
                UiObjectUtility.DestroyForEditor(m_MaskMaterial);
            m_MaskMaterial = null;
        }

        // Tells every maskable graphic below, none on this game object.
        void BroadcastMaskChange()
        {
            Graphic own = graphic;
            if (own != null)
            {
                own.canvasRenderer.isMask = IsActive();
                own.MarkMaterialDirty();
            }
            List<Component> components = SharedListPool<Component>.Get();
            GetComponentsInChildren(components);
            GameObject self = gameObject;
            for (int i = 0; i < components.Count; ++i)
            {
                Component component = components[i];
                if (component == null || component.gameObject == self)
                    continue;
                IMaskStateListener listener = component as IMaskStateListener;
                if (listener != null)
                    listener.OnParentMaskChanged();
            }
            SharedListPool<Component>.Release(components);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            BroadcastMaskChange();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
            ClearCachedMaterial();
            BroadcastMaskChange();
        }
    }
}
