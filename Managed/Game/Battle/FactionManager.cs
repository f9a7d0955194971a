using System;
using System.Collections.Generic;
using OrvixEngine;

// The factions in play, their turn order, spawning and deployment. Only the
// registration and the settings the battle set-up copies are in place; every
// operation answers the neutral value until the faction rules come.
public class FactionManager : MonoBehaviour
{
    public List<int> playerFactionIDs = new List<int>();
    public List<Faction> factions = new List<Faction>();
    public List<Qorm.Unit> allUnits = new List<Qorm.Unit>();
    public bool spawnUnitsOnInit = false;
    public bool alertHostiles = true;
    public int currentFactionIndex = -1;
    public int currentUnitIndex = -1;
    public int totalUnitCount = 0;
    public bool manualDeploymentPending = false;

    public static FactionManager instance;
    public static int sharedCounter = 5;

#pragma warning disable 0067 // raised once the rules that own them are in play
    public static event Action<Qorm.Unit> onUnitInserted;
    public static event Action<bool> onDeploymentPhase;
    public static event Action onDeploymentChanged;
#pragma warning restore 0067

    public virtual void Init()
    {
        if (instance == null)
            instance = this;
    }

    public static FactionManager GetInstance()
    {
        if (instance == null)
            instance = FindObjectOfType<FactionManager>();
        return instance;
    }

    public static void BeginDeployment() { }
    public static void PrepareFactions() { }
    public static void NextFactionTurn() { }
    public static void ContinueFactionTurn() { }
    public static void NextFactionSimple() { }
    public static void NextUnitTurn() { }
    public static void MarkUnitActed(Qorm.Unit unit) { }
    public static bool IsPlayerTurn() { return false; }
    public static bool IsPlayerFaction(int factionID) { return false; }
    public static List<Qorm.Unit> GetAllUnits() { return new List<Qorm.Unit>(); }
    public static List<Qorm.Unit> GetHostileUnits(int factionID) { return new List<Qorm.Unit>(); }
    public static List<Qorm.Unit> GetPlayerUnits() { return new List<Qorm.Unit>(); }
    public static List<Qorm.Unit> GetFactionUnits(int factionID) { return new List<Qorm.Unit>(); }
    public static Faction GetFaction(int factionID) { return null; }
    public static void InsertUnit(Qorm.Unit unit, int factionID) { }
    public static void AlertHostilesNear(Qorm.Unit unit) { }
    public static void SpawnAllFactions() { }
    public static void ClearAllFactions() { }
    public static void StoreTilePositions() { }
    public static void RelinkTiles(float tileSize) { }
    public static void SaveCarryOverUnits() { }
    public static void DeployUnitAt(Qorm.Tile tile) { }
    public static void UndeployUnit(Qorm.Unit unit) { }
}
