#pragma once

// Installs the check that refuses loaded game objects, components and
// transforms whose links to each other do not hold (LoadedLinksCheck.cpp).
void InstallLoadedLinksCheck();
