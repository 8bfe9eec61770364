#include "platform/folders.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace footstation {

PlatformKind CurrentPlatform() {
#if defined(_WIN32)
    return PlatformKind::Windows;
#elif defined(__ANDROID__)
    return PlatformKind::Android;
#else
    return PlatformKind::Other;
#endif
}

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A length equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, …) until the result is shorter; the length leaves out the terminator, so
        // resizing to it drops the padding.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#else
    // The overload with an error code doesn't throw, so a system without /proc ends in an empty
    // path.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self;
#endif
}

std::string PathToUtf8(const std::filesystem::path& path, bool generic) {
    // u8string() yields char8_t characters, which don't convert to std::string; copying them one
    // by one keeps the UTF-8 bytes unchanged.
    const std::u8string text = generic ? path.generic_u8string() : path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

namespace {

std::filesystem::path Environment(const char* name) {
#ifdef _WIN32
    // The wide form keeps names outside the ANSI code page intact.
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    // An unset and an empty variable both give an empty path, so callers need only test empty().
    if (!value || !*value) return {};
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    return std::filesystem::path(value);
#endif
}

}  // namespace

PlatformFolders DefaultPlatformFolders() {
    PlatformFolders folders;
    switch (CurrentPlatform()) {
        case PlatformKind::Windows: {
            const std::filesystem::path exe = ExecutablePath();
            if (!exe.empty()) folders.assetsFolder = exe.parent_path() / "assets";
            std::filesystem::path base = Environment("LOCALAPPDATA");
            if (base.empty()) base = Environment("APPDATA");
            if (!base.empty()) folders.persistentDataFolder = base / "footstation";
            break;
        }
        case PlatformKind::Android:
            break;  // the host knows the application's folders
        case PlatformKind::Other: {
            // The XDG base directory rules: a relative $XDG_DATA_HOME is to be ignored.
            const std::filesystem::path xdg = Environment("XDG_DATA_HOME");
            if (!xdg.empty() && xdg.is_absolute()) {
                folders.persistentDataFolder = xdg / "footstation";
            } else {
                // Reached when XDG_DATA_HOME is unset, empty or relative: with HOME=/home/op the
                // result is /home/op/.local/share/footstation.
                const std::filesystem::path home = Environment("HOME");
                if (!home.empty()) folders.persistentDataFolder = home / ".local" / "share" / "footstation";
            }
            break;
        }
    }
    return folders;
}

}  // namespace footstation
