using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // UI objects as the battle canvas holds them, made by hand.
    public static class ScreenRig
    {
        public static GameObject UI(string name, Transform parent)
        {
            var go = new GameObject(name, typeof(RectTransform), typeof(CanvasRenderer));
            if (parent != null)
                go.transform.SetParent(parent, false);
            return go;
        }

        public static Text Label(string name, Transform parent)
        {
            return UI(name, parent).AddComponent<Text>();
        }

        // A button with its icon and label children, under a frame.
        public static ButtonView Button(string name, Transform parent)
        {
            GameObject root = UI(name, parent);
            root.AddComponent<Image>();
            root.AddComponent<Button>();
            UI(ButtonView.iconChildName, root.transform).AddComponent<Image>();
            Label(ButtonView.labelChildName, root.transform);
            return new ButtonView(root);
        }

        public static UnitAbility Ability(string name, int useLimit, int useCount)
        {
            var a = new UnitAbility();
            a.name = name;
            a.useLimit = useLimit;
            a.useCount = useCount;
            a.cost = 1f;
            return a;
        }

        public static Unit UnitWithAbilities(string name, int count)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.unitName = name;
            u.ap = 10f;
            for (int i = 0; i < count; i++)
            {
                UnitAbility a = Ability(name + " ability " + i, -1, 0);
                a.SetOwner(u);
                u.abilities.Add(a);
            }
            return u;
        }

        public static Camera MainCamera()
        {
            if (Camera.main != null)
                return Camera.main;
            var go = new GameObject("main camera");
            go.tag = "MainCamera";
            Camera cam = go.AddComponent<Camera>();
            go.transform.position = new Vector3(0f, 10f, -10f);
            go.transform.rotation = Quaternion.LookRotation(new Vector3(0f, -1f, 1f));
            return cam;
        }

        public static MessageFeed Feed()
        {
            GameObject frame = UI("feed", null);
            Text line = Label("line", frame.transform);
            line.transform.localPosition = new Vector3(10f, 100f, 0f);
            frame.SetActive(false);
            MessageFeed feed = frame.AddComponent<MessageFeed>();
            feed.template = line.gameObject;
            frame.SetActive(true);
            return feed;
        }

        public static PerkManager Perks(int count, int currency)
        {
            var go = new GameObject("perks");
            go.SetActive(false);
            PerkManager m = go.AddComponent<PerkManager>();
            for (int i = 0; i < count; i++)
                m.perkList.Add(new Perk { ID = 100 + i, name = "perk " + i, cost = 2 });
            m.currency = currency;
            PerkManager.instance = m;
            return m;
        }
    }

    // The battle screen's panels: HUD, fader, bars, overlays, hover and stats
    // panels, deployment panel, message feed, perk menu, pause and game over.
    public static class ScreenChecks
    {
        static BattleHUD MakeHud(out GameObject detail)
        {
            GameObject root = ScreenRig.UI("hud", null);
            root.SetActive(false);
            BattleHUD hud = root.AddComponent<BattleHUD>();
            hud.unitIcon = ScreenRig.UI("icon", root.transform).AddComponent<Image>();
            hud.unitHPText = ScreenRig.Label("hp", root.transform);
            hud.unitDamageText = ScreenRig.Label("damage", root.transform);
            hud.unitShieldText = ScreenRig.Label("shield", root.transform);
            hud.hoverHPText = ScreenRig.Label("hover hp", root.transform);
            hud.hoverDamageText = ScreenRig.Label("hover damage", root.transform);
            hud.hoverShieldText = ScreenRig.Label("hover shield", root.transform);
            detail = ScreenRig.UI("detail", root.transform);
            detail.AddComponent<UnitInfoView>();
            hud.unitDetailObject = detail;
            hud.moveHintPanel = ScreenRig.UI("move hint", root.transform);
            hud.moveHintPanel.SetActive(false);
            ScreenRig.Button("end turn", root.transform).rootObject.name = "end turn";
            hud.endTurnButton = root.transform.Find("end turn").gameObject;
            root.SetActive(true);
            UnitRig.RunMessage(hud, "Start");
            return hud;
        }

        public static string Hud()
        {
            var expect = new Expect();
            UnitRig.Control();
            GameObject detail;
            BattleHUD hud = MakeHud(out detail);
            expect.True("registered", BattleHUD.instance == hud);
            expect.False("no unit: values hidden", hud.unitHPText.enabled);
            expect.False("no unit: end turn off", hud.endTurnButton.GetComponent<Selectable>().interactable);

            Unit done = UnitRig.MakeUnit("done");
            done.hp = 7f;
            done.damageMin = 3f;
            done.turnDone = true;
            Tile tile = UnitRig.MakeTile("tile");
            tile.terrainBonusA = 2f;
            tile.terrainBonusB = 1.5f;
            done.tile = tile;
            BattleHUD.ShowUnitInfo(done);
            expect.True("values shown", hud.unitHPText.enabled && hud.unitIcon.enabled);
            expect.Equal("hit points", "7", hud.unitHPText.text);
            expect.Equal("damage with the tile's bonus", (done.GetDamageMinWithCards() + 1.5f).ToString(), hud.unitDamageText.text);
            expect.Equal("shield with the tile's bonus", (done.GetShield() + 2f).ToString(), hud.unitShieldText.text);
            expect.False("turn done: the detail stays hidden", detail.activeSelf);
            expect.True("end turn on", hud.endTurnButton.GetComponent<Selectable>().interactable);

            done.turnDone = false;
            BattleHUD.ShowUnitInfo(done);
            expect.True("a unit still to act opens the detail", detail.activeSelf);
            expect.True("and the detail shows it", detail.GetComponent<UnitInfoView>().shownUnit == done);

            BattleHUD.ShowHoverInfo(done);
            expect.Equal("hover damage is whole", "4", hud.hoverDamageText.text);
            BattleHUD.ShowHoverInfo(null);
            expect.Equal("hover cleared", "", hud.hoverHPText.text);

            UnitRig.RunMessage(hud, "OnUnitMoved");
            expect.True("move hint shown", hud.moveHintPanel.activeSelf);
            BattleHUD.HideMoveHint();
            UnitRig.RunMessage(hud, "OnUnitMoved");
            expect.False("the move hint shows once per HUD", hud.moveHintPanel.activeSelf);
            return expect.Report();
        }

        // --- Frames -----------------------------------------------------------------------

        public static string StartHudGameOver()
        {
            SequenceRig.Run(HudGameOverFrames);
            return "";
        }

        static IEnumerator HudGameOverFrames(ScenarioRunner r)
        {
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            GameObject detail;
            BattleHUD hud = MakeHud(out detail);
            GameObject screen = ScreenRig.UI("game over", null);
            screen.SetActive(false);
            GameOverScreen over = screen.AddComponent<GameOverScreen>();
            over.resultText = ScreenRig.Label("result", screen.transform);
            screen.SetActive(true);
            r.expect.False("the game-over screen starts hidden", screen.activeSelf || GameOverScreen.isOn);
            float start = Time.time;
            hud.StartCoroutine(hud.GameOverSequence(0));
            yield return r.Until(() => screen.activeSelf, 3f);
            r.expect.Near("shown two seconds after the game over", 2f, Time.time - start, 0.05f);
            r.expect.Equal("the sole player faction won", GameOverScreen.victoryText, over.resultText.text);
        }

        static ScreenFader Fader(out List<Graphic> cover, out Text banner, out Graphic holder)
        {
            GameObject root = ScreenRig.UI("fader", null);
            root.SetActive(false);
            ScreenFader fader = root.AddComponent<ScreenFader>();
            cover = new List<Graphic>();
            for (int i = 0; i < 2; i++)
            {
                Image g = ScreenRig.UI("cover " + i, root.transform).AddComponent<Image>();
                g.color = new Color(0.2f, 0.3f, 0.4f, 0f);
                g.enabled = false;
                cover.Add(g);
            }
            fader.fadeGraphics = new List<Graphic>(cover);
            banner = ScreenRig.Label("banner", root.transform);
            banner.transform.localPosition = new Vector3(300f, -200f, 0f);
            holder = ScreenRig.UI("holder", root.transform).AddComponent<Image>();
            holder.transform.localPosition = new Vector3(0f, 100f, 0f);
            fader.bannerText = banner;
            fader.bannerHolder = holder;
            root.SetActive(true);
            return fader;
        }

        public static string StartFaderFrames()
        {
            SequenceRig.Run(FaderFrames);
            return "";
        }

        static IEnumerator FaderFrames(ScenarioRunner r)
        {
            GameControl control = UnitRig.Control();
            List<Graphic> cover;
            Text banner;
            Graphic holder;
            ScreenFader fader = Fader(out cover, out banner, out holder);
            control.pendingTaskCount = 0;
            UnitRig.RaiseControlEvent("onLevelCleared");
            r.expect.Equal("the cover holds a task", 1, control.pendingTaskCount);
            r.expect.True("the cover graphics are on", cover[0].enabled && cover[1].enabled);
            float start = Time.time;
            yield return r.Until(() => control.pendingTaskCount == 0, 2f);
            r.expect.Near("released when the cover completes", 0.5f, Time.time - start, 0.05f);
            r.expect.Exact("opaque", 1f, cover[0].color.a);
            r.expect.Exact("every graphic", 1f, cover[1].color.a);
            r.expect.Exact("colour kept", 0.3f, cover[1].color.g);

            // Uncover: the banner moves 0.5 s after FadeIn, once.
            ScreenFader.ShowLevelBanner();
            r.expect.True("the banner text is on", banner.enabled && banner.text.Length > 0);
            start = Time.time;
            ScreenFader.FadeIn();
            yield return r.Until(() => banner.transform.parent == holder.transform, 2f);
            r.expect.Near("the banner moves after the uncover", 0.5f, Time.time - start, 0.05f);
            r.expect.Equal("at the banner size", ScreenFader.bannerFontSize, banner.fontSize);
            r.expect.True("unscheduled again", float.IsPositiveInfinity(fader.bannerTime));
            yield return r.Until(() => Vector3.Distance(banner.transform.localPosition, Vector3.zero) <= 0.01f, 3f);
            r.expect.True("it slides to the centre of its panel", Vector3.Distance(banner.transform.localPosition, Vector3.zero) <= 0.01f);
            r.expect.False("uncovered graphics are off", cover[0].enabled || cover[1].enabled);
            r.expect.Exact("and clear", 0f, cover[0].color.a);

            // A cover whose scene duration is negative completes at once: its
            // progress would never reach 1 and would hold the task, and so the
            // next level, for good.
            fader.fadeOutDuration = -1f;
            UnitRig.RaiseControlEvent("onLevelCleared");
            yield return null;
            yield return null;
            r.expect.Equal("a negative cover time still releases its task", 0, control.pendingTaskCount);
            r.expect.Exact("covered", 1f, cover[0].color.a);
        }

        public static string StartDeploymentUncover()
        {
            SequenceRig.Run(DeploymentUncoverFrames);
            return "";
        }

        // Deployment comes before the battle's own uncover: its sequence
        // uncovers the board, which the player could not place units on
        // under the cover, and the level banner still waits for the battle.
        static IEnumerator DeploymentUncoverFrames(ScenarioRunner r)
        {
            GameControl control = UnitRig.Control();
            GameControl.gameState = 0;
            List<Graphic> cover;
            Text banner;
            Graphic holder;
            ScreenFader fader = Fader(out cover, out banner, out holder);
            foreach (Graphic g in cover)
            {
                g.enabled = true;
                g.color = new Color(0f, 0f, 0f, 1f);
            }
            var sequence = typeof(GameControl).GetMethod("DeploymentSequence",
                                                          System.Reflection.BindingFlags.NonPublic |
                                                              System.Reflection.BindingFlags.Instance);
            float start = Time.time;
            fader.StartCoroutine((IEnumerator)sequence.Invoke(control, new object[] { 0.25f }));
            yield return r.Until(() => GameControl.gameState == 1, 2f);
            r.expect.Near("the deployment starts after its delay", 0.25f, Time.time - start, 0.05f);
            yield return r.Until(() => !cover[0].enabled, 2f);
            r.expect.Near("the board is uncovered half a second later", 0.75f, Time.time - start, 0.05f);
            r.expect.False("every cover graphic is off", cover[0].enabled || cover[1].enabled);
            r.expect.Exact("and clear", 0f, cover[1].color.a);
            r.expect.True("the banner is not scheduled", float.IsPositiveInfinity(fader.bannerTime));
            r.expect.True("nor moved", banner.transform.parent != holder.transform);
        }

        public static string FaderText()
        {
            var expect = new Expect();
            ChunkMapGenerator.instance = null;
            expect.Equal("without a chunk map: the fallback", ScreenFader.bannerFallback, ScreenFader.BannerText());
            var map = new GameObject("map");
            map.SetActive(false);
            ChunkMapGenerator.instance = map.AddComponent<ChunkMapGenerator>();
            ChunkMapGenerator.levelNumber = 4;
            expect.Equal("with one: the level", ScreenFader.bannerPrefix + "4", ScreenFader.BannerText());
            return expect.Report();
        }

        // --- Bars --------------------------------------------------------------------------

        static UnitAbilityBar UnitBar(Vector3 centre)
        {
            GameObject frame = ScreenRig.UI("unit bar", null);
            frame.SetActive(false);
            UnitAbilityBar bar = frame.AddComponent<UnitAbilityBar>();
            ButtonView template = ScreenRig.Button("ability", frame.transform);
            template.rootObject.transform.localPosition = centre;
            bar.buttons = new List<ButtonView> { template };
            frame.SetActive(true);
            return bar;
        }

        public static string Bars()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            MessageFeed feed = ScreenRig.Feed();
            Vector3 centre = new Vector3(100f, 0f, 0f);
            UnitAbilityBar bar = UnitBar(centre);
            expect.Equal("six buttons", 6, bar.buttons.Count);
            expect.True("all hidden at first", bar.buttons.TrueForAll(b => !b.rootObject.activeSelf));
            expect.Exact("centre remembered", centre, bar.centre);

            Unit u = ScreenRig.UnitWithAbilities("archer", 3);
            u.abilities[0].useLimit = 3;
            u.abilities[0].useCount = 1;
            u.abilities[1].useLimit = 0;
            u.abilities[2].useLimit = -1;
            bar.Refresh(u);
            expect.Exact("left", centre + new Vector3(-55f, 0f, 0f), bar.buttons[0].rectTransform.localPosition);
            expect.Exact("middle", centre, bar.buttons[1].rectTransform.localPosition);
            expect.Exact("right", centre + new Vector3(55f, 0f, 0f), bar.buttons[2].rectTransform.localPosition);
            expect.True("three shown", bar.buttons[0].rootObject.activeSelf && bar.buttons[2].rootObject.activeSelf);
            expect.False("the others hidden", bar.buttons[3].rootObject.activeSelf || bar.buttons[4].rootObject.activeSelf ||
                                                   bar.buttons[5].rootObject.activeSelf);
            expect.Equal("uses left", "2", bar.buttons[0].label.text);
            expect.Equal("limit 0: unlimited", "", bar.buttons[1].label.text);
            expect.Equal("limit -1: unlimited", "", bar.buttons[2].label.text);
            expect.True("usable: white icon", bar.buttons[0].icon.color == Color.white);

            GameControl.selectedUnit = u;
            foreach (UnitAbility a in u.abilities)
                a.needsTarget = false;
            bar.OnButtonClick(bar.buttons[1].rootObject);
            expect.Equal("selected", 1, u.GetSelectedAbilityIndex());
            expect.Exact("the selected button rises", new Vector3(centre.x, 4f, 0f), bar.buttons[1].rectTransform.localPosition);
            expect.Exact("and grows", new Vector3(1.15f, 1.15f, 1.15f), bar.buttons[1].rectTransform.localScale);
            expect.True("in the selected colour", bar.buttons[1].button.colors.restTint == bar.selectedColour);
            expect.Equal("a successful click says nothing", 0, feed.lines.Count);
            bar.OnButtonClick(bar.buttons[2].rootObject);
            expect.Exact("the first goes back down", new Vector3(centre.x, 0f, 0f), bar.buttons[1].rectTransform.localPosition);
            expect.Exact("at scale 1", Vector3.one, bar.buttons[1].rectTransform.localScale);

            u.ClearAbilitySelection();
            u.ap = 0f;
            bar.Refresh(u);
            expect.True("unusable: dark icon", bar.buttons[0].icon.color == AbilityBarBase.unavailableIconColour);
            bar.OnButtonClick(bar.buttons[0].rootObject);
            expect.Equal("a refused click puts the reason in the feed", 1, feed.lines.Count);
            expect.Equal("the reason", UnitAbility.notEnoughAPText, feed.lines[0].GetComponent<Text>().text);
            expect.Equal("an object that is no button counts as 0", 0, bar.IndexOfButton(feed.gameObject));

            Unit seven = ScreenRig.UnitWithAbilities("seven", 7);
            bar.Refresh(seven);
            expect.True("at most six buttons", bar.buttons.Count == 6 && bar.buttons[5].rootObject.activeSelf);

            // The faction bar: a faction without abilities hides frame and buttons.
            GameObject fframe = ScreenRig.UI("faction bar", null);
            fframe.SetActive(false);
            FactionAbilityBar fbar = fframe.AddComponent<FactionAbilityBar>();
            fbar.buttons = new List<ButtonView> { ScreenRig.Button("faction ability", fframe.transform) };
            fbar.panelObject = ScreenRig.UI("frame", fframe.transform);
            fframe.SetActive(true);
            expect.Exact("faction buttons 55 apart", 55f * 5f, fbar.buttons[5].rectTransform.localPosition.x);
            fbar.panelObject.SetActive(true);
            fbar.Refresh(u);
            expect.False("no faction abilities: frame hidden", fbar.panelObject.activeSelf);
            expect.True("and every button", fbar.buttons.TrueForAll(b => !b.rootObject.activeSelf));
            return expect.Report();
        }

        // --- Overlays -----------------------------------------------------------------------

        static OverlayManager Overlays()
        {
            ScreenRig.MainCamera();
            GameObject canvas = ScreenRig.UI("overlay canvas", null);
            canvas.SetActive(false);
            OverlayManager m = canvas.AddComponent<OverlayManager>();
            m.floatingLabels = new List<Text> { ScreenRig.Label("float", canvas.transform) };
            var item = new GameObject("unit overlay");
            item.transform.parent = canvas.transform;
            var value = new GameObject(UnitOverlayItem.textChildName);
            value.transform.parent = item.transform;
            value.AddComponent<TextMesh>();
            m.unitOverlays = new List<UnitOverlayItem> { new UnitOverlayItem(item) };
            canvas.SetActive(true);
            return m;
        }

        // Each camera step brings the hit points beside their units, and hides those of units in the fog.
        public static string OverlaysFollowTheCamera()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 1);
            OverlayManager m = Overlays();
            Unit unit = UnitRig.MakeUnit("walker");
            factions.factions[0].units.Add(unit);
            UnitRig.RaiseControlEvent("onGameStarted");
            var rig = new GameObject("camera rig");
            CameraControl control = rig.AddComponent<CameraControl>();
            var cam = new GameObject("camera");
            cam.transform.parent = rig.transform;
            control.cameraTransform = cam.transform;
            CardManager.inputCaptured = false;

            GameControl.gameState = 2;
            unit.transform.position = new Vector3(3f, 0f, 4f);
            unit.hp = 6.6f;
            UnitRig.RunMessage(control, "Update");
            UnitOverlayItem item = m.unitOverlays.Find(o => o.unit == unit);
            expect.True("the unit has an overlay", item != null);
            if (item != null)
            {
                expect.Near("beside its unit", new Vector3(3.5f, 0f, 4f), item.rectTransform.position, 1e-5f);
                expect.Equal("its hit points, rounded", "7", item.valueText != null ? item.valueText.text : null);
                unit.hp = 2.2f;
                UnitRig.RunMessage(control, "Update");
                expect.Equal("and again when they change", "2", item.valueText != null ? item.valueText.text : null);
                unit.gameObject.layer = LayerRegistry.GetHiddenUnitLayer();
                UnitRig.RunMessage(control, "Update");
                expect.False("hidden with its unit", item.rootObject.activeSelf);
            }
            GameControl.gameState = 0;
            return expect.Report();
        }

        public static string OverlayPools()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 25);
            OverlayManager m = Overlays();
            expect.Equal("ten labels", 10, m.floatingLabels.Count);
            expect.Equal("twenty unit overlays", 20, m.unitOverlays.Count);
            expect.True("the template's text mesh", m.unitOverlays[0].valueText != null);
            expect.True("a clone's text mesh", m.unitOverlays[3].valueText != null);
            for (int i = 0; i < 25; i++)
                factions.factions[i % 2].units.Add(UnitRig.MakeUnit("u" + i));
            UnitRig.RaiseControlEvent("onGameStarted");
            expect.Equal("25 units grow the pool to 25", 25, m.unitOverlays.Count);
            expect.True("every unit has one", m.unitOverlays.TrueForAll(o => o.unit != null && o.rootObject.activeSelf));

            GameControl.gameState = 2;
            Unit hidden = m.unitOverlays[3].unit;
            hidden.hp = 6.6f;
            OverlayManager.UpdateUnitOverlays();
            if (m.unitOverlays[3].valueText != null)
                expect.Equal("hit points rounded", "7", m.unitOverlays[3].valueText.text);
            hidden.gameObject.layer = LayerRegistry.GetHiddenUnitLayer();
            OverlayManager.UpdateUnitOverlays();
            expect.False("a unit hidden by fog loses its overlay", m.unitOverlays[3].rootObject.activeSelf);
            GameControl.gameState = 0;

            TextOverlay seen = null;
            Action<TextOverlay> note = o => seen = o;
            TextOverlay.onTextOverlay += note;
            new TextOverlay(new Vector3(2f, 0f, 5f), "12");
            TextOverlay.onTextOverlay -= note;
            Text label = m.floatingLabels.Find(l => l.text == "12");
            expect.True("a label shows it", label != null && label.gameObject.activeSelf);
            expect.Near("within a quarter on each axis", new Vector3(2f, 0f, 5f), seen.position, 0.25f);
            if (label != null)
            {
                // Its float has run its first step: up by 30 units a second.
                Vector3 screen = Camera.main.WorldToScreenPoint(seen.position) + new Vector3(0f, 30f * Time.deltaTime, 0f);
                expect.Near("drawn at its screen place", screen, label.transform.localPosition, 0.01f);
                expect.True("the default colour", label.color == OverlayManager.defaultTextColour);
            }
            new TextOverlay(Vector3.zero, "blue", new Color(0f, 0f, 1f, 0.5f));
            Text blue = m.floatingLabels.Find(l => l.text == "blue");
            expect.True("its own colour, alpha 1 at first", blue != null && blue.color == new Color(0f, 0f, 1f, 1f));
            return expect.Report();
        }

        public static string StartOverlayLabels()
        {
            SequenceRig.Run(OverlayLabelFrames);
            return "";
        }

        static IEnumerator OverlayLabelFrames(ScenarioRunner r)
        {
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            OverlayManager m = Overlays();
            for (int i = 0; i < 10; i++)
                new TextOverlay(Vector3.zero, "hit " + i);
            r.expect.Equal("ten texts use the ten labels", 10, m.floatingLabels.Count);
            Text first = m.floatingLabels[0];
            float start = Time.time;
            yield return r.Until(() => !first.gameObject.activeSelf, 2f);
            r.expect.Near("a float lasts two thirds of a second", 2f / 3f, Time.time - start, 0.05f);
            r.expect.Equal("and keeps its text", "hit 0", first.text);
            new TextOverlay(Vector3.zero, "eleventh");
            r.expect.Equal("the eleventh takes an eleventh label", 11, m.floatingLabels.Count);
            Text eleventh = m.floatingLabels[10];
            r.expect.Equal("which shows it", "eleventh", eleventh.text);
            r.expect.True("drawn", eleventh.gameObject.activeSelf);
            r.expect.Equal("the finished one is left as it was", "hit 0", first.text);
            yield return r.Until(() => !eleventh.gameObject.activeSelf, 2f);
            new TextOverlay(Vector3.zero, "twelfth");
            r.expect.Equal("and the twelfth a twelfth", 12, m.floatingLabels.Count);
        }

        // --- Hover and stats panels ---------------------------------------------------------

        public static string HoverAndStats()
        {
            var expect = new Expect();
            GameControl control = UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            ScreenRig.MainCamera();
            GameObject root = ScreenRig.UI("hover", null);
            HoverInfoPanel hover = root.AddComponent<HoverInfoPanel>();
            hover.moveCostLabel = ScreenRig.Label("cost", root.transform);
            hover.moveCostLabel.text = "before";
            Unit u = UnitRig.MakeUnit("mover");
            u.moveAPCost = 2f;
            GameControl.selectedUnit = u;
            Tile tile = UnitRig.MakeTile("target");
            tile.reachedCost = 3;
            control.useAPForMove = false;
            hover.ShowMoveCost(tile);
            expect.Equal("without AP for moves: left as it was", "before", hover.moveCostLabel.text);
            control.useAPForMove = true;
            hover.ShowMoveCost(tile);
            expect.Equal("2 AP a tile, reached at 3", (u.GetMoveAPCost() * 3f) + HoverInfoPanel.apSuffix, hover.moveCostLabel.text);
            expect.Equal("which is 6", "6" + HoverInfoPanel.apSuffix, hover.moveCostLabel.text);
            Vector3 placed = hover.moveCostLabel.transform.localPosition;
            hover.ClearMoveCost();
            expect.Equal("outside the walkable set: empty", "", hover.moveCostLabel.text);
            expect.Exact("and not moved", placed, hover.moveCostLabel.transform.localPosition);
            GameControl.selectedUnit = null;
            hover.attackInfoObject = ScreenRig.UI("attack", root.transform);
            hover.ShowAttackInfo(tile);
            expect.False("no selected unit: the attack panel hides", hover.attackInfoObject.activeSelf);

            // Placement beside a unit.
            float w = Screen.width, h = Screen.height;
            expect.Exact("left and low: right and raised", new Vector3(10f + 175f, 20f + 190f, 0f),
                         ScreenPlacement.Beside(new Vector3(10f, 20f, 0f)));
            expect.Exact("right and high: left, not raised", new Vector3(w - 10f - 175f, h - 5f, 0f),
                         ScreenPlacement.Beside(new Vector3(w - 10f, h - 5f, 0f)));

            // The stats panel: five icons at most.
            GameObject panel = ScreenRig.UI("stats", null);
            panel.SetActive(false);
            UnitStatsPanel stats = panel.AddComponent<UnitStatsPanel>();
            stats.abilityButtons = new List<ButtonView> { ScreenRig.Button("icon", panel.transform) };
            stats.nameText = ScreenRig.Label("name", panel.transform);
            panel.SetActive(true);
            expect.False("hidden after waking", panel.activeSelf);
            expect.Equal("five icon buttons", 5, stats.abilityButtons.Count);
            expect.Exact("35 apart", 35f * 4f, stats.abilityButtons[4].rectTransform.localPosition.x);
            Unit seven = ScreenRig.UnitWithAbilities("seven", 7);
            stats.Show(seven);
            expect.True("shown", panel.activeSelf && stats.shownUnit == seven);
            expect.True("seven abilities: five icons", stats.abilityButtons.TrueForAll(b => b.rootObject.activeSelf));
            expect.Equal("its name", "seven", stats.nameText.text);
            Unit two = ScreenRig.UnitWithAbilities("two", 2);
            stats.Show(two);
            int shownIcons = stats.abilityButtons.FindAll(b => b.rootObject.activeSelf).Count;
            expect.Equal("two abilities: two icons", 2, shownIcons);
            stats.Hide();
            Vector3 before = panel.transform.localPosition;
            stats.Place();
            expect.Exact("nothing shown: placement does nothing", before, panel.transform.localPosition);
            return expect.Report();
        }

        // --- Deployment panel ---------------------------------------------------------------

        struct DeployCase
        {
            public int waiting, index;
            public string slots; // per slot, the unit shown or "-"
        }

        public static string Deployment()
        {
            var expect = new Expect();
            UnitRig.Control();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 6);
            factions.deployingFactionIndex = 0;
            var grid = new GameObject("grid");
            grid.SetActive(false);
            GridManager.instance = grid.AddComponent<GridManager>();
            Tile free = UnitRig.MakeTile("deployment tile");
            GridManager.instance.deploymentTiles.Add(free);
            GameObject root = ScreenRig.UI("deployment", null);
            root.SetActive(false);
            DeploymentPanel panel = root.AddComponent<DeploymentPanel>();
            for (int i = 0; i < 5; i++)
                panel.buttons.Add(ScreenRig.Button("slot " + i, root.transform));
            panel.actionButton = ScreenRig.Button("action", root.transform);
            panel.countLabel = ScreenRig.Label("count", root.transform);
            root.SetActive(true);
            UnitRig.RunMessage(panel, "Start");
            expect.False("hidden at start", root.activeSelf || DeploymentPanel.isOn);

            var sprites = new List<Sprite>();
            var units = new List<Unit>();
            for (int i = 0; i < 6; i++)
            {
                var tex = new Texture2D(4, 4);
                Sprite s = Sprite.Create(tex, new Rect(0, 0, 4, 4), new Vector2(0.5f, 0.5f));
                s.name = "u" + i;
                sprites.Add(s);
                Unit u = UnitRig.MakeUnit("u" + i);
                u.icon = s;
                units.Add(u);
            }
            DeployCase[] cases = {
                new DeployCase { waiting = 6, index = 4, slots = "u4 u5 u0 u2 u3" },
                new DeployCase { waiting = 4, index = 0, slots = "u0 u1 u2 - u3" },
                new DeployCase { waiting = 3, index = 2, slots = "u2 u0 - - u1" },
                new DeployCase { waiting = 2, index = 1, slots = "u1 u0 - - -" },
                new DeployCase { waiting = 5, index = 0, slots = "u0 u1 u2 u3 u4" },
                new DeployCase { waiting = 0, index = 0, slots = "- - - - -" },
            };
            foreach (DeployCase c in cases)
            {
                Faction f = factions.factions[0];
                f.deployList = units.GetRange(0, c.waiting);
                factions.deployingUnitIndex = c.index;
                DeploymentPanel.Show();
                var shown = new List<string>();
                foreach (ButtonView b in panel.buttons)
                    shown.Add(b.rootObject.activeSelf ? b.icon.sprite.name : "-");
                string what = c.waiting + " waiting at " + c.index;
                expect.Equal(what, c.slots, string.Join(" ", shown.ToArray()));
                expect.Equal(what + ": count", c.waiting.ToString(), panel.countLabel.text);
            }
            expect.Equal("none waiting offers to end", DeploymentPanel.doneText, panel.actionButton.label.text);
            DeploymentPanel.Hide();
            expect.False("hidden", root.activeSelf);
            return expect.Report();
        }

        // --- Message feed -------------------------------------------------------------------

        public static string StartFeedFrames()
        {
            SequenceRig.Run(FeedFrames);
            return "";
        }

        // The feed runs on the real clock: frames pass with a short sleep each
        // so that a few hundred of them cover the waits. A busy machine makes
        // frames long, and the feed moves only once a frame: each wait ends on
        // what it waits for, with the time only as its bound.
        static IEnumerator RealSeconds(float seconds, Func<bool> until)
        {
            float start = Time.realtimeSinceStartup;
            while (Time.realtimeSinceStartup - start < seconds && (until == null || !until()))
            {
                System.Threading.Thread.Sleep(10);
                yield return null;
            }
        }

        static IEnumerator FeedFrames(ScenarioRunner r)
        {
            MessageFeed feed = ScreenRig.Feed();
            Vector3 anchor = feed.template.transform.localPosition;
            r.expect.False("the template hides", feed.template.activeSelf);
            MessageFeed.Show("one");
            yield return null;
            MessageFeed.Show("two");
            yield return null;
            MessageFeed.Show("three");
            // The lines slide for 0.15 s and live for 2 s.
            yield return RealSeconds(1.5f, () => feed.lines.Count != 3 ||
                feed.lines[0].transform.localPosition == anchor + new Vector3(0f, 40f, 0f) &&
                feed.lines[1].transform.localPosition == anchor + new Vector3(0f, 20f, 0f));
            r.expect.Equal("three lines", 3, feed.lines.Count);
            if (feed.lines.Count == 3)
            {
                r.expect.Exact("the first at anchor + 40", anchor + new Vector3(0f, 40f, 0f), feed.lines[0].transform.localPosition);
                r.expect.Exact("the second at anchor + 20", anchor + new Vector3(0f, 20f, 0f), feed.lines[1].transform.localPosition);
                r.expect.Exact("the third at the anchor", anchor, feed.lines[2].transform.localPosition);
                r.expect.Equal("its text", "three", feed.lines[2].GetComponent<Text>().text);
            }
            yield return RealSeconds(10f, () => feed.lines.Count == 0);
            r.expect.Equal("all gone", 0, feed.lines.Count);

            // Paused: the lines still move, shrink and go.
            Time.timeScale = 0f;
            MessageFeed.Show("paused");
            GameObject line = feed.lines[0];
            float start = Time.realtimeSinceStartup;
            MessageFeed.Show("pushes");
            yield return RealSeconds(1.2f, () => line.transform.localPosition == anchor + new Vector3(0f, 20f, 0f));
            r.expect.Exact("the paused line slides up", anchor + new Vector3(0f, 20f, 0f), line.transform.localPosition);
            yield return RealSeconds(10f, () => line.transform.localScale.x < 0.5f);
            r.expect.True("and shrinks", line.transform.localScale.x < 0.5f);
            yield return RealSeconds(10f, () => !feed.lines.Contains(line));
            float lived = Time.realtimeSinceStartup - start;
            Time.timeScale = 1f;
            r.expect.False("and goes", feed.lines.Contains(line));
            r.expect.True("not before its two seconds", lived >= 1.9f);
        }

        public static string FeedWithoutTemplate()
        {
            var expect = new Expect();
            GameObject go = ScreenRig.UI("bare feed", null);
            MessageFeed feed = go.AddComponent<MessageFeed>();
            MessageFeed.Show("nothing");
            expect.Equal("nothing shown", 0, feed.lines.Count);
            var line = ScreenRig.Label("orphan", null).gameObject;
            feed.MoveTo(line, 1f, Vector3.one);
            OrvixEngine.Object.DestroyImmediate(line);
            return expect.Report();
        }

        // --- Perk menu -----------------------------------------------------------------------

        static PerkMenu Menu(float templateY, MessageFeed feed)
        {
            GameObject root = ScreenRig.UI("perk menu", null);
            root.SetActive(false);
            PerkMenu menu = root.AddComponent<PerkMenu>();
            menu.menuPanel = ScreenRig.UI("panel", root.transform);
            menu.toggleButtonObject = ScreenRig.UI("toggle", root.transform);
            GameObject content = ScreenRig.UI("content", menu.menuPanel.transform);
            menu.content = (RectTransform)content.transform;
            menu.content.sizeDelta = new Vector2(700f, 10f);
            ButtonView template = ScreenRig.Button("perk", content.transform);
            template.rootObject.transform.localPosition = new Vector3(30f, templateY, 0f);
            menu.itemTemplate = template.rootObject;
            menu.purchaseButton = ScreenRig.Button("buy", menu.menuPanel.transform);
            menu.nameText = ScreenRig.Label("name", menu.menuPanel.transform);
            menu.statusText = ScreenRig.Label("status", menu.menuPanel.transform);
            menu.currencyLabel = ScreenRig.Label("currency", menu.menuPanel.transform);
            root.SetActive(true);
            UnitRig.RunMessage(menu, "Start");
            return menu;
        }

        public static string Perks()
        {
            var expect = new Expect();
            ScreenRig.Perks(25, 3);
            MessageFeed feed = ScreenRig.Feed();
            PerkMenu menu = Menu(-35f, feed);
            expect.Equal("25 items", 25, menu.items.Count);
            var rows = new SortedDictionary<float, int>();
            foreach (PerkMenuItem item in menu.items)
            {
                float y = item.view.rectTransform.localPosition.y;
                rows[y] = rows.ContainsKey(y) ? rows[y] + 1 : 1;
            }
            var counts = new List<string>();
            foreach (KeyValuePair<float, int> row in rows)
                counts.Insert(0, row.Value.ToString());
            expect.Equal("rows of 11, 11, 3", "11 11 3", string.Join(" ", counts.ToArray()));
            expect.Exact("content height 180 + |template y|", 180f + 35f, menu.content.sizeDelta.y);
            expect.Exact("content width kept", 700f, menu.content.sizeDelta.x);
            expect.Equal("the first selected", 0, menu.selectedIndex);
            expect.False("hidden with its button", menu.menuPanel.activeSelf || menu.toggleButtonObject.activeSelf);

            menu.OnItemClick(menu.items[4].view.rootObject);
            menu.OnPurchase();
            expect.True("bought", PerkManager.IsPerkPurchased(104));
            expect.Equal("its price label empties", "", menu.items[4].view.label.text);
            expect.True("keeps the selected colour while selected", menu.items[4].view.button.colors.restTint == menu.selectedColour);
            menu.OnItemClick(menu.items[5].view.rootObject);
            expect.True("the bought colour once another is selected",
                        menu.items[4].view.button.colors.restTint == new Color(1f, 150f / 255f, 0f, 1f));
            string before = menu.items[6].view.label.text;
            menu.OnPurchase();
            expect.Equal("too little currency: the reason goes to the feed", 1, feed.lines.Count);
            expect.Equal("and no button changes", before, menu.items[6].view.label.text);
            expect.False("not bought", PerkManager.IsPerkPurchased(105));
            return expect.Report();
        }

        public static string PerkRowOfEleven()
        {
            var expect = new Expect();
            ScreenRig.Perks(11, 0);
            PerkMenu menu = Menu(-20f, null);
            expect.Exact("one row of eleven: 120 + |template y|", 120f + 20f, menu.content.sizeDelta.y);
            expect.Equal("all on the template's row", 11,
                         menu.items.FindAll(i => i.view.rectTransform.localPosition.y == -20f).Count);
            return expect.Report();
        }

        // --- Pause and game over -------------------------------------------------------------

        static PauseMenu Pause()
        {
            GameObject root = ScreenRig.UI("pause", null);
            root.SetActive(false);
            PauseMenu pause = root.AddComponent<PauseMenu>();
            pause.musicSlider = ScreenRig.UI("music", root.transform).AddComponent<Slider>();
            pause.effectsSlider = ScreenRig.UI("effects", root.transform).AddComponent<Slider>();
            pause.musicSlider.maximum = 100f;
            pause.effectsSlider.maximum = 100f;
            root.SetActive(true);
            UnitRig.RunMessage(pause, "Start");
            return pause;
        }

        public static string StartPauseFrames()
        {
            SequenceRig.Run(PauseFrames);
            return "";
        }

        static IEnumerator PauseFrames(ScenarioRunner r)
        {
            UnitRig.Control();
            GameControl.gameState = 2;
            GameSpeedToggle speed = GameSpeedToggle.instance != null ? GameSpeedToggle.instance
                                                                    : new GameObject("speed").AddComponent<GameSpeedToggle>();
            speed.fastTimeScale = 3f;
            if (!speed.fastMode)
                speed.Toggle();
            GameAudioControl.SetMusicVolume(0.5f);
            GameAudioControl.SetSfxVolume(0.5f);
            PauseMenu pause = Pause();
            r.expect.False("hidden at start", pause.gameObject.activeSelf || PauseMenu.isOn);
            r.expect.Exact("sliders show the volumes", 50f, pause.musicSlider.value);
            pause.OnPauseButton();
            r.expect.Exact("paused", 0f, Time.timeScale);
            r.expect.True("input held", CardManager.inputCaptured && pause.gameObject.activeSelf);
            pause.OnPauseButton();
            r.expect.Exact("closing in fast mode restores the fast scale", 3f, Time.timeScale);
            r.expect.False("input free", CardManager.inputCaptured);
            speed.Toggle();

            // Sliders: ignored while the level has just loaded (the check
            // counts from the scene's load, which may be long past).
            if (Time.timeSinceLevelLoad <= PauseMenu.sliderSettleTime)
            {
                pause.musicSlider.value = 80f;
                pause.OnMusicSlider();
                r.expect.Exact("a slider in the first half second changes nothing", 0.5f, GameAudioControl.musicVolume);
            }
            yield return r.Until(() => Time.timeSinceLevelLoad > PauseMenu.sliderSettleTime, 2f);
            pause.musicSlider.value = 80f;
            pause.OnMusicSlider();
            r.expect.Exact("later it sets the music", 0.8f, GameAudioControl.musicVolume);
            pause.effectsSlider.value = 30f;
            pause.OnEffectsSlider();
            r.expect.Exact("and the effects", 0.3f, GameAudioControl.sfxVolume);

            GameObject switchObject = ScreenRig.UI("sound", null);
            Image picture = switchObject.AddComponent<Image>();
            Button soundButton = switchObject.AddComponent<Button>();
            pause.soundOffSprite = Sprite.Create(new Texture2D(2, 2), new Rect(0, 0, 2, 2), Vector2.zero);
            pause.OnSoundSwitch(soundButton);
            r.expect.True("sound off: both volumes 0", GameAudioControl.musicVolume == 0f && GameAudioControl.sfxVolume == 0f);
            r.expect.True("the off picture", picture.sprite == pause.soundOffSprite);
            pause.OnSoundSwitch(soundButton);
            r.expect.True("on again: both 1", GameAudioControl.musicVolume == 1f && GameAudioControl.sfxVolume == 1f);

            GameControl.gameState = 3;
            pause.OnPauseButton();
            r.expect.False("after the game is over the pause button only clicks", PauseMenu.isOn);
            GameControl.gameState = 0;
            Time.timeScale = 1f;
        }

        public static string GameOverTexts()
        {
            var expect = new Expect();
            FactionManager factions = UnitRig.Factions(2, 1, 0, 0, 2);
            expect.Equal("the sole player faction wins", GameOverScreen.victoryText, GameOverScreen.ResultText(0));
            expect.Equal("the enemy wins", GameOverScreen.defeatText, GameOverScreen.ResultText(1));
            factions.factions[1].isPlayerFaction = true;
            factions.playerFactionIDs.Add(1);
            expect.Equal("two player factions: the winner's ID",
                         GameOverScreen.winnerPrefix + "1" + GameOverScreen.winnerSuffix, GameOverScreen.ResultText(1));
            return expect.Report();
        }

        // --- Bad scene data ------------------------------------------------------------------

        public static string MissingReferences()
        {
            var expect = new Expect();
            UnitRig.Control();
            UnitRig.Factions(2, 1, 0, 0, 2);
            string log = UnitRig.TextsDuring(() => { });
            var names = new List<string>();
            LogCallback collect = (text, trace, type) => names.Add(text);
            Application.onLogMessage += collect;
            try
            {
                // One object each: some panels hide their own object when they wake.
                foreach (Type panel in new[] { typeof(OverlayManager), typeof(UnitStatsPanel), typeof(UnitAbilityBar),
                                               typeof(FactionAbilityBar), typeof(DeploymentPanel), typeof(HoverInfoPanel),
                                               typeof(GameOverScreen) })
                    new GameObject("bare panels", typeof(RectTransform), panel);
                var bare = new GameObject("bare panels", typeof(RectTransform));
                bare.SetActive(false);
                BattleHUD hud = bare.AddComponent<BattleHUD>();
                hud.uiScale = 0f;
                bare.SetActive(true);
                new TextOverlay(Vector3.zero, "no labels");
                BattleHUD.ShowUnitInfo(UnitRig.MakeUnit("shown"));
                DeploymentPanel.Show();
                GameOverScreen.Show(0);
                expect.Exact("a zero UI scale falls back to 1", 1f, BattleHUD.GetUIScale());
            }
            finally
            {
                Application.onLogMessage -= collect;
            }
            string all = string.Join("\n", names.ToArray());
            foreach (string part in new[] { "overlay manager bare panels", "unit stats panel bare panels", "ability bar bare panels",
                                            "deployment panel bare panels", "game-over screen bare panels", "battle HUD bare panels" })
                expect.True("the log names the object: " + part, all.Contains(part));
            expect.Equal("no texts raised", "", log);
            return expect.Report();
        }
    }
}
