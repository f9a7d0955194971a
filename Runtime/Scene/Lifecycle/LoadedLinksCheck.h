#pragma once

class LoadedObjectQueue;

// Refuses loaded game objects, components and transforms whose links to each
// other do not hold (LoadedLinksCheck.cpp); the scene module installs it as
// the loaded links check at its start and takes it out at its stop.
void CheckLoadedLinks(const char* source, LoadedObjectQueue& queue, bool mayRefuse);
