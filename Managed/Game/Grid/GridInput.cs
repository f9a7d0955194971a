using System;
using System.Collections.Generic;
using OrvixEngine;
using Qorm;

// The grid manager's input: single-finger taps become hover feedback and
// orders (select, move, attack on a second tap, clear the level at the exit),
// and ability targeting offers a set of tiles and hands the chosen one to the
// caller.
public partial class GridManager
{
    [NonSerialized] public Vector3 touchPosition;
    [NonSerialized] public int touchPending;      // 1 while a released touch waits to be judged
    [NonSerialized] public float touchStartTime;
    [NonSerialized] public bool touchMoved;
    // Set when the touch began over the user interface: its release is the
    // interface's, never a tap on the tile beneath.
    [NonSerialized] public bool touchOverUI;
    [NonSerialized] public bool targeting;
    [NonSerialized] public bool targetAnywhere;
    [NonSerialized] public int areaRange;
    [NonSerialized] public int targetFilter;      // 0 any, 1 hostile, 2 friendly, 3 any, 4 empty

    public const float maxTapDuration = 0.5f;
    public const int userInterfaceLayer = 5;
    public const string unknownFilterMessage = "This ability has no valid kind of target";

    static void Raise(Action handlers)
    {
        if (handlers != null)
            handlers();
    }

    static void RaiseHostileHovered(Unit unit)
    {
        Action<Unit> handlers = onHostileUnitHovered;
        if (handlers != null)
            handlers(unit);
    }

    static void RaiseWalkableHovered(Tile tile)
    {
        Action<Tile> handlers = onWalkableTileHovered;
        if (handlers != null)
            handlers(tile);
    }

    // --- Touches -------------------------------------------------------------------------

    void Update()
    {
        int count = Input.touchCount;
        if (count != 1)
        {
            HandleTouch(count, TouchPhase.Ended, Vector3.zero, false, Time.time);
            return;
        }
        Touch touch = Input.GetTouch(0);
        bool overUI = touch.phase == TouchPhase.Began && UIPointerTest.IsPointerOverUI(touch.fingerId);
        HandleTouch(1, touch.phase, new Vector3(touch.position.x, touch.position.y, 0f), overUI, Time.time);
    }

    // One frame of the touch handling: touchCount touches are on the screen;
    // with one, phase and position are its own and overUI tells whether it
    // began over the user interface.
    public void HandleTouch(int touchCount, TouchPhase phase, Vector3 position, bool overUI, float now)
    {
        if (touchCount == 1)
        {
            if (phase == TouchPhase.Began)
            {
                touchStartTime = now;
                touchMoved = false;
                touchOverUI = overUI;
            }
            else if (phase == TouchPhase.Moved)
                touchMoved = true;
            touchPending = 1;
            touchPosition = position;
            if (phase == TouchPhase.Began && overUI && hoveredTile != null)
                OnHoverExit();
            return;
        }
        if (touchCount != 0 || touchPending != 1)
            return;
        if (touchOverUI)
        {
            touchPending = 0;
            touchOverUI = false;
            return;
        }
        // Judged again on every frame without touches, so a tap whose capture
        // by the cards ends within the tap time still counts.
        if (now - touchStartTime > maxTapDuration || touchMoved || IsInputCaptured())
            return;
        touchMoved = false;
        touchPending = 0;
        TapAt(touchPosition);
    }

    static bool IsInputCaptured()
    {
        return CardManager.inputCaptured;
    }

    void TapAt(Vector3 screenPosition)
    {
        Camera camera = Camera.main;
        if (camera == null)
            return;
        Ray ray = camera.ScreenPointToRay(screenPosition);
        if (Physics.Raycast(ray, float.PositiveInfinity, 1 << userInterfaceLayer))
            return;
        RaycastHit hit;
        Tile t = null;
        if (Physics.Raycast(ray, out hit, float.PositiveInfinity, 1 << LayerRegistry.GetTileLayer()))
            t = hit.collider.GetComponent<Tile>();
        if (t == null || !t.walkable)
        {
            if (hoveredTile != null)
                OnHoverExit();
            return;
        }
        TapTile(t);
    }

    // A tap that landed on walkable tile t.
    public static void TapTile(Tile t)
    {
        GridManager m = instance;
        if (t != m.hoveredTile)
            OnHoverTile(t);
        m.hoveredTile = t;
        if (!IsPlayerTurn() && GameControl.gameState != 1)
            return;
        bool target = m.attackableTiles.Contains(t);
        if (m.pendingTile == t || (!m.targeting && !target))
        {
            SelectTile(t);
            OnHoverExit();
            return;
        }
        // The order waits for a second tap on the same tile.
        m.pendingTile = t;
        if (target)
            RaiseHostileHovered(t.unit);
    }

    void ClearPendingTile()
    {
        pendingTile = null;
    }

    public static void SelectTile(Tile tile)
    {
        if (instance.targeting)
            TargetModeSelect(tile);
        else
            tile.OnTouchSelect();
    }

    // --- Hover ---------------------------------------------------------------------------

    public static void OnHoverTile(Tile t)
    {
        GridManager m = instance;
        OnHoverExit();
        ShowHoverMarker(t.GetPos());
        m.hoveredTile = t;
        if (m.targeting)
        {
            TargetModeHover(t);
            return;
        }

        bool walkable = m.walkableTiles.Contains(t);
        if (walkable && GameControl.IsCoverEnabled())
            m.ShowCoverMarkers(t);
        Unit selected = GameControl.selectedUnit;
        if (walkable && selected != null && selected.CanAttack())
            ShowAttackPreview(t);

        if (m.attackableTiles.Contains(t) || (t.unit != null && t.unit.isAIControlled))
        {
            if (TurnControl.IsClear())
                RaiseHostileHovered(t.unit);
        }
        else
            Raise(onHostileHoverEnded);

        if (walkable)
            RaiseWalkableHovered(t);
        else
            Raise(onWalkableHoverEnded);
    }

    void ShowCoverMarkers(Tile t)
    {
        for (int i = 0; i < t.covers.Count; i++)
        {
            CoverInfo cover = t.covers[i];
            List<Transform> markers = cover.type == 2 ? fullCoverMarkers : cover.type == 1 ? halfCoverMarkers : null;
            if (markers == null || i >= markers.Count)
                continue;
            markers[i].position = cover.overlayPosition;
            markers[i].rotation = cover.overlayRotation;
            markers[i].gameObject.SetActive(true);
        }
    }

    public static void OnHoverExit()
    {
        GridManager m = instance;
        if (m.hoveredTile != null)
            ClearAttackPreview();
        ShowTargetMarkers(m.attackableTiles);
        Material attackable = GetAttackableMaterial();
        foreach (Tile t in m.attackableTiles)
            t.ShowTargetHighlight(attackable);
        m.hoveredTile = null;
        ParkHoverMarker();
        HideCoverMarkers();
        Raise(onHoverExited);
        Raise(onWalkableHoverEnded);
        if (m.targeting)
            m.ClearTargetArea();
    }

    // What the selected unit could attack after moving to t; targets hidden
    // by the fog leave t's list.
    public static void ShowAttackPreview(Tile t)
    {
        GridManager m = instance;
        HideTargetMarkers();
        Material normal = GetNormalMaterial();
        foreach (Tile a in m.attackableTiles)
            a.ShowTargetHighlight(normal);
        Material attackable = GetAttackableMaterial();
        List<Tile> targets = t.attackableTiles;
        for (int i = 0; i < targets.Count; )
        {
            if (targets[i].visible)
            {
                targets[i].ShowTargetHighlight(attackable);
                i++;
            }
            else
                targets.RemoveAt(i);
        }
        ShowTargetMarkers(targets);
    }

    public static void ClearAttackPreview()
    {
        Tile hovered = instance.hoveredTile;
        if (hovered == null)
            return;
        HideTargetMarkers();
        Material normal = GetNormalMaterial();
        foreach (Tile a in hovered.attackableTiles)
            if (a.visible)
                a.ShowTargetHighlight(normal);
    }

    // --- Orders --------------------------------------------------------------------------

    public static void OnTileSelected(Tile t)
    {
        if (!IsPlayerTurn())
            return;
        GridManager m = instance;
        Unit selected = GameControl.selectedUnit;
        if (t.unit != null && !IsInputCaptured())
        {
            if (t.unit.factionID == FactionManager.GetCurrentFactionID())
            {
                bool mayChange = TurnControl.GetMoveOrder() == 0 && TurnControl.GetTurnMode() != 2;
                if (!mayChange || (selected != null && selected.tile == t))
                    return;
                GameControl.SelectUnitOnTile(t);
            }
            else if (m.attackableTiles.Contains(t) && t == m.pendingTile && selected != null)
            {
                GameControl.LockSelectedUnit();
                selected.Attack(t.unit);
                Raise(onHostileHoverEnded);
                m.pendingTile = null;
            }
        }
        else if (m.walkableTiles.Contains(t))
        {
            if (t.isExit)
                m.StartLevelCleared();
            else if (selected != null)
                m.OrderMove(selected, t);
        }
        else if (t.isExit && FactionManager.GetHostileUnits(FactionManager.GetFirstPlayerFactionID()).Count == 0)
            m.StartLevelCleared();
        OnHoverExit();
    }

    void OrderMove(Unit unit, Tile t)
    {
        GameControl.LockSelectedUnit();
        unit.Move(t);
        CardHolder.ConsumeSharedBonus(GetDistance(t, unit.tile, true));
        if (t.closedSides != 3 && unit.factionID == FactionManager.GetFirstPlayerFactionID())
            ChunkMapGenerator.ExpandAt(t);
        Raise(onWalkableHoverEnded);
        ClearAttackPreview();
    }

    // The game control's sequence, run here: the grid manager is in play
    // whenever a tap reaches it.
    void StartLevelCleared()
    {
        StartCoroutine(GameControl.CreateLevelClearedSequence());
    }

    // --- Targeting -----------------------------------------------------------------------

    public static void EnterTargetMode(Tile source, int range, int areaRange, int filter, Action<Tile> callback)
    {
        GridManager m = instance;
        if (m == null)
        {
            Debug.LogWarning("No grid to pick a target on");
            return;
        }
        bool anywhere = source == null;
        if (m.targeting && m.targetAnywhere != anywhere)
            ExitTargetMode(true);
        m.areaRange = areaRange;
        m.targetFilter = filter;
        m.targetCallback = callback;
        m.targeting = true;
        ClearAllSelection();

        m.targetAnywhere = anywhere;
        if (!anywhere)
        {
            m.targetTiles = GetTilesWithinRange(source, range, false, false);
            for (int i = m.targetTiles.Count - 1; i >= 0; i--)
                if (!PassesOfferFilter(m.targetTiles[i], filter))
                    m.targetTiles.RemoveAt(i);
        }
        else
        {
            m.targetTiles = new List<Tile>();
            if (filter == 1)
                foreach (Unit hostile in FactionManager.GetHostileUnits(FactionManager.GetFirstPlayerFactionID()))
                    m.targetTiles.Add(hostile.tile);
        }
        foreach (Tile t in m.targetTiles)
            t.SetState(4);
    }

    // Which tiles in range are offered: 1 those of units of no player
    // faction, 2 those of player units, any other filter every tile.
    static bool PassesOfferFilter(Tile t, int filter)
    {
        if (filter == 1)
            return t.unit != null && !FactionManager.IsPlayerFaction(t.unit.factionID);
        if (filter == 2)
            return t.unit != null && FactionManager.IsPlayerFaction(t.unit.factionID);
        return true;
    }

    public static void TargetModeSelect(Tile t)
    {
        GridManager m = instance;
        if (!m.targetTiles.Contains(t))
            return;
        int current = FactionManager.GetCurrentFactionID();
        bool accepted;
        switch (m.targetFilter)
        {
            case 0:
            case 3: accepted = true; break;
            case 1: accepted = t.unit != null && t.unit.factionID != current; break;
            case 2: accepted = t.unit != null && t.unit.factionID == current; break;
            case 4: accepted = t.unit == null; break;
            default:
                GameControl.DisplayMessage(unknownFilterMessage);
                accepted = false;
                break;
        }
        if (!accepted)
            return;
        Action<Tile> callback = m.targetCallback;
        if (callback != null)
            callback(t);
        ExitTargetMode(true);
    }

    public static void TargetModeHover(Tile t)
    {
        GridManager m = instance;
        m.ClearTargetArea();
        if (!m.targetAnywhere && !m.targetTiles.Contains(t))
            return;
        if (m.areaRange > 0)
            m.areaTiles = GetTilesWithinRange(t, m.areaRange, false, false);
        if (!m.areaTiles.Contains(t))
            m.areaTiles.Add(t);
        Material material = m.targetFilter == 1 ? GetAreaHostileMaterial()
                            : m.targetFilter == 2 ? GetAreaFriendlyMaterial() : GetAreaMaterial();
        foreach (Tile a in m.areaTiles)
            a.ShowTargetHighlight(material);
    }

    void ClearTargetArea()
    {
        foreach (Tile t in areaTiles)
            t.SetState(targetTiles.Contains(t) ? 4 : 0);
        if (areaTiles.Count > 0)
            areaTiles = new List<Tile>();
    }

    public static void ExitTargetMode(bool cancelled)
    {
        GridManager m = instance;
        if (m == null || !m.targeting)
            return;
        m.targeting = false;
        m.ClearTargetArea();
        ParkPointerMarker();
        foreach (Tile t in m.targetTiles)
            t.SetState(0);
        m.targetTiles = new List<Tile>();
        if (cancelled)
        {
            if (!m.targetAnywhere)
            {
                if (GameControl.selectedUnit != null)
                    GameControl.selectedUnit.ClearAbilitySelection();
            }
            else
                FactionAbilityManager.ClearSelection();
        }
        if (GameControl.selectedUnit != null)
            OnUnitSelected(GameControl.selectedUnit);
    }
}
