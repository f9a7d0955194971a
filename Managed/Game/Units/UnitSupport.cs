using OrvixEngine;

// The unit's support components: animation, sound and particle markers sit
// beside the unit and register themselves in it, so the unit calls them by
// role without knowing whether they exist; the status indicator is one per
// scene and marks stunned units.

// Names of the five roles: the clip names of the shared unit controller and,
// for move, attack, hit and destroy, its parameters (move a bool, the others
// triggers).
public static class UnitAnimationNames
{
    public const string idle = "Idle";
    public const string move = "Move";
    public const string attack = "Attack";
    public const string hit = "Hit";
    public const string destroy = "Destroy";
}

// A handler attached to the target relay on the first child of a unit's
// transform; nothing is attached when the child or its relay is missing.
public sealed class TargetRelayLink
{
    UnitTargetRelay relay;
    System.Action<Qorm.Unit> handler;

    public bool attached { get { return relay != null; } }

    public void Attach(Transform t, System.Action<Qorm.Unit> onTarget)
    {
        Detach();
        if (t == null || t.childCount == 0)
            return;
        relay = t.GetChild(0).GetComponent<UnitTargetRelay>();
        handler = onTarget;
        if (relay != null)
            relay.onTargetReported += handler;
    }

    public void Detach()
    {
        if (relay != null)
            relay.onTargetReported -= handler;
        relay = null;
        handler = null;
    }
}

public class UnitAnimation : MonoBehaviour
{
    public Qorm.Unit unit;
    public GameObject model;
    public Animator animator;
    public AnimationClip idleClip;
    public AnimationClip moveClip;
    public AnimationClip attackClip;
    public AnimationClip hitClip;
    public AnimationClip destroyClip;

    void Awake()
    {
        unit = GetComponent<Qorm.Unit>();
        // Without a model set, the unit's first child is its model, as it is
        // for the target relay.
        if (model == null && transform.childCount > 0)
            model = transform.GetChild(0).gameObject;
        if (unit == null || model == null)
            return;
        animator = model.GetComponent<Animator>();
        if (animator == null)
        {
            Debug.LogWarning("The unit animation of " + name + " finds no animator on its model " + model.name);
            return;
        }
        unit.SetAnimationComponent(this);
        RuntimeAnimatorController shared = animator.runtimeAnimatorController;
        if (shared == null)
        {
            Debug.LogWarning("The animator of " + model.name + " has no controller to override");
            return;
        }
        var overrides = new AnimatorOverrideController();
        overrides.runtimeAnimatorController = shared;
        overrides[UnitAnimationNames.idle] = idleClip;
        overrides[UnitAnimationNames.move] = moveClip;
        overrides[UnitAnimationNames.attack] = attackClip;
        overrides[UnitAnimationNames.hit] = hitClip;
        overrides[UnitAnimationNames.destroy] = destroyClip;
        animator.runtimeAnimatorController = overrides;
    }

    public void PlayMove()
    {
        if (animator != null)
            animator.SetBool(UnitAnimationNames.move, true);
    }

    public void StopMove()
    {
        if (animator != null)
            animator.SetBool(UnitAnimationNames.move, false);
    }

    public float PlayAttack()
    {
        if (animator != null)
            animator.SetTrigger(UnitAnimationNames.attack);
        return attackClip != null ? attackClip.length : 0f;
    }

    public void PlayHit()
    {
        if (animator != null)
            animator.SetTrigger(UnitAnimationNames.hit);
    }

    public float PlayDestroy()
    {
        if (animator != null)
            animator.SetTrigger(UnitAnimationNames.destroy);
        return destroyClip != null ? destroyClip.length : 0f;
    }
}

public class UnitSound : MonoBehaviour
{
    public AudioClip selectSound;
    public AudioClip moveSound;
    public AudioClip attackSound;
    public AudioClip hitSound;
    public AudioClip destroySound;
    readonly TargetRelayLink relay = new TargetRelayLink();

    void Awake()
    {
        Qorm.Unit unit = GetComponent<Qorm.Unit>();
        if (unit != null)
            unit.SetSoundComponent(this);
    }

    void OnEnable() { relay.Attach(transform, OnTargetReported); }
    void OnDisable() { relay.Detach(); }
    public bool IsAttached() { return relay.attached; }

    void OnTargetReported(Qorm.Unit target)
    {
        Play(attackSound);
    }

    static void Play(AudioClip clip)
    {
        if (clip != null)
            GameAudioControl.PlaySound(clip);
    }

    public void PlaySelect() { Play(selectSound); }
    public void PlayMove() { Play(moveSound); }
    public void PlayAttack() { Play(attackSound); }
    public void PlayHit() { Play(hitSound); }

    public float PlayDestroy()
    {
        if (destroySound == null)
            return 0f;
        GameAudioControl.PlaySound(destroySound);
        return destroySound.length;
    }
}

public class UnitMarker : MonoBehaviour
{
    public Qorm.Unit unit;
    public ParticleSystem selectMarker;
    public ParticleSystem targetMarker;
    public float markerHeight = 1.5f;
    readonly TargetRelayLink relay = new TargetRelayLink();

    void Awake()
    {
        unit = GetComponent<Qorm.Unit>();
        if (unit == null)
            return;
        unit.SetMarkerComponent(this);
        // The serialized markers are prefabs: the unit plays its own copies.
        if (targetMarker != null)
            targetMarker = (ParticleSystem)Instantiate(targetMarker, transform.position, Quaternion.identity);
        if (selectMarker != null)
            selectMarker = (ParticleSystem)Instantiate(selectMarker, transform.position, Quaternion.identity);
        if (targetMarker != null)
        {
            targetMarker.transform.parent = unit.transform;
            targetMarker.Stop();
        }
        if (selectMarker != null)
            selectMarker.Stop();
    }

    void OnEnable() { relay.Attach(transform, OnTargetReported); }
    void OnDisable() { relay.Detach(); }
    public bool IsAttached() { return relay.attached; }

    public void OnTargetReported(Qorm.Unit target)
    {
        if (targetMarker == null || target == null)
            return;
        targetMarker.transform.position = target.transform.position + new Vector3(0f, markerHeight, 0f);
        targetMarker.Play();
    }

    public void PlaySelectMarker()
    {
        if (selectMarker != null)
            selectMarker.Play();
    }

    public void StopSelectMarker()
    {
        if (selectMarker != null)
            selectMarker.Stop();
    }

    public void StopTargetMarker()
    {
        if (targetMarker != null)
            targetMarker.Stop();
    }
}

public class StatusIndicator : MonoBehaviour
{
    public static StatusIndicator instance;
    public GameObject indicatorPrefab;

    // Units whose name holds this stand taller: their indicator sits nearer.
    public const string tallUnitNamePart = "Warlord";
    // The message the new indicator receives with its number of turns.
    public const string countMessage = "SetTurns";

    void Awake()
    {
        instance = this;
    }

    void OnDestroy()
    {
        if (instance == this)
            instance = null;
    }

    public static Vector3 Offset(Qorm.Unit unit)
    {
        if (unit.name.Contains(tallUnitNamePart))
            return new Vector3(0.25f, 2.5f, 0f);
        return new Vector3(0.2f, 2.5f, -0.5f);
    }

    public static void Show(Qorm.Unit unit, int turns)
    {
        if (instance == null || unit == null)
            return;
        if (instance.indicatorPrefab == null)
        {
            Debug.LogWarning("The status indicator has no indicator prefab");
            return;
        }
        var shown = (GameObject)Instantiate(instance.indicatorPrefab, unit.transform.position + Offset(unit), Quaternion.identity);
        shown.transform.parent = unit.transform;
        shown.SendMessage(countMessage, turns);
    }
}

// The indicator over a stunned unit: told its turns when it is made, it
// stays while the unit under it is stunned and goes when the stun ends or
// the unit is gone (a stun renewed while it shows keeps the one indicator).
public class StunIndicator : MonoBehaviour
{
    public int turns;
    Qorm.Unit stunned;

    public void SetTurns(int count)
    {
        turns = count;
    }

    void Start()
    {
        stunned = transform.parent != null ? transform.parent.GetComponent<Qorm.Unit>() : null;
    }

    void Update()
    {
        if (stunned == null || !stunned.IsStunned())
            Destroy(gameObject);
    }
}
