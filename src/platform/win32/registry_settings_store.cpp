/*
 * Keeps the program's string settings as registry values below one root key. Each call opens its
 * key through OpenKey, which closes it when the call ends, so no handle outlives a method. Only
 * writeValue creates missing keys; reading a value, deleting a value and checking a key fail on a
 * missing key. Failures are not reported by code: a read gives an empty optional and the other
 * calls give false.
 */
#include "platform/win32/registry_settings_store.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

namespace {

// A key opened for one call and closed at its end.
class OpenKey {
  public:
    // RegCreateKeyExW creates every missing key along the path, non-volatile so that it persists.
    // On any failure key_ is null and the object tests false.
    OpenKey(HKEY root, const std::string& path, REGSAM access, bool create) {
        const std::wstring wide = toWide(path);
        const LSTATUS status =
            create ? ::RegCreateKeyExW(root, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       access, nullptr, &key_, nullptr)
                   : ::RegOpenKeyExW(root, wide.c_str(), 0, access, &key_);
        if (status != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) {
            ::RegCloseKey(key_);
        }
    }
    // Copying is refused, so one key is never closed twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

}  // namespace

RegistrySettingsStore::RegistrySettingsStore(void* root)
    : root_(root != nullptr ? root : static_cast<void*>(HKEY_CURRENT_USER)) {}

std::optional<std::string> RegistrySettingsStore::readValue(const std::string& keyPath,
                                                            const std::string& name) {
    OpenKey key(static_cast<HKEY>(root_), keyPath, KEY_QUERY_VALUE, false);
    if (!key) {
        return std::nullopt;
    }
    const std::wstring valueName = toWide(name);
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD bytes = 0;
        // The first query asks only for type and size. Types other than REG_SZ and REG_EXPAND_SZ
        // are refused, and an expandable string is returned as stored, without expanding it.
        if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return std::nullopt;
        }
        // One wide character more than the reported size, so a value stored without its null still
        // leaves room for one; for 6 bytes the buffer holds 4 characters.
        std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        const LSTATUS status = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE*>(data.data()), &got);
        // The value grew after its size was asked, so the loop asks again, up to four times in
        // all, and then gives up.
        if (status == ERROR_MORE_DATA) {
            continue;
        }
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // A string value need not end in a null, and may end in more than one.
        data.resize(got / sizeof(wchar_t));
        while (!data.empty() && data.back() == L'\0') {
            data.pop_back();
        }
        return toUtf8(data);
    }
    return std::nullopt;
}

bool RegistrySettingsStore::writeValue(const std::string& keyPath, const std::string& name,
                                       const std::string& value) {
    OpenKey key(static_cast<HKEY>(root_), keyPath, KEY_SET_VALUE, true);
    if (!key) {
        return false;
    }
    const std::wstring data = toWide(value);
    // The size includes the terminating null: "abc" is written as 4 wide characters, 8 bytes.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(key.get(), toWide(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::deleteValue(const std::string& keyPath, const std::string& name) {
    OpenKey key(static_cast<HKEY>(root_), keyPath, KEY_SET_VALUE, false);
    // Opened without creating, so a missing key makes the deletion fail.
    return key && ::RegDeleteValueW(key.get(), toWide(name).c_str()) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::deleteKey(const std::string& keyPath) {
    if (keyPath.empty()) {
        return false;  // never the whole root
    }
    // RegDeleteTreeW removes the key together with all its subkeys and values.
    return ::RegDeleteTreeW(static_cast<HKEY>(root_), toWide(keyPath).c_str()) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::keyExists(const std::string& keyPath) {
    return static_cast<bool>(OpenKey(static_cast<HKEY>(root_), keyPath, KEY_READ, false));
}

}  // namespace kestro::win32
