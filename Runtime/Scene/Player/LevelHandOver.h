#pragma once

class LevelLoadServices;

// Connects the loader's level operations to the player: a finished level
// load hands its objects to IntegrateMainData, IntegrateAdditiveLevel or
// PlayerLevelWasLoaded by its mode. The Scene module's start installs it and
// its stop takes it out.
LevelLoadServices& GetPlayerLevelLoadServices();
