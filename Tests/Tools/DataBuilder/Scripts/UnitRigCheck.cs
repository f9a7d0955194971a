using System.Collections.Generic;
using OrvixEngine;

namespace BuilderScripts
{
    // Walks a unit's Animator through its states with time stopped and
    // manual steps, and logs "UNIT RIG OK" or each fault it found.
    public class UnitRigCheck : MonoBehaviour
    {
        public AnimationClip heavyAttack;
        public Animator bare;
        public StateLogger logger;

        int m_Reports;
        int m_LastReportArgument;
        readonly List<string> m_Faults = new List<string>();

        // The Attack clip's event at 0.5.
        void ReportTarget(int argument)
        {
            ++m_Reports;
            m_LastReportArgument = argument;
        }

        void Expect(bool condition, string what)
        {
            if (!condition)
                m_Faults.Add(what);
        }

        static void Step(Animator animator, int steps)
        {
            for (int i = 0; i < steps; ++i)
                animator.Update(0.1f);
        }

        static bool In(Animator animator, string state)
        {
            return animator.GetCurrentAnimatorStateInfo(0).IsName(state);
        }

        void Start()
        {
            Time.timeScale = 0f;
            Animator animator = GetComponent<Animator>();
            Transform arm = transform.Find("arm");

            Expect(animator.cullingMode == AnimatorCullingMode.AlwaysAnimate, "culling mode " + animator.cullingMode);
            Step(animator, 1);
            Expect(In(animator, "Idle"), "starts in Idle");
            // The controller's two state loggers, copied for this Animator; the
            // scene's reference reaches the controller's own, loaded with its fields.
            StateLogger[] loggers = animator.GetBehaviours<StateLogger>();
            Expect(loggers.Length == 2, "two state behaviours: " + loggers.Length);
            Expect(loggers.Length == 2 && loggers[0].label == "Move" && loggers[1].label == "Attack",
                   "the behaviours keep their labels in list order");
            Expect(animator.GetBehaviour<StateLogger>() == loggers[0], "GetBehaviour gives the first");
            Expect(loggers.Length == 2 && loggers[0] != logger, "the Animator plays copies");
            Expect(logger != null && logger.label == "Move", "the referenced behaviour asset keeps its label");

            animator.SetBool("move", true);
            Step(animator, 3);
            Expect(In(animator, "Move"), "move leads to Move");
            Expect(arm.localPosition.x >= 1f, "Move poses the arm: " + arm.localPosition.x);
            animator.SetBool("move", false);
            Step(animator, 3);
            Expect(In(animator, "Idle"), "no move leads back to Idle");
            Expect(arm.localPosition.x <= 0.5f, "Idle poses the arm: " + arm.localPosition.x);

            animator.SetTrigger("attack");
            Step(animator, 1);
            Expect(!animator.GetBool("attack"), "the attack trigger is consumed");
            Step(animator, 1);
            Expect(In(animator, "Attack"), "any state leads to Attack");
            Expect(m_Reports == 0, "no report before 0.5");
            int steps = 0;
            while (In(animator, "Attack") && steps < 30)
            {
                Step(animator, 1);
                ++steps;
            }
            Expect(m_Reports == 1, "ReportTarget fired once: " + m_Reports);
            Expect(m_LastReportArgument == 7, "ReportTarget's argument: " + m_LastReportArgument);
            Expect(In(animator, "Idle"), "exit time 0.9 returns to Idle");
            Expect(steps >= 8 && steps <= 10, "Attack lasted " + steps + " steps");

            animator.SetTrigger("destroy");
            Step(animator, 2);
            Expect(In(animator, "Destroy"), "destroy reaches Destroy");

            var heavy = new AnimatorOverrideController();
            heavy.runtimeAnimatorController = animator.runtimeAnimatorController;
            heavy["Attack"] = heavyAttack;
            animator.runtimeAnimatorController = heavy;
            animator.SetTrigger("attack");
            Step(animator, 2);
            AnimatorStateInfo attack = animator.GetCurrentAnimatorStateInfo(0);
            Expect(attack.IsName("Attack"), "the override plays Attack");
            Expect(Mathf.Abs(attack.length - 2f) < 1e-4f, "the replaced Attack lasts 2 s: " + attack.length);
            Step(animator, 10);
            Expect(In(animator, "Attack"), "a 2-s Attack still runs after 1 s");
            // HeavyAttack raises the arm from 0 to 2 over its 2 s with flat ends.
            float t = animator.GetCurrentAnimatorStateInfo(0).normalizedTime;
            float raised = 2f * (3f * t * t - 2f * t * t * t);
            Expect(t > 0.5f && Mathf.Abs(arm.localPosition.y - raised) < 1e-4f,
                   "HeavyAttack poses the arm: " + arm.localPosition.y + " at " + t);

            animator.Play("Nope", -1, 0f);

            Expect(bare.GetLayerWeight(0) == 1f, "without controller layer 0 weighs 1");
            Expect(bare.GetLayerWeight(1) == 0f, "without controller layer 1 weighs 0");

            if (m_Faults.Count == 0)
                Debug.Log("UNIT RIG OK");
            foreach (string fault in m_Faults)
                Debug.Log("UNIT RIG FAULT: " + fault);
        }
    }
}
