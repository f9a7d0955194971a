using System.Collections;
using OrvixEngine;

// Self-contained behaviours of the effect scenes: a light that flashes,
// fades and flickers on a schedule, a spinning mover, a particle-speed
// follower, a self-destruct timer and a frame-rate label. None of them talks to the rest of the game.

public class LightFader : MonoBehaviour
{
    public Light light;
    public float fadeSpeed = 1f;
    public bool flashAtStart;
    public float flashTime = 0.3f;
    public bool holdFade;
    public float holdTime;
    public float speedUpDelay;
    public float holdDelay;
    public bool flicker;
    public float flickerMin;
    public float flickerMax = 1f;
    public bool flickerDown;
    public float flickerStopDelay;
    public float finalSpeed;
    public float finalIntensity = 1f;

    void Start()
    {
        light = GetComponent<Light>();
        if (light == null)
        {
            Debug.LogWarning("The light fader " + name + " has no light to fade");
            enabled = false;
            return;
        }
        if (flashAtStart)
            StartCoroutine(FlashSchedule());
        if (speedUpDelay > 0f)
            StartCoroutine(SpeedUpSchedule());
        if (holdDelay > 0f)
            StartCoroutine(HoldSchedule());
        if (flickerStopDelay > 0f)
            StartCoroutine(FlickerStopSchedule());
    }

    public IEnumerator FlashSchedule()
    {
        light.enabled = false;
        yield return new WaitForSeconds(flashTime);
        light.enabled = true;
    }

    public IEnumerator SpeedUpSchedule()
    {
        yield return new WaitForSeconds(speedUpDelay);
        fadeSpeed *= 2f;
    }

    public IEnumerator HoldSchedule()
    {
        yield return new WaitForSeconds(holdDelay);
        holdFade = true;
    }

    public IEnumerator FlickerStopSchedule()
    {
        yield return new WaitForSeconds(flickerStopDelay);
        flicker = false;
        if (finalSpeed > 0f)
        {
            light.intensity = finalIntensity;
            fadeSpeed = finalSpeed;
        }
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    // Flicker: down to flickerMin, up past flickerMax, and again. Otherwise
    // a lit light fades out unless the fade is held.
    public void Step(float deltaTime)
    {
        if (flicker)
        {
            if (flickerDown)
            {
                light.intensity -= fadeSpeed * deltaTime;
                if (light.intensity <= flickerMin)
                    flickerDown = false;
            }
            else
            {
                light.intensity += fadeSpeed * deltaTime;
                if (light.intensity > flickerMax)
                    flickerDown = true;
            }
        }
        else if (light.intensity > 0f && light.enabled && !holdFade)
            light.intensity -= fadeSpeed * deltaTime;
        if (holdFade && holdTime > 0f)
        {
            holdTime -= deltaTime;
            if (holdTime <= 0f)
                holdFade = false;
        }
    }
}

public class EffectMover : MonoBehaviour
{
    public Vector3 rotationSpeed;
    public bool randomizeRotation;
    public bool noRotation;
    public Vector3 moveSpeed;
    public bool move;
    public bool advance;
    public float advanceSpeed = 5f;

    void Start()
    {
        if (randomizeRotation)
            rotationSpeed = new Vector3(Random.Range(-rotationSpeed.x, rotationSpeed.x),
                                        Random.Range(-rotationSpeed.y, rotationSpeed.y),
                                        Random.Range(-rotationSpeed.z, rotationSpeed.z));
    }

    void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        if (!noRotation)
            transform.Rotate(rotationSpeed * deltaTime, Space.Self);
        if (move)
            transform.Translate(moveSpeed * deltaTime, Space.Self);
        if (advance)
            transform.Translate(new Vector3(0f, 0f, advanceSpeed * deltaTime), Space.Self);
    }
}

// Keeps its particles at most maxGap slower than its parent's.
public class ParticleSpeedFollower : MonoBehaviour
{
    public ParticleSystem parentParticles;
    public int maxGap = 10;

    void Start()
    {
        ParticleSystem own = GetComponent<ParticleSystem>();
        parentParticles = transform.parent != null ? transform.parent.GetComponent<ParticleSystem>() : null;
        if (own == null || parentParticles == null)
        {
            Debug.LogWarning("The particle speed follower " + name + " needs its own and its parent's particle system");
            return;
        }
        own.startSpeed = FollowSpeed(parentParticles.startSpeed, own.startSpeed, maxGap);
    }

    public static float FollowSpeed(float parentSpeed, float ownSpeed, int gap)
    {
        if (parentSpeed < ownSpeed)
            return ownSpeed;
        float s = ownSpeed;
        while (parentSpeed - s - gap > 0f)
            s += 1f;
        return s;
    }
}

public class SelfDestructTimer : MonoBehaviour
{
    public float lifetime = 1f;

    void Start()
    {
        Destroy(gameObject, lifetime);
        enabled = false;
    }
}

// Shows the mean frame rate of each interval in the UI text on its object.
public class FrameRateLabel : MonoBehaviour
{
    public float interval = 0.5f;
    public float accumulated;
    public int frames;
    public float timeLeft;
    OrvixEngine.UI.Text label;

    void Start()
    {
        label = GetComponent<OrvixEngine.UI.Text>();
        if (label == null)
        {
            Debug.Log("The frame-rate label needs a text label on its object");
            enabled = false;
            return;
        }
        timeLeft = interval;
    }

    void Update()
    {
        Step(Time.deltaTime, Time.timeScale);
    }

    // A frame of no time has no rate (it would divide by zero): it is not
    // counted at all.
    public void Step(float deltaTime, float timeScale)
    {
        if (deltaTime <= 0f)
            return;
        timeLeft -= deltaTime;
        accumulated += timeScale / deltaTime;
        frames += 1;
        if (timeLeft > 0f)
            return;
        label.text = "Frame rate " + (accumulated / frames).ToString("F1", System.Globalization.CultureInfo.InvariantCulture) + " fps";
        timeLeft = interval;
        accumulated = 0f;
        frames = 0;
    }
}
