using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // What the move, attack and shot checks share: units ready to fight on a
    // test grid, a shot template, a turn control that runs (its delayed
    // action ends are coroutines), and a runner for checks that play out over
    // frames at a fixed 1/50 s.
    public static class SequenceRig
    {
        public static TurnControl Turns()
        {
            TurnControl turns = new GameObject("running turns").AddComponent<TurnControl>();
            TurnControl.instance = turns;
            TurnControl.actionsInProgress = 0;
            TurnControl.counterAttacksInProgress = 0;
            return turns;
        }

        // Sure to hit for 5 (no cover, no table, no crit), 10 hit points, no
        // ap costs, facing +x.
        public static Unit Fighter(string name, Tile tile)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.hitChance = 1f;
            u.dodgeChance = 0f;
            u.critChance = 0f;
            u.stunChance = 0f;
            u.silenceChance = 0f;
            u.damageMin = 5f;
            u.hp = 10f;
            u.isAIControlled = true;
            u.tile = tile;
            tile.unit = u;
            u.transform.position = tile.GetPos();
            u.transform.rotation = Quaternion.LookRotation(Vector3.right);
            return u;
        }

        public static void Face(Unit u, Unit other)
        {
            u.transform.rotation = Quaternion.LookRotation(other.transform.position - u.transform.position);
        }

        // An active shot object far off the board (instances of an inactive
        // one would never wake).
        public static GameObject ShotTemplate(int mode)
        {
            var go = new GameObject("shot template");
            go.transform.position = new Vector3(0f, -100f, 0f);
            ShootObject shot = go.AddComponent<ShootObject>();
            shot.shootMode = mode;
            return go;
        }

        public static ScenarioRunner Run(Func<ScenarioRunner, IEnumerator> scenario)
        {
            Time.captureFramerate = 50;
            // The first level hands over to the title after a second: these
            // checks are about their own objects alone.
            var intro = (IntroLoader)OrvixEngine.Object.FindObjectOfType(typeof(IntroLoader));
            if (intro != null)
                OrvixEngine.Object.DestroyImmediate(intro.gameObject);
            ScenarioRunner runner = new GameObject("scenario").AddComponent<ScenarioRunner>();
            ScenarioRunner.current = runner;
            runner.StartCoroutine(runner.Wrap(scenario(runner)));
            return runner;
        }

        public static string Finished()
        {
            ScenarioRunner r = ScenarioRunner.current;
            return r != null && r.done ? "" : "still running at " + Time.time;
        }

        public static string Report()
        {
            ScenarioRunner r = ScenarioRunner.current;
            return r == null ? "no scenario" : r.expect.Report();
        }
    }

    // One shot as the runner saw it in the frame it appeared.
    public sealed class ShotSeen
    {
        public ShootObject shot;
        public float time;
        public bool carriesAttack;
        public float hitThreshold;
    }

    // Runs one scenario coroutine and notes, after every frame's coroutines,
    // each new shot in the scene.
    public class ScenarioRunner : MonoBehaviour
    {
        public static ScenarioRunner current;
        public Expect expect = new Expect();
        public bool done;
        public List<ShotSeen> shots = new List<ShotSeen>();
        public List<GameObject> templates = new List<GameObject>();
        readonly HashSet<int> m_Seen = new HashSet<int>();

        // A scenario may yield another enumerator (UntilQuiet, Until): it runs
        // to its end before the scenario goes on.
        public IEnumerator Wrap(IEnumerator scenario)
        {
            var stack = new Stack<IEnumerator>();
            stack.Push(scenario);
            while (stack.Count > 0)
            {
                IEnumerator top = stack.Peek();
                if (!top.MoveNext())
                {
                    stack.Pop();
                    continue;
                }
                var inner = top.Current as IEnumerator;
                if (inner != null)
                    stack.Push(inner);
                else
                    yield return top.Current;
            }
            done = true;
        }

        void LateUpdate()
        {
            foreach (ShootObject s in FindObjectsOfType<ShootObject>())
            {
                if (templates.Contains(s.gameObject) || !m_Seen.Add(s.GetInstanceID()))
                    continue;
                shots.Add(new ShotSeen { shot = s, time = Time.time, carriesAttack = s.attack != null, hitThreshold = s.hitThreshold });
            }
        }

        // Frames until the turn control has been idle for a whole second, or
        // the limit has passed.
        public IEnumerator UntilQuiet(float limit)
        {
            float start = Time.time;
            float quietSince = Time.time;
            while (Time.time - start < limit)
            {
                if (TurnControl.actionsInProgress != 0 || TurnControl.counterAttacksInProgress != 0)
                    quietSince = Time.time;
                else if (Time.time - quietSince >= 1f)
                    yield break;
                yield return null;
            }
            expect.True("the turn control never came to rest", false);
        }

        public IEnumerator Until(Func<bool> condition, float limit)
        {
            float start = Time.time;
            while (!condition() && Time.time - start < limit)
                yield return null;
        }
    }
}
