#!/usr/bin/env python3
"""Writes the game's screens into the scene sources: the Menus scene (mission
menu, squad builder, perk menu and the switch between them) and the battle
canvas under the BattleHUD object of Battle1 (HUD, ability bars, tooltip,
hover and move-cost labels, stats panel, deployment panel, message feed, perk
menu, pause menu, game-over screen, fader and banner, overlay templates, help
pages).

    python3 scripts/make-screens.py [assets folder]

Only those objects are written; the rest of each scene file is kept as it is.
The art is the UI's own sprites (scripts/make-ui-art.py). Standard library only.
"""
import json
import os
import sys

FONT = {"asset": "DefaultResources/Arial.asset.json", "ref": "font"}
BUTTON = {"asset": "Resources/UI/Button.asset.json"}
PANEL = {"asset": "Resources/UI/Panel.asset.json"}
HANDLE = {"asset": "Resources/UI/SliderHandle.asset.json"}
TRACK = {"asset": "Resources/UI/SliderTrack.asset.json"}
UI_LAYER = 5
DARK = [0.12, 0.12, 0.16, 1]
# name, description, cost, hit points, damage, move range, attack range
RECRUITS = [("Ranger", "Light and quick.", 10, 10, 3, 4, 3), ("Guard", "Holds the line.", 12, 16, 3, 3, 1),
            ("Gunner", "Hits hard from afar.", 14, 9, 5, 3, 5), ("Medic", "Keeps the squad standing.", 8, 8, 2, 4, 2)]
# A unit's icon (scripts/make-unit-icons.py).
def unit_icon(unit):
    return {"asset": "Resources/UI/Units/%s.asset.json" % unit}


# The recruits' shot (Assets/Resources/Shots), the one the first battle's units fire.
RECRUIT_SHOT = {"asset": "Resources/Shots/BeamShot.prefab.json", "ref": "transform"}


def muzzle(key):
    """The point a unit's shots leave from: chest high, in front (a shot from
    the unit's feet would run along the board, under the tiles' tops)."""
    return {"name": "Muzzle", "components": [{"class": "Transform", "id": key,
                                              "fields": {"m_LocalPosition": [0, 0.6, 0.3]}}]}
LIGHT = [0.95, 0.95, 0.9, 1]


def rect(pos=(0, 0), size=(100, 30), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"class": "RectTransform", "fields": {
        "m_AnchorMin": list(anchor), "m_AnchorMax": list(anchor_max or anchor),
        "m_AnchoredPosition": list(pos), "m_SizeDelta": list(size), "m_Pivot": list(pivot)}}


def stretch():
    return rect((0, 0), (0, 0), (0, 0), (1, 1))


def node(name, rt, components=(), children=(), oid=None, active=True):
    o = {"name": name, "fields": {"m_Layer": UI_LAYER}, "components": [rt] + list(components)}
    if not active:
        o["fields"]["m_IsActive"] = False
    if oid:
        o["id"] = oid
    if children:
        o["children"] = list(children)
    return o


def renderer():
    return {"class": "CanvasRenderer"}


def image(colour=(1, 1, 1, 1), sprite=None, oid=None, sliced=True):
    fields = {"m_Color": list(colour)}
    if sprite:
        fields["m_Sprite"] = sprite
        if sliced:
            fields["m_DrawMode"] = 1
    c = {"script": "OrvixEngine.UI.Image", "fields": fields}
    if oid:
        c["id"] = oid
    return c


def text(value, size=16, colour=LIGHT, align=4, oid=None):
    c = {"script": "OrvixEngine.UI.Text", "fields": {
        "m_Color": list(colour), "m_Text": value,
        "m_FontSettings": {"m_Font": FONT, "m_FontSize": size, "m_Alignment": align}}}
    if oid:
        c["id"] = oid
    return c


def calls(*pairs):
    return {"persistentCallList": {"calls": [
        {"target": {"ref": target}, "methodName": method, "mode": 1, "callState": 2} for target, method in pairs]}}


def object_call(target, method, argument):
    """A call that hands the handler one object of the scene (the clicked button)."""
    return {"persistentCallList": {"calls": [{
        "target": {"ref": target}, "methodName": method, "mode": 2, "callState": 2,
        "arguments": {"objectArgument": {"ref": argument},
                      "objectArgumentTypeName": "OrvixEngine.GameObject, OrvixEngine"}}]}}


def label(name, value, pos, size, anchor=(0.5, 0.5), font=16, colour=LIGHT, align=4, oid=None, active=True):
    return node(name, rect(pos, size, anchor), [renderer(), text(value, font, colour, align, oid)], oid=None, active=active)


def button(name, caption, pos, size, anchor=(0.5, 0.5), on_click=(), oid=None, bid=None, icon=False, font=16,
           active=True):
    """A button whose children are named as the button views look them up."""
    children = []
    if icon:
        children.append(node("Icon", rect((0, 4), (-16, -16), (0, 0), (1, 1)),
                             [renderer(), image((1, 1, 1, 1), PANEL)]))
    children.append(node("Label", stretch(), [renderer(), text(caption, font, DARK, 4)]))
    comps = [renderer(), image((1, 1, 1, 1), BUTTON),
             {"script": "OrvixEngine.UI.Button", "fields": {"m_OnClick": calls(*on_click)}}]
    if bid:
        comps[2]["id"] = bid
    return node(name, rect(pos, size, anchor), comps, children, oid=oid, active=active)


def panel(name, pos, size, anchor=(0.5, 0.5), colour=(0.1, 0.12, 0.18, 0.9), children=(), oid=None, active=True,
          extra=()):
    return node(name, rect(pos, size, anchor), [renderer(), image(colour, PANEL)] + list(extra), children, oid, active)


def view(root_id):
    return {"rootObject": {"ref": root_id}}


def canvas(name, children, oid=None, tag=None):
    o = node(name, rect((0, 0), (0, 0), (0, 0)), [
        {"class": "Canvas", "fields": {"m_RenderMode": 0}},
        {"script": "OrvixEngine.UI.CanvasScaler", "fields": {
            "m_ScaleMode": 1, "m_DesignResolution": [640, 480], "m_WidthHeightBlend": 0.5}},
        {"script": "OrvixEngine.UI.CanvasGraphicRaycaster"}], children, oid)
    if tag is not None:
        o["fields"]["m_Tag"] = tag
    return o


def message_feed():
    return node("MessageFeed", rect((0, 0), (0, 0), (0, 0), (1, 1)),
                [{"script": "MessageFeed", "fields": {"template": {"ref": "feedLine"}}}],
                [node("Line", rect((0, -120), (400, 20)), [renderer(), text("", 14, (1, 0.85, 0.4, 1))],
                      oid="feedLine")])


def perk_menu(hide_at_start_button=True):
    """The perk menu: a grid of perk buttons in a scroll content, the details
    of the selected perk and its buy button."""
    return node("PerkMenu", rect((0, 0), (0, 0), (0, 0), (1, 1)), [
        {"script": "PerkMenu", "id": "perkMenu", "fields": {
            "toggleButtonObject": {"ref": "perkToggle"}, "menuPanel": {"ref": "perkPanel"},
            "countLabel": {"ref": "perkCount"}, "content": {"ref": "perkContentRect"},
            "itemTemplate": {"ref": "perkItem"}, "selectionMarker": {"ref": "perkMarkerRect"},
            "nameText": {"ref": "perkName"}, "descriptionText": {"ref": "perkDescription"},
            "statusText": {"ref": "perkStatus"}, "purchaseButton": view("perkBuy"),
            "currencyLabel": {"ref": "perkCurrency"}}}], [
        button("PerkToggle", "Perks", (-60, -145), (100, 30), (1, 1), [("perkMenu", "OnToggle")], oid="perkToggle"),
        panel("PerkPanel", (0, 0), (620, 400), children=[
            node("Content", {**rect((0, 60), (600, 180)), "id": "perkContentRect"}, [], [
                node("Marker", {**rect((-270, 60), (58, 58)), "id": "perkMarkerRect"},
                     [renderer(), image((1, 0.3, 0.3, 0.6), PANEL)]),
                button("Perk1", "1", (-270, 60), (50, 50), icon=True, oid="perkItem", font=12),
            ]),
            label("Name", "", (-150, -110), (280, 24), oid="perkName", font=18),
            label("Description", "", (-150, -140), (280, 40), oid="perkDescription", font=12),
            label("Status", "", (-150, -175), (280, 24), oid="perkStatus", font=12, colour=(1, 0.5, 0.4, 1)),
            button("Buy", "", (150, -130), (120, 36), on_click=[("perkMenu", "OnPurchase")], oid="perkBuy"),
            label("Currency", "", (150, -170), (160, 22), oid="perkCurrency", font=14),
            label("Count", "", (150, 175), (160, 22), oid="perkCount", font=14),
            button("Close", "Close", (270, 175), (60, 26), on_click=[("perkMenu", "OnClose")], font=12),
        ], oid="perkPanel"),
    ])


def event_system():
    return {"name": "EventSystem", "components": [
        {"class": "Transform"}, {"script": "OrvixEngine.EventSystems.EventSystem"},
        {"script": "OrvixEngine.EventSystems.TouchScreenInputModule"}]}


def menus_scene(old):
    camera = old["gameObjects"][0]
    missions = []
    for k in range(4):
        b = button("Mission%d" % (k + 1), "Mission %d" % (k + 1), (-200, 110 - 50 * k), (180, 40), bid="mission%d" % k,
                   oid="missionObject%d" % k)
        b["components"][3]["fields"]["m_OnClick"] = object_call("missionMenu", "OnMissionButton", "missionObject%d" % k)
        missions.append(b)
    main = panel("MainPanel", (0, 0), (600, 330), oid="mainPanel", children=missions + [
        label("Title", "Missions", (0, 140), (300, 30), font=24),
        label("Description", "", (90, 60), (300, 120), oid="missionDescription", font=14, align=0),
        button("Start", "Start", (200, -120), (160, 44), on_click=[("missionMenu", "StartMission")]),
        button("Squad", "Squad", (20, -120), (160, 44), on_click=[("panelSwitch", "OpenThirdScreen")]),
        button("Back", "Title", (-200, -120), (120, 36), on_click=[("panelSwitch", "LoadMenuScene")]),
    ])
    squad = panel("SquadScreen", (0, 0), (620, 420), oid="squadScreen", children=[
        label("Title", "Squad", (0, 185), (300, 30), font=22),
        node("RecruitGrid", rect((-290, 130), (10, 10)), [], [
            node("Frame", {**rect((0, 0), (58, 58)), "id": "recruitFrameRect"}, [renderer(), image((1, 0.3, 0.3, 0.6), PANEL)]),
            button("Recruit1", "", (0, 0), (50, 50), icon=True, oid="recruitTemplate", font=12)]),
        node("SquadGrid", rect((-290, -20), (10, 10)), [], [
            node("Frame", {**rect((0, 0), (58, 58)), "id": "squadFrameRect"}, [renderer(), image((1, 0.3, 0.3, 0.6), PANEL)]),
            button("Member1", "", (0, 0), (50, 50), icon=True, oid="memberTemplate", font=12)]),
        button("Recruit", "Recruit", (130, -170), (120, 36), on_click=[("squadBuilder", "Recruit")], bid="recruitAction"),
        button("Dismiss", "Dismiss", (0, -170), (120, 36), on_click=[("squadBuilder", "Dismiss")], bid="dismissAction"),
        button("Done", "Done", (250, -170), (90, 36), on_click=[("missionMenu", "ShowOtherScreen")]),
        node("Info", rect((170, 80), (260, 200)), [{"script": "UnitInfoPanel", "id": "unitInfo", "fields": {
            "nameText": {"ref": "infoName"}, "levelText": {"ref": "infoLevel"}, "hpMoveText": {"ref": "infoHP"},
            "apRangeText": {"ref": "infoAP"}, "damageDodgeText": {"ref": "infoDamage"},
            "hitCritText": {"ref": "infoHit"}, "descriptionText": {"ref": "infoDescription"},
            "abilityButtons": [view("infoAbility")]}}], [
            label("Name", "", (0, 90), (240, 22), oid="infoName", font=18),
            label("Level", "", (0, 68), (240, 20), oid="infoLevel", font=13),
            label("HP", "", (0, 48), (240, 20), oid="infoHP", font=13),
            label("AP", "", (0, 28), (240, 20), oid="infoAP", font=13),
            label("Damage", "", (0, 8), (240, 20), oid="infoDamage", font=13),
            label("Hit", "", (0, -12), (240, 20), oid="infoHit", font=13),
            label("Description", "", (0, -40), (240, 36), oid="infoDescription", font=11),
            button("Ability1", "", (-110, -85), (40, 40), icon=True, oid="infoAbility", font=10)]),
    ])
    ui = canvas("Canvas", [
        panel("Background", (0, 0), (0, 0), colour=(0.09, 0.13, 0.22, 1)) | {"components": [
            stretch(), renderer(), image((0.09, 0.13, 0.22, 1))]},
        main, squad, perk_menu(),
        label("Currency", "", (80, -20), (200, 24), (0, 1), oid="currencyText", font=16),
        button("PerksToggle", "Perks", (-60, -56), (100, 30), (1, 1), [("panelSwitch", "Toggle")], oid="switchToggle"),
        message_feed(),
    ])
    logic = {"name": "Menus", "components": [
        {"class": "Transform"},
        {"script": "SquadRoster", "id": "roster", "fields": {"recruitableUnits": [
            {"ref": "recruit%d" % k} for k in range(len(RECRUITS))]}},
        {"script": "SquadBuilderScreen", "id": "squadBuilder", "fields": {
            "roster": {"ref": "roster"}, "infoPanel": {"ref": "unitInfo"},
            "recruitButtons": [view("recruitTemplate")], "squadButtons": [view("memberTemplate")],
            "recruitFrame": {"ref": "recruitFrameRect"}, "squadFrame": {"ref": "squadFrameRect"},
            "recruitButton": {"ref": "recruitAction"}, "dismissButton": {"ref": "dismissAction"}}},
        {"script": "MissionMenu", "id": "missionMenu", "fields": {
            "squadRoster": {"ref": "roster"}, "panelSwitch": {"ref": "panelSwitch"},
            "missionButtons": [{"ref": "mission%d" % k} for k in range(4)],
            "descriptionText": {"ref": "missionDescription"}}},
        {"script": "MenuPanelSwitch", "id": "panelSwitch", "fields": {
            "currencyText": {"ref": "currencyText"}, "toggleButton": view("switchToggle"),
            "mainPanel": {"ref": "mainPanel"}, "perkMenu": {"ref": "perkMenu"},
            "thirdScreen": {"ref": "squadScreen"}, "replacedScreen": {"ref": "mainPanel"}}},
    ]}
    recruits = {"name": "Recruits", "components": [{"class": "Transform"}], "children": [
        {"name": r[0], "fields": {"m_IsActive": False}, "components": [{"class": "Transform"}, {
            "script": "Qorm.Unit", "id": "recruit%d" % k, "fields": {
                "unitName": r[0], "description": r[1], "cost": r[2], "fullHP": r[3], "hp": r[3], "damageMin": r[4],
                "damageMax": r[4] + 2, "moveRange": r[5], "attackRange": r[6], "icon": unit_icon(r[0]),
                "attackEffect": RECRUIT_SHOT, "shootPoints": [{"ref": "recruit%dMuzzle" % k}]}}],
         "children": [muzzle("recruit%dMuzzle" % k)]}
        for k, r in enumerate(RECRUITS)]}
    perks = {"name": "PerkManager", "components": [{"class": "Transform"},
                                                    {"script": "PerkManager", "fields": {"saveToPrefs": True}}]}
    return {"gameObjects": [camera, perks, recruits, logic, ui, event_system()]}


def battle_canvas():
    hud_texts = []
    for prefix, x, anchor in (("unit", 90, (0, 1)), ("hover", -90, (1, 1))):
        hud_texts.append(panel(prefix.capitalize() + "Info", (x, -45), (170, 80), anchor, children=[
            node("Icon", rect((-55, 0), (56, 56)), [renderer(), image((1, 1, 1, 1), PANEL, oid=prefix + "Icon") |
                                                    {"fields": {"m_Color": [1, 1, 1, 1], "m_Sprite": PANEL, "m_DrawMode": 1,
                                                                "m_Enabled": prefix == "unit"}}]),
            label("HP", "", (30, 22), (100, 20), oid=prefix + "HP", font=14),
            label("Damage", "", (30, 0), (100, 20), oid=prefix + "Damage", font=14),
            label("Shield", "", (30, -22), (100, 20), oid=prefix + "Shield", font=14),
        ]))
    detail = lambda name, oid, x, anchor: node(name, rect((x, -105), (170, 36), anchor), [
        renderer(), image((0.1, 0.12, 0.18, 0.9), PANEL),
        {"script": "UnitInfoView", "fields": {"nameText": {"ref": oid + "Name"}, "levelText": {"ref": oid + "Level"}}}], [
        label("Name", "", (0, 8), (160, 18), oid=oid + "Name", font=13),
        label("Level", "", (0, -9), (160, 16), oid=oid + "Level", font=11)], oid=oid, active=False)
    bars = [
        node("UnitAbilityBar", rect((0, 0), (0, 0), (0, 0), (1, 1)), [{"script": "UnitAbilityBar", "fields": {
            "buttons": [view("unitAbility")], "tooltipObject": {"ref": "tooltip"}, "tooltipName": {"ref": "tipName"},
            "tooltipDescription": {"ref": "tipDescription"}, "tooltipCost": {"ref": "tipCost"}}}], [
            button("Ability1", "", (0, -205), (48, 48), icon=True, oid="unitAbility", font=11)]),
        node("FactionAbilityBar", rect((0, 0), (0, 0), (0, 0), (1, 1)), [{"script": "FactionAbilityBar", "fields": {
            "panelObject": {"ref": "factionFrame"}, "energyLabel": {"ref": "energy"},
            "buttons": [view("factionAbility")], "tooltipObject": {"ref": "tooltip"}, "tooltipName": {"ref": "tipName"},
            "tooltipDescription": {"ref": "tipDescription"}, "tooltipCost": {"ref": "tipCost"}}}], [
            panel("Frame", (-185, -150), (70, 24), oid="factionFrame", children=[
                label("Energy", "", (0, 0), (70, 22), oid="energy", font=12)]),
            button("FactionAbility1", "", (-290, -150), (44, 44), icon=True, oid="factionAbility", font=11)]),
        panel("Tooltip", (0, -140), (260, 70), oid="tooltip", active=False, children=[
            label("Name", "", (0, 20), (240, 20), oid="tipName", font=15),
            label("Description", "", (0, 0), (240, 20), oid="tipDescription", font=11),
            label("Cost", "", (0, -20), (240, 20), oid="tipCost", font=12)]),
    ]
    hover = node("HoverInfo", rect((0, 0), (0, 0), (0, 0), (1, 1)), [{"script": "HoverInfoPanel", "fields": {
        "screenFrames": [{"ref": "screenFrame"}, {"ref": "screenFrame"}], "unitInfoPanel": {"ref": "unitInfoRect"},
        "moveCostLabel": {"ref": "moveCost"}, "attackInfoObject": {"ref": "attackInfo"},
        "attackCostText": {"ref": "attackCost"}, "attackMainText": {"ref": "attackMain"},
        "attackExtraText": {"ref": "attackExtra"}, "attackTacticsText": {"ref": "attackTactics"}}}], [
        node("ScreenFrame", {**rect((0, 0), (0, 0), (0, 0), (0, 0), (0, 0)), "id": "screenFrame"}, [], [
            label("MoveCost", "", (0, 0), (80, 20), font=14, colour=(1, 1, 0.5, 1), oid="moveCost"),
            panel("AttackInfo", (0, 0), (200, 90), oid="attackInfo", active=False, children=[
                label("Cost", "", (0, 30), (190, 20), oid="attackCost", font=12),
                label("Main", "", (0, 5), (190, 30), oid="attackMain", font=11),
                label("Extra", "", (0, -20), (190, 20), oid="attackExtra", font=11),
                label("Tactics", "", (0, -38), (190, 16), oid="attackTactics", font=11)]),
            node("UnitInfo", {**rect((0, 0), (180, 80)), "id": "unitInfoRect"}, [renderer(), image((0.1, 0.12, 0.18, 0.9), PANEL)],
                 active=False)])])
    stats_texts = ["briefName", "briefDamage", "statName", "statLevel", "statHP", "statAP", "statDamage", "statHit",
                   "statDescription"]
    stats = panel("StatsPanel", (0, 0), (230, 190), (0, 0), extra=[{"script": "UnitStatsPanel", "fields": {
        "briefNameText": {"ref": "briefName"}, "briefDamageText": {"ref": "briefDamage"},
        "nameText": {"ref": "statName"}, "levelText": {"ref": "statLevel"}, "hpMoveText": {"ref": "statHP"},
        "apRangeText": {"ref": "statAP"}, "damageDodgeText": {"ref": "statDamage"}, "hitCritText": {"ref": "statHit"},
        "descriptionText": {"ref": "statDescription"}, "abilityButtons": [view("statAbility")]}}],
        children=[label(n, "", (0, 80 - 18 * i), (210, 18), oid=n, font=12) for i, n in enumerate(stats_texts)] +
        [button("Ability1", "", (-80, -80), (30, 30), icon=True, oid="statAbility", font=9)])
    deployment = node("DeploymentPanel", {**rect((0, 0), (360, 70), (0, 0), None, (0.5, 0)), "id": "deploymentRect"}, [
        renderer(), image((0.1, 0.12, 0.18, 0.9), PANEL),
        {"script": "DeploymentPanel", "id": "deploymentPanel", "fields": {
            "panelTransform": {"ref": "deploymentRect"},
            "buttons": [view("slot%d" % i) for i in range(5)], "actionButton": view("deployAction"),
            "countLabel": {"ref": "deployCount"}}}],
        [button("Slot%d" % (i + 1), "", (-140 + 50 * i, 5), (44, 44), icon=True, oid="slot%d" % i, font=10) for i in range(5)] +
        [button("Previous", "<", (-170, -22), (30, 20), on_click=[("deploymentPanel", "OnPrevious")], font=12),
         button("Next", ">", (100, -22), (30, 20), on_click=[("deploymentPanel", "OnNext")], font=12),
         button("Action", "Auto Deploy", (130, 10), (90, 30), on_click=[("deploymentPanel", "OnAction")], oid="deployAction",
                font=11),
         label("Count", "", (130, -22), (60, 18), oid="deployCount", font=12)], oid="deploymentPanelObject")
    pause = node("PauseMenu", rect((0, 0), (0, 0), (0, 0), (1, 1)), [
        renderer(), image((0, 0, 0, 0.6)),
        {"script": "PauseMenu", "id": "pauseMenu", "fields": {
            "musicSlider": {"ref": "musicSlider"}, "effectsSlider": {"ref": "effectsSlider"},
            "mainButtonsObject": {"ref": "pauseButtons"}}}], [
        panel("Buttons", (0, 0), (260, 260), oid="pauseButtons", children=[
            label("Title", "Paused", (0, 105), (200, 30), font=22),
            button("Resume", "Resume", (0, 60), (180, 36), on_click=[("pauseMenu", "OnResume")]),
            button("Restart", "Restart", (0, 15), (180, 36), on_click=[("pauseMenu", "OnRestart")]),
            button("MainMenu", "Main Menu", (0, -30), (180, 36), on_click=[("pauseMenu", "OnMainMenu")]),
            slider("Music", (0, -75), "musicSlider", "pauseMenu", "OnMusicSlider"),
            slider("Effects", (0, -105), "effectsSlider", "pauseMenu", "OnEffectsSlider")])])
    game_over = node("GameOverScreen", rect((0, 0), (0, 0), (0, 0), (1, 1)), [
        renderer(), image(DARK),
        {"script": "GameOverScreen", "id": "gameOver", "fields": {"resultText": {"ref": "result"}}}], [
        label("Result", "", (0, 60), (400, 50), oid="result", font=40),
        button("Continue", "Continue", (0, -10), (180, 40), on_click=[("gameOver", "OnContinue")]),
        button("Restart", "Restart", (0, -60), (180, 40), on_click=[("gameOver", "OnRestart")]),
        button("MainMenu", "Main Menu", (0, -110), (180, 40), on_click=[("gameOver", "OnMainMenu")])])
    fader = node("ScreenFader", rect((0, 0), (0, 0), (0, 0), (1, 1)), [
        {"script": "ScreenFader", "fields": {"fadeGraphics": [{"ref": "cover"}], "bannerText": {"ref": "banner"},
                                            "bannerHolder": {"ref": "bannerHolder"}}}], [
        node("Cover", stretch(), [renderer(), image((0, 0, 0, 1), oid="cover")])])
    # The banner draws under the game-over screen, the cover over both.
    banner = node("LevelBanner", stretch(), [], [
        node("BannerHolder", rect((0, 150), (400, 90)), [renderer(), image((0, 0, 0, 0), oid="bannerHolder")]),
        node("Banner", rect((0, -400), (400, 90)), [renderer(), text("", 40, LIGHT, 4, oid="banner")])])
    help_pages = node("HelpPages", rect((0, 0), (520, 380)), [
        renderer(), image((1, 1, 1, 1), PANEL, oid="helpImage"),
        {"script": "PageViewer", "id": "pages", "fields": {"pageImage": {"ref": "helpImage"}}}], [
        button("Previous", "<", (-230, -165), (40, 30), on_click=[("pages", "ShowPreviousPage")]),
        button("Next", ">", (230, -165), (40, 30), on_click=[("pages", "ShowNextPage")]),
        button("Close", "X", (240, 170), (30, 30), on_click=[("pages", "ClosePages")])], active=False)
    overlays = node("Overlays", rect((0, 0), (0, 0), (0, 0), (0, 0), (0, 0)), [
        {"script": "OverlayManager", "fields": {"floatingLabels": [{"ref": "floatLabel"}],
                                               "unitOverlays": [{"rootObject": {"ref": "unitOverlay"}}]}}], [
        node("FloatingText", rect((0, 0), (160, 30), (0, 0), (0, 0)), [renderer(), text("", 20, (1, 150 / 255, 0, 1), 4, oid="floatLabel")])])
    ui = canvas("BattleCanvas", hud_texts + [
        detail("UnitDetail", "unitDetail", 90, (0, 1)),
        detail("HoverDetail", "hoverDetail", -90, (1, 1)),
        button("EndTurn", "End Turn", (-70, 30), (120, 40), (1, 0), [("battleHUD", "OnEndTurnButton")], oid="endTurn"),
        button("Pause", "II", (25, -145), (40, 30), (0, 1), [("pauseMenu", "OnPauseButton")]),
        label("MoveHint", "Tap a tile in reach to move", (0, -170), (320, 24), oid=None, font=14, active=False) | {"id": "moveHint"},
        panel("Intro", (0, -135), (340, 44), oid="introPanel", active=False, children=[
            label("Text", "Select a unit, then tap a tile to move or an enemy to attack", (0, 0), (320, 40), font=13)]),
        ] + bars + [hover, stats, deployment, message_feed(), perk_menu(), pause, banner, game_over, help_pages, overlays, fader],
        oid="battleCanvas", tag=None)
    ui["fields"]["m_Tag"] = 20004  # "BattleCanvas", the fifth of the project's tags
    overlay_template = {"name": "UnitOverlay", "id": "unitOverlay", "components": [{"class": "Transform"}], "children": [
        {"name": "Value", "components": [{"class": "Transform"}, {"class": "MeshRenderer"}, {"class": "TextMesh", "fields": {
            "m_Font": FONT, "m_FontSize": 24, "m_CharacterSize": 0.1, "m_Anchor": 4}}]}]}
    return ui, overlay_template


def slider(name, pos, sid, target, method):
    return node(name, rect(pos, (180, 20)), [renderer(), image((1, 1, 1, 1), TRACK),
                                            {"script": "OrvixEngine.UI.Slider", "id": sid, "fields": {
                                                "m_Maximum": 100, "m_ValueChanged": calls((target, method))}}])


def battle_hud(old):
    ui, overlay_template = battle_canvas()
    hud = dict(old)
    fields = dict(old["components"][1].get("fields", {}))
    fields.update({
        "endTurnButton": {"ref": "endTurn"}, "unitIcon": {"ref": "unitIcon"}, "hoverIcon": {"ref": "hoverIcon"},
        "unitHPText": {"ref": "unitHP"}, "hoverHPText": {"ref": "hoverHP"},
        "unitDamageText": {"ref": "unitDamage"}, "hoverDamageText": {"ref": "hoverDamage"},
        "unitShieldText": {"ref": "unitShield"}, "hoverShieldText": {"ref": "hoverShield"},
        "unitDetailObject": {"ref": "unitDetail"}, "hoverDetailObject": {"ref": "hoverDetail"},
        "moveHintPanel": {"ref": "moveHint"}, "introPanel": {"ref": "introPanel"}, "hidePerkMenuAtStart": False})
    comp = dict(old["components"][1])
    comp["fields"] = fields
    comp["id"] = "battleHUD"
    hud["components"] = [old["components"][0], comp]
    kept = [c for c in old.get("children", []) if c.get("name") not in ("BattleCanvas", "UnitOverlay")]
    hud["children"] = kept + [ui, overlay_template]
    return hud


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Assets")
    menus_path = os.path.join(assets, "Scenes", "Menus.scene.json")
    with open(menus_path) as f:
        menus = json.load(f)
    with open(menus_path, "w") as f:
        f.write(json.dumps(menus_scene(menus), indent=2) + "\n")
    battle_path = os.path.join(assets, "Scenes", "Battle1.scene.json")
    with open(battle_path) as f:
        battle = json.load(f)
    battle["gameObjects"] = [battle_hud(g) if g.get("name") == "BattleHUD" else g for g in battle["gameObjects"]]
    with open(battle_path, "w") as f:
        f.write(json.dumps(battle, indent=2) + "\n")


if __name__ == "__main__":
    main()
