#pragma once
// This machine's IPv4 addresses, read from the operating system.
#include <string>

const int kMaxInterfaceAddresses = 10;
const int kInterfaceAddressLength = 16;
typedef char InterfaceAddressList[kMaxInterfaceAddresses][kInterfaceAddressLength];

// The address the system would send from, found by connecting a datagram
// socket to the probe address (nothing is sent); else the first interface
// address, else "0.0.0.0".
std::string GetLocalIP();
// The probe address is a setting: tests keep it on loopback.
void SetLocalIPProbeAddress(const char* address);
// The addresses of the interfaces that are up, 127.0.0.1 left out; the count.
int GetInterfaceAddresses(InterfaceAddressList& list);
// Outside the private, link-local and loopback ranges.
bool IsPublicAddress(const char* address);
// Whether any of the listed addresses is public.
bool AnyPublicAddress(const InterfaceAddressList& list, int count);
bool HavePublicAddress();
// System errors go to the standard error stream with the system's text.
void ReportNetworkSystemError(const char* what);
