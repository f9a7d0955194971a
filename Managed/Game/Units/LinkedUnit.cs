using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

namespace Qorm
{
    // A unit that shares its fate with every linked unit of the same tag:
    // damage to one is dealt to all, and the group's destruction effect
    // plays once.
    public class LinkedUnit : Unit
    {
        public static List<LinkedUnit> groupMembers;
        public static object groupLock = new object();
        public static bool groupDeathPlayed = false;

        new void Awake()
        {
            groupMembers = null;
            groupDeathPlayed = false;
            base.Awake();
        }

        void Start()
        {
            isLinked = true;
            lock (groupLock)
            {
                if (groupMembers != null)
                    return;
                groupMembers = new List<LinkedUnit>();
                foreach (GameObject go in GameObject.FindGameObjectsWithTag(gameObject.tag))
                {
                    LinkedUnit member = go.GetComponent<LinkedUnit>();
                    if (member == null)
                        continue;
                    Debug.Log("Linked unit joins its group: " + member.name);
                    groupMembers.Add(member);
                }
            }
        }

        // Members already destroyed take no more damage: their destroyed
        // sequence has run and must not run again.
        public override void ApplyDamage(float damage, bool critical, bool showOverlay, Unit attacker)
        {
            if (groupMembers == null)
            {
                ApplyOwnDamage(damage, critical, showOverlay);
                return;
            }
            foreach (LinkedUnit member in groupMembers.ToArray())
            {
                if (member == null || member.IsDestroyed())
                    continue;
                Debug.Log("Linked damage to " + member.name);
                member.ApplyOwnDamage(damage, critical, showOverlay);
            }
        }

        public void ApplyOwnDamage(float damage, bool critical, bool showOverlay)
        {
            base.ApplyDamage(damage, critical, showOverlay, null);
        }

        public override IEnumerator CreateDestroyedSequence()
        {
            return LinkedDestroyedSequence();
        }

        // Everything runs on the main thread, so the flag alone guards the
        // group's one destruction effect; no lock is held across the wait.
        IEnumerator LinkedDestroyedSequence()
        {
            if (!groupDeathPlayed)
            {
                groupDeathPlayed = true;
                if (destroyedEffect != null)
                    Instantiate(destroyedEffect, GetTargetPoint().position, Quaternion.identity);
                float delay = 0f;
                if (soundComponent != null)
                    delay = soundComponent.PlayDestroy();
                if (animationComponent != null)
                    delay = Mathf.Max(delay, animationComponent.PlayDestroy());
                yield return new WaitForSeconds(delay);
            }
            RaiseUnitDestroyed(this);
            Destroy(thisObject);
        }

        public void LogGroup()
        {
            Debug.Log("Linked unit " + name + " of a group of " + (groupMembers == null ? 0 : groupMembers.Count));
        }
    }
}
