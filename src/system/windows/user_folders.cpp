/*
 * Works out the user's home, settings, cache and private runtime folders on Windows, each ending
 * in a separator. user_folders_from reads variables only through the lookup it is given, so any
 * set of values can be fed to it. user_folders feeds it the real environment, converted from
 * UTF-16 to UTF-8, and then checks that the runtime folder exists, asking the system for its
 * temporary path if it does not. A variable that is missing or not absolute gives way to a folder
 * under the home.
 */
#include "system/user_folders.h"

#include "wide_text.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace calm {

namespace {

// Adds a backslash unless the folder already ends in a backslash or a slash; an empty folder
// becomes "\".
std::string with_separator(std::string folder)
{
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

// Only an absolute path counts: "C:\..." or a shared folder "\\server\...".
const char* usable(const char* value)
{
    if (!value)
        return nullptr;
    const std::string_view v(value);
    // "C:\x" and "C:/x" pass, but a drive-relative "C:x" does not.
    const bool drive = v.size() >= 3 && v[1] == ':' && (v[2] == '\\' || v[2] == '/');
    // "\\srv\x" and "//srv/x" pass; a mixed "\/srv" and a rooted "\x" fail.
    const bool share = v.size() >= 3 && (v[0] == '\\' || v[0] == '/') && v[0] == v[1];
    return drive || share ? value : nullptr;
}

} // namespace

// Windows' places: settings roam with the user (%APPDATA%), the cache stays on
// this machine (%LOCALAPPDATA%), private folders go to the user's temporary folder.
UserFolders user_folders_from(const VariableLookup& variable, const std::string& home)
{
    const char* profile = usable(variable("USERPROFILE"));
    // The caller's home is taken as it is, without the absolute-path test.
    const std::string home_folder = with_separator(profile ? profile : home);
    const auto base = [&](const char* name, const char* fallback) {
        const char* value = usable(variable(name));
        return with_separator(value ? std::string(value) : home_folder + fallback);
    };
    UserFolders folders;
    folders.home = home_folder;
    folders.config = base("APPDATA", "AppData\\Roaming") + "Calmora\\";
    folders.cache = base("LOCALAPPDATA", "AppData\\Local") + "Calmora\\cache\\";
    const char* temp = usable(variable("TEMP"));
    if (!temp)
        temp = usable(variable("TMP"));
    // TEMP wins over TMP; with neither usable, the folder is Temp under the local application data
    // folder.
    folders.runtime =
        temp ? with_separator(temp) : base("LOCALAPPDATA", "AppData\\Local") + "Temp\\";
    return folders;
}

UserFolders user_folders()
{
    // The values live here while user_folders_from reads them.
    std::map<std::string, std::string> values;
    // Each value found is kept in the map under its name, so the pointer handed back lives as long
    // as the map.
    const VariableLookup variable = [&values](const char* name) -> const char* {
        const wchar_t* value = ::_wgetenv(wide(name).c_str());
        if (!value)
            return nullptr;
        return values.insert_or_assign(name, narrow(value)).first->second.c_str();
    };
    UserFolders folders = user_folders_from(variable, "C:\\");
    std::error_code ec;
    // A failed check sets ec and counts as no folder.
    if (!std::filesystem::is_directory(wide(folders.runtime), ec)) {
        wchar_t buffer[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
        // A result above MAX_PATH is the size the buffer would need, so that result and a failure
        // (zero) both leave the runtime folder unchanged.
        if (n > 0 && n <= MAX_PATH)
            folders.runtime = with_separator(narrow(std::wstring_view(buffer, n)));
    }
    return folders;
}

} // namespace calm
