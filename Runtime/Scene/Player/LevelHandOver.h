#pragma once

// Connects the loader's level operations to the player: a finished level
// load hands its objects to IntegrateMainData, IntegrateAdditiveLevel or
// PlayerLevelWasLoaded by its mode. Installed by engine initialisation.
void InstallLevelHandOvers();
