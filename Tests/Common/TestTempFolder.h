#pragma once
// Temporary folders of the tests. Each test process gets a folder of its own
// under $TMPDIR (or /tmp), made by TestMain and exported as TMPDIR, so the
// programs a test starts use it as well. Tests make their folders inside it
// with MakeTestTempFolder; at exit the process fails when anything is left
// there, so a test that forgets to clean up (or a forked child that ends
// past its clean-up) shows up as a failing test.
#include <string>

// The process's temporary folder ("/tmp" before TestMain has made one).
std::string TestTempRoot();

// A fresh folder "<root>/<prefix>XXXXXX" (mkdtemp); empty on failure.
std::string MakeTestTempFolder(const char* prefix);

// Removes `folder` and everything in it (nothing when it is gone already):
// empty when done, otherwise the reason it failed.
std::string RemoveTestFolder(const std::string& folder);

// Called once by TestMain before the tests run: makes the folder (or takes
// the one of the test process that started this one) and installs the check.
void CreateTestTempRoot();
