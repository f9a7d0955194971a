using System;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    public enum CheckFade
    {
        None = 0, // the check graphic changes at once
        Fade = 1, // it fades over 0.1 seconds
    }

    // The on/off control: a click with the primary button or a submit flips
    // it; the check graphic's alpha shows the state.
    public class Toggle : Selectable, IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        [Serializable]
        public class ToggleChangedEvent : OrvixEvent<bool>
        {
        }

        const float kCheckFadeSeconds = 0.1f;

        [SerializeField] Graphic m_CheckGraphic;
        [SerializeField] ToggleSet m_Group;
        [SerializeField] ToggleChangedEvent m_ValueChanged = new ToggleChangedEvent();
        [SerializeField] CheckFade m_CheckTransition = CheckFade.Fade;
        [SerializeField] bool m_IsChecked;

        public Graphic checkGraphic { get { return m_CheckGraphic; } set { m_CheckGraphic = value; } }
        public ToggleChangedEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }
        public CheckFade checkTransition { get { return m_CheckTransition; } set { m_CheckTransition = value; } }

        public bool isChecked
        {
            get { return m_IsChecked; }
            set { SetChecked(value, true); }
        }

        public ToggleSet group
        {
            get { return m_Group; }
            set
            {
                SetGroup(value, true);
                PlayCheckEffect(true);
            }
        }

        // Switching off the last toggle that is on, in a group that does not
        // allow all off, leaves it on; the event carries the final state.
        public void SetChecked(bool value, bool notify)
        {
            if (m_IsChecked == value)
                return;
            m_IsChecked = value;
            if (m_Group != null && IsActive() && (m_IsChecked || (!m_Group.AnyOn() && !m_Group.allowAllOff)))
            {
                m_IsChecked = true;
                m_Group.OnMemberSwitchedOn(this);
            }
            PlayCheckEffect(m_CheckTransition == CheckFade.None);
            if (notify)
                m_ValueChanged.Invoke(m_IsChecked);
        }

        public void SetGroup(ToggleSet newGroup, bool store)
        {
            ToggleSet previous = m_Group;
            if (m_Group != null)
                m_Group.RemoveMember(this);
            if (store)
                m_Group = newGroup;
            if (m_Group != null && IsActive())
                m_Group.AddMember(this);
            if (newGroup != null && newGroup != previous && m_IsChecked && IsActive())
                m_Group.OnMemberSwitchedOn(this);
        }

        public void PlayCheckEffect(bool instant)
        {
            if (m_CheckGraphic == null)
                return;
            m_CheckGraphic.FadeAlphaTo(m_IsChecked ? 1f : 0f, instant ? 0f : kCheckFadeSeconds, true);
        }

        public void Flip()
        {
            if (!IsActive() || !CanInteract())
                return;
            isChecked = !isChecked;
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.button == PointerButton.Left)
                Flip();
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            Flip();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            SetGroup(m_Group, false);
            PlayCheckEffect(true);
        }

        protected override void OnDisable()
        {
            SetGroup(null, false);
            base.OnDisable();
        }

        protected override void Start()
        {
            PlayCheckEffect(true);
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
        }
    }
}
