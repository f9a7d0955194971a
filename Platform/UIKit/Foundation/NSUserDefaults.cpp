/*
 * Keeps typed key and value pairs in memory and saves them to a text file. Reading is lazy: the
 * accessors call LoadIfNeeded first, and it reads the file once per object. Setters change only
 * the map and mark it dirty; nothing reaches the disk until Synchronize, which writes a temporary
 * file and renames it over the old one. A load that met unreadable content sets a flag, and
 * Synchronize then moves the old file aside before it writes.
 */
#include "Platform/UIKit/Foundation/NSUserDefaults.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Files/PlatformFileHost.h"
#include "Platform/Files/PlatformPath.h"
#include "Platform/Log/PlatformLog.h"
#include "Platform/UIKit/Foundation/NSBundle.h"

namespace
{
// First line of the file; entries follow, one a line:
// <type code> TAB <key> TAB <value>, with '%', TAB, CR and LF in keys and
// texts written as %XX. Type code 's' marks a text.
const char* const kUserDefaultsHeader = "OrvixUserDefaults 1";

// Empty means that the path is derived from the environment and the bundle identifier.
PlatformString s_StandardPath;
NSUserDefaults* s_StandardDefaults = nullptr;

// The format must hold exactly two %s, the path first and the detail second.
void ReportUserDefaultsError(const char* format, const char* path, const char* detail)
{
    char message[1024];
    snprintf(message, sizeof(message), format, path, detail);
    PlatformErrorString(message);
}

PlatformString EscapeDefaultsText(const PlatformString& text)
{
    PlatformString out;
    for (char c : text)
    {
        // '%' is escaped along with the separators so that the text can be read back
        // unambiguously: a TAB becomes %09, and a literal "%09" becomes "%2509".
        if (c == '%' || c == '\t' || c == '\n' || c == '\r')
        {
            char escaped[4];
            snprintf(escaped, sizeof(escaped), "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        }
        else
            out += c;
    }
    return out;
}

// Returns -1 for a character that is no hex digit, which UnescapeDefaultsText uses as its validity
// test.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool UnescapeDefaultsText(const char* begin, const char* end, PlatformString& out)
{
    out.clear();
    for (const char* at = begin; at < end; ++at)
    {
        if (*at != '%')
        {
            out += *at;
            continue;
        }
        // The length test comes first, so at[1] and at[2] are read only inside the range. "%41"
        // gives 'A'; a text ending in "%4" is refused.
        if (end - at < 3 || HexDigitValue(at[1]) < 0 || HexDigitValue(at[2]) < 0)
            return false;
        out += static_cast<char>(HexDigitValue(at[1]) * 16 + HexDigitValue(at[2]));
        // Skips the two digits; the loop's own step passes the '%'.
        at += 2;
    }
    return true;
}

bool ParseDefaultsValue(char type, const char* begin, const char* end, UserDefaultsValue& value)
{
    if (type == 's')
    {
        value.kind = UserDefaultsValue::kString;
        return UnescapeDefaultsText(begin, end, value.text);
    }
    value.kind = UserDefaultsValue::kNumber;
    value.numberType = type;
    if (type == 'i' || type == 'q' || type == 'c')
    {
        const std::from_chars_result r = std::from_chars(begin, end, value.integer);
        // The number must fill the whole field: "12x", " 12" and an empty field are refused, as is
        // a value out of range.
        return r.ec == std::errc() && r.ptr == end;
    }
    if (type == 'f' || type == 'd')
    {
        const std::from_chars_result r = std::from_chars(begin, end, value.real);
        return r.ec == std::errc() && r.ptr == end;
    }
    return false;
}

PlatformString FormatDefaultsValue(const UserDefaultsValue& value)
{
    if (value.IsString())
        return EscapeDefaultsText(value.text);
    char buffer[64];
    std::to_chars_result r;
    // Formatting as float gives the shortest text for that type: 0.1f is written "0.1", where the
    // same value as a double would be "0.10000000149011612".
    if (value.numberType == 'f')
        r = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(value.real));
    else if (value.numberType == 'd')
        r = std::to_chars(buffer, buffer + sizeof(buffer), value.real);
    else
        r = std::to_chars(buffer, buffer + sizeof(buffer), value.integer);
    // std::to_chars writes no terminating zero, so the length comes from r.ptr. The 64 bytes hold
    // the longest result of each branch.
    return PlatformString(buffer, r.ptr);
}

// A bundle identifier names a file: only plain characters, never a folder.
PlatformString DefaultStandardPath()
{
    const PlatformString folder = UserFolderFromEnvironment("XDG_CONFIG_HOME", ".config");
    // With the default identifier the file is named "com.orvix.player.defaults".
    return JoinPath(JoinPath(folder, "orvix"), FileNameFromIdentifier(NSBundle::MainBundle().GetBundleIdentifier()) + ".defaults");
}

// Every missing folder of the file's path.
bool MakeParentFolders(const PlatformString& path)
{
    // Starts at 1 to pass over the root slash. For "/a/b/c.defaults" it makes "/a" and "/a/b"; the
    // last part has no slash after it and is left alone. A folder that already exists is no error.
    for (size_t slash = path.find('/', 1); slash != PlatformString::npos; slash = path.find('/', slash + 1))
    {
        const PlatformString folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool WriteAllBytes(int fd, const PlatformString& bytes)
{
    size_t written = 0;
    while (written < bytes.size())
    {
        // write may take fewer bytes than asked, so the loop goes on from what was accepted; a
        // call interrupted by a signal is repeated.
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += size_t(n);
    }
    return true;
}
}

const char* UserDefaultsValue::ObjCType() const
{
    switch (numberType)
    {
        case 'q': return "q";
        case 'c': return "c";
        case 'f': return "f";
        case 'd': return "d";
        default: return "i";
    }
}

int UserDefaultsValue::IntValue() const
{
    // StoreInteger fills integer and StoreReal fills real, so the type code tells which field
    // holds the number.
    if (numberType == 'f' || numberType == 'd')
        return static_cast<int>(real);
    return static_cast<int>(integer);
}

float UserDefaultsValue::FloatValue() const
{
    if (numberType == 'f' || numberType == 'd')
        return static_cast<float>(real);
    return static_cast<float>(integer);
}

NSUserDefaults& NSUserDefaults::StandardUserDefaults()
{
    if (s_StandardDefaults == nullptr)
        s_StandardDefaults = new NSUserDefaults(GetStandardUserDefaultsPath().c_str());
    return *s_StandardDefaults;
}

void NSUserDefaults::SetStandardUserDefaultsPath(const char* path)
{
    s_StandardPath = path != nullptr ? path : "";
    // References and value pointers obtained from the earlier standard object end here. Changes
    // not yet synchronized are dropped; the next StandardUserDefaults call makes an object for the
    // new path.
    delete s_StandardDefaults;
    s_StandardDefaults = nullptr;
}

PlatformString NSUserDefaults::GetStandardUserDefaultsPath()
{
    return s_StandardPath.empty() ? DefaultStandardPath() : s_StandardPath;
}

NSUserDefaults::NSUserDefaults(const char* path)
    : m_Path(path != nullptr ? path : "")
{
}

void NSUserDefaults::LoadIfNeeded()
{
    if (m_Loaded)
        return;
    // Set before reading, so a file that is missing or cannot be opened is tried once and the
    // object goes on with no entries.
    m_Loaded = true;
    FILE* file = fopen(m_Path.c_str(), "rb");
    if (file == nullptr)
    {
        // A missing file is the normal first run and is not reported.
        if (errno != ENOENT)
            ReportUserDefaultsError("Could not read the user defaults '%s': %s", m_Path.c_str(), strerror(errno));
        return;
    }
    PlatformString contents;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, n);
    fclose(file);

    size_t at = 0;
    int lineNumber = 0;
    while (at < contents.size())
    {
        size_t end = contents.find('\n', at);
        // A last line without a line feed still counts; at then lands past the size and ends the
        // loop. An empty file never enters the loop, so it is not treated as damaged.
        if (end == PlatformString::npos)
            end = contents.size();
        ++lineNumber;
        const char* line = contents.data() + at;
        const char* lineEnd = contents.data() + end;
        at = end + 1;
        if (lineNumber == 1)
        {
            if (PlatformString(line, lineEnd) != kUserDefaultsHeader)
            {
                ReportUserDefaultsError("The user defaults '%s' are not in a known format (%s): none were read",
                                        m_Path.c_str(), "no header");
                // No entry is taken without the header, but the flag makes Synchronize keep this
                // file under another name.
                m_LoadedDamagedFile = true;
                return;
            }
            continue;
        }
        // Both searches stop at the line's end, so a line with too few TABs cannot borrow one from
        // the next line.
        const char* firstTab = static_cast<const char*>(memchr(line, '\t', size_t(lineEnd - line)));
        const char* secondTab =
            firstTab != nullptr ? static_cast<const char*>(memchr(firstTab + 1, '\t', size_t(lineEnd - firstTab - 1)))
                                : nullptr;
        PlatformString key;
        UserDefaultsValue value;
        // The type code must be a single character, hence a first TAB at line + 1. "i", TAB,
        // "score", TAB, "42" stores the integer 42 under "score".
        if (firstTab != line + 1 || secondTab == nullptr || !UnescapeDefaultsText(firstTab + 1, secondTab, key) ||
            !ParseDefaultsValue(line[0], secondTab + 1, lineEnd, value))
        {
            char detail[32];
            snprintf(detail, sizeof(detail), "line %d", lineNumber);
            ReportUserDefaultsError("The user defaults '%s' are damaged at %s: that entry was skipped", m_Path.c_str(),
                                    detail);
            m_LoadedDamagedFile = true;
            continue;
        }
        // If a key occurs twice, the later line wins.
        m_Values[key] = value;
    }
}

void NSUserDefaults::Store(const char* key, const UserDefaultsValue& value)
{
    // Loads first: a load after the assignment could put the file's older value over the new one.
    // A null key is stored as the empty key.
    LoadIfNeeded();
    m_Values[PlatformString(key != nullptr ? key : "")] = value;
    m_Dirty = true;
}

void NSUserDefaults::StoreInteger(const char* key, char numberType, int64_t value)
{
    UserDefaultsValue v;
    v.numberType = numberType;
    v.integer = value;
    Store(key, v);
}

void NSUserDefaults::StoreReal(const char* key, char numberType, double value)
{
    UserDefaultsValue v;
    v.numberType = numberType;
    v.real = value;
    Store(key, v);
}

void NSUserDefaults::SetInteger(const char* key, int32_t value)
{
    StoreInteger(key, 'i', value);
}

void NSUserDefaults::SetInteger64(const char* key, int64_t value)
{
    StoreInteger(key, 'q', value);
}

void NSUserDefaults::SetBool(const char* key, bool value)
{
    StoreInteger(key, 'c', value ? 1 : 0);
}

void NSUserDefaults::SetFloat(const char* key, float value)
{
    StoreReal(key, 'f', value);
}

void NSUserDefaults::SetDouble(const char* key, double value)
{
    StoreReal(key, 'd', value);
}

void NSUserDefaults::SetString(const char* key, const char* value)
{
    UserDefaultsValue v;
    v.kind = UserDefaultsValue::kString;
    v.text = value != nullptr ? value : "";
    Store(key, v);
}

// The result points at the stored value, not at a copy; it must not be used after that key is
// removed or the object is deleted. Null means the key is absent.
const UserDefaultsValue* NSUserDefaults::ObjectForKey(const char* key)
{
    LoadIfNeeded();
    auto found = m_Values.find(PlatformString(key != nullptr ? key : ""));
    return found != m_Values.end() ? &found->second : nullptr;
}

void NSUserDefaults::RemoveObjectForKey(const char* key)
{
    LoadIfNeeded();
    // Removing an absent key leaves the object unchanged, so it causes no write.
    if (m_Values.erase(PlatformString(key != nullptr ? key : "")) > 0)
        m_Dirty = true;
}

std::vector<PlatformString> NSUserDefaults::GetKeys()
{
    LoadIfNeeded();
    std::vector<PlatformString> keys;
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

bool NSUserDefaults::Synchronize()
{
    LoadIfNeeded();
    // With no changes the disk is left alone, so a damaged file stays in place until something is
    // stored or removed.
    if (!m_Dirty)
        return true;
    if (!MakeParentFolders(m_Path))
    {
        ReportUserDefaultsError("Could not write the user defaults '%s': %s", m_Path.c_str(), strerror(errno));
        return false;
    }
    // A damaged file keeps what could not be read, beside the new one.
    if (m_LoadedDamagedFile)
    {
        // Under the first free name: never over what an earlier damage kept.
        PlatformString kept = m_Path + ".damaged";
        // Tries ".damaged", then ".damaged.1", ".damaged.2" and so on.
        for (int n = 1; PlatformFileExists(kept.c_str()); ++n)
            kept = m_Path + ".damaged." + PlatformString(std::to_string(n).c_str());
        if (rename(m_Path.c_str(), kept.c_str()) != 0)
        {
            ReportUserDefaultsError("Could not keep the damaged user defaults '%s': %s", m_Path.c_str(), strerror(errno));
            // Stops before writing, since the final rename would otherwise replace the only copy
            // of the unreadable content.
            return false;
        }
        // Cleared as soon as the file is moved: if a later step fails, the next call must not try
        // to move a file that is no longer there.
        m_LoadedDamagedFile = false;
    }

    PlatformString contents = kUserDefaultsHeader;
    contents += '\n';
    for (const auto& entry : m_Values)
    {
        contents += entry.second.IsString() ? 's' : entry.second.numberType;
        contents += '\t';
        contents += EscapeDefaultsText(entry.first);
        contents += '\t';
        contents += FormatDefaultsValue(entry.second);
        contents += '\n';
    }

    PlatformString temporary = m_Path + ".XXXXXX";
    // mkstemp fills in the six X characters in place, so temporary then holds the real name. The
    // file lies in the target's own folder, which lets rename replace the target in one step.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
    {
        ReportUserDefaultsError("Could not write the user defaults '%s': %s", m_Path.c_str(), strerror(errno));
        return false;
    }
    // The data is flushed before the rename, so the final name is not given to contents that have
    // yet to reach the disk.
    const bool written = WriteAllBytes(fd, contents) && fsync(fd) == 0;
    // Saved at once because close may change errno.
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), m_Path.c_str()) != 0)
    {
        // The write's own error is reported if it failed; otherwise errno comes from close or
        // rename. It is read before unlink, which may change it.
        const int error = !written ? writeError : errno;
        unlink(temporary.c_str());
        ReportUserDefaultsError("Could not write the user defaults '%s': %s", m_Path.c_str(), strerror(error));
        // m_Dirty is still set, so the next call tries again with the same values.
        return false;
    }
    m_Dirty = false;
    return true;
}
