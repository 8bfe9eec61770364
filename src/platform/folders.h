#pragma once
// The platform's folders and kind. The host may replace the folders at start-up (the Android host
// must: only it knows the application's files folder); without that the station finds them itself:
//
//   platform   assets folder                        persistent data folder
//   Windows    "assets" beside the executable       %LOCALAPPDATA%\footstation (else %APPDATA%\…)
//   Android    none                                 none until the host sets it
//   other      none                                 $XDG_DATA_HOME/footstation, else
//                                                   ~/.local/share/footstation
//
// An empty path means "none".

#include <filesystem>
#include <string>
#include <string_view>

namespace footstation {

enum class PlatformKind { Windows, Android, Other };

PlatformKind CurrentPlatform();

struct PlatformFolders {
    std::filesystem::path assetsFolder;          // the application's own data folder
    std::filesystem::path persistentDataFolder;  // the platform's writable per-application folder
};

// The folders as the station finds them without a host's help (table above).
PlatformFolders DefaultPlatformFolders();

// Paths as UTF-8 text and back, on every platform (on Windows a path's own narrow form would use
// the ANSI code page and lose characters outside it). `generic` writes "/" as the separator.
std::string PathToUtf8(const std::filesystem::path& path, bool generic = false);
std::filesystem::path PathFromUtf8(std::string_view text);

// The running executable's own path, or empty when the platform does not tell.
std::filesystem::path ExecutablePath();

}  // namespace footstation
