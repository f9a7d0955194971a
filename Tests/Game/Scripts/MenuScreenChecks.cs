using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.UI;
using Qorm;
using TestScripts;

namespace GameChecks
{
    // The menus outside the battle: the squad builder and the mission menu.
    public static class MenuScreenChecks
    {
        static Unit Recruitable(string name, int cost)
        {
            Unit u = UnitRig.MakeUnit(name);
            u.unitName = name;
            u.cost = cost;
            u.gameObject.SetActive(false);
            return u;
        }

        static SquadBuilderScreen Builder(out SquadRoster roster, int recruitable)
        {
            GameObject root = ScreenRig.UI("squad builder", null);
            root.SetActive(false);
            roster = root.AddComponent<SquadRoster>();
            for (int i = 0; i < recruitable; i++)
                roster.recruitableUnits.Add(Recruitable("recruit " + i, 5 + i));
            SquadBuilderScreen screen = root.AddComponent<SquadBuilderScreen>();
            screen.roster = roster;
            screen.recruitButtons.Add(ScreenRig.Button("recruit", root.transform));
            screen.squadButtons.Add(ScreenRig.Button("member", root.transform));
            screen.recruitButton = ScreenRig.Button("recruit action", root.transform).rootObject.GetComponent<Button>();
            screen.dismissButton = ScreenRig.Button("dismiss action", root.transform).rootObject.GetComponent<Button>();
            root.SetActive(true);
            UnitRig.RunMessage(screen, "Start");
            return screen;
        }

        public static string Squad()
        {
            var expect = new Expect();
            UnitDataStore.ClearSaved();
            UnitDataStore.ClearLoaded();
            PerkManager perks = ScreenRig.Perks(0, 5);
            MessageFeed feed = ScreenRig.Feed();
            SquadRoster roster;
            SquadBuilderScreen screen = Builder(out roster, 8);
            expect.Equal("a button per recruitable unit", 8, screen.recruitButtons.Count);
            expect.Exact("six a row: the seventh starts the second row", new Vector3(0f, -60f, 0f),
                         screen.recruitButtons[6].rectTransform.localPosition - screen.recruitButtons[0].rectTransform.localPosition);
            expect.Equal("fourteen squad slots", 14, screen.squadButtons.Count);
            expect.True("all empty", screen.squadButtons.TrueForAll(b => !b.rootObject.activeSelf));
            expect.True("recruit entry 0 selected", screen.activeList == 0 && screen.selectedIndex == 0);

            // Embarking with nobody only says so.
            expect.False("an empty squad does not embark", roster.Embark("Battle1"));
            expect.Equal("the message", SquadRoster.emptySquadMessage, feed.lines[0].GetComponent<Text>().text);
            expect.True("nothing stored", UnitDataStore.GetLoaded(0) == null);

            screen.Recruit();
            expect.Equal("recruiting with exactly the cost leaves 0", 0, perks.currency);
            expect.Equal("one member", 1, roster.GetSquad().Count);
            expect.True("its slot shows", screen.squadButtons[0].rootObject.activeSelf);
            screen.Recruit();
            expect.Equal("too little: a message", 2, feed.lines.Count);
            expect.Equal("and no member", 1, roster.GetSquad().Count);

            screen.OnSquadButton(screen.squadButtons[0].rootObject);
            expect.True("the squad list is active", screen.activeList == 1 && !screen.recruitButton.interactable &&
                                                        screen.dismissButton.interactable);
            screen.Dismiss();
            expect.Equal("refunded", 5, perks.currency);
            expect.Equal("empty", 0, roster.GetSquad().Count);
            expect.True("dismissing the last member selects recruit entry 0", screen.activeList == 0 && screen.selectedIndex == 0);

            // A longer squad: dismissing its last entry selects the new last.
            perks.currency = 1000;
            for (int i = 0; i < 16; i++)
                roster.AddToSquad(i % 8);
            screen.RefreshSquadGrid();
            expect.True("more than fourteen: the grid shows fourteen", screen.squadButtons.TrueForAll(b => b.rootObject.activeSelf));
            screen.OnSquadButton(screen.squadButtons[13].rootObject);
            for (int i = 0; i < 2; i++)
                roster.RemoveFromSquad(0);
            screen.Select(1, 13);
            screen.Dismiss();
            expect.Equal("thirteen left", 13, roster.GetSquad().Count);
            expect.True("the new last entry", screen.activeList == 1 && screen.selectedIndex == 12);
            return expect.Report();
        }

        public static string CarriedSquad()
        {
            var expect = new Expect();
            Unit prefab = Recruitable("veteran", 5);
            var data = new UnitData();
            data.FromUnit(prefab);
            float hp = data.fullHP;
            UnitDataStore.ClearSaved();
            UnitDataStore.SetSaved(0, new List<UnitData> { data });
            var go = new GameObject("roster");
            SquadRoster roster = go.AddComponent<SquadRoster>();
            expect.Equal("the survivors come back", 1, roster.GetSquad().Count);
            expect.Equal("a level up", prefab.level + 1, data.level);
            expect.Exact("5 more hit points", hp + 5f, data.fullHP);
            UnitDataStore.ClearSaved();
            return expect.Report();
        }

        public static string InfoPanel()
        {
            var expect = new Expect();
            GameObject root = ScreenRig.UI("info", null);
            root.SetActive(false);
            UnitInfoPanel panel = root.AddComponent<UnitInfoPanel>();
            panel.abilityButtons.Add(ScreenRig.Button("ability", root.transform));
            panel.descriptionText = ScreenRig.Label("description", root.transform);
            root.SetActive(true);
            expect.Equal("six ability buttons", 6, panel.abilityButtons.Count);
            expect.Exact("45 apart", 45f * 5f, panel.abilityButtons[5].rectTransform.localPosition.x);
            panel.abilityCatalogue = new List<UnitAbility> { ScreenRig.Ability("strike", -1, 0), ScreenRig.Ability("guard", -1, 0),
                                                             ScreenRig.Ability("strike again", -1, 0) };
            panel.abilityCatalogue[0].ID = 7;
            panel.abilityCatalogue[1].ID = 8;
            panel.abilityCatalogue[2].ID = 7;
            Unit prefab = Recruitable("twice", 5);
            prefab.description = "a unit";
            prefab.abilityIDs = new List<int> { 7 };
            panel.ShowUnit(prefab);
            expect.Equal("an ID found twice shows both", "0,2",
                         string.Join(",", panel.shownAbilityIndexes.ConvertAll(i => i.ToString()).ToArray()));
            expect.Equal("two buttons", 2, panel.abilityButtons.FindAll(b => b.rootObject.activeSelf).Count);
            expect.True("a preview", panel.preview != null);
            panel.OnAbilityHover(panel.abilityButtons[1].rootObject);
            expect.Equal("hover: the ability", "strike again" + UnitInfoPanel.abilitySeparator, panel.descriptionText.text);
            panel.OnAbilityExit();
            expect.Equal("exit: the unit again", "a unit", panel.descriptionText.text);
            root.SetActive(false);
            expect.True("disabling removes the preview", panel.preview == null);
            return expect.Report();
        }

        static MissionMenu MakeMissions(out List<Button> buttons)
        {
            GameObject root = ScreenRig.UI("missions", null);
            root.SetActive(false);
            MissionMenu menu = root.AddComponent<MissionMenu>();
            buttons = new List<Button>();
            for (int i = 0; i < 4; i++)
                buttons.Add(ScreenRig.Button("mission " + i, root.transform).rootObject.GetComponent<Button>());
            menu.missionButtons = buttons;
            menu.descriptionText = ScreenRig.Label("description", root.transform);
            root.SetActive(true);
            UnitRig.RunMessage(menu, "Start");
            return menu;
        }

        public static string Missions()
        {
            var expect = new Expect();
            MissionMenu.selectedMission = 0;
            List<Button> buttons;
            MissionMenu menu = MakeMissions(out buttons);
            expect.Equal("four missions", 4, menu.missions.Count);
            expect.Equal("the first scene", "Battle1", menu.missions[0].sceneName);
            expect.Exact("mission 0 highlighted", 1.05f, buttons[0].transform.localScale.x);
            menu.OnMissionButton(buttons[2].gameObject);
            expect.Equal("chosen", 2, MissionMenu.selectedMission);
            expect.True("highlight moves", buttons[2].colors.restTint == menu.selectedColour &&
                                               buttons[0].colors.restTint == menu.idleColour);
            expect.Exact("the old one back to scale 1", 1f, buttons[0].transform.localScale.x);
            expect.Equal("described", menu.missions[2].description, menu.descriptionText.text);
            menu.OnMissionButton(menu.descriptionText.gameObject);
            expect.Equal("an unknown button selects mission 0", 0, MissionMenu.selectedMission);
            menu.OnMissionButton(buttons[3].gameObject);

            // The menu made again (as after a scene load) reopens on the last choice.
            List<Button> again;
            MissionMenu reopened = MakeMissions(out again);
            expect.Equal("the choice survives", 3, MissionMenu.selectedMission);
            expect.Exact("and is highlighted", 1.05f, again[3].transform.localScale.x);
            expect.Equal("and described", reopened.missions[3].description, reopened.descriptionText.text);
            MissionMenu.selectedMission = 0;
            return expect.Report();
        }

        public static string PanelSwitch()
        {
            var expect = new Expect();
            ScreenRig.Perks(3, 7);
            GameObject root = ScreenRig.UI("menu", null);
            MenuPanelSwitch panels = root.AddComponent<MenuPanelSwitch>();
            panels.mainPanel = ScreenRig.UI("main", root.transform);
            panels.thirdScreen = ScreenRig.UI("squad", root.transform);
            panels.replacedScreen = ScreenRig.UI("missions", root.transform);
            panels.currencyText = ScreenRig.Label("currency", root.transform);
            panels.toggleButton = ScreenRig.Button("toggle", root.transform);
            GameObject perkRoot = ScreenRig.UI("perks", root.transform);
            perkRoot.SetActive(false);
            PerkMenu perks = perkRoot.AddComponent<PerkMenu>();
            perks.menuPanel = ScreenRig.UI("perk panel", perkRoot.transform);
            perks.toggleButtonObject = ScreenRig.UI("perk toggle", perkRoot.transform);
            perkRoot.SetActive(true);
            panels.perkMenu = perks;
            UnitRig.RunMessage(panels, "Start");
            expect.False("the third screen starts hidden", panels.thirdScreen.activeSelf);
            expect.Equal("the currency", MenuPanelSwitch.currencyPrefix + "7", panels.currencyText.text);

            panels.Toggle();
            expect.True("perks shown", perks.menuPanel.activeSelf && !panels.mainPanel.activeSelf);
            panels.OpenThirdScreen();
            expect.True("third screen alone", panels.thirdScreen.activeSelf && !perks.menuPanel.activeSelf &&
                                                  !panels.mainPanel.activeSelf && !panels.replacedScreen.activeSelf);
            panels.CloseThirdScreen();
            expect.True("the perk menu returns", perks.menuPanel.activeSelf && !panels.mainPanel.activeSelf);
            expect.Equal("with its label", MenuPanelSwitch.backText, panels.toggleButton.label.text);
            panels.Toggle();
            panels.OpenThirdScreen();
            panels.CloseThirdScreen();
            expect.True("otherwise the main panel returns", panels.mainPanel.activeSelf && !perks.menuPanel.activeSelf);
            return expect.Report();
        }
    }
}
