#pragma once

// A device feature switched on for a run by naming it in an environment variable.
struct ConfiguredFeature
{
    const char* name;
    int bit;
};

// The bits of the features whose names the variable's comma-separated list
// holds; 0 when the variable is not set.
int ReadConfiguredFeatures(const char* variable, const ConfiguredFeature* features, int count);
