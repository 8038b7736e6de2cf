#pragma once
// The dial-up service on the Remote Access Service (rasapi32): the phone book's entries and
// their stored dial parameters, an asynchronous dial whose progress comes through a RasDialFunc2
// notifier, hang-up, the active connections, their status, the service's error texts.
// The calls go through a table (RasApi), so the mapping can be tested with a fake service.

#include <windows.h>
// clang-format off
#include <ras.h>
#include <raserror.h>
// clang-format on

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/ports/ras_service.h"

namespace kestro::win32 {

// The rasapi32 calls the service makes, with their Windows signatures (default phone book).
struct RasApi {
    std::function<DWORD(RASENTRYNAMEW* entries, DWORD* bytes, DWORD* count)> enumEntries;
    std::function<DWORD(RASDIALPARAMSW* params, BOOL* passwordSaved)> getEntryDialParams;
    std::function<DWORD(RASDIALPARAMSW* params, BOOL removePassword)> setEntryDialParams;
    std::function<DWORD(RASDIALPARAMSW* params, RASDIALFUNC2 notifier, HRASCONN* connection)> dial;
    std::function<DWORD(HRASCONN connection)> hangUp;
    std::function<DWORD(RASCONNW* connections, DWORD* bytes, DWORD* count)> enumConnections;
    std::function<DWORD(HRASCONN connection, RASCONNSTATUSW* status)> getConnectStatus;
    std::function<DWORD(UINT code, wchar_t* text, DWORD length)> errorString;
};

// The table of the system's rasapi32.
RasApi systemRasApi();

class RasApiService final : public RasService {
  public:
    explicit RasApiService(RasApi api = systemRasApi());
    ~RasApiService() override;

    RasResult<std::vector<std::string>> enumEntries() override;
    RasResult<StoredDialParams> getEntryDialParams(const std::string& entryName) override;
    RasCode setEntryDialParams(const RasDialParams& params, bool removePassword) override;
    RasResult<RasHandle> dial(const RasDialParams& params, RasDialNotifier notifier) override;
    RasCode hangUp(RasHandle handle) override;
    RasResult<std::vector<RasConnection>> enumConnections() override;
    RasResult<RasConnectStatus> getConnectStatus(RasHandle handle) override;
    RasResult<std::string> errorText(RasCode code) override;

    // What one dial's notifier needs; lives until the connection is hung up or the service ends.
    struct DialContext {
        RasDialNotifier notifier;
    };

  private:
    RasApi api_;
    std::mutex dialsLock_;
    std::map<std::uint64_t, std::unique_ptr<DialContext>> dials_;  // by connection handle
};

}  // namespace kestro::win32
