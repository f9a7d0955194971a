using System.Collections.Generic;
using OrvixEngine;

// One side of a battle: its units, deployment and spawn groups. Spawning and
// deployment come with the faction rules.
[System.Serializable]
public class Faction
{
    public int factionID;
    public bool isPlayerFaction;
    public bool loadFromData;
    public int dataSlot;
    public int selectedIndex = -1;
    public Color colour = Color.white;
    public List<Qorm.Unit> deployList = new List<Qorm.Unit>();
    public List<Qorm.Tile> deployTiles = new List<Qorm.Tile>();
    public List<Qorm.Unit> units = new List<Qorm.Unit>();
    public List<Qorm.Unit> actedUnits = new List<Qorm.Unit>();
    public List<UnitData> carriedData = new List<UnitData>();
}
