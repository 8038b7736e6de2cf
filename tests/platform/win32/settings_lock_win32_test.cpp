// The registry settings store and the named-mutex instance lock against the system's own
// registry and kernel objects (Wine's, where cross-built): the settings contract, the exact key
// paths of the program under HKEY_CURRENT_USER, the run-at-logon entry, and the lock between
// processes.

#include <windows.h>

#include <string>

#include "core/settings/run_at_logon.h"
#include "core/settings/settings_access.h"
#include "core/text/stored_texts.h"
#include "platform/win32/mutex_instance_lock.h"
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "recording_dialogs.h"
#include "settings_store_contract.h"

namespace kestro::test {
namespace {

// A key of its own below HKEY_CURRENT_USER for each store, removed with its content at the end.
struct RegistryStore {
    // The process id plus a per-call serial gives each store its own key, such as <pid>-1 and then
    // <pid>-2, so typed tests and parallel processes never share one.
    static std::wstring nextPath() {
        static int serial = 0;
        return L"Software\\Kestro tests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(++serial);
    }
    static HKEY createKey(const std::wstring& path) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr) != ERROR_SUCCESS) {
            throw std::runtime_error("no test key in the registry");
        }
        return key;
    }
    // The handle is closed before the tree is deleted.
    ~RegistryStore() {
        ::RegCloseKey(root);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
    }
    // Member order matters: path is set before root uses it, and root before store; reordering
    // would open an empty path or hand the store a null key.
    std::wstring path = nextPath();
    HKEY root = createKey(path);
    win32::RegistrySettingsStore store{root};
};

using Stores = ::testing::Types<MemoryStore, RegistryStore>;
// Runs the shared settings contract once against the memory store and once against the registry
// store.
INSTANTIATE_TYPED_TEST_SUITE_P(SettingsStoreContract, SettingsStoreContract, Stores);

// A string value as the system's own call reads it under HKEY_CURRENT_USER.
std::optional<std::wstring> registryValue(const std::string& key, const std::string& name) {
    // Room for 511 characters and a null; a longer value fails the call and reads as absent.
    wchar_t data[512] = {};
    DWORD bytes = sizeof(data);
    // RRF_RT_REG_SZ accepts string values only, so a value of another type, like a missing one,
    // gives nullopt.
    if (::RegGetValueW(HKEY_CURRENT_USER, win32::toWide(key).c_str(), win32::toWide(name).c_str(),
                       RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(data);
}

// The program's own keys, written by the program's settings code, land where Windows tools and
// earlier copies of the program look for them.
TEST(RegistrySettings, TheProgramsKeysLieUnderTheCurrentUserAsNamed) {
    // The default store works on the real keys under the current user, not a test key, so the test
    // clears the settings key before and after.
    win32::RegistrySettingsStore store;
    const SettingsKeys keys = SettingsKeys::decode();
    ASSERT_EQ(keys.settingsKey, "Software\\Qor\\Kestro v3.2");
    deleteSettingsKey(store, keys.settingsKey);
    writeSetting(store, keys.settingsKey, "Check In Tray", "1");
    writeSetting(store, keys.adaptersKey, "0", "Ethernet adapter Zürich");
    EXPECT_EQ(registryValue(keys.settingsKey, "Check In Tray"), L"1");
    // The escape keeps the expected wide value independent of how the source file's encoding is
    // read.
    EXPECT_EQ(registryValue(keys.adaptersKey, "0"), L"Ethernet adapter Z\u00fcrich");
    EXPECT_EQ(readSetting(store, keys.settingsKey, "check in tray"), "1")
        << "value names match without regard to letter case";
    deleteSettingsKey(store, keys.settingsKey);
    // Deleting the settings key also removes the adapters key.
    EXPECT_FALSE(store.keyExists(keys.adaptersKey));
    EXPECT_EQ(registryValue(keys.settingsKey, "Check In Tray"), std::nullopt);
}

TEST(RegistrySettings, TheRunAtLogonEntryIsTheProgramsPathInTheRunKey) {
    win32::RegistrySettingsStore store;
    win32::Win32FileSystem fs;
    RecordingDialogs dialogs;
    RunAtLogon runAtLogon(store, fs, dialogs);
    const std::string runKey = texts::decode(texts::RunAtLogonKey);
    ASSERT_EQ(runKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    // A path with spaces, stored as given.
    const std::string command = "C:\\Program Files\\Qor Kestro\\zuraravid.exe";

    ASSERT_TRUE(runAtLogon.addEntry("Qor Kestro test", command));
    EXPECT_EQ(registryValue(runKey, "Qor Kestro test"), win32::toWide(command));
    EXPECT_TRUE(runAtLogon.removeEntry("Qor Kestro test"));
    EXPECT_EQ(registryValue(runKey, "Qor Kestro test"), std::nullopt);
    // Success shows no message box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(RegistrySettings, AStringWithoutItsEndingNullIsReadWhole) {
    RegistryStore key;
    HKEY sub = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(key.root, L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_SUCCESS);
    // Three characters, six bytes, no terminator.
    const wchar_t data[] = {L'a', L'b', L'c'};  // stored by another program, no ending null
    EXPECT_EQ(
        ::RegSetValueExW(sub, L"raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data)),
        ERROR_SUCCESS);
    const DWORD number = 7;
    EXPECT_EQ(::RegSetValueExW(sub, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                               sizeof(number)),
              ERROR_SUCCESS);
    ::RegCloseKey(sub);
    // The whole text is read although the stored bytes lack an ending null.
    EXPECT_EQ(key.store.readValue("Sub", "raw"), "abc");
    // A REG_DWORD value reads as absent.
    EXPECT_EQ(key.store.readValue("Sub", "number"), std::nullopt) << "only text values are read";
    EXPECT_FALSE(key.store.deleteKey("")) << "the root itself is never deleted";
    EXPECT_TRUE(key.store.keyExists("Sub"));
}

// The probe program, built beside this one.
std::wstring probeProgram() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    // For a path ending in \tests.exe the result ends in \lock_probe.exe; with no separator, npos
    // + 1 is 0 and only the bare name is left.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"lock_probe.exe";
}

// A lock probe in a process of its own: its first line, and while it holds, its handles.
class Probe {
  public:
    Probe(const std::string& name, bool hold) {
        // Both pipes are inheritable at first; the parent's own ends are cleared just below.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE childOut = nullptr;
        HANDLE childIn = nullptr;
        ::CreatePipe(&out_, &childOut, &inherit, 0);
        ::CreatePipe(&childIn, &in_, &inherit, 0);
        ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof(start);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childIn;
        start.hStdOutput = childOut;
        start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // Program and name are quoted for spaces; the hold argument makes the probe keep its lock
        // until its input ends.
        std::wstring command = L"\"" + probeProgram() + L"\" \"" + win32::toWide(name) + L"\"" +
                               (hold ? L" hold" : L"");
        // The handles this process gets back are what the destructor waits on and closes when
        // started_ is true.
        started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &start, &process_);
        ::CloseHandle(childOut);
        ::CloseHandle(childIn);
    }
    ~Probe() {
        ::CloseHandle(in_);
        if (started_) {
            ::WaitForSingleObject(process_.hProcess, 30000);
            ::CloseHandle(process_.hProcess);
            ::CloseHandle(process_.hThread);
        }
        ::CloseHandle(out_);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    std::string firstLine() {
        std::string line;
        char c = 0;
        DWORD got = 0;
        // Reads one byte at a time until a newline, the end of the pipe or a failure; a probe that
        // never started gives an empty line.
        while (started_ && ::ReadFile(out_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            if (c != '\r') {
                line += c;
            }
        }
        return line;
    }
    void kill() {
        ::TerminateProcess(process_.hProcess, 9);
        ::WaitForSingleObject(process_.hProcess, 30000);
    }

  private:
    HANDLE out_ = nullptr;
    HANDLE in_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

std::string probeOnce(const std::string& name) {
    // The temporary is destroyed at the end of the statement, waiting for the probe to exit, so
    // its lock is gone before the next call.
    return Probe(name, false).firstLine();
}

TEST(MutexInstanceLock, ASecondCopyIsRefusedUntilTheFirstEndsEvenWhenKilled) {
    const std::string name = texts::decode(texts::MutexName) + " test";
    // Nothing holds the name yet.
    EXPECT_EQ(probeOnce(name), "acquired") << "the lock ends with the process that held it";
    {
        Probe first(name, true);
        ASSERT_EQ(first.firstLine(), "acquired");
        EXPECT_EQ(probeOnce(name), "held");
        EXPECT_EQ(probeOnce(name + " other"), "acquired") << "other names are independent";
        // Killed rather than ended, so the mutex is left without a clean release; the next probe
        // must still acquire it.
        first.kill();
    }
    EXPECT_EQ(probeOnce(name), "acquired");
    {
        Probe first(name, true);
        ASSERT_EQ(first.firstLine(), "acquired");
        win32::MutexInstanceLock here;
        // This process sees the lock held by the child.
        EXPECT_EQ(here.acquire(name), InstanceLockResult::HeldByAnother);
    }  // its input ends: it lets go
}

TEST(MutexInstanceLock, TheProgramsOwnNameIsAValidMutexName) {
    win32::MutexInstanceLock lock;
    // Held by this process for the rest of the test, so the probe below sees it held.
    EXPECT_EQ(lock.acquire(texts::decode(texts::MutexName)), InstanceLockResult::Acquired);
    EXPECT_EQ(probeOnce(texts::decode(texts::MutexName)), "held");
    // A name with backslashes is refused by the system and reported as Unavailable, not
    // HeldByAnother.
    EXPECT_EQ(lock.acquire("Bad\\Name\\Path"), InstanceLockResult::Unavailable)
        << "a name the system refuses tells nothing about other copies";
}

}  // namespace
}  // namespace kestro::test
