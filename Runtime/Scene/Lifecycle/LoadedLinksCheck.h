#pragma once

// Installs the check that refuses loaded game objects, components and
// transforms whose links to each other do not hold (LoadedLinksCheck.cpp).
void InstallLoadedLinksCheck();
// Takes it out again (the scene module's stop).
void RemoveLoadedLinksCheck();
