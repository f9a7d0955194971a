#pragma once

struct HeadingRecord;
struct LocationRecord;

// The device's location and compass for scripts: one location manager
// serves both; its delegate keeps only the latest fix and heading, which
// scripts read whenever they ask. Statuses: 0 stopped, 1 initializing,
// 2 running, 3 failed. Main thread.

bool IsLocationEnabledByUser();
// Stores the settings, then starts unless already running (settings given
// while running apply at the next start).
void StartLocationService(float desiredAccuracy, float distanceFilter);
// Only a running service stops.
void StopLocationService();
int GetLocationStatus();
void GetLastLocation(LocationRecord& out);

// On: starts the compass when the device has one and it is not running;
// off: stops a running compass.
void SetCompassEnabled(bool enabled);
// Only while running.
bool IsCompassEnabled();
int GetCompassStatus();
void GetLastHeading(HeadingRecord& out);
// A heading (degrees) turned into the content orientation.
float CompensateHeadingForOrientation(float heading, int orientation);
