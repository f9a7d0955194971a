/*
 * Works out facts about the device, its language, its identifiers and the application's folders,
 * and keeps most of them in one process-wide cache. The model text is the root of a chain: it
 * gives the generation number, which in turn gives the screen density. The language goes from a
 * user default or the environment to a code and then to a number. The vendor identifier is a keyed
 * hash of the machine's id, and it also serves as the device's unique identifier. Pure helpers
 * take their input as arguments, while the getters around them do the reading and the caching.
 */
#include "Runtime/iOSPlatform/Device/DeviceSettings.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/Foundation/PropertyList.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"

namespace
{
const int kUnknownLanguage = 42;

// A field starts at a value that means "not looked up yet": -1, 0 or an empty string. Where such a
// value can also be the final answer, as with generation 0 or an absent storyboard name, a
// separate flag records that the lookup was done.
struct DeviceSettingsCache
{
    bool modelRead = false;
    EngineString model;
    bool generationKnown = false;
    int generation = 0;
    float dpi = -1.0f;
    int processorCount = 0;
    int systemLanguage = -1;
    EngineString vendorIdentifier;
    EngineString deviceUniqueIdentifier;
    EngineString deviceName;
    EngineString documentsPath;
    EngineString libraryPath;
    EngineString cachesPath;
    bool storyboardRead = false;
    EngineString launchStoryboardName;
};

DeviceSettingsCache s_DeviceSettings;

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The number right after the first comma.
int ModelDigit(const char* model)
{
    const char* comma = strchr(model, ',');
    return comma != nullptr ? atoi(comma + 1) : 0;
}

struct LanguageCode
{
    // Two letters and the terminating zero; a longer code does not fit.
    const char code[3];
    int number;
};

// Several numbers have two codes: "he" and "iw" give 17, "id" and "in" 20, "no" and "nb" 26, "hr"
// and "sr" 31. No code appears twice, so the order of the rows does not affect the lookup.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 44, "the language table has 44 rows");

// The text up to the first separator.
EngineString FirstEntry(const char* list, char separator)
{
    const char* end = strchr(list, separator);
    return end != nullptr ? EngineString(list, end) : EngineString(list);
}

// The first line of a small file, trimmed; empty when it cannot be read.
EngineString ReadFirstLine(const char* path)
{
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return EngineString();
    // Takes at most 511 characters; the rest of a longer first line is ignored.
    char line[512] = {};
    const bool read = fgets(line, sizeof(line), file) != nullptr;
    fclose(file);
    if (!read)
        return EngineString();
    EngineString text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// PRETTY_HOSTNAME=... of /etc/machine-info, quotes removed.
EngineString PrettyHostName()
{
    FILE* file = fopen("/etc/machine-info", "r");
    if (file == nullptr)
        return EngineString();
    EngineString name;
    char line[512];
    while (fgets(line, sizeof(line), file) != nullptr)
    {
        if (strncmp(line, "PRETTY_HOSTNAME=", 16) != 0)
            continue;
        // 16 is the length of "PRETTY_HOSTNAME=", so this starts at the value. The line end must
        // go first, or the closing quote would not be the last character: "Den" in quotes plus a
        // newline ends as Den.
        name = line + 16;
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        // Quotes are removed only as a matching pair; the size test keeps a lone quote from being
        // taken for both ends.
        if (name.size() >= 2 && (name[0] == '"' || name[0] == '\'') && name.back() == name[0])
            name = name.substr(1, name.size() - 2);
        break;
    }
    fclose(file);
    return name;
}

// The first variable with a usable first entry wins. LANGUAGE may hold a list, so "de_DE:en" gives
// "de_DE".
EngineString LanguageFromEnvironment()
{
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : variables)
    {
        const char* value = getenv(name);
        if (value == nullptr || value[0] == '\0')
            continue;
        const EngineString first = FirstEntry(value, ':');
        // The C and POSIX locales name no language, so the search goes on to the next variable;
        // "C.UTF-8" is caught by its "C." prefix.
        if (first.empty() || first == "C" || first == "POSIX" || StartsWith(first.c_str(), "C."))
            continue;
        return first;
    }
    return EngineString();
}
}

// Sources in order: the environment variable, the bundle's "OrvixDeviceModel", the machine type
// from uname. The last is never empty, as it falls back to "UNKNOWN". The returned reference
// points into the cache, whose text stays unchanged after the first call.
const EngineString& GetDeviceModel()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.modelRead)
        return cache.model;
    cache.modelRead = true;
    const char* configured = getenv("ORVIX_DEVICE_MODEL");
    if (configured != nullptr && configured[0] != '\0')
        cache.model = configured;
    else
        cache.model = NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixDeviceModel");
    if (cache.model.empty())
        cache.model = GetProcessorTypeText();
    return cache.model;
}

// Specific models are tested before the bare "iPhone", "iPad" and "iPod" prefixes, which would
// otherwise swallow them. The number after the comma splits some families: "iPhone5,2" gives 13
// and "iPhone5,3" gives 17, while "iPad4,3", "iPad4,5" and "iPad4,7" give 19, 20 and 23. "iPad5,1"
// fails the digit test and falls through to 10002. Null or another name gives 0.
int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    const int digit = ModelDigit(model);
    if (strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    if (StartsWith(model, "iPhone5,"))
        return digit < 3 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    if (StartsWith(model, "iPad2,"))
        return digit < 5 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return digit < 4 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
        return digit < 4 ? 19 : (digit <= 6 ? 20 : 23);
    if (StartsWith(model, "iPad5,") && digit >= 3)
        return 24;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (!cache.generationKnown)
    {
        cache.generation = DeviceGenerationFromModel(GetDeviceModel().c_str());
        // Generation 0 is a valid result, so the flag and not the number tells that the work is
        // done.
        cache.generationKnown = true;
    }
    return cache.generation;
}

// Expects the numbers DeviceGenerationFromModel returns, so a new generation there needs a case
// here or its density is unknown. A machine type such as "x86_64" gives generation 0 and thus -1.
float ScreenDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 3: case 15:
        return 163.0f;
    case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
        return 326.0f;
    case 10:
        return 132.0f;
    case 12: case 16: case 19: case 24: case 10002:
        return 264.0f;
    case 22:
        return 401.0f;
    default:
        return -1.0f;
    }
}

float GetScreenDPI()
{
    // An unknown density stays -1 and is looked up again next time.
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.dpi < 0.0f)
        cache.dpi = ScreenDPIForGeneration(GetDeviceGeneration());
    return cache.dpi;
}

bool IsDeviceIPhone()
{
    return StartsWith(GetDeviceModel().c_str(), "iPhone");
}

bool IsDeviceIPad()
{
    return StartsWith(GetDeviceModel().c_str(), "iPad");
}

int QueryProcessorCount()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    // When sysconf fails it returns -1, which the caller gets and which makes the next call ask
    // again.
    if (cache.processorCount <= 0)
        cache.processorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return cache.processorCount;
}

EngineString GetPreferredLanguage()
{
    // The user default is a comma-separated list in order of preference, so its first entry is
    // taken; the environment is consulted only when no such text is stored.
    const UserDefaultsValue* languages = NSUserDefaults::StandardUserDefaults().ObjectForKey("AppleLanguages");
    if (languages != nullptr && languages->IsString() && !languages->text.empty())
        return FirstEntry(languages->text.c_str(), ',');
    return LanguageFromEnvironment();
}

// Only the first two letters count, so region and encoding need no stripping: "pt-BR" gives 28 and
// "en_US.UTF-8" gives 10. Null, a text shorter than two characters or an unlisted code gives 42.
int SystemLanguageFromCode(const char* language)
{
    if (language == nullptr || strlen(language) < 2)
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (strncmp(language, entry.code, 2) == 0)
            return entry.number;
    }
    return kUnknownLanguage;
}

int LookupSystemLanguage()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    // The unknown number 42 is not negative, so it is kept as well and the language is looked up
    // once per process.
    if (cache.systemLanguage < 0)
        cache.systemLanguage = SystemLanguageFromCode(GetPreferredLanguage().c_str());
    return cache.systemLanguage;
}

// Settings 5 to 7 give fixed sizes and ignore the screen; the others scale it, and an unlisted
// setting keeps it as it is. The product is cut, not rounded: setting 3 on a 750 by 1334 screen,
// with a generation other than 8, gives 562 by 1000.
void ComputeRequestedRenderingSize(int setting, int generation, int screenWidth, int screenHeight, int& outWidth,
                                   int& outHeight)
{
    float scale = 1.0f;
    switch (setting)
    {
    case 3: scale = generation == 8 ? 0.6f : 0.75f; break;
    case 4: scale = generation == 8 ? 0.8f : 1.0f; break;
    case 5: outWidth = 320; outHeight = 480; return;
    case 6: outWidth = 640; outHeight = 960; return;
    case 7: outWidth = 768; outHeight = 1024; return;
    default: break;
    }
    outWidth = static_cast<int>(static_cast<float>(screenWidth) * scale);
    outHeight = static_cast<int>(static_cast<float>(screenHeight) * scale);
}

EngineString GetSystemName()
{
    utsname system;
    return uname(&system) == 0 ? EngineString(system.sysname) : EngineString();
}

EngineString GetOperatingSystemText()
{
    return GetSystemName() + " " + GetSystemVersion();
}

EngineString GetProcessorTypeText()
{
    // GetDeviceModel uses this text as its last resort, hence a fixed word instead of an empty
    // string on failure.
    utsname system;
    if (uname(&system) != 0 || system.machine[0] == '\0')
        return "UNKNOWN";
    return system.machine;
}

// Cuts the property list out of the surrounding bytes and parses it. `error` may be null; the
// result is null when no complete list is found.
std::unique_ptr<PlistValue> ProvisioningProfileFromBytes(const char* bytes, size_t size, EngineString* error)
{
    // The profile is signed binary around the property list's text.
    const EngineString text(bytes, size);
    const size_t start = text.find("<plist");
    // Searched from the opening tag on, so a closing tag before it cannot match.
    const size_t end = start == EngineString::npos ? EngineString::npos : text.find("</plist>", start);
    if (end == EngineString::npos)
    {
        if (error != nullptr)
            *error = "no property list in the profile";
        return nullptr;
    }
    // `end` is where the closing tag begins, so the cut leaves the tag out and it is put back for
    // the parser.
    const EngineString plist = text.substr(start, end - start) + "</plist>";
    return ParseXMLPropertyList(plist.data(), plist.size(), error);
}

std::unique_ptr<PlistValue> ReadProvisioningProfile()
{
    const EngineString path = NSBundle::MainBundle().GetBundlePath() + "/embedded.mobileprovision";
    FILE* file = fopen(path.c_str(), "rb");
    // A bundle without a profile returns null quietly; the failures further down are logged.
    if (file == nullptr)
        return nullptr;
    std::vector<char> bytes;
    char buffer[65536];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Tested after each chunk, so a huge file is given up at most one buffer beyond the limit.
        if (bytes.size() > kPlistMaxInputSize)
        {
            tooLarge = true;
            break;
        }
    }
    fclose(file);
    // An oversized file skips the parser and keeps this message; otherwise the text starts empty
    // and the parsing step may fill it.
    EngineString error = tooLarge ? "the profile is too large" : "";
    std::unique_ptr<PlistValue> profile;
    if (!tooLarge)
        profile = ProvisioningProfileFromBytes(bytes.data(), bytes.size(), &error);
    if (!profile)
        ErrorString(("embedded.mobileprovision cannot be read: " + error).c_str());
    return profile;
}

// The bundle identifier is the HMAC key and the machine id the message, so the same pair gives the
// same result, while another application on the machine gets a different one. Without a machine id
// the result is empty.
EngineString VendorIdentifierFor(const EngineString& machineId, const EngineString& bundleIdentifier)
{
    if (machineId.empty())
        return EngineString();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), bundleIdentifier.data(), static_cast<int>(bundleIdentifier.size()),
             reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), digest, &length) == nullptr ||
        length < 16)
        return EngineString();
    // A valid UUID of the custom version (8) and the standard variant.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x80);
    // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF. The line
    // above does the same with the top four bits: 0xAB becomes 0x8B.
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    // 32 hexadecimal digits, 4 hyphens and the terminating zero.
    char text[37];
    snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", digest[0],
             digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7], digest[8], digest[9],
             digest[10], digest[11], digest[12], digest[13], digest[14], digest[15]);
    return text;
}

EngineString GetVendorIdentifier()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    // An empty result is not treated as final, so the machine id files are read again on the next
    // call.
    if (cache.vendorIdentifier.empty())
    {
        EngineString machineId = ReadFirstLine("/etc/machine-id");
        if (machineId.empty())
            machineId = ReadFirstLine("/var/lib/dbus/machine-id");
        cache.vendorIdentifier = VendorIdentifierFor(machineId, NSBundle::MainBundle().GetBundleIdentifier());
    }
    return cache.vendorIdentifier;
}

// Equal to the vendor identifier, and therefore also specific to the bundle identifier and empty
// while no machine id can be read.
EngineString GetDeviceUniqueIdentifier()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.deviceUniqueIdentifier.empty())
        cache.deviceUniqueIdentifier = GetVendorIdentifier();
    return cache.deviceUniqueIdentifier;
}

EngineString GetDeviceName()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.deviceName.empty())
    {
        cache.deviceName = PrettyHostName();
        char host[256] = {};
        // The host name is the fallback for a missing pretty name. One byte less than the buffer
        // is offered, so the zero at the end survives even a name that fills it.
        if (cache.deviceName.empty() && gethostname(host, sizeof(host) - 1) == 0)
            cache.deviceName = host;
    }
    return cache.deviceName;
}

// --- Folders and bundle facts ------------------------------------------------------------

EngineString GetBundlePath()
{
    return NSBundle::MainBundle().GetBundlePath();
}

namespace
{
// Builds base/orvix/name, where the base comes from the variable or the home-relative default and
// the name from the bundle identifier, which keeps applications apart.
EngineString ApplicationFolderUnder(const char* variable, const char* homeRelative)
{
    const EngineString base = JoinPath(UserFolderFromEnvironment(variable, homeRelative), "orvix");
    return JoinPath(base, FileNameFromIdentifier(NSBundle::MainBundle().GetBundleIdentifier()));
}
}

EngineString GetDocumentsPath()
{
    // Documents and Library are sibling folders under the same application folder, so both getters
    // must pass the same variable and default.
    if (s_DeviceSettings.documentsPath.empty())
        s_DeviceSettings.documentsPath = JoinPath(ApplicationFolderUnder("XDG_DATA_HOME", ".local/share"), "Documents");
    return s_DeviceSettings.documentsPath;
}

EngineString GetLibraryPath()
{
    if (s_DeviceSettings.libraryPath.empty())
        s_DeviceSettings.libraryPath = JoinPath(ApplicationFolderUnder("XDG_DATA_HOME", ".local/share"), "Library");
    return s_DeviceSettings.libraryPath;
}

EngineString GetCachesPath()
{
    if (s_DeviceSettings.cachesPath.empty())
        s_DeviceSettings.cachesPath = ApplicationFolderUnder("XDG_CACHE_HOME", ".cache");
    return s_DeviceSettings.cachesPath;
}

EngineString GetLaunchStoryboardName()
{
    // A bundle need not name a storyboard, so the flag stops an empty name from being looked up
    // again.
    if (!s_DeviceSettings.storyboardRead)
    {
        s_DeviceSettings.launchStoryboardName = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UILaunchStoryboardName");
        s_DeviceSettings.storyboardRead = true;
    }
    return s_DeviceSettings.launchStoryboardName;
}

// The list ends with a null pointer, which callers use to find its end; a folder added here must
// go before it. The array is static, so the pointer stays valid.
const char* const* GetSystemFontFolders()
{
    // The system's font folders here (fontconfig's defaults on Debian).
    static const char* const kSystemFontFolders[] = {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype",
                                                     "/usr/share/fonts", "/usr/local/share/fonts", nullptr};
    return kSystemFontFolders;
}
