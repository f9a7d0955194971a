#include "Runtime/Networking/NetworkAddresses.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Any routable address picks the outgoing interface; a documentation address
// by default, as nothing is sent to it.
std::string g_ProbeAddress = "192.0.2.1";

std::string FirstInterfaceAddress()
{
    InterfaceAddressList list;
    return GetInterfaceAddresses(list) > 0 ? std::string(list[0]) : std::string("0.0.0.0");
}

bool InAddressRange(uint32_t address, const char* first, const char* last)
{
    in_addr low, high;
    inet_pton(AF_INET, first, &low);
    inet_pton(AF_INET, last, &high);
    return address >= ntohl(low.s_addr) && address <= ntohl(high.s_addr);
}
}

void SetLocalIPProbeAddress(const char* address)
{
    g_ProbeAddress = address != nullptr ? address : "";
}

std::string GetLocalIP()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
    {
        ReportNetworkSystemError("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in probe = {};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    if (inet_pton(AF_INET, g_ProbeAddress.c_str(), &probe.sin_addr) != 1 ||
        connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof(probe)) != 0)
    {
        // Reported before close, which may overwrite errno.
        ReportNetworkSystemError("GetLocalIP: Error during connect");
        close(fd);
        return FirstInterfaceAddress();
    }
    sockaddr_in own = {};
    socklen_t length = sizeof(own);
    // Connecting bound the socket to a local address, which is read back here.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0)
    {
        ReportNetworkSystemError("GetLocalIP: Error using getsockname");
        close(fd);
        return FirstInterfaceAddress();
    }
    close(fd);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &own.sin_addr, text, sizeof(text));
    return text;
}

int GetInterfaceAddresses(InterfaceAddressList& list)
{
    // The list is a reference to the whole array, so sizeof gives 10 * 16 = 160 bytes, not the
    // size of a pointer.
    memset(list, 0, sizeof(list));
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        ReportNetworkSystemError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (ifaddrs* it = interfaces; it != nullptr && count < kMaxInterfaceAddresses; it = it->ifa_next)
    {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || (it->ifa_flags & IFF_UP) == 0)
            continue;
        char text[kInterfaceAddressLength] = {};
        const in_addr& address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &address, text, sizeof(text)) == nullptr)
        {
            PrintConsoleLog("%s: inet_ntop failed!\n", it->ifa_name);
            continue;
        }
        if (strcmp(text, "127.0.0.1") == 0)
            continue;
        memcpy(list[count++], text, sizeof(text));
    }
    freeifaddrs(interfaces);
    return count;
}

bool IsPublicAddress(const char* text)
{
    in_addr parsed;
    // Null or text that is no dotted IPv4 address counts as not public.
    if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    const uint32_t address = ntohl(parsed.s_addr);
    return !(InAddressRange(address, "10.0.0.1", "10.255.255.254") || InAddressRange(address, "169.254.0.1", "169.254.255.254") ||
             InAddressRange(address, "172.16.0.1", "172.31.255.254") ||
             InAddressRange(address, "192.168.0.1", "192.168.255.254") || strcmp(text, "127.0.0.1") == 0);
}

bool AnyPublicAddress(const InterfaceAddressList& list, int count)
{
    // Bounded by the array as well, so a count above 10 reads nothing past its end.
    for (int i = 0; i < count && i < kMaxInterfaceAddresses; ++i)
    {
        if (IsPublicAddress(list[i]))
            return true;
    }
    return false;
}

bool HavePublicAddress()
{
    InterfaceAddressList list;
    const int count = GetInterfaceAddresses(list);
    return AnyPublicAddress(list, count);
}

void ReportNetworkSystemError(const char* what)
{
    fprintf(stderr, "%s: %s\n", what, strerror(errno));
}
