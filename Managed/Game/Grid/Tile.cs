using System;
using System.Collections.Generic;
using System.Globalization;
using OrvixEngine;

// One wall along an edge of a tile. The tiles on both sides of a wall each
// hold one record for the same wall object.
[Serializable]
public class TileWall
{
    public Qorm.Tile neighbourTile;
    public Transform wallTransform;
    public bool linked;
    public float angle = 90f; // direction of the edge from the tile, degrees

    public TileWall(float angle, Transform wallTransform)
    {
        this.angle = angle;
        this.wallTransform = wallTransform;
    }
}

namespace Qorm
{
    // A cell of the battle grid: what stands on it, its walls, covers and
    // ground effects, its terrain values, its highlight state and whether the
    // player sees it. Its look is one of the grid manager's tile materials.
    public class Tile : MonoBehaviour
    {
        public int layout = 0; // 0 hexagonal, 1 square
        public bool walkable = true;
        public bool visible = true;
        public int state = 0; // 0 normal, 1 selected, 2 walkable, 3 attackable, 4 range
        public Unit unit;
        public Transform obstacle;
        public List<TileWall> walls = new List<TileWall>();
        public List<CoverInfo> covers = new List<CoverInfo>();
        public List<Effect> effects = new List<Effect>();
        [NonSerialized] public TileNode neighbours;
        public List<Tile> attackableTiles = new List<Tile>();
        public DurationTimer visibilityTimer = new DurationTimer(0f, 0f);
        public Transform cachedTransform;
        public int terrainType = 1;
        public int moveCost = 1;
        public float terrainBonusA = 0f; // defence bonus of the unit on the tile
        public float terrainBonusB = 0f; // attack bonus of the unit on the tile
        public int deployFactionID = -1;
        public int spawnFactionID = -1;
        public bool isExit = false;
        public int edgeDirection = 0;
        public int closedSides = 0;
        public Component chunkAnchor;
        public int reachedCost = 0;
        public int aiThreatCount = 0;
        public int aiCoverScore = 0;

        // The reveal handler is on the game control's turn-end event.
        bool revealSubscribed;

        public void CacheTransform()
        {
            cachedTransform = transform;
        }

        public Vector3 GetPos()
        {
            return (cachedTransform != null ? cachedTransform : transform).position;
        }

        // "tile <index in the grid> at (x, z)" for the log lines of the
        // player's orders; a tile outside the grid gives index -1.
        public string Describe()
        {
            return AppendDescription(new System.Text.StringBuilder()).ToString();
        }

        // The description at the end of text: a log line takes it in place.
        public System.Text.StringBuilder AppendDescription(System.Text.StringBuilder text)
        {
            TileGrid grid = GridManager.instance != null ? GridManager.GetGrid() : null;
            int index = grid != null ? grid.tiles.IndexOf(this) : -1;
            Vector3 p = GetPos();
            return text.Append("tile ").AppendInt(index).Append(" at (").AppendTwoDecimals(p.x).Append(", ")
                .AppendTwoDecimals(p.z).Append(")");
        }

        public bool IsVisible() { return visible; }
        public int GetState() { return state; }
        public bool HasObstacle() { return obstacle != null; }

        // --- Look ---------------------------------------------------------------------------

        public void SetState(int value)
        {
            state = value;
            if (HasObstacle())
                return;
            if (!walkable)
            {
                // Deactivated, the tile also leaves the ray casts that pick tiles.
                SetMaterial(GridManager.GetUnwalkableMaterial());
                gameObject.SetActive(false);
                return;
            }
            gameObject.SetActive(true);
            switch (value)
            {
                case 0:
                    if (visible)
                        SetMaterial(GridManager.GetNormalMaterial());
                    else
                        SetVisible(false);
                    break;
                case 1: SetMaterial(GridManager.GetSelectedMaterial()); break;
                case 2: SetMaterial(GridManager.GetWalkableMaterial()); break;
                case 3: SetMaterial(GridManager.GetAttackableMaterial()); break;
                case 4: SetMaterial(GridManager.GetRangeMaterial()); break;
            }
        }

        public void SetStateSelected()
        {
            SetState(1);
        }

        public void SetVisible(bool value)
        {
            if (!value && visibilityTimer.duration > 0f)
                return; // a forced reveal is still running
            visible = value;
            if (!value)
            {
                SetMaterial(GridManager.GetHiddenMaterial());
                SetUnitLayer(LayerRegistry.GetHiddenUnitLayer());
            }
            else
            {
                SetState(state);
                SetUnitLayer(LayerRegistry.GetUnitLayer());
            }
        }

        void SetUnitLayer(int layer)
        {
            if (unit == null)
                return;
            unit.gameObject.layer = layer;
            Utility.SetLayerRecursively(unit.transform, layer);
        }

        public void ForceVisible(int rounds)
        {
            if (!GameControl.IsFogOfWarEnabled())
                return;
            SetVisible(true);
            visibilityTimer.Set(rounds);
            if (!revealSubscribed)
            {
                GameControl.onTurnEnded += OnRevealTurnEnded;
                revealSubscribed = true;
            }
        }

        void OnRevealTurnEnded()
        {
            visibilityTimer.Iterate();
            if (visibilityTimer.duration > 0f)
                return;
            StopReveal();
            SetVisible(FogOfWar.IsVisibleToPlayer(this));
        }

        void StopReveal()
        {
            if (!revealSubscribed)
                return;
            GameControl.onTurnEnded -= OnRevealTurnEnded;
            revealSubscribed = false;
        }

        // A destroyed tile must not be called by the turn-end event any more.
        void OnDestroy()
        {
            StopReveal();
        }

        void SetMaterial(Material material)
        {
            GetComponent<Renderer>().material = material;
        }

        void SetRendererEnabled(bool value)
        {
            GetComponent<Renderer>().enabled = value;
        }

        public void ShowTargetHighlight(Material material)
        {
            SetMaterial(material);
            SetRendererEnabled(true);
        }

        // --- Neighbours ---------------------------------------------------------------------

        public List<Tile> GetNeighbourList(bool openOnly)
        {
            return neighbours != null ? neighbours.GetNeighbours(openOnly) : new List<Tile>();
        }

        // Whether GetNeighbourList(false) holds the tile, without making the list.
        public bool IsNeighbour(Tile other)
        {
            return neighbours != null && neighbours.HasNeighbour(other);
        }

        // The first neighbour whose direction is within 2 degrees of angle (no
        // wrap-around at 0/360), or none.
        public Tile GetNeighbourInDirection(float angle)
        {
            Vector3 p = GetPos();
            foreach (Tile t in GetNeighbourList(false))
            {
                Vector3 d = t.GetPos() - p;
                if (Mathf.Abs(Utility.DirectionAngle(d.x, d.z) - angle) < 2f)
                    return t;
            }
            return null;
        }

        // --- Obstacles and walls ------------------------------------------------------------

        public void AddObstacle(int type)
        {
            if (obstacle != null)
            {
                int layer = obstacle.gameObject.layer;
                if ((layer == LayerRegistry.GetHalfCoverLayer() && type == 1) ||
                    (layer == LayerRegistry.GetFullCoverLayer() && type == 2))
                    return;
            }
            // Without a prefab the tile stays as it is.
            Transform prefab = GridManager.GetObstaclePrefab(type);
            if (prefab == null)
            {
                Debug.LogError("No obstacle prefab of type " + type.ToString(CultureInfo.InvariantCulture) +
                               " for the grid's layout");
                return;
            }
            if (obstacle != null)
                DestroyImmediate(obstacle.gameObject);
            while (walls.Count > 0)
            {
                TileWall wall = walls[0];
                float angle = wall.angle;
                Tile neighbour = Application.isPlaying ? GetNeighbourInDirection(angle)
                                                       : GridManager.GetGrid().GetNeighbourInDirection(this, angle);
                RemoveWall(angle, neighbour);
                // A stored angle past a whole turn never equals its wrapped
                // form: such a wall goes by its place in the list.
                if (walls.Count > 0 && walls[0] == wall)
                {
                    if (wall.wallTransform != null)
                        DestroyImmediate(wall.wallTransform.gameObject);
                    walls.RemoveAt(0);
                }
            }

            float size = GridManager.GetTileSize();
            Vector3 scale = prefab.localScale;
            float h = layout == 1 && type == 2 ? scale.z * size / 2f : scale.z * size / 4f;
            var placed = (Transform)Instantiate(prefab, GetPos() + new Vector3(0f, h, 0f), prefab.rotation);
            placed.localScale = scale * size;
            placed.parent = transform;
            obstacle = placed;
            walkable = false;
            SetRendererEnabled(false);
        }

        public void RemoveObstacle()
        {
            if (obstacle != null)
                DestroyImmediate(obstacle.gameObject);
            walkable = true;
            SetState(0);
            SetRendererEnabled(true);
        }

        static float WrapAngle(float angle)
        {
            return angle > 360f ? angle - 360f : angle;
        }

        public bool HasWall(float angle)
        {
            return FindWall(angle) >= 0;
        }

        int FindWall(float angle)
        {
            for (int i = 0; i < walls.Count; i++)
                if (walls[i].angle == angle)
                    return i;
            return -1;
        }

        public void AddWall(float angle, Tile neighbour, int wallType)
        {
            if (neighbour == null)
                return;
            angle = WrapAngle(angle);
            if (HasWall(angle))
                return;
            Transform prefab = GridManager.GetWallPrefab(wallType);
            if (prefab == null)
            {
                Debug.LogError("No wall prefab of type " + wallType.ToString(CultureInfo.InvariantCulture));
                return;
            }
            float size = GridManager.GetTileSize();
            if (layout == 1)
                size *= 2f;
            Vector3 scale = prefab.localScale;
            Vector3 position = (GetPos() + neighbour.GetPos()) / 2f + new Vector3(0f, scale.y * size / 2f, 0f);
            Quaternion rotation = Quaternion.FromEulerDegrees(0f, 360f - (angle - 90f), 0f);
            var wall = (Transform)Instantiate(prefab, position, rotation);
            wall.localScale = new Vector3(scale.x * size, scale.y * size, scale.z);
            wall.parent = transform;
            walls.Add(new TileWall(angle, wall));
            neighbour.walls.Add(new TileWall(WrapAngle(angle + 180f), wall));
        }

        public void RemoveWall(float angle, Tile neighbour)
        {
            angle = WrapAngle(angle);
            int i = FindWall(angle);
            if (i >= 0)
            {
                if (walls[i].wallTransform != null)
                    DestroyImmediate(walls[i].wallTransform.gameObject);
                walls.RemoveAt(i);
            }
            if (neighbour == null)
                return;
            int j = neighbour.FindWall(WrapAngle(angle + 180f));
            if (j >= 0)
                neighbour.walls.RemoveAt(j);
        }

        // Takes the tiles behind this tile's walls out of the open neighbours,
        // on both sides.
        public void LinkWalls()
        {
            foreach (TileWall wall in walls)
            {
                if (wall.linked)
                    continue;
                Tile neighbour = GetNeighbourInDirection(wall.angle);
                if (neighbour == null)
                    continue;
                MarkLinked(wall, neighbour);
                neighbour.LinkWallFrom(this, wall.angle + 180f);
            }
        }

        public void LinkWallFrom(Tile tile, float angle)
        {
            int i = FindWall(WrapAngle(angle));
            if (i >= 0)
                MarkLinked(walls[i], tile);
        }

        void MarkLinked(TileWall wall, Tile neighbour)
        {
            wall.linked = true;
            wall.neighbourTile = neighbour;
            if (neighbours != null)
                neighbours.WallOff(neighbour);
        }

        // --- Effects and terrain ------------------------------------------------------------

        public void ApplyEffect(Effect effect)
        {
            new TextOverlay(GetPos(), effect.name, Color.white);
            if (effect.duration < 1)
                return; // an instant effect is not kept
            effects.Add(effect);
            effect.StartTimer();
            EffectTracker.TrackTile(this);
        }

        public void ProcessEffects()
        {
            // The tracker may call again in the frame before it drops the tile.
            if (effects.Count > 0)
                new TextOverlay(GetPos(), effects[0].duration.ToString(CultureInfo.InvariantCulture), Color.white);
            for (int i = 0; i < effects.Count; )
            {
                effects[i].Tick();
                if (effects[i].IsExpired())
                    effects.RemoveAt(i);
                else
                    i++;
            }
            if (effects.Count == 0)
                EffectTracker.UntrackTileLater(this);
        }

        int SumEffects(Func<StatModifier, int> field) { return Effect.SumStats(effects, field); }
        float SumEffects(Func<StatModifier, float> field) { return Effect.SumStats(effects, field); }

        public int GetEffectAttackRange() { return SumEffects(s => s.attackRange); }
        public int GetEffectSight() { return SumEffects(s => s.sight); }
        public float GetEffectDamage() { return SumEffects(s => s.damage); }
        public float GetEffectHitChance() { return SumEffects(s => s.hitChance); }
        public float GetEffectDodgeChance() { return SumEffects(s => s.dodgeChance); }
        public float GetEffectCritChance() { return SumEffects(s => s.critChance); }
        public float GetEffectCritAvoidance() { return SumEffects(s => s.critAvoidance); }
        public float GetEffectCritMultiplier() { return SumEffects(s => s.critMultiplier); }
        public float GetEffectStunChance() { return SumEffects(s => s.stunChance); }
        public float GetEffectStunAvoidance() { return SumEffects(s => s.stunAvoidance); }
        public int GetEffectStunDuration() { return SumEffects(s => s.stunDuration); }
        public float GetEffectSilenceChance() { return SumEffects(s => s.silenceChance); }
        public float GetEffectSilenceAvoidance() { return SumEffects(s => s.silenceAvoidance); }
        public int GetEffectSilenceDuration() { return SumEffects(s => s.silenceDuration); }
        public float GetEffectHpPerTurn() { return SumEffects(s => s.hpPerTurn); }
        public float GetEffectApPerTurn() { return SumEffects(s => s.apPerTurn); }

        // All five terrain presets carry the same values.
        public void ApplyTerrainPreset()
        {
            if (terrainBonusB == 0f && terrainType >= 1 && terrainType <= 5)
            {
                terrainBonusA = 0f;
                terrainBonusB = 0f;
                moveCost = 1;
            }
        }

        public float GetAICoverRating()
        {
            return aiThreatCount > 0 ? (float)aiCoverScore / aiThreatCount : 0f;
        }

        // --- Attack targets -----------------------------------------------------------------

        public void SetAttackableTiles(List<Tile> list) { attackableTiles = list; }

        // Its caller may keep it: the attack search never refills it.
        public List<Tile> GetAttackableTiles()
        {
            AttackTargetList.HandOut(attackableTiles);
            return attackableTiles;
        }
        public void ClearAttackableTiles() { attackableTiles = new List<Tile>(); }

        public List<Tile> ComputeAttackableTiles(Unit attacker)
        {
            attackableTiles = new List<Tile>();
            Unit u = attacker != null ? attacker : unit;
            if (u != null)
                GridManager.ComputeAttackableTilesFrom(u, this);
            AttackTargetList.HandOut(attackableTiles);
            return attackableTiles;
        }

        // --- Pointer and touch --------------------------------------------------------------

        void OnMouseEnter()
        {
            GridManager.OnHoverTile(this);
        }

        void OnMouseExit()
        {
            GridManager.OnHoverExit();
        }

        public bool IsPlayerTurn()
        {
            return GridManager.IsPlayerTurn();
        }

        public void OnTouchSelect()
        {
            if (!TurnControl.IsClear() || GameControl.gameState == 3)
                return;
            if (GameControl.gameState == 1)
            {
                if (unit == null)
                    FactionManager.DeployUnitAt(this);
                else
                    FactionManager.UndeployUnit(unit);
                return;
            }
            GridManager.OnTileSelected(this);
        }
    }
}
