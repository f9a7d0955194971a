using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using Object = OrvixEngine.Object;

namespace Cards
{
    // One card: the bonuses it lends when played, its optional action, and a
    // short eased move to whatever place the hand or the drag gives it.
    public class Card : MonoBehaviour
    {
        public ParticleSystem effect;
        public AudioClip useSound;
        public float effectHeight;
        public bool boostsDamage;
        public bool boostsShield;
        public bool boostsShared;
        public bool hasUseAction;
        public int damageBonus;
        public int sharedBonus;
        public int shieldBonus;
        public int duration;

        [NonSerialized] public int turnsLeft;
        [NonSerialized] public bool moving;
        [NonSerialized] public float moveStartTime;
        [NonSerialized] public Vector3 startPosition;
        [NonSerialized] public Vector3 targetPosition;
        [NonSerialized] public Quaternion startRotation;
        [NonSerialized] public Quaternion targetRotation;
        [NonSerialized] public Vector3 startScale;
        [NonSerialized] public Vector3 targetScale;

        public static float moveDuration = 0.1f;

        protected void Awake()
        {
            InitEffect();
        }

        // The serialized effect is a prefab: the card plays its own instance.
        public void InitEffect()
        {
            if (effect != null)
            {
                effect = (ParticleSystem)Instantiate(effect, transform.position, transform.rotation);
                effect.enableEmission = false;
                effect.transform.parent = transform;
            }
            DontDestroyOnLoad(gameObject);
        }

        public bool BoostsDamage() { return boostsDamage; }
        public bool BoostsShield() { return boostsShield; }
        public bool BoostsShared() { return boostsShared; }
        public int GetDamageBonus() { return damageBonus; }
        public int GetSharedBonus() { return sharedBonus; }
        public int GetShieldBonus() { return shieldBonus; }

        public void MoveTo(Vector3 position, Quaternion rotation, Vector3 scale)
        {
            startPosition = transform.position;
            targetPosition = position;
            startRotation = transform.rotation;
            targetRotation = rotation;
            startScale = transform.localScale;
            targetScale = scale;
            moveStartTime = Time.time;
            moving = true;
        }

        public void StopMoving()
        {
            moving = false;
        }

        void Update()
        {
            if (!moving)
                return;
            float t = Mathf.Min(1f, (Time.time - moveStartTime) / moveDuration);
            StepPosition(t);
            StepRotation(t);
            StepScale(t);
            if (Quaternion.Angle(transform.rotation, targetRotation) <= 0.1f &&
                Vector3.Distance(transform.position, targetPosition) <= 0.001f &&
                Vector3.Distance(transform.localScale, targetScale) <= 0.001f)
                moving = false;
        }

        public void StepPosition(float t) { transform.position = Vector3.Lerp(startPosition, targetPosition, t); }
        public void StepRotation(float t) { transform.rotation = Quaternion.Lerp(startRotation, targetRotation, t); }
        public void StepScale(float t) { transform.localScale = Vector3.Lerp(startScale, targetScale, t); }

        // Usable while a unit acts, or for a selected unit that has not yet
        // finished its turn.
        public virtual bool CanUse()
        {
            if (GameControl.actingUnit != null)
                return true;
            Unit selected = GameControl.selectedUnit;
            if (selected == null)
                return false;
            return !selected.turnDone;
        }

        public virtual void Use()
        {
        }

        public virtual IEnumerator UseAt(Vector3 target)
        {
            GameAudioControl.PlaySound(useSound);
            effect.enableEmission = true;
            effect.transform.parent = null;
            effect.transform.position = target + new Vector3(0f, effectHeight, 0f);
            effect.Play();
            float end = Time.time + effect.duration;
            while (Time.time < end)
                yield return null;
            effect.Stop();
            effect.transform.parent = transform;
        }

        // Places the effect at the middle of the main camera's view, at a depth.
        protected void PlaceEffectInView(float depth)
        {
            Camera view = Camera.main;
            if (view == null)
                return;
            effect.transform.position = view.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, depth));
            effect.transform.parent = view.transform;
        }

        protected static IEnumerator WaitUntilTime(float end)
        {
            while (Time.time < end)
                yield return null;
        }
    }

    // Raises the faction manager's shared counter.
    public class CounterCard : Card
    {
        public int counterValue;

        void Start()
        {
            hasUseAction = true;
        }

        public override void Use()
        {
            Debug.Log("Counter card raises the shared counter by " + counterValue);
            FactionManager.sharedCounter += counterValue;
            SharedCounterLabel.RefreshCounter(false);
        }

        public override IEnumerator UseAt(Vector3 target)
        {
            PlaceEffectInView(2f);
            effect.Play();
            yield return WaitUntilTime(Time.time + effect.duration);
            effect.Stop();
            effect.transform.parent = null;
        }
    }

    // Deals its damage to every unit hostile to the selected unit.
    public class StrikeCard : Card
    {
        public AudioClip strikeSound;
        public int strikeDamage;

        void Start()
        {
            hasUseAction = true;
        }

        public override void Use()
        {
            Unit selected = GameControl.selectedUnit;
            if (selected == null)
                return;
            foreach (Unit u in FactionManager.GetHostileUnits(selected.factionID))
                if (u != null)
                    u.ApplyDamage(strikeDamage, false, false, null);
        }

        public override IEnumerator UseAt(Vector3 target)
        {
            Transform parentAtStart = transform.parent;
            effect.enableEmission = true;
            PlaceEffectInView(20f);
            effect.transform.rotation = Quaternion.FromEulerDegrees(-90f, 0f, 0f);
            GameAudioControl.PlaySound(strikeSound);
            effect.Play();
            float end = Time.time + effect.duration;
            Debug.Log("Strike effect starts at " + Time.time);
            yield return WaitUntilTime(end);
            Debug.Log("Strike effect ends at " + Time.time);
            effect.Stop();
            effect.transform.parent = parentAtStart;
            Debug.Log("Strike effect returned to the card");
        }
    }

    // Lends a shield and selects the faction ability the card stands for.
    public class ShieldAbilityCard : Card
    {
        public int shieldValue;

        void Start()
        {
            hasUseAction = true;
            boostsShield = true;
            shieldBonus = shieldValue;
        }

        public override void Use()
        {
            FactionAbilityManager.SelectAbilityForCard(this);
            FactionAbilityManager.SelectAbility(1);
        }
    }

    // Selects the faction ability the card stands for; useless without a
    // hostile unit to aim it at.
    public class AbilityCard : Card
    {
        void Start()
        {
            hasUseAction = true;
        }

        public override bool CanUse()
        {
            List<Unit> hostiles = FactionManager.GetHostileUnits(FactionManager.GetFirstPlayerFactionID());
            return hostiles.Count > 0;
        }

        public override void Use()
        {
            FactionAbilityManager.SelectAbilityForCard(this);
            FactionAbilityManager.SelectAbility(0);
        }
    }
}
