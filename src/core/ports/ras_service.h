#pragma once
// The dial-up service: the phone book of dial-up entries, their stored dial parameters, an
// asynchronous dial that reports its progress, hang-up, and the list of active connections
// whoever started them. Every call answers with a code (0 = success) and never throws; the
// codes and state numbers are the service's own, listed below where the program acts on them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestro {

using RasCode = std::uint32_t;   // 0 = success, otherwise the service's error code
using RasState = std::uint32_t;  // a connection state number

namespace ras {
// Error codes the dial-up window acts on.
inline constexpr RasCode Success = 0;
inline constexpr RasCode Pending = 600;
inline constexpr RasCode UserDisconnection = 631;
inline constexpr RasCode LineBusy = 676;
inline constexpr RasCode NoAnswer = 678;
inline constexpr RasCode LastCodeWithText = 752;  // the service describes codes up to here
inline constexpr RasCode DeviceNotFound = 797;

// Connection states the dial-up window acts on (the full table is in dialup/ras_texts).
inline constexpr RasState OpenPort = 0;
inline constexpr RasState ConnectDevice = 2;
inline constexpr RasState Authenticate = 5;
inline constexpr RasState Connected = 8192;
inline constexpr RasState Disconnected = 8193;
}  // namespace ras

// Identifies one connection (being dialled or up) for hang-up and status.
struct RasHandle {
    std::uint64_t value = 0;  // 0: none

    bool none() const { return value == 0; }
    friend bool operator==(const RasHandle&, const RasHandle&) = default;
};

template <class T>
struct RasResult {
    RasCode error = ras::Success;
    T value{};

    bool ok() const { return error == ras::Success; }
};

// What a dial needs, and what the phone book stores per entry.
struct RasDialParams {
    std::string entryName;
    std::string userName;
    std::string password;
};

struct StoredDialParams {
    std::string userName;
    std::string password;        // empty unless passwordSaved
    bool passwordSaved = false;  // the phone book keeps a password for the entry
};

struct RasConnection {
    RasHandle handle;
    std::string entryName;
};

struct RasConnectStatus {
    RasState state = ras::OpenPort;
    RasCode error = ras::Success;
};

// Told each state a dial reaches, or the error that ends it (state, 0) / (state, code).
// It may be called on another thread, and from inside dial() itself: the receiver only hands
// the values over to its own thread and touches nothing else.
using RasDialNotifier = std::function<void(RasState state, RasCode error)>;

class RasService {
  public:
    virtual ~RasService() = default;

    // Names of the phone book's entries, in the phone book's order.
    virtual RasResult<std::vector<std::string>> enumEntries() = 0;

    // The user name stored for the entry, and its password when one is saved.
    virtual RasResult<StoredDialParams> getEntryDialParams(const std::string& entryName) = 0;

    // Stores the user name (and the password unless removePassword) for params.entryName;
    // removePassword also deletes a password saved earlier.
    virtual RasCode setEntryDialParams(const RasDialParams& params, bool removePassword) = 0;

    // Starts dialling and returns at once. The handle is set whenever the service created a
    // connection, also when the answer is an error. The service copies the password for this
    // dial only and forgets it when the dial ends. The notifier is kept until the dial ends.
    virtual RasResult<RasHandle> dial(const RasDialParams& params, RasDialNotifier notifier) = 0;

    // Ends a connection, dialling or up. A dial still in progress reports UserDisconnection.
    virtual RasCode hangUp(RasHandle handle) = 0;

    // The connections the system has now, dialling or up, started by any program.
    virtual RasResult<std::vector<RasConnection>> enumConnections() = 0;

    // The connection's state and the error it ended with (0 while none).
    virtual RasResult<RasConnectStatus> getConnectStatus(RasHandle handle) = 0;

    // The service's text for an error code; fails for codes it does not describe.
    virtual RasResult<std::string> errorText(RasCode code) = 0;
};

}  // namespace kestro
