#pragma once

namespace TextRenderingPrivate
{
// Offers text measuring to the subsystems that reach text rendering only
// through its service slot (the immediate-mode GUI).
void InstallTextRenderingService();
void UninstallTextRenderingService(void*);
}
