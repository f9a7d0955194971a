using System;
using System.Collections;
using OrvixEngine.Events;

namespace OrvixEngine.UI
{
    // A value animated over time by a tween runner.
    public interface ITweenTarget
    {
        void TweenValue(float progress);

        bool ignoreTimeScale { get; }

        float duration { get; }

        bool ValidTarget();
    }

    public enum ColorTweenChannels
    {
        AllChannels = 0,
        ColourOnly = 1,
        AlphaOnly = 2
    }

    [Serializable]
    public class ColorTweenCallback : OrvixEvent<Color>
    {
    }

    // A colour fade. A value: the runner works on copies, which share the callback.
    public struct ColorTweenInfo : ITweenTarget
    {
        ColorTweenCallback m_ChangedCallback;
        Color m_StartColor;
        Color m_TargetColor;
        ColorTweenChannels m_Channels;
        float m_Duration;
        bool m_IgnoreTimeScale;

        public Color startColor
        {
            get { return m_StartColor; }
            set { m_StartColor = value; }
        }

        public Color targetColor
        {
            get { return m_TargetColor; }
            set { m_TargetColor = value; }
        }

        public ColorTweenChannels channels
        {
            get { return m_Channels; }
            set { m_Channels = value; }
        }

        public float duration
        {
            get { return m_Duration; }
            set { m_Duration = value; }
        }

        public bool ignoreTimeScale
        {
            get { return m_IgnoreTimeScale; }
            set { m_IgnoreTimeScale = value; }
        }

        public void TweenValue(float progress)
        {
            if (!ValidTarget())
                return;
            Color c = Color.Lerp(m_StartColor, m_TargetColor, progress);
            if (m_Channels == ColorTweenChannels.AlphaOnly)
            {
                c.r = m_StartColor.r;
                c.g = m_StartColor.g;
                c.b = m_StartColor.b;
            }
            else if (m_Channels == ColorTweenChannels.ColourOnly)
            {
                c.a = m_StartColor.a;
            }
            m_ChangedCallback.Invoke(c);
        }

        public bool ValidTarget()
        {
            return m_ChangedCallback != null;
        }

        public void AddOnChangedCallback(EventAction<Color> callback)
        {
            if (m_ChangedCallback == null)
                m_ChangedCallback = new ColorTweenCallback();
            m_ChangedCallback.AddListener(callback);
        }
    }

    // Runs one tween at a time as a coroutine of a host behaviour; a new tween
    // stops the previous one.
    public class CoroutineTweenRunner<T> where T : struct, ITweenTarget
    {
        MonoBehaviour m_CoroutineHost;
        IEnumerator m_RunningTween;

        public void Init(MonoBehaviour host)
        {
            m_CoroutineHost = host;
        }

        public void StartTween(T info)
        {
            if (m_CoroutineHost == null)
            {
                Debug.LogWarning("A tween was started without a coroutine host; it does nothing.");
                return;
            }
            if (m_RunningTween != null)
            {
                m_CoroutineHost.StopCoroutine(m_RunningTween);
                m_RunningTween = null;
            }
            if (!m_CoroutineHost.gameObject.activeInHierarchy)
            {
                info.TweenValue(1.0f);
                return;
            }
            m_RunningTween = Start(info);
            m_CoroutineHost.StartCoroutine(m_RunningTween);
        }

        public static IEnumerator Start(T info)
        {
            return TweenCoroutine(info);
        }

        // The frame time is added before a value is applied, so the first
        // value is already past the start.
        static IEnumerator TweenCoroutine(T info)
        {
            if (!info.ValidTarget())
                yield break;
            float elapsed = 0.0f;
            while (elapsed < info.duration)
            {
                elapsed += info.ignoreTimeScale ? Time.unscaledDeltaTime : Time.deltaTime;
                info.TweenValue(Mathf.Clamp01(elapsed / info.duration));
                yield return null;
            }
            info.TweenValue(1.0f);
        }
    }
}
