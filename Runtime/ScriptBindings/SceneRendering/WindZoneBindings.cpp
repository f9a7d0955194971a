// Internal calls of OrvixEngine.WindZone: plain field accessors; the zone's
// consumers read the fields each time they evaluate it.

#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/SceneRendering/Wind/WindZone.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

// Gives scripts direct read and write access to a wind zone's mode, radius and wind values. Each
// property has a getter that returns one native field and a setter that assigns it, and the table
// at the end ties both to the managed property name. The setters store the value as passed:
// nothing here clamps a range, derives another field or notifies the zone, so a property that
// needs such a step can no longer be a plain assignment.
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropMode, ScriptingEnum<ManagedEnum::WindZoneMode>, native->m_Mode)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropMode, ScriptingEnum<ManagedEnum::WindZoneMode>, native->m_Mode = value)
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropRadius, float, native->m_Radius)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropRadius, float, native->m_Radius = value)
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropWindMain, float, native->m_WindMain)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropWindMain, float, native->m_WindMain = value)
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropWindTurbulence, float, native->m_WindTurbulence)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropWindTurbulence, float, native->m_WindTurbulence = value)
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropWindPulseMagnitude, float, native->m_WindPulseMagnitude)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropWindPulseMagnitude, float, native->m_WindPulseMagnitude = value)
ORVIX_BINDING_GET(WindZone, WindZone_Get_Custom_PropWindPulseFrequency, float, native->m_WindPulseFrequency)
ORVIX_BINDING_SET(WindZone, WindZone_Set_Custom_PropWindPulseFrequency, float, native->m_WindPulseFrequency = value)

void RegisterInternalCalls_OrvixEngineWindZone()
{
    // Each entry pairs one getter with its setter under the managed property name. The pairs share
    // types, five of them float, so a getter or setter swapped between two float properties would
    // still compile.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "mode", WindZone_Get_Custom_PropMode, WindZone_Set_Custom_PropMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "radius", WindZone_Get_Custom_PropRadius,
                            WindZone_Set_Custom_PropRadius),
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "windMain", WindZone_Get_Custom_PropWindMain,
                            WindZone_Set_Custom_PropWindMain),
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "windTurbulence", WindZone_Get_Custom_PropWindTurbulence,
                            WindZone_Set_Custom_PropWindTurbulence),
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "windPulseMagnitude", WindZone_Get_Custom_PropWindPulseMagnitude,
                            WindZone_Set_Custom_PropWindPulseMagnitude),
        ORVIX_BIND_PROPERTY("OrvixEngine.WindZone", "windPulseFrequency", WindZone_Get_Custom_PropWindPulseFrequency,
                            WindZone_Set_Custom_PropWindPulseFrequency),
    };
    // Nothing above is reachable from scripts until this call has handed over the table.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
