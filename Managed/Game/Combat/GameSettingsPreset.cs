using OrvixEngine;

// The game's rule settings as authored data: the prefab in the resources that
// carries this component is what the battle set-up copies into the game
// control (and the few switches of the grid, the factions and the turn order)
// when it loads its settings from data. Three defaults differ from the game
// control's own: moving after an attack is allowed, attacks cost no action
// points, and flanking adds more.
public class GameSettingsPreset : MonoBehaviour
{
    public const string resourcePath = "GameSettingsPreset";

    public bool enableManualDeployment = true;
    public bool allowMoveAfterAttack = true;
    public bool enableCounterAttack = true;
    public float counterAPMultiplier = 1f;
    public float counterDamageMultiplier = 1f;
    public bool fullAPOnNewTurn = true;
    public bool useAPForMove = true;
    public bool useAPForAttack = false;
    public bool attackIgnoresSight = false;
    public bool enableFogOfWar = false;
    public float sightWidth = 0.4f;
    public bool enableCover = false;
    public float exposedCritBonus = 0.3f;
    public float fullCoverPenalty = 0.75f;
    public float halfCoverPenalty = 0.25f;
    public bool enableFlanking = false;
    public float flankingAngle = 120f;
    public float flankingBonus = 1.5f;

    public bool generateGridOnStart = false;
    public bool spawnUnitsOnInit = false;
    public int turnMode = 0;
    public int moveOrder = 0;

    public static GameSettingsPreset Load()
    {
        GameObject holder = Resources.Load(resourcePath) as GameObject;
        if (holder == null)
        {
            Debug.LogWarning("Game settings not found in the resources: " + resourcePath);
            return null;
        }
        GameSettingsPreset preset = holder.GetComponent<GameSettingsPreset>();
        if (preset == null)
            Debug.LogWarning("The game settings resource " + resourcePath + " holds no GameSettingsPreset");
        return preset;
    }
}
