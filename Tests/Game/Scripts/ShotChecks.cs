using System.Collections;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Shots: their hit distance, launch pitch, flight modes and timing, and
    // that every shot lands and ends its action, whatever becomes of its
    // target or its speed.
    public static class ShotChecks
    {
        static ShootObject Fire(int mode, Vector3 from)
        {
            var go = new GameObject("shot");
            go.transform.position = from;
            ShootObject s = go.AddComponent<ShootObject>();
            s.shootMode = mode;
            return s;
        }

        static AttackInstance Blank(Unit attacker, Unit target, float damage)
        {
            var a = new AttackInstance();
            a.attacker = attacker;
            a.target = target;
            a.damage = damage;
            return a;
        }

        static float Pitch(Transform t)
        {
            return Mathf.Asin(t.forward.y) * 57.29578f;
        }

        static ShootObject ContentShot(string path)
        {
            var copy = (GameObject)Object.Instantiate(Resources.Load(path));
            return copy.GetComponent<ShootObject>();
        }

        // The game's shots: the beam has its line, arcs and missiles leave
        // trails that a new shot starts empty.
        public static string ContentShots()
        {
            var expect = new Expect();
            var cases = new[] { new { unit = "Shots/BeamShot", mode = ShootObject.beamMode, lines = 1, trails = 0 },
                                new { unit = "Shots/ArcShot", mode = ShootObject.arcMode, lines = 0, trails = 1 },
                                new { unit = "Shots/MissileShot", mode = ShootObject.missileMode, lines = 0, trails = 1 } };
            foreach (var c in cases)
            {
                ShootObject s = ContentShot(c.unit);
                expect.Equal(c.unit + " mode", c.mode, s.shootMode);
                expect.Equal(c.unit + " lines", c.lines, s.lineRenderers.Count);
                expect.Equal(c.unit + " trails", c.trails, s.trailRenderers.Count);
                foreach (TrailRenderer t in s.trailRenderers)
                    expect.Exact(c.unit + " trail cleared for its first frame", -1f, t.time);
            }
            // The Trooper, the enemy of every level band, fires the beam too.
            foreach (string theme in new[] { "Plains", "Tundra", "Ashland" })
            {
                var trooper = Resources.Load("Enemies/" + theme + "/Trooper") as GameObject;
                Unit u = trooper != null ? trooper.GetComponent<Unit>() : null;
                ShootObject shot = u != null && u.attackEffect != null ? u.attackEffect.GetComponent<ShootObject>() : null;
                expect.True(theme + " Trooper's shot", shot != null && shot.shootMode == ShootObject.beamMode);
            }
            SequenceRig.Turns();
            ShootObject beam = ContentShot("Shots/BeamShot");
            beam.transform.position = new Vector3(0f, 0.5f, 0f);
            beam.Shoot(new Vector3(0f, 0.5f, 4f), null);
            expect.True("the beam's line draws", beam.lineRenderers[0].enabled);
            return expect.Report();
        }

        public static string Thresholds()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            SequenceRig.Turns();
            Unit a = SequenceRig.Fighter("attacker", g[0]);
            Unit t = SequenceRig.Fighter("target", g[6]);
            var cases = new[] { new { radius = 0.05f, threshold = 0.1f }, new { radius = 0.25f, threshold = 0.25f },
                                new { radius = 0.6f, threshold = 0.6f } };
            foreach (var c in cases)
            {
                t.hitRadius = c.radius;
                ShootObject s = Fire(ShootObject.instantMode, a.transform.position);
                s.Shoot(Blank(a, t, 1f));
                expect.Exact("hit radius " + c.radius, c.threshold, s.hitThreshold);
                expect.True("aimed at the unit", s.targetUnit == t);
            }
            ShootObject p = Fire(ShootObject.instantMode, a.transform.position);
            p.hitThreshold = 0.5f;
            p.Shoot(new Vector3(3f, 0f, 0f), null);
            expect.Exact("at a point: 0.1", 0.1f, p.hitThreshold);
            expect.Equal("each shot holds an action", 4, TurnControl.actionsInProgress);
            return expect.Report();
        }

        public static string LaunchPitch()
        {
            var expect = new Expect();
            SequenceRig.Turns();
            var cases = new[] { new { distance = 0.25f, pitch = 15f }, new { distance = 0.5f, pitch = 30f },
                                new { distance = 3f, pitch = 30f } };
            foreach (var c in cases)
            {
                ShootObject s = Fire(ShootObject.arcMode, Vector3.zero);
                expect.Near("launch pitch at " + c.distance, c.pitch, s.LaunchPitch(c.distance), 1e-4f);
                s.Shoot(new Vector3(c.distance, 0f, 0f), null);
                expect.Near("nose up at " + c.distance, c.pitch, Pitch(s.transform), 0.05f);
            }
            return expect.Report();
        }

        public static string StartFlights()
        {
            SequenceRig.Run(Flights);
            return "";
        }

        static IEnumerator Flights(ScenarioRunner r)
        {
            Expect expect = r.expect;
            TestGrid g = TestGrid.Square(3, 3, false);
            SequenceRig.Turns();
            Unit a = SequenceRig.Fighter("attacker", g[0]);
            Unit t = SequenceRig.Fighter("target", g[6]);
            t.hp = 100f;

            // A beam hits beamDuration after it is fired, where it pointed,
            // though its target has moved on.
            ShootObject beam = Fire(ShootObject.beamMode, a.transform.position);
            beam.transform.rotation = Quaternion.LookRotation(Vector3.right);
            beam.beamDuration = 0.3f;
            float fired = Time.time;
            beam.Shoot(Blank(a, t, 1f));
            t.transform.position += new Vector3(0f, 0f, 5f);
            yield return r.Until(() => t.hp < 100f, 2f);
            expect.Near("a beam lands after its duration (frames of 0.02 s)", 0.31f, Time.time - fired, 0.035f);
            expect.Exact("its damage", 99f, t.hp);
            t.transform.position = g[6].GetPos();

            // The action lasts until half a second after the hit.
            float landed = Time.time;
            expect.Equal("held after the hit", 1, TurnControl.actionsInProgress);
            yield return r.Until(() => Time.time - landed >= 0.4f, 1f);
            expect.Equal("still held 0.4 s after", 1, TurnControl.actionsInProgress);
            yield return r.Until(() => Time.time - landed >= 0.56f, 1f);
            expect.Equal("ended 0.5 s after", 0, TurnControl.actionsInProgress);

            // An arc flies straight at its target after 3.5 s.
            ShootObject arc = Fire(ShootObject.arcMode, new Vector3(-5f, 0f, 0f));
            arc.speed = 0.3f;
            Vector3 point = new Vector3(5f, 0f, 0f);
            fired = Time.time;
            arc.Shoot(point, null);
            yield return r.Until(() => Time.time - fired >= 3.3f, 4f);
            float before = Vector3.Angle(arc.transform.forward, point - arc.transform.position);
            yield return r.Until(() => Time.time - fired >= 3.6f, 4f);
            float after = Vector3.Angle(arc.transform.forward, point - arc.transform.position);
            expect.True("still arcing at 3.3 s (" + before + " degrees off)", before > 5f);
            expect.True("straight at 3.6 s (" + after + " degrees off)", after < 1f);
            Object.DestroyImmediate(arc.gameObject);
            TurnControl.actionsInProgress = 0;

            // Shots that cannot move still land, and their actions end.
            ShootObject stillArc = Fire(ShootObject.arcMode, new Vector3(-5f, 0f, 3f));
            stillArc.speed = 0f;
            ShootObject stillMissile = Fire(ShootObject.missileMode, new Vector3(-5f, 0f, -3f));
            stillMissile.speed = 0f;
            fired = Time.time;
            stillArc.Shoot(new Vector3(5f, 0f, 3f), null);
            stillMissile.Shoot(new Vector3(5f, 0f, -3f), null);
            yield return r.UntilQuiet(8f);
            expect.True("a still arc lands", stillArc == null);
            expect.True("a still missile lands", stillMissile == null);
            expect.True("at the time limit", Time.time - fired < 3.5f + 0.5f + 1f + 0.4f);

            // A missile at full speed homes in and lands.
            ShootObject missile = Fire(ShootObject.missileMode, a.transform.position);
            t.hp = 100f;
            missile.Shoot(Blank(a, t, 2f));
            yield return r.UntilQuiet(8f);
            expect.Exact("a missile's damage", 98f, t.hp);

            // A target destroyed in flight: the shot lands at its last point.
            ShootObject orphan = Fire(ShootObject.arcMode, a.transform.position);
            orphan.speed = 1f;
            orphan.Shoot(Blank(a, t, 2f));
            yield return null;
            yield return null;
            g[6].unit = null;
            Object.DestroyImmediate(t.gameObject);
            yield return r.UntilQuiet(8f);
            expect.True("the orphan landed", orphan == null);
            expect.Equal("and its action ended", 0, TurnControl.actionsInProgress);
        }
    }
}
