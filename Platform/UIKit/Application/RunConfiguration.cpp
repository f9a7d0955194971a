/*
 * Builds a feature bit mask from an environment variable by searching its text for each table name
 * and accepting a hit only when it fills a whole comma-separated entry.
 */
#include "Platform/UIKit/Application/RunConfiguration.h"

#include <cstdlib>
#include <cstring>

int ReadConfiguredFeatures(const char* variable, const ConfiguredFeature* features, int count)
{
    const char* list = getenv(variable);
    if (list == nullptr)
        return 0;
    int bits = 0;
    for (int i = 0; i < count; ++i)
    {
        // Whole entries only: "gyro" is not found in "gyroscope".
        const size_t length = strlen(features[i].name);
        // A rejected hit moves the search on by one character: in "gyroscope,gyro" the hit at 0
        // fails on the 's' and the one at 10 counts.
        for (const char* at = strstr(list, features[i].name); at != nullptr; at = strstr(at + 1, features[i].name))
        {
            const bool starts = at == list || at[-1] == ',';
            const bool ends = at[length] == '\0' || at[length] == ',';
            if (starts && ends)
            {
                bits |= features[i].bit;
                break;
            }
        }
    }
    return bits;
}
