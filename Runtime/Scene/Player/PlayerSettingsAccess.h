#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

// What the player reads of the build settings (manager 10) and the player
// settings (manager 0). The settings subsystem installs its own access;
// until then the player runs on minimal settings made from code, which
// count as existing once the manager table holds an object at their index.

// One level of the build.
struct MinimalBuildLevel
{
    EngineString sceneName; // the scene file name without folder and extension
    EngineString filePath;  // the level file, relative to the data folder
};

// The settings the player needs, with the values of a build that lists no
// levels and was made by this engine.
struct MinimalPlayerSettings
{
    MinimalPlayerSettings();

    std::vector<MinimalBuildLevel> levels;
    uint32_t dataVersion;      // packed version of the engine that built the data
    bool usesMouseEvents;      // scripts implement mouse events
    bool runInBackground;
    int backgroundBehaviour;   // the platform pauses only below 2
    int defaultOrientation;
};

class PlayerSettingsAccess
{
public:
    virtual ~PlayerSettingsAccess() {}

    // --- Build settings --------------------------------------------------------
    virtual bool HasBuildSettings() = 0;
    virtual int GetLevelCount() = 0;
    // Empty outside the list.
    virtual EngineString GetLevelName(int index) = 0;
    virtual EngineString GetLevelPath(int index) = 0;
    // -1 when no level has that scene name.
    virtual int GetLevelIndexByName(const char* name) = 0;
    virtual uint32_t GetDataVersion() = 0;
    virtual bool GetUsesMouseEvents() = 0;

    // --- Player settings ----------------------------------------------------------
    virtual bool HasPlayerSettings() = 0;
    virtual bool GetRunInBackground() = 0;
    virtual void SetRunInBackground(bool value) = 0;
    virtual int GetBackgroundBehaviour() = 0;
    virtual int GetDefaultOrientation() = 0;
};

// The access over MinimalPlayerSettings.
class MinimalPlayerSettingsAccess : public PlayerSettingsAccess
{
public:
    MinimalPlayerSettings& GetSettings() { return m_Settings; }

    bool HasBuildSettings() override;
    int GetLevelCount() override;
    EngineString GetLevelName(int index) override;
    EngineString GetLevelPath(int index) override;
    int GetLevelIndexByName(const char* name) override;
    uint32_t GetDataVersion() override { return m_Settings.dataVersion; }
    bool GetUsesMouseEvents() override { return m_Settings.usesMouseEvents; }

    bool HasPlayerSettings() override;
    bool GetRunInBackground() override { return m_Settings.runInBackground; }
    void SetRunInBackground(bool value) override { m_Settings.runInBackground = value; }
    int GetBackgroundBehaviour() override { return m_Settings.backgroundBehaviour; }
    int GetDefaultOrientation() override { return m_Settings.defaultOrientation; }

private:
    MinimalPlayerSettings m_Settings;
};

// The access over the loaded BuildSettings (slot 10) and PlayerSettings
// (slot 0): what the player reads once "mainData" is loaded. Before that
// (and for a missing manager) it answers like an empty build.
class ManagerPlayerSettingsAccess : public PlayerSettingsAccess
{
public:
    bool HasBuildSettings() override;
    int GetLevelCount() override;
    EngineString GetLevelName(int index) override;
    EngineString GetLevelPath(int index) override;
    int GetLevelIndexByName(const char* name) override;
    uint32_t GetDataVersion() override;
    bool GetUsesMouseEvents() override;

    bool HasPlayerSettings() override;
    bool GetRunInBackground() override;
    void SetRunInBackground(bool value) override;
    int GetBackgroundBehaviour() override;
    int GetDefaultOrientation() override;
};
ManagerPlayerSettingsAccess& GetManagerPlayerSettingsAccess();

// The installed access, or the process-wide minimal one.
PlayerSettingsAccess& GetPlayerSettingsAccess();
// Not owned; null restores the minimal access.
void SetPlayerSettingsAccess(PlayerSettingsAccess* access);
// The process-wide minimal access (for start-up code and tests that fill it).
MinimalPlayerSettingsAccess& GetMinimalPlayerSettingsAccess();
