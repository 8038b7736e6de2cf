// The rasapi32 dial-up service: its mapping against a fake service that answers like the
// real one (tables sized by the caller, notifications through the callback id), and the
// system's own rasapi32 (Wine's answers with an empty phone book).

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/ras_api_service.h"

namespace kestro::test {
namespace {

// A phone book and connections as the real service keeps them.
struct FakeRas {
    // Names the fake phone book lists, in order; each one is copied into one fixed-size row.
    std::vector<std::wstring> entries;
    std::wstring storedUser;
    std::wstring storedPassword;
    bool passwordSaved = false;
    // State and error pairs handed to the dial's callback in this order, all before dial returns.
    std::vector<std::pair<RASCONNSTATE, DWORD>> dialSteps;  // told during the dial
    // Returned by dial only after the handle has been written, so a failing answer still comes
    // with a handle.
    DWORD dialAnswer = ERROR_SUCCESS;
    std::wstring dialledPassword;
    // Every handle passed to hangUp, in call order.
    std::vector<HRASCONN> hungUp;
    // Only rasconnstate and dwError are copied out of this by getConnectStatus.
    RASCONNSTATUSW status{};
    // Counts enumEntries and enumConnections calls together.
    int tableCalls = 0;

    win32::RasApi api() {
        win32::RasApi api;
        api.enumEntries = [this](RASENTRYNAMEW* rows, DWORD* bytes, DWORD* count) -> DWORD {
            ++tableCalls;
            // As with the real call, the size stamp of the first row is checked, so the service
            // must set dwSize before its first call.
            if (rows->dwSize != sizeof(RASENTRYNAMEW)) {
                return ERROR_INVALID_SIZE;
            }
            // Five entries need five rows' worth of bytes; an empty book needs 0 bytes, so the
            // first call succeeds at once with a count of 0.
            const DWORD needed = static_cast<DWORD>(entries.size() * sizeof(RASENTRYNAMEW));
            // A caller offering one row for five entries gets ERROR_BUFFER_TOO_SMALL with *bytes
            // raised to the full size, which is why the first test expects exactly two calls.
            if (*bytes < needed) {
                *bytes = needed;
                return ERROR_BUFFER_TOO_SMALL;
            }
            for (std::size_t i = 0; i < entries.size(); ++i) {
                std::wcscpy(rows[i].szEntryName, entries[i].c_str());
            }
            *count = static_cast<DWORD>(entries.size());
            return ERROR_SUCCESS;
        };
        api.getEntryDialParams = [this](RASDIALPARAMSW* p, BOOL* saved) -> DWORD {
            if (p->dwSize != sizeof(RASDIALPARAMSW)) {
                return ERROR_INVALID_SIZE;
            }
            // Only this entry exists; any other name gets ERROR_CANNOT_FIND_PHONEBOOK_ENTRY, which
            // the second test expects back unchanged as the service's error.
            if (std::wstring(p->szEntryName) != L"Büro") {
                return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
            }
            std::wcscpy(p->szUserName, storedUser.c_str());
            std::wcscpy(p->szPassword, storedPassword.c_str());
            *saved = passwordSaved;
            return ERROR_SUCCESS;
        };
        api.setEntryDialParams = [this](RASDIALPARAMSW* p, BOOL removePassword) -> DWORD {
            storedUser = p->szUserName;
            // Removing the password also clears the stored one and marks it unsaved.
            passwordSaved = !removePassword;
            storedPassword = removePassword ? L"" : p->szPassword;
            return ERROR_SUCCESS;
        };
        // Notices arrive synchronously inside this call and carry dwCallbackId, so the service
        // must be able to find the notifier by that id before it calls dial.
        api.dial = [this](RASDIALPARAMSW* p, RASDIALFUNC2 notice, HRASCONN* connection) -> DWORD {
            dialledPassword = p->szPassword;
            *connection = reinterpret_cast<HRASCONN>(std::uintptr_t{0x4711});
            for (const auto& [state, error] : dialSteps) {
                notice(p->dwCallbackId, 0, *connection, 0, state, error, 0);
            }
            return dialAnswer;
        };
        api.hangUp = [this](HRASCONN connection) -> DWORD {
            hungUp.push_back(connection);
            return ERROR_SUCCESS;
        };
        api.enumConnections = [this](RASCONNW* rows, DWORD* bytes, DWORD* count) -> DWORD {
            ++tableCalls;
            // Always two connections, so a first call with too little room is told the needed size
            // and a second call fills both rows.
            const DWORD needed = 2 * sizeof(RASCONNW);
            if (*bytes < needed) {
                *bytes = needed;
                return ERROR_BUFFER_TOO_SMALL;
            }
            rows[0].hrasconn = reinterpret_cast<HRASCONN>(std::uintptr_t{7});
            std::wcscpy(rows[0].szEntryName, L"Büro");
            rows[1].hrasconn = reinterpret_cast<HRASCONN>(std::uintptr_t{9});
            std::wcscpy(rows[1].szEntryName, L"\u6771\u4eac");
            *count = 2;
            return ERROR_SUCCESS;
        };
        // The handle is ignored; every status comes from the status member.
        api.getConnectStatus = [this](HRASCONN, RASCONNSTATUSW* s) -> DWORD {
            if (s->dwSize != sizeof(RASCONNSTATUSW)) {
                return ERROR_INVALID_SIZE;
            }
            s->rasconnstate = status.rasconnstate;
            s->dwError = status.dwError;
            return ERROR_SUCCESS;
        };
        api.errorString = [](UINT code, wchar_t* text, DWORD length) -> DWORD {
            // Codes above 752 are refused, which the last check of the fourth test relies on for
            // ras::DeviceNotFound.
            if (code > 752) {
                return ERROR_INVALID_PARAMETER;
            }
            // swprintf writes at most length characters, the ending null included.
            std::swprintf(text, length, L"Fehler %u – ungültig", code);
            return ERROR_SUCCESS;
        };
        return api;
    }
};

TEST(RasApiService, EntriesAreReadWholeInAnyNumberAndScript) {
    FakeRas fake;
    fake.entries = {L"Büro", L"\u6771\u4eac", L"Home", L"Mobile", L"VPN"};
    win32::RasApiService service(fake.api());
    const auto result = service.enumEntries();
    ASSERT_TRUE(result.ok()) << result.error;
    // Wide names come back as UTF-8 strings in phone-book order.
    EXPECT_EQ(result.value, (std::vector<std::string>{"Büro", "東京", "Home", "Mobile", "VPN"}));
    EXPECT_EQ(fake.tableCalls, 2) << "asked once with one row, once with the size it needs";

    fake.entries.clear();
    EXPECT_TRUE(service.enumEntries().value.empty());
}

TEST(RasApiService, DialParamsCarryThePasswordOnlyWhenSaved) {
    FakeRas fake;
    fake.storedUser = L"jörg";
    fake.storedPassword = L"geheim";
    win32::RasApiService service(fake.api());
    fake.passwordSaved = true;
    auto stored = service.getEntryDialParams("Büro");
    ASSERT_TRUE(stored.ok()) << stored.error;
    EXPECT_EQ(stored.value.userName, "jörg");
    EXPECT_TRUE(stored.value.passwordSaved);
    EXPECT_EQ(stored.value.password, "geheim");

    fake.passwordSaved = false;
    stored = service.getEntryDialParams("Büro");
    EXPECT_FALSE(stored.value.passwordSaved);
    EXPECT_EQ(stored.value.password, "");
    EXPECT_EQ(service.getEntryDialParams("Nowhere").error,
              static_cast<RasCode>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));

    // With removePassword true only the user name is stored and the password is dropped; with
    // false the given password is stored too.
    EXPECT_EQ(service.setEntryDialParams({"Büro", "anna", "neu"}, true), ras::Success);
    EXPECT_EQ(fake.storedUser, L"anna");
    EXPECT_FALSE(fake.passwordSaved);
    EXPECT_EQ(service.setEntryDialParams({"Büro", "anna", "neu"}, false), ras::Success);
    EXPECT_EQ(fake.storedPassword, L"neu");
}

TEST(RasApiService, ADialTellsEachStateToItsOwnNotifierAndKeepsTheHandleOnError) {
    FakeRas fake;
    fake.dialSteps = {{RASCS_OpenPort, 0},
                      {RASCS_ConnectDevice, 0},
                      {RASCS_Authenticate, 0},
                      {RASCS_Authenticate, 691}};
    // The dial answers PENDING even though all of its notices have already arrived.
    fake.dialAnswer = PENDING;
    win32::RasApiService service(fake.api());
    std::vector<std::pair<RasState, RasCode>> told;
    const auto dialled = service.dial({"Büro", "anna", "geheim"},
                                      [&](RasState s, RasCode e) { told.emplace_back(s, e); });
    EXPECT_EQ(dialled.error, ras::Pending);
    // The handle is kept although the answer is not a success.
    EXPECT_EQ(dialled.value.value, 0x4711u);
    EXPECT_EQ(fake.dialledPassword, L"geheim");
    // Each state is mapped one for one and each error code passes through unchanged, a repeated
    // state included.
    EXPECT_EQ(told, (std::vector<std::pair<RasState, RasCode>>{{ras::OpenPort, 0},
                                                               {ras::ConnectDevice, 0},
                                                               {ras::Authenticate, 0},
                                                               {ras::Authenticate, 691}}));

    EXPECT_EQ(service.hangUp(dialled.value), ras::Success);
    ASSERT_EQ(fake.hungUp.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fake.hungUp[0]), 0x4711u);
}

TEST(RasApiService, ConnectionsStatusAndErrorTextsAreMapped) {
    FakeRas fake;
    win32::RasApiService service(fake.api());
    const auto connections = service.enumConnections();
    ASSERT_TRUE(connections.ok());
    ASSERT_EQ(connections.value.size(), 2u);
    EXPECT_EQ(connections.value[0].handle.value, 7u);
    EXPECT_EQ(connections.value[0].entryName, "Büro");
    EXPECT_EQ(connections.value[1].entryName, "東京");

    fake.status.rasconnstate = RASCS_Disconnected;
    fake.status.dwError = 678;
    const auto status = service.getConnectStatus(RasHandle{7});
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value.state, ras::Disconnected);
    // The raw code 678 is expected to come back as ras::NoAnswer.
    EXPECT_EQ(status.value.error, ras::NoAnswer);

    const auto text = service.errorText(ras::LineBusy);
    ASSERT_TRUE(text.ok());
    // ras::LineBusy reaches the fake as 676, as the formatted text shows.
    EXPECT_EQ(text.value, "Fehler 676 – ungültig");
    // ras::DeviceNotFound lies above 752, so the fake refuses it and no text is given.
    EXPECT_FALSE(service.errorText(ras::DeviceNotFound).ok());
}

// The system's own service answers without fault; Wine's has no phone book.
TEST(RasApiService, TheSystemsServiceAnswers) {
    // A default-built service uses the system's rasapi32 instead of fake functions; only success
    // of the calls is checked.
    win32::RasApiService service;
    const auto entries = service.enumEntries();
    EXPECT_TRUE(entries.ok()) << entries.error;
    const auto connections = service.enumConnections();
    EXPECT_TRUE(connections.ok()) << connections.error;
}

}  // namespace
}  // namespace kestro::test
