#pragma once
#include "Runtime/Core/Objects/Object.h"

// Class 9 (abstract): project-wide and per-level settings and services. One
// instance of each manager class lives in the manager table at a time.
class GameManager : public Object
{
public:
    explicit GameManager(MemLabelIdentifier label) : Object(label) {}

    // Clears every manager-table entry that holds this manager.
    void MainThreadCleanup() override;
    ORVIX_DECLARE_CLASS_ID(GameManager)
};

// Class 6 (abstract): the 18 managers loaded once from "mainData".
class GlobalGameManager : public GameManager
{
public:
    explicit GlobalGameManager(MemLabelIdentifier label) : GameManager(label) {}

    // A global manager is named after its class.
    const char* GetName() const override { return GetClassName(); }
    ORVIX_DECLARE_CLASS_ID(GlobalGameManager)
};

// Class 3 (abstract): the five managers that every loaded level replaces.
class LevelGameManager : public GameManager
{
public:
    explicit LevelGameManager(MemLabelIdentifier label) : GameManager(label) {}

    ORVIX_DECLARE_CLASS_ID(LevelGameManager)
    // The level loader's filter for CollectLevelManagerIDs; true for every
    // level manager of the engine.
    virtual bool IsCollectedByLevelLoad() const { return true; }
};

void RegisterClass_GameManager();
void RegisterClass_GlobalGameManager();
void RegisterClass_LevelGameManager();
