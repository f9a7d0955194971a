using System.Collections.Generic;
using OrvixEngine;
using Qorm;

namespace BattleScreenBenchScripts
{
    // The first battle with its screen: a selected unit's HUD and ability
    // bars, and 25 unit overlays that follow the units every frame; the
    // battle canvas can be switched off for the same frame without it.
    public static class BattleScreen
    {
        public const int kOverlays = 25;

        public static void LoadBattle()
        {
            Time.captureFramerate = 30;
            Random.seed = 7;
            Application.LoadLevel("Battle1");
        }

        // The squad is deployed as a player would: onto the deployment tiles,
        // then the panel's button ends the deployment.
        public static int GameState()
        {
            if (FactionManager.GetDeployingFactionIndex() >= 0 && DeploymentPanel.instance != null)
            {
                foreach (Tile t in GridManager.GetDeploymentTiles(0))
                {
                    if (FactionManager.GetDeployList().Count == 0)
                        break;
                    t.OnTouchSelect();
                }
                if (FactionManager.GetDeployList().Count == 0)
                    DeploymentPanel.instance.OnAction();
            }
            return GameControl.gameState;
        }

        // The overlay count: every overlay is given one of the battle's units.
        public static int Prepare()
        {
            OverlayManager m = OverlayManager.instance;
            List<Unit> units = FactionManager.GetAllUnits();
            if (m == null || m.unitOverlays.Count == 0 || units.Count == 0)
                return -1;
            while (m.unitOverlays.Count < kOverlays)
                m.unitOverlays.Add(m.unitOverlays[0].Clone(""));
            for (int i = 0; i < m.unitOverlays.Count; i++)
                m.unitOverlays[i].unit = units[i % units.Count];
            List<Unit> own = FactionManager.GetPlayerUnits();
            if (own.Count > 0)
                BattleHUD.ShowUnitInfo(own[0]);
            return m.unitOverlays.Count;
        }

        public static int SetCanvas(int on)
        {
            GameObject canvas = GameObject.FindGameObjectWithTag(HealItem.battleCanvasTag);
            if (canvas == null)
                return 0;
            canvas.SetActive(on != 0);
            return 1;
        }

        public static void Frame()
        {
            OverlayManager.UpdateUnitOverlays();
        }
    }
}
