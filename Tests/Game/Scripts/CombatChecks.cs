using System.Collections.Generic;
using OrvixEngine;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Cover, chances, damage and the draws of an attack record. Units stand
    // on a 3 x 3 square grid (tile i = x * 3 + z at (x - 1, 0, z - 1)) with
    // every stat an attack reads set to a plain value.
    public static class CombatChecks
    {
        static CoverInfo Cover(float angle, int type)
        {
            var c = new CoverInfo();
            c.angle = angle;
            c.type = type;
            return c;
        }

        static Tile TileAt(Vector3 position)
        {
            Tile t = UnitRig.MakeTile("tile");
            t.transform.position = position;
            return t;
        }

        static Vector3 Towards(float degrees)
        {
            float r = degrees * 0.017453292f;
            return new Vector3(Mathf.Cos(r), 0f, Mathf.Sin(r));
        }

        static GameObject Block(Vector3 centre, int layer)
        {
            var go = new GameObject("block");
            go.layer = layer;
            go.transform.position = centre;
            go.AddComponent<BoxCollider>().size = new Vector3(0.2f, 1f, 0.2f);
            return go;
        }

        public static string CoverList()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Block(new Vector3(0.5f, 0f, 0f), LayerRegistry.GetFullCoverLayer());
            Block(new Vector3(0f, 0f, -0.5f), LayerRegistry.GetHalfCoverLayer());
            Block(new Vector3(-0.9f, 0f, 0f), LayerRegistry.GetFullCoverLayer()); // beyond 0.75 of a step
            Block(new Vector3(0f, 0f, 0.5f), 0);                                   // not a cover layer
            g[4].covers.Add(Cover(45f, 2));
            CoverSystem.BuildCoverList(g[4]);
            List<CoverInfo> covers = g[4].covers;
            expect.Equal("two covers, the old list replaced", 2, covers.Count);
            foreach (CoverInfo c in covers)
            {
                if (c.angle == 0f)
                {
                    expect.Equal("full toward +x", 2, c.type);
                    expect.Near("marker at 0.4 of the reach", new Vector3(0.3f, 0f, 0f), c.overlayPosition, 1e-5f);
                    expect.Near("marker across the direction", 0f,
                                Quaternion.Angle(Quaternion.FromEulerDegrees(0f, 90f, 0f), c.overlayRotation), 0.1f);
                }
                else
                {
                    expect.Exact("half toward -z", 270f, c.angle);
                    expect.Equal("half cover", 1, c.type);
                }
            }

            TestGrid.Hex(3, 3);
            Tile centre = TileAt(new Vector3(20f, 0f, 0f));
            Tile side = TileAt(centre.GetPos() + Towards(30f));
            centre.neighbours = new TileNode(centre);
            centre.neighbours.openNeighbours.Add(side);
            Block(centre.GetPos() + Towards(30f) * 0.5f, LayerRegistry.GetHalfCoverLayer());
            CoverSystem.BuildCoverList(centre);
            expect.Equal("one cover on hex", 1, centre.covers.Count);
            if (centre.covers.Count == 1)
            {
                expect.Exact("rounded angle", 30f, centre.covers[0].angle);
                expect.Near("marker at 0.35 of the reach on hex", centre.GetPos() + Towards(30f) * 0.75f * 0.35f,
                            centre.covers[0].overlayPosition, 1e-4f);
                expect.Near("a slanted edge's own rotation", 0f,
                            Quaternion.Angle(Quaternion.FromEulerDegrees(0f, 60f, 0f), centre.covers[0].overlayRotation), 0.1f);
            }
            return expect.Report();
        }

        public static string CoverType()
        {
            var expect = new Expect();
            TestGrid.Hex(2, 2);
            Tile target = TileAt(Vector3.zero);
            target.covers.Add(Cover(30f, 1));
            expect.Equal("a cover at 30 counts for 90", 1, CoverSystem.GetCoverType(TileAt(Towards(90f)), target));
            expect.Equal("not for 150", 0, CoverSystem.GetCoverType(TileAt(Towards(150f)), target));
            target.covers.Clear();
            target.covers.Add(Cover(330f, 2));
            expect.Equal("330 does not count for 30: no wrap", 0, CoverSystem.GetCoverType(TileAt(Towards(30f)), target));
            expect.Equal("but for 270", 2, CoverSystem.GetCoverType(TileAt(Towards(270f)), target));

            TestGrid g = TestGrid.Square(3, 3, false);
            Tile east = g[7];
            g[4].covers.Add(Cover(0f, 2));
            g[4].covers.Add(Cover(0f, 1));
            expect.Equal("a full cover wins at once", 2, CoverSystem.GetCoverType(east, g[4]));
            g[4].covers.Clear();
            g[4].covers.Add(Cover(0f, 1));
            g[4].covers.Add(Cover(90f, 2));
            expect.Equal("90 degrees off does not count", 1, CoverSystem.GetCoverType(east, g[4]));
            g.manager.gridType = 5;
            expect.Equal("another grid type faces 0", 1, CoverSystem.GetCoverType(g[5], g[4]));
            return expect.Report();
        }

        public static string Chances()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            g.control.enableCover = true;
            Unit attacker = SequenceRig.Fighter("attacker", g[7]);
            Unit target = SequenceRig.Fighter("target", g[4]);
            attacker.critChance = 0.1f;
            target.dodgeChance = 0.1f;

            g[4].covers.Add(Cover(0f, 1));
            var a = new AttackInstance(attacker, target, false);
            expect.Near("half cover", 0.65f, a.hitChance, 1e-6f);
            expect.Equal("cover type", 1, a.coverType);
            expect.Near("no crit bonus in cover", 0.1f, a.critChance, 1e-6f);
            expect.True("processed", a.processed);

            g[4].covers[0].type = 2;
            expect.Near("full cover", 0.15f, new AttackInstance(attacker, target, false).hitChance, 1e-6f);
            target.dodgeChance = 0.5f;
            expect.Exact("clamped at 0", 0f, new AttackInstance(attacker, target, false).hitChance);
            target.dodgeChance = -1f;
            expect.Exact("clamped at 1", 1f, new AttackInstance(attacker, target, false).hitChance);
            target.dodgeChance = 0.1f;

            g[4].covers.Clear();
            expect.Near("exposed: +0.3 crit", 0.4f, new AttackInstance(attacker, target, false).critChance, 1e-6f);
            g[4].covers.Add(Cover(0f, 2));
            g.control.enableCover = false;
            a = new AttackInstance(attacker, target, false);
            expect.Equal("cover off: type 0", 0, a.coverType);
            expect.Exact("cover off: no penalty", 0.9f, a.hitChance);
            expect.Near("cover off: no bonus", 0.1f, a.critChance, 1e-6f);

            attacker.stunChance = 0.7f;
            target.stunAvoidance = 0.2f;
            attacker.silenceChance = 0.3f;
            target.silenceAvoidance = 0.5f;
            target.critAvoidance = 0.05f;
            a = new AttackInstance(attacker, target, false);
            expect.Near("stun less avoidance", 0.5f, a.stunChance, 1e-6f);
            expect.Exact("silence clamped", 0f, a.silenceChance);
            expect.Near("crit less avoidance", 0.05f, a.critChance, 1e-6f);

            attacker.hitChance = 0.2f;
            a.Process();
            expect.Near("a second Process does nothing", 0.9f, a.hitChance, 1e-6f);
            return expect.Report();
        }

        // The target at the centre faces +x; attackers around it.
        public static string Flanking()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, true);
            g.control.enableFlanking = true;
            Unit target = SequenceRig.Fighter("target", g[4]);
            target.transform.rotation = Quaternion.LookRotation(Vector3.right);
            var cases = new[]
            {
                new { tile = 1, angle = 120f, flanks = true, what = "straight behind" },
                new { tile = 0, angle = 120f, flanks = true, what = "45 degrees off the back" },
                new { tile = 3, angle = 120f, flanks = false, what = "from the side" },
                new { tile = 7, angle = 120f, flanks = false, what = "from the front" },
                new { tile = 1, angle = 200f, flanks = false, what = "angle 200 never flanks" },
                new { tile = 1, angle = 180f, flanks = false, what = "angle 180 never flanks" },
                new { tile = 0, angle = 150f, flanks = false, what = "45 off with angle 150 (limit 30)" },
            };
            foreach (var c in cases)
            {
                g.control.flankingAngle = c.angle;
                Unit attacker = SequenceRig.Fighter("attacker", g[c.tile]);
                expect.Equal(c.what, c.flanks, new AttackInstance(attacker, target, false).flanked);
                g[c.tile].unit = null;
                Object.DestroyImmediate(attacker.gameObject);
            }
            g.control.enableFlanking = false;
            Unit behind = SequenceRig.Fighter("attacker", g[1]);
            expect.False("flanking off", new AttackInstance(behind, target, false).flanked);
            return expect.Report();
        }

        static ArmourType Armour(params float[] modifiers)
        {
            var a = new ArmourType();
            a.modifiers.AddRange(modifiers);
            return a;
        }

        static void Table(int damageTypes, params ArmourType[] armour)
        {
            DamageTable.GetArmourTypeList().Clear();
            DamageTable.GetArmourTypeList().AddRange(armour);
            DamageTable.GetDamageTypeList().Clear();
            for (int i = 0; i < damageTypes; i++)
                DamageTable.GetDamageTypeList().Add(new DamageType());
        }

        public static string Multipliers()
        {
            var expect = new Expect();
            Table(0);
            expect.Exact("empty table", 1f, DamageTable.GetMultiplier(0, 0));
            Table(2, Armour(0.5f, 2f), Armour(3f, 4f));
            expect.Exact("entry", 4f, DamageTable.GetMultiplier(1, 1));
            expect.Exact("armour past the end", 1f, DamageTable.GetMultiplier(2, 0));
            expect.Exact("damage past the end", 1f, DamageTable.GetMultiplier(0, 2));
            expect.Exact("negative reads 0", 0.5f, DamageTable.GetMultiplier(-1, -7));
            Table(3, Armour(0.5f, 2f));
            expect.Exact("a short list leaves the damage", 1f, DamageTable.GetMultiplier(0, 2));
            expect.True("an armour type", DamageTable.GetArmourType(0) != null);
            expect.True("none past the end", DamageTable.GetArmourType(1) == null);
            expect.True("no negative damage type", DamageTable.GetDamageType(-1) == null);
            expect.True("no catalogue in the game's resources", DamageTableCatalogue.Load() == null);
            DamageTable.Init();
            expect.Equal("Init without a catalogue keeps the table", 1, DamageTable.GetArmourTypeList().Count);
            Table(0);
            return expect.Report();
        }

        public static string Damage()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Unit attacker = SequenceRig.Fighter("attacker", g[7]);
            Unit target = SequenceRig.Fighter("target", g[4]);
            Table(1, Armour(0.5f));
            var cases = new[] { new { min = 5f, damage = 2 }, new { min = 7f, damage = 4 }, new { min = 3f, damage = 2 } };
            foreach (var c in cases)
            {
                attacker.damageMin = c.min;
                var rec = new AttackInstance();
                expect.Equal("half to even from " + c.min, c.damage, AttackInstance.GetDamage(g[7], g[4], false, false, rec));
                expect.Exact("table multiplier kept", 0.5f, rec.damageTableMultiplier);
            }
            Table(0);

            attacker.damageMin = 5f;
            g[7].terrainBonusB = 2f;
            expect.Equal("the tile's attack bonus", 7, AttackInstance.GetDamage(g[7], g[4], false, false, null));
            g[7].terrainBonusB = 0f;
            g[7].terrainBonusA = 3f;
            AttackInstance.GetDamage(g[7], g[4], false, false, null);
            expect.Exact("the preset clears A when B is 0", 0f, g[7].terrainBonusA);

            g.control.flankingBonus = 0.5f;
            g.control.counterDamageMultiplier = 2f;
            attacker.flankingBonus = 0.25f;
            target.flankedModifier = 0.5f;
            var flank = new AttackInstance();
            expect.Equal("flanked: 5 x 1.25", 6, AttackInstance.GetDamage(g[7], g[4], true, false, flank));
            expect.Exact("flanking multiplier kept", 1.25f, flank.flankingMultiplier);
            var counter = new AttackInstance();
            expect.Equal("a counter: 5 x 2, no flanking", 10, AttackInstance.GetDamage(g[7], g[4], true, true, counter));
            expect.Exact("no flanking multiplier for a counter", 1f, counter.flankingMultiplier);
            g.control.counterDamageMultiplier = 1f;
            expect.Equal("not flanked", 5, AttackInstance.GetDamage(g[7], g[4], false, false, null));
            expect.Equal("no unit on the target tile: none", 0, AttackInstance.GetDamage(g[7], g[0], false, false, null));

            // A critical multiplies the rounded damage: 2 x 1.5, not 2.5 x 1.5.
            Table(1, Armour(0.5f));
            attacker.critChance = 1f;
            attacker.critMultiplier = 1.5f;
            var crit = new AttackInstance(attacker, target, false);
            crit.Resolve();
            expect.True("critical", crit.critical);
            expect.Exact("critical of the rounded value", 3f, crit.damage);
            Table(0);
            attacker.critChance = 0f;

            target.hp = 5f;
            var exact = new AttackInstance(attacker, target, false);
            exact.Resolve();
            expect.Exact("damage", 5f, exact.damage);
            expect.False("hp equal to the damage is not destroyed", exact.destroyed);
            target.hp = 4.5f;
            var more = new AttackInstance(attacker, target, false);
            more.Resolve();
            expect.True("hp below the damage is", more.destroyed);

            attacker.stunChance = 1f;
            attacker.stunDuration = 2;
            attacker.silenceChance = 1f;
            attacker.silenceDuration = 3;
            var status = new AttackInstance(attacker, target, false);
            status.Resolve();
            expect.True("stunned", status.stunned && status.stunDuration == 2);
            expect.True("silenced", status.silenced && status.silenceDuration == 3);
            return expect.Report();
        }

        static float[] SeededDraws(int seed, int count)
        {
            Random.seed = seed;
            var d = new float[count];
            for (int i = 0; i < count; i++)
                d[i] = Random.Range(0f, 1f);
            Random.seed = seed;
            return d;
        }

        public static string Draws()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Unit attacker = SequenceRig.Fighter("attacker", g[7]);
            Unit target = SequenceRig.Fighter("target", g[4]);

            // A hit draws hit, crit, stun and silence, in that order: chances
            // just above the crit and silence draws and just below the stun draw.
            float[] d = SeededDraws(4242, 6);
            attacker.critChance = Mathf.Min(1f, d[1] + 1e-4f);
            attacker.stunChance = Mathf.Max(0f, d[2] - 1e-4f);
            attacker.silenceChance = Mathf.Min(1f, d[3] + 1e-4f);
            var hit = new AttackInstance(attacker, target, false);
            hit.Resolve();
            expect.False("a hit", hit.missed);
            expect.True("crit from the second draw", hit.critical);
            expect.False("no stun from the third", hit.stunned);
            expect.True("silence from the fourth", hit.silenced);
            expect.Exact("four draws taken", d[4], Random.Range(0f, 1f));

            d = SeededDraws(99, 3);
            attacker.hitChance = d[0] - 1e-4f;
            var miss = new AttackInstance(attacker, target, false);
            miss.Resolve();
            expect.True("a miss", miss.missed);
            expect.Exact("a miss draws the hit only", d[1], Random.Range(0f, 1f));
            expect.Exact("a miss deals nothing", 0f, miss.damage);

            d = SeededDraws(7, 3);
            var ability = new AttackInstance(attacker, 2, 0.5f);
            expect.Equal("an ability record draws at creation", d[0] > 0.5f, ability.missed);
            expect.Exact("one draw", d[1], Random.Range(0f, 1f));
            expect.Equal("the ability index", 2, ability.abilityID);
            expect.True("no target", ability.target == null && !ability.processed);

            // Resolve twice: nothing changes, nothing more is drawn.
            attacker.hitChance = 1f;
            var once = new AttackInstance(attacker, target, false);
            once.Resolve();
            float damage = once.damage;
            d = SeededDraws(11, 2);
            target.hp = 0.5f;
            once.Resolve();
            expect.Exact("no draw on a second Resolve", d[0], Random.Range(0f, 1f));
            expect.Exact("same damage", damage, once.damage);
            expect.False("not destroyed afterwards", once.destroyed);
            return expect.Report();
        }

        public static string AbilityRecords()
        {
            var expect = new Expect();
            TestGrid g = TestGrid.Square(3, 3, false);
            Unit attacker = SequenceRig.Fighter("attacker", g[7]);
            Unit target = SequenceRig.Fighter("target", g[4]);
            Random.seed = 5;
            int missed = 0;
            for (int i = 0; i < 200; i++)
            {
                var a = new AttackInstance(attacker, 0, float.PositiveInfinity);
                a.Resolve();
                if (a.missed)
                    missed++;
            }
            expect.Equal("an infinite chance never misses", 0, missed);

            var never = new AttackInstance(attacker, 0, -1f);
            expect.True("a negative chance always misses", never.missed);
            never.Resolve();
            expect.False("and a miss on Resolve leaves it unresolved", never.resolved);

            var later = new AttackInstance(attacker, 1, float.PositiveInfinity);
            later.Resolve();
            expect.True("resolved without a target", later.resolved);
            expect.Exact("nothing to damage", 0f, later.damage);
            later.SetTarget(target);
            expect.True("a target processes it", later.processed);
            expect.True("the target is kept", later.target == target);
            return expect.Report();
        }
    }
}
