/*
 * Defines the slot through which load operations reach the installed level services.
 */
#include "Runtime/Loading/LevelLoadServices.h"

ORVIX_DEFINE_SERVICE_SLOT(LevelLoadServices)
