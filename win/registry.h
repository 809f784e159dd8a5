#pragma once
// An open registry key, closed when its owner goes. Predefined roots
// (HKEY_LOCAL_MACHINE and the others) are never owned: only keys opened or
// created through these calls are.
#include <windows.h>

#include <cstring>
#include <string>

#include "win/handles.h"

namespace win {

struct RegKeyTraits {
    static HKEY Invalid() noexcept { return nullptr; }
    static void Acquired(HKEY) noexcept {}
    static void Released(HKEY) noexcept {}
    static void Close(HKEY h) noexcept { RegCloseKey(h); }
};
using RegKey = UniqueHandle<HKEY, RegKeyTraits>;

// An existing key `path` under `root`; empty when it cannot be opened.
inline RegKey OpenRegKey(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS) return RegKey();
    return RegKey(key);
}

// The key `path` under `root`, created with its parents when missing.
inline RegKey CreateRegKey(HKEY root, const wchar_t* path, REGSAM access) noexcept {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return RegKey();
    return RegKey(key);
}

// The same for an ASCII path (the tests' and the installer's fixed keys).
inline RegKey OpenRegKey(HKEY root, const char* path, REGSAM access) {
    return OpenRegKey(root, std::wstring(path, path + std::strlen(path)).c_str(), access);
}

inline RegKey CreateRegKey(HKEY root, const char* path, REGSAM access) {
    return CreateRegKey(root, std::wstring(path, path + std::strlen(path)).c_str(), access);
}

}  // namespace win
