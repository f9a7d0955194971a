#pragma once
#include <cstdint>
#include <string>

// The script method whose compiled code holds the address in this run, as
// "Namespace.Class:Method (args)"; false when the runtime is not up or no
// compiled method holds it.
bool DescribeManagedCodeAddress(uint64_t address, std::string& outDescription);
