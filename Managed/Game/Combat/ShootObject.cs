using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

// The visible shot of an attack: it flies from the muzzle to the target by
// one of four modes (arc, homing missile, beam, instant), counts as an action
// in progress while it flies, and on arrival hands the attack to the target
// and destroys itself. Every flight loop runs once per fixed step.
public class ShootObject : MonoBehaviour
{
    public const int arcMode = 0;
    public const int missileMode = 1;
    public const int beamMode = 2;
    public const int instantMode = 3;

    public int shootMode = 0;
    public float speed = 5f;
    public float beamDuration = 0.5f;
    public float maxShootAngle = 30f;
    public float arcFullRange = 0.5f;
    public float hitThreshold = 0.15f;
    public float instantDelay = 0.25f;
    public bool collectLineRenderers = true;
    public float missileSwerveAngle = 20f;
    public float speedFactor = 1f;
    public GameObject shootEffect;
    public GameObject hitEffect;

    [System.NonSerialized] public Qorm.Unit targetUnit;
    [System.NonSerialized] public Vector3 targetPos;
    [System.NonSerialized] public AttackInstance attack;
    // A shot without such renderers (most) shares one empty list of each,
    // which nothing fills: a shot is made for every volley.
    [System.NonSerialized] public List<LineRenderer> lineRenderers = s_NoLines;
    [System.NonSerialized] public List<TrailRenderer> trailRenderers = s_NoTrails;
    static readonly List<LineRenderer> s_NoLines = new List<LineRenderer>();
    static readonly List<TrailRenderer> s_NoTrails = new List<TrailRenderer>();
    static readonly List<LineRenderer> s_FoundLines = new List<LineRenderer>();
    static readonly List<TrailRenderer> s_FoundTrails = new List<TrailRenderer>();
    [System.NonSerialized] public GameObject cachedGameObject;
    [System.NonSerialized] public Transform cachedTransform;
    // Set by whoever made this copy, to the name the engine gave it (read
    // from the copy, a name is a new string each time); none: read it.
    [System.NonSerialized] public string cloneName;

    string LogName { get { return cloneName ?? name; } }

    // After this long an arc or a missile flies straight at its target; one
    // that cannot move at all (speed 0) arrives then, so the action ends.
    public const float flightTimeLimit = 3.5f;
    public const float hitEndDelay = 0.5f;
    const float positionHitThreshold = 0.1f;
    const float halfPi = 1.5707964f;

    void Awake()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        if (collectLineRenderers)
        {
            GetComponentsInChildren<LineRenderer>(true, s_FoundLines);
            if (s_FoundLines.Count > 0)
                lineRenderers = new List<LineRenderer>(s_FoundLines);
            s_FoundLines.Clear();
        }
        GetComponentsInChildren<TrailRenderer>(true, s_FoundTrails);
        if (s_FoundTrails.Count > 0)
            trailRenderers = new List<TrailRenderer>(s_FoundTrails);
        s_FoundTrails.Clear();
        if (shootEffect != null)
            ObjectPoolManager.New(shootEffect, 2);
        if (hitEffect != null)
            ObjectPoolManager.New(hitEffect, 2);
    }

    // A pooled shot reused elsewhere draws no trail from where it was.
    void OnEnable()
    {
        foreach (TrailRenderer trail in trailRenderers)
            StartCoroutine(ResetTrail(trail));
    }

    IEnumerator ResetTrail(TrailRenderer trail)
    {
        if (trail == null)
            yield break;
        float length = trail.time;
        trail.time = -1f;
        yield return null;
        if (trail != null)
            trail.time = length;
    }

    public void Shoot(Vector3 position, AttackInstance record)
    {
        Debug.Log(LogLine.Begin().Append("Shot ").Append(LogName).Append(" fired at ").AppendVector(position));
        TurnControl.StartAction();
        attack = record;
        targetPos = position;
        hitThreshold = positionHitThreshold;
        StartFlight();
    }

    public void Shoot(AttackInstance record)
    {
        TurnControl.StartAction();
        attack = record;
        targetUnit = record != null ? record.target : null;
        if (targetUnit == null)
        {
            Debug.LogWarning(LogLine.Begin().Append("Shot ").Append(LogName).Append(" fired at no unit: it lands where it is"));
            targetPos = cachedTransform.position;
            hitThreshold = positionHitThreshold;
            StartFlight();
            return;
        }
        Transform point = targetUnit.GetTargetPoint();
        targetPos = point.position;
        Transform parent = point.parent != null ? point.parent : point;
        Debug.Log(LogLine.Begin().Append("Shot ").Append(LogName).Append(" fired at ").Append(parent.name));
        hitThreshold = Mathf.Max(positionHitThreshold, targetUnit.hitRadius);
        if (shootEffect != null)
            ObjectPoolManager.Spawn(shootEffect, cachedTransform.position, cachedTransform.rotation);
        StartFlight();
    }

    void StartFlight()
    {
        if (shootMode == missileMode)
            StartCoroutine(MissileFlight());
        else if (shootMode == beamMode)
            StartCoroutine(BeamFlight());
        else if (shootMode == instantMode)
            StartCoroutine(InstantFlight());
        else
            StartCoroutine(ArcFlight());
    }

    // A target destroyed in flight keeps its last point: the shot still lands
    // and its action still ends.
    void RefreshTarget()
    {
        if (targetUnit != null)
            targetPos = targetUnit.GetTargetPoint().position;
    }

    public void Hit()
    {
        if (hitEffect != null)
            ObjectPoolManager.Spawn(hitEffect, cachedTransform.position, cachedTransform.rotation);
        if (attack != null)
        {
            if (attack.isAbilityAttack)
            {
                if (attack.attacker != null)
                    attack.attacker.CastAbilityOnTarget(attack.abilityID);
            }
            else if (attack.target != null)
                attack.target.ApplyHit(attack);
        }
        TurnControl.EndAction(hitEndDelay);
        Destroy(cachedGameObject);
    }

    // Launch pitch: full from arcFullRange on, less for a nearer target.
    public float LaunchPitch(float distance)
    {
        return Mathf.Min(1f, distance / arcFullRange) * maxShootAngle;
    }

    static WaitForSeconds FixedStep() { return Waits.Seconds(Time.fixedDeltaTime); }

    bool Stuck(float elapsed) { return elapsed >= flightTimeLimit && speed <= 0f; }

    void Land()
    {
        cachedTransform.position = targetPos;
        Hit();
    }

    IEnumerator ArcFlight()
    {
        Transform t = cachedTransform;
        if (shootEffect != null)
            Instantiate(shootEffect, t.position, t.rotation);
        float start = Time.time;
        t.LookAt(targetPos);
        t.Rotate(-LaunchPitch(Vector3.Distance(t.position, targetPos)), 0f, 0f);
        Vector3 startPos = t.position;
        float startPitch = t.eulerAngles.x;
        float minY = Mathf.Min(targetPos.y, startPos.y);
        float total = Vector3.Distance(startPos, targetPos);
        while (true)
        {
            RefreshTarget();
            Vector3 flat = t.position;
            flat.y = minY;
            float remaining = Vector3.Distance(flat, targetPos);
            float d = Vector3.Distance(t.position, targetPos);
            if (d < hitThreshold)
            {
                Hit();
                yield break;
            }
            float elapsed = Time.time - start;
            if (Stuck(elapsed))
            {
                Land();
                yield break;
            }
            Vector3 dir = targetPos - t.position;
            if (elapsed < flightTimeLimit)
            {
                float k = total > 0f ? 1f - Mathf.Min(1f, remaining / total) : 1f;
                if (dir != Vector3.zero)
                {
                    Vector3 look = Quaternion.LookRotation(dir).eulerDegrees;
                    t.rotation = Quaternion.FromEulerDegrees(Mathf.LerpAngle(startPitch, look.x, k), look.y, look.z);
                }
            }
            else if (dir != Vector3.zero)
                t.rotation = Quaternion.LookRotation(dir);
            t.position += t.forward * Mathf.Min(speed * Time.deltaTime, d);
            yield return FixedStep();
        }
    }

    IEnumerator SpeedEaseIn()
    {
        speedFactor = 0.05f;
        float t = 0f;
        while (t < 1f)
        {
            speedFactor = Mathf.Sin(halfPi * Mathf.Sin(halfPi * t));
            t += Time.deltaTime;
            yield return null;
        }
        speedFactor = 1f;
    }

    IEnumerator MissileFlight()
    {
        Transform t = cachedTransform;
        StartCoroutine(SpeedEaseIn());
        float pitch = Random.Range(maxShootAngle / 2f, maxShootAngle);
        float yaw = Random.Range(missileSwerveAngle / 2f, maxShootAngle);
        if (Random.Range(0f, 1f) > 0.5f)
            yaw = -yaw;
        t.LookAt(targetPos);
        Quaternion aim = t.rotation * Quaternion.FromEulerDegrees(-pitch, yaw, 0f);
        float turnRate = Random.Range(4f, 10f);
        float total = Vector3.Distance(t.position, targetPos);
        float expected = speed > 0f ? total / speed : 0f;
        float start = Time.time;
        Vector3 startPos = t.position;
        while (true)
        {
            RefreshTarget();
            float d = Vector3.Distance(t.position, targetPos);
            float elapsed = Time.time - start;
            if (Stuck(elapsed))
            {
                Land();
                yield break;
            }
            Vector3 dir = targetPos - t.position;
            if (elapsed >= flightTimeLimit)
            {
                // A homing turn that never closes in (its factor not
                // positive) would circle for ever: fly straight instead.
                if (dir != Vector3.zero)
                    t.rotation = Quaternion.LookRotation(dir);
            }
            else
            {
                float closing = total - Vector3.Distance(startPos, targetPos);
                float left = speed > 0f ? expected - closing / speed : 0f;
                if (elapsed > left)
                {
                    if (dir != Vector3.zero)
                    {
                        aim = Quaternion.LookRotation(dir);
                        t.rotation = Quaternion.Slerp(t.rotation, aim, (elapsed - left) / (left * d));
                    }
                }
                else
                    t.rotation = Quaternion.Slerp(t.rotation, aim, Time.fixedDeltaTime * turnRate);
            }
            if (d < hitThreshold)
            {
                Hit();
                yield break;
            }
            t.position += t.forward * Mathf.Min(speed * Time.fixedDeltaTime * speedFactor, d);
            yield return FixedStep();
        }
    }

    IEnumerator BeamFlight()
    {
        Transform t = cachedTransform;
        float d = Vector3.Distance(t.position, targetPos);
        Vector3 end = t.position + t.rotation * new Vector3(0f, 0f, d - hitThreshold);
        foreach (LineRenderer line in lineRenderers)
        {
            if (line == null)
                continue;
            line.SetPosition(0, t.position);
            line.SetPosition(1, end);
        }
        yield return Waits.Seconds(beamDuration);
        t.position = end;
        Hit();
    }

    IEnumerator InstantFlight()
    {
        return InstantSteps.Take(this);
    }

    // The steps of InstantFlight: after the shot's delay, if any, it stands
    // just past the target and hits. Most shots fly this way, each a new
    // object, so a finished flight serves the next shot's.
    sealed class InstantSteps : ReusableSteps<InstantSteps>
    {
        const int kStart = 0, kArrive = 1, kDone = 2;

        ShootObject m_Shot;

        public static InstantSteps Take(ShootObject shot)
        {
            InstantSteps steps = TakeSpare();
            steps.m_Shot = shot;
            return steps;
        }

        public override bool MoveNext()
        {
            if (m_Step == kStart && m_Shot.instantDelay > 0f)
            {
                m_Step = kArrive;
                m_Current = Waits.Seconds(m_Shot.instantDelay);
                return true;
            }
            if (m_Step == kDone)
                return false;
            ShootObject shot = m_Shot;
            Transform t = shot.cachedTransform;
            Vector3 dir = (shot.targetPos - t.position).normalized;
            t.position = shot.targetPos + dir * shot.hitThreshold;
            shot.Hit();
            m_Step = kDone;
            m_Shot = null;
            m_Current = null;
            GiveBack();
            return false;
        }
    }
}
