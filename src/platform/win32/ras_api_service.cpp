/*
 * Adapts the port's dial-up calls to rasapi32 through a table of function objects. Each method
 * converts between UTF-8 port types and the fixed wide-character RAS structures and passes the
 * service's code through unchanged. Lists of unknown length, the phone-book entries and the active
 * connections, go through readTable, which sizes its array by asking the service. Passwords sit in
 * the structures only for the length of a call and are wiped right after it. A dial owns a heap
 * context whose address travels in dwCallbackId. The map dials_ keeps that context alive until a
 * successful hang-up, guarded by dialsLock_ because notifications arrive on the service's thread.
 */
#include "platform/win32/ras_api_service.h"

#include <algorithm>
#include <cwchar>

#include "platform/win32/win32_text.h"

namespace kestro::win32 {

namespace {

// Copies UTF-8 text into a fixed field of a RAS structure, cut to fit, always ended.
template <std::size_t N>
void copyInto(wchar_t (&field)[N], const std::string& text) {
    const std::wstring wide = toWide(text);
    // The cut is counted in wide characters and leaves room for the terminator: in a 4-slot field,
    // "abcdef" becomes "abc".
    const std::size_t length = std::min(wide.size(), N - 1);
    std::wmemcpy(field, wide.data(), length);
    field[length] = L'\0';
}

template <std::size_t N>
std::string textOf(const wchar_t (&field)[N]) {
    // wcsnlen stops at N, so a field the service filled without a terminator still yields at most
    // N characters.
    return toUtf8(std::wstring(field, wcsnlen(field, N)));
}

// Forgets a password as soon as the service has it.
void forget(RASDIALPARAMSW& params) {
    ::SecureZeroMemory(params.szPassword, sizeof(params.szPassword));
}

// Reads a table that the service sizes: asks with one row, grows to what it says it needs.
template <class Row, class Call>
DWORD readTable(std::vector<Row>& rows, Call call) {
    // Starts with one row. Every attempt sets dwSize again on each row, because the service checks
    // it on every row it is given.
    rows.assign(1, Row{});
    DWORD count = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        for (Row& row : rows) {
            row.dwSize = sizeof(Row);
        }
        DWORD bytes = static_cast<DWORD>(rows.size() * sizeof(Row));
        count = 0;
        const DWORD status = call(rows.data(), &bytes, &count);
        // Any answer other than too-small ends the read. On success the array keeps count rows,
        // limited to its own size; on a failure it is emptied.
        if (status != ERROR_BUFFER_TOO_SMALL) {
            rows.resize(status == ERROR_SUCCESS ? std::min<std::size_t>(count, rows.size()) : 0);
            return status;
        }
        // On too-small, bytes holds the size the service needs. The array grows to that many rows
        // plus one, and always by at least one row, so each retry is larger. After four attempts
        // the read returns ERROR_BUFFER_TOO_SMALL with no rows.
        rows.assign(std::max<std::size_t>(bytes / sizeof(Row) + 1, rows.size() + 1), Row{});
    }
    rows.clear();
    return ERROR_BUFFER_TOO_SMALL;
}

// The service calls this for each state a dial reaches; the dial's context rides in the
// callback id. Answering 1 keeps the notifications coming.
DWORD WINAPI dialNotice(ULONG_PTR context, DWORD, HRASCONN, UINT, RASCONNSTATE state, DWORD error,
                        DWORD) {
    // The context is the pointer that dial stored in dwCallbackId; a null pointer or an empty
    // notifier makes the notice do nothing.
    const auto* dial = reinterpret_cast<const RasApiService::DialContext*>(context);
    if (dial != nullptr && dial->notifier) {
        dial->notifier(static_cast<RasState>(state), error);
    }
    return 1;
}

HRASCONN connectionOf(RasHandle handle) {
    // RasHandle holds the connection as an integer; this turns it back into the handle the service
    // gave.
    return reinterpret_cast<HRASCONN>(static_cast<std::uintptr_t>(handle.value));
}

}  // namespace

RasApi systemRasApi() {
    RasApi api;
    api.enumEntries = [](RASENTRYNAMEW* entries, DWORD* bytes, DWORD* count) {
        return ::RasEnumEntriesW(nullptr, nullptr, entries, bytes, count);
    };
    api.getEntryDialParams = [](RASDIALPARAMSW* params, BOOL* saved) {
        return ::RasGetEntryDialParamsW(nullptr, params, saved);
    };
    api.setEntryDialParams = [](RASDIALPARAMSW* params, BOOL removePassword) {
        return ::RasSetEntryDialParamsW(nullptr, params, removePassword);
    };
    api.dial = [](RASDIALPARAMSW* params, RASDIALFUNC2 notifier, HRASCONN* connection) {
        // Notifier type 2 tells RasDialW that the callback is a RasDialFunc2, the form that passes
        // dwCallbackId to dialNotice; the null phone book selects the default one.
        return ::RasDialW(nullptr, nullptr, params, 2, reinterpret_cast<void*>(notifier),
                          connection);
    };
    api.hangUp = [](HRASCONN connection) { return ::RasHangUpW(connection); };
    api.enumConnections = [](RASCONNW* connections, DWORD* bytes, DWORD* count) {
        return ::RasEnumConnectionsW(connections, bytes, count);
    };
    api.getConnectStatus = [](HRASCONN connection, RASCONNSTATUSW* status) {
        return ::RasGetConnectStatusW(connection, status);
    };
    api.errorString = [](UINT code, wchar_t* text, DWORD length) {
        return ::RasGetErrorStringW(code, text, length);
    };
    return api;
}

RasApiService::RasApiService(RasApi api) : api_(std::move(api)) {}

RasApiService::~RasApiService() = default;

RasResult<std::vector<std::string>> RasApiService::enumEntries() {
    std::vector<RASENTRYNAMEW> rows;
    const DWORD status = readTable(rows, api_.enumEntries);
    RasResult<std::vector<std::string>> result{status, {}};
    for (const RASENTRYNAMEW& row : rows) {
        result.value.push_back(textOf(row.szEntryName));
    }
    return result;
}

RasResult<StoredDialParams> RasApiService::getEntryDialParams(const std::string& entryName) {
    RASDIALPARAMSW params{};
    params.dwSize = sizeof(params);
    copyInto(params.szEntryName, entryName);
    BOOL saved = FALSE;
    const DWORD status = api_.getEntryDialParams(&params, &saved);
    RasResult<StoredDialParams> result{status, {}};
    if (status == ERROR_SUCCESS) {
        result.value.userName = textOf(params.szUserName);
        result.value.passwordSaved = saved != FALSE;
        // The password is copied out only when the service says one is saved; otherwise it stays
        // empty.
        if (result.value.passwordSaved) {
            result.value.password = textOf(params.szPassword);
        }
    }
    // The wipe happens on every path, whether the service succeeded or not.
    forget(params);
    return result;
}

RasCode RasApiService::setEntryDialParams(const RasDialParams& params, bool removePassword) {
    RASDIALPARAMSW stored{};
    stored.dwSize = sizeof(stored);
    copyInto(stored.szEntryName, params.entryName);
    copyInto(stored.szUserName, params.userName);
    copyInto(stored.szPassword, params.password);
    // TRUE asks the service to drop the stored password instead of saving the one given.
    const DWORD status = api_.setEntryDialParams(&stored, removePassword ? TRUE : FALSE);
    forget(stored);
    return status;
}

RasResult<RasHandle> RasApiService::dial(const RasDialParams& params, RasDialNotifier notifier) {
    // Made before dialling because the service may start notifying as soon as RasDialW begins.
    auto context = std::make_unique<DialContext>(DialContext{std::move(notifier)});
    RASDIALPARAMSW dialled{};
    dialled.dwSize = sizeof(dialled);
    copyInto(dialled.szEntryName, params.entryName);
    copyInto(dialled.szUserName, params.userName);
    copyInto(dialled.szPassword, params.password);
    dialled.dwCallbackId = reinterpret_cast<ULONG_PTR>(context.get());
    HRASCONN connection = nullptr;
    const DWORD status = api_.dial(&dialled, &dialNotice, &connection);
    forget(dialled);
    const RasHandle handle{reinterpret_cast<std::uintptr_t>(connection)};
    // When the dial yields no handle the context is not stored, so it is destroyed when this
    // method returns.
    if (!handle.none()) {
        // Kept until hang-up: the service may still report on this dial from its own thread.
        const std::lock_guard<std::mutex> guard(dialsLock_);
        dials_[handle.value] = std::move(context);
    }
    return {status, handle};
}

RasCode RasApiService::hangUp(RasHandle handle) {
    const DWORD status = api_.hangUp(connectionOf(handle));
    // A failed hang-up keeps the context, so a notice the service still sends for this connection
    // finds it.
    if (status == ERROR_SUCCESS) {
        const std::lock_guard<std::mutex> guard(dialsLock_);
        dials_.erase(handle.value);
    }
    return status;
}

RasResult<std::vector<RasConnection>> RasApiService::enumConnections() {
    std::vector<RASCONNW> rows;
    const DWORD status = readTable(rows, api_.enumConnections);
    RasResult<std::vector<RasConnection>> result{status, {}};
    for (const RASCONNW& row : rows) {
        result.value.push_back(
            {RasHandle{reinterpret_cast<std::uintptr_t>(row.hrasconn)}, textOf(row.szEntryName)});
    }
    return result;
}

RasResult<RasConnectStatus> RasApiService::getConnectStatus(RasHandle handle) {
    RASCONNSTATUSW status{};
    status.dwSize = sizeof(status);
    const DWORD code = api_.getConnectStatus(connectionOf(handle), &status);
    RasResult<RasConnectStatus> result{code, {}};
    if (code == ERROR_SUCCESS) {
        result.value = {static_cast<RasState>(status.rasconnstate), status.dwError};
    }
    return result;
}

RasResult<std::string> RasApiService::errorText(RasCode code) {
    wchar_t text[512] = {};
    // When the lookup fails, its own code is returned with empty text. When it succeeds, the code
    // is ras::Success, not the code that was looked up.
    const DWORD status = api_.errorString(code, text, 512);
    if (status != ERROR_SUCCESS) {
        return {status, {}};
    }
    return {ras::Success, textOf(text)};
}

}  // namespace kestro::win32
