using System.Collections;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // Receives a button's message.
    public class ButtonProbe : MonoBehaviour
    {
        public int pokes;

        public void Poke()
        {
            pokes++;
        }
    }

    // The menus' and the battle's small controls: buttons, pause and
    // resume, game speed, the level objective, followers and relays.
    public static class SceneControlChecks
    {
        public static string TitleAndButtons()
        {
            var expect = new Expect();
            TitleMenu title = new GameObject("title").AddComponent<TitleMenu>();
            IEnumerator start = title.StartGameSequence();
            expect.True("the start sequence waits", start.MoveNext());
            expect.Near("four seconds of fade", 4f, UnitRig.WaitSeconds(start.Current), 1e-6f);

            // The menus' buttons are the UI library's: a click calls the listeners once.
            var probe = new GameObject("probe").AddComponent<ButtonProbe>();
            var button = new GameObject("button", typeof(RectTransform)).AddComponent<Button>();
            button.onClick.AddListener(probe.Poke);
            var click = new PointerEventData(EventSystem.current);
            button.HandlePointerClick(click);
            expect.Equal("clicked once", 1, probe.pokes);
            button.interactable = false;
            button.HandlePointerClick(click);
            expect.Equal("a button that is not interactable calls nothing", 1, probe.pokes);
            return expect.Report();
        }

        // menu > panel > resume button, as the pause menu is built.
        static ResumeButton PauseMenu(out GameObject menu)
        {
            menu = new GameObject("pause menu");
            var panel = new GameObject("panel");
            panel.transform.parent = menu.transform;
            var resume = new GameObject("resume").AddComponent<ResumeButton>();
            resume.transform.parent = panel.transform;
            menu.SetActive(false);
            return resume;
        }

        // The built-in font's material is loaded when first asked for; nothing
        // else has loaded it before.
        public static string BuiltinFontMaterial()
        {
            var e = new Expect();
            Font font = Resources.GetBuiltinResource<Font>("Arial.ttf");
            e.True("the built-in font", font != null);
            if (font == null)
                return e.Report();
            Material material = font.material;
            e.True("its material", material != null);
            e.True("the built-in font material", material == Resources.GetBuiltinResource<Material>("Arial.ttf"));
            return e.Report();
        }

        // A saved texture of a material is loaded when first asked for.
        public static string MaterialTextureLoads()
        {
            var e = new Expect();
            Material material = Resources.GetBuiltinResource<Material>("Arial.ttf");
            e.True("the built-in font material", material != null);
            if (material == null)
                return e.Report();
            Texture texture = material.mainTexture;
            e.True("its saved texture", texture != null);
            e.True("the built-in font texture", texture == Resources.GetBuiltinResource<Texture2D>("Arial.ttf"));
            return e.Report();
        }

        // The help pages: one sprite field per page, stepped through on one image.
        public static string HelpPages()
        {
            var expect = new Expect();
            var viewer = new GameObject("pages").AddComponent<PageViewer>();
            viewer.pageImage = new GameObject("page", typeof(RectTransform)).AddComponent<Image>();
            Texture2D texture = new Texture2D(4, 4);
            Sprite second = Sprite.Create(texture, new Rect(0, 0, 4, 4), Vector2.zero);
            Sprite last = Sprite.Create(texture, new Rect(0, 0, 2, 2), Vector2.zero);
            System.Reflection.FieldInfo secondField = typeof(PageViewer).GetField("pageSprites2");
            System.Reflection.FieldInfo lastField = typeof(PageViewer).GetField("pageSprites14");
            expect.True("fourteen sprite fields", secondField != null && lastField != null &&
                        typeof(PageViewer).GetField("pageSprites15") == null);
            if (secondField == null || lastField == null)
                return expect.Report();
            secondField.SetValue(viewer, second);
            lastField.SetValue(viewer, last);
            viewer.ShowNextPage();
            expect.True("page 2 shows its sprite", viewer.pageImage.sprite == second);
            expect.Equal("on page 2", 2, viewer.currentPage);
            viewer.ShowPreviousPage();
            expect.True("back to page 1, which has no sprite", viewer.pageImage.sprite == null && viewer.currentPage == 1);
            viewer.currentPage = 13;
            viewer.ShowNextPage();
            expect.True("page 14 shows its sprite", viewer.pageImage.sprite == last);
            expect.Equal("on page 14", 14, viewer.currentPage);
            return expect.Report();
        }

        public static string PauseAndResume()
        {
            var expect = new Expect();
            GameObject menu;
            ResumeButton resume = PauseMenu(out menu);
            var pause = new GameObject("pause").AddComponent<PauseButton>();
            pause.pauseMenu = resume.transform.parent.parent;
            Time.timeScale = 1.5f;
            pause.Pause();
            expect.Exact("paused", 0f, Time.timeScale);
            expect.True("the cards let go of nothing", CardManager.inputCaptured);
            expect.True("the menu opens", menu.activeSelf);

            resume.Resume();
            expect.Exact("normal speed, not the speed before", 1f, Time.timeScale);
            expect.False("input free", CardManager.inputCaptured);
            expect.False("the menu closes", menu.activeSelf);

            GameSpeedToggle speed = new GameObject("speed").AddComponent<GameSpeedToggle>();
            speed.fastTimeScale = 3f;
            speed.Toggle();
            pause.Pause();
            resume.Resume();
            expect.Exact("fast mode resumes fast", 3f, Time.timeScale);

            var stray = new GameObject("stray").AddComponent<ResumeButton>();
            stray.Resume();
            expect.Exact("a resume button in no menu still resumes", 3f, Time.timeScale);
            new GameObject("no menu").AddComponent<PauseButton>().Pause();
            expect.Exact("a pause button without a menu still pauses", 0f, Time.timeScale);
            Time.timeScale = 1f;
            return expect.Report();
        }

        public static string SpeedToggle()
        {
            var expect = new Expect();
            GameSpeedToggle speed = new GameObject("speed", typeof(RectTransform)).AddComponent<GameSpeedToggle>();
            speed.buttonImage = speed.gameObject.AddComponent<Image>();
            expect.True("registered", GameSpeedToggle.instance == speed);
            expect.False("normal speed first", GameSpeedToggle.IsFastMode());
            speed.Toggle();
            expect.True("fast", GameSpeedToggle.IsFastMode());
            expect.Exact("at the fast scale", 2f, Time.timeScale);
            expect.True("grey", speed.buttonImage.color == new Color(0.5f, 0.5f, 0.5f, 1f));
            speed.Toggle();
            expect.False("normal again", speed.fastMode);
            expect.Exact("time scale 1", 1f, Time.timeScale);
            expect.True("white", speed.buttonImage.color == Color.white);
            GameSpeedToggle second = new GameObject("second").AddComponent<GameSpeedToggle>();
            expect.True("the first stays registered", GameSpeedToggle.instance == speed && second != speed);
            return expect.Report();
        }

        public static string Objective()
        {
            var expect = new Expect();
            LevelObjective objective = new GameObject("objective").AddComponent<LevelObjective>();
            expect.Equal("last faction standing by default", 2, LevelObjective.GetObjectiveMode());
            expect.Equal("its text", LevelObjective.lastStandingText, LevelObjective.GetObjectiveText());

            FactionManager factions = UnitRig.Factions(1, 1, 0, 0, 0);
            expect.True("one player faction left: met", LevelObjective.IsObjectiveMet(0));
            factions.factions.Add(new Faction { factionID = 1 });
            expect.False("two factions: not yet", LevelObjective.IsObjectiveMet(0));
            factions.factions.RemoveAt(0);
            expect.False("only the enemy left: not met", LevelObjective.IsObjectiveMet(0));

            var target = new GameObject("Beacon");
            objective.objectiveMode = 1;
            objective.objectiveTarget = target;
            expect.Equal("the target's name", LevelObjective.targetObjectiveText + "Beacon", LevelObjective.GetObjectiveText());
            expect.True("the target's ID meets it", LevelObjective.IsObjectiveMet(target.GetInstanceID()));
            expect.Equal("and is kept", target.GetInstanceID(), objective.targetID);
            expect.False("another object does not", LevelObjective.IsObjectiveMet(objective.GetInstanceID()));
            objective.objectiveTarget = null;
            expect.False("no target meets nothing", LevelObjective.IsObjectiveMet(0));
            objective.objectiveMode = 0;
            expect.Equal("the unit's text", LevelObjective.unitObjectiveText, LevelObjective.GetObjectiveText());

            var labelObject = new GameObject("label");
            ObjectivePicker picker = labelObject.AddComponent<ObjectivePicker>();
            picker.objectiveLabel = labelObject.AddComponent<Text>();
            picker.presetTarget = target;
            picker.Pick(2);
            expect.Equal("draw 2: the preset target", 1, objective.objectiveMode);
            expect.True("its object", objective.objectiveTarget == target);
            expect.Equal("shown", LevelObjective.targetObjectiveText + "Beacon", picker.objectiveLabel.text);
            picker.Pick(1);
            expect.Equal("draw 1 without a tagged unit: the last faction standing", 2, objective.objectiveMode);
            expect.Equal("shown", LevelObjective.lastStandingText, picker.objectiveLabel.text);

            Unit marked = UnitRig.MakeUnit("marked");
            marked.gameObject.tag = LevelContent.specialNamePart;
            picker.Pick(1);
            expect.Equal("draw 1 with a tagged unit: that unit", 0, objective.objectiveMode);
            expect.True("is the target", objective.objectiveTarget == marked);
            return expect.Report();
        }

        public static string FollowAndRelay()
        {
            var expect = new Expect();
            var leader = new GameObject("leader");
            leader.transform.position = new Vector3(1f, 2f, 3f);
            FollowTarget follower = new GameObject("follower").AddComponent<FollowTarget>();
            UnitRig.RunMessage(follower, "Update");
            expect.Exact("no target: stays", Vector3.zero, follower.transform.position);
            follower.target = leader.transform;
            UnitRig.RunMessage(follower, "Update");
            expect.Near("above and behind", new Vector3(1f, 4f, 4.5f), follower.transform.position, 1e-5f);

            Unit owner = UnitRig.MakeUnit("owner");
            UnitTargetRelay relay = new GameObject("relay").AddComponent<UnitTargetRelay>();
            relay.transform.parent = owner.transform;
            UnitRig.RunMessage(relay, "Start");
            expect.True("the parent's unit", relay.ownerUnit == owner);
            Unit reported = null;
            relay.onTargetReported += u => reported = u;
            relay.ReportTarget();
            expect.True("no target: nothing reported", reported == null);
            Unit target = UnitRig.MakeUnit("target");
            owner.attackTarget = target;
            relay.ReportTarget();
            expect.True("the attack target reported", reported == target);
            return expect.Report();
        }

        public static string PrefabBrowsing()
        {
            var expect = new Expect();
            PrefabShowcase showcase = new GameObject("showcase").AddComponent<PrefabShowcase>();
            showcase.HandleKeys(true, false, false, true);
            expect.Equal("nothing to browse before the start", -1, showcase.categoryIndex);
            var a = new GameObject("a");
            var b = new GameObject("b");
            var c = new GameObject("c");
            showcase.categoryPrefabs0 = new[] { a, b };
            showcase.categoryPrefabs7 = new[] { c };
            UnitRig.RunMessage(showcase, "Start");
            expect.Equal("the first prefab", "a", showcase.itemName);
            expect.True("shown", showcase.shownInstance != null && showcase.shownInstance != a);
            expect.Equal("the info window's category line", "Category 1, item 0 of 2", showcase.CategoryLine());
            var steps = new[]
            {
                new object[] { false, false, false, true, 0, 1, "b" },
                new object[] { false, false, false, true, 0, 0, "a" },
                new object[] { false, false, true, false, 0, 1, "b" },
                new object[] { true, false, false, false, 1, 0, "" },
                new object[] { false, true, false, false, 0, 0, "a" },
                new object[] { false, true, false, false, 7, 0, "c" },
                new object[] { true, false, false, false, 0, 0, "a" },
                new object[] { true, false, false, true, 1, 0, "" },
            };
            foreach (object[] step in steps)
            {
                GameObject before = showcase.shownInstance;
                showcase.HandleKeys((bool)step[0], (bool)step[1], (bool)step[2], (bool)step[3]);
                string at = "after " + step[0] + step[1] + step[2] + step[3] + ": ";
                expect.Equal(at + "category", (int)step[4], showcase.categoryIndex);
                expect.Equal(at + "item", (int)step[5], showcase.itemIndex);
                expect.Equal(at + "name", (string)step[6], showcase.itemName);
                expect.True(at + "a new instance or none", showcase.shownInstance != before || before == null);
                expect.Equal(at + "shown", (string)step[6] != "", showcase.shownInstance != null);
            }
            expect.Equal("the category's name", "Category 2", showcase.categoryName);
            expect.Equal("an empty category's line", "Category 2, item 0 of 0", showcase.CategoryLine());
            return expect.Report();
        }

        // The camera rig's and the faction manager's editor markers reach
        // the inert gizmo calls whole: nothing raises, and the gizmo colour
        // they set still reads white.
        public static string EditorMarkers()
        {
            var expect = new Expect();
            CameraControl rig = new GameObject("rig").AddComponent<CameraControl>();
            FactionManager manager = new GameObject("factions").AddComponent<FactionManager>();
            var f = new Faction();
            f.colour = Color.red;
            var group = new SpawnGroup();
            group.tiles.Add(new GameObject("spawn").AddComponent<Tile>());
            group.tiles.Add(null);
            f.spawnGroups.Add(group);
            f.deployTiles.Add(new GameObject("deploy").AddComponent<Tile>());
            manager.factions.Add(f);
            manager.factions.Add(null);
            foreach (bool bounds in new[] { true, false })
            {
                rig.showBoundsGizmo = bounds;
                string raised = "";
                try
                {
                    UnitRig.RunMessage(rig, "OnDrawGizmos");
                    UnitRig.RunMessage(manager, "OnDrawGizmos");
                }
                catch (System.Exception e)
                {
                    raised = e.ToString();
                }
                expect.Equal("the markers raise nothing (bounds " + bounds + ")", "", raised);
                expect.True("the gizmo colour reads white", Gizmos.color == Color.white);
            }
            return expect.Report();
        }

        public static string SortingOrder()
        {
            var expect = new Expect();
            SortingOrderSetter setter = new GameObject("sorted").AddComponent<SortingOrderSetter>();
            setter.sortingOrder = 7;
            var own = new GameObject("own").AddComponent<MeshRenderer>();
            own.transform.parent = setter.transform;
            var holder = new GameObject("holder");
            holder.transform.parent = setter.transform;
            var inner = new GameObject("inner").AddComponent<MeshRenderer>();
            inner.transform.parent = holder.transform;
            var bare = new GameObject("bare");
            bare.transform.parent = setter.transform;
            new GameObject("no renderer").transform.parent = bare.transform;
            UnitRig.RunMessage(setter, "Start");
            expect.Equal("a child's renderer", 7, own.sortingOrder);
            expect.Equal("the first grandchild's", 7, inner.sortingOrder);
            return expect.Report();
        }
    }
}
