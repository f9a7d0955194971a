using System;
using System.Collections;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // The push button: a click with the left pointer button or a submit
    // raises onClick; a submit also flashes the pressed look for the colour
    // block's fade time.
    public class Button : Selectable, IPointerClickHandler, ISubmitHandler
    {
        [Serializable]
        public class ButtonClickEvent : OrvixEvent
        {
        }

        [SerializeField] ButtonClickEvent m_OnClick;

        public Button()
        {
            m_OnClick = new ButtonClickEvent();
        }

        public ButtonClickEvent onClick { get { return m_OnClick; } set { m_OnClick = value; } }

        void Press()
        {
            if (!IsActive() || !CanInteract())
                return;
            m_OnClick.Invoke();
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            Press();
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            Press();
            // A listener may have disabled the button: then no flash starts.
            if (!IsActive() || !CanInteract())
                return;
            TransitionTo(VisualState.Pressed, false);
            StartCoroutine(FinishSubmit());
        }

        // Unscaled time: a paused game does not hold the pressed look.
        IEnumerator FinishSubmit()
        {
            float fadeTime = colors.fadeSeconds;
            float elapsed = 0f;
            while (elapsed < fadeTime)
            {
                elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
            TransitionTo(currentState, false);
        }
    }
}
