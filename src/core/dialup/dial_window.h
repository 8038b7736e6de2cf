#pragma once
// The dial-up window: the phone-book entries with the chosen entry's user name, an
// asynchronous dial with its progress texts, up to five redials of a busy line, hang-up, and
// the once-a-second watch over the connections the system reports, whoever dialled them.
//
// Every event of the window is a call here; the window copies controls() into its widgets.
// The service's dial notifier never touches this object: it queues its values, and
// HandleDialNotices() acts on them on the window's own thread.
//
// The password lives only in the password box: a dial copies it into the service's request,
// which is wiped when the call returns, and the box is cleared when the connection is up.

#include <cstdint>
#include <functional>
#include <string>

#include "core/dialup/dial_controls.h"
#include "core/dialup/dial_notices.h"
#include "core/dialup/dialup_host.h"
#include "core/dialup/tray_menu.h"
#include "core/ports/dialogs.h"
#include "core/ports/ras_service.h"

namespace kestro {

// Which connection the watch saw last, and whether it is up.
struct DialupConnection {
    bool RasConnected = false;        // the last listed connection was "Connected"
    std::string CurEntryName;         // entry name of the last listed connection
    bool WasConnected = false;        // a connection came up and its end is not handled yet
    bool CheckedPhoneBookOn = false;  // the connected entry is ticked in the phone-book list
    RasHandle ConnHandle;             // the dialled or last listed connection
};

class TDial {
  public:
    static constexpr std::uint8_t MaxRedials = 5;
    static constexpr std::uint8_t RedialSeconds = 6;

    TDial(RasService& ras, Dialogs& dialogs, DialupHost& host, TrayMenu& trayMenu);

    const DialControls& controls() const { return c_; }
    const DialupConnection& connection() const { return conn_; }
    RasCode LastDialError() const { return lastDialError_; }
    std::uint8_t RedialCount() const { return redialCount_; }
    std::uint8_t RedialTick() const { return redialTick_; }

    // ---- window events ----
    void FormCreate();
    // The main window's "Dial": normal state, shown (runs FormShow).
    void Show();
    void FormShow();
    // The user picked entry `index` (its change event); lstentriesClick follows it.
    void lstentriesChange(int index);
    void lstentriesClick();
    // The user edited a box; `text` is its new content.
    void txtUserNameChange(const std::string& text);
    void txtPasswordChange(const std::string& text);
    // A key typed into the password box; true when the key is swallowed.
    bool txtPasswordKeyPress(char key);
    void btnDialEntryMouseDown();
    void btnDialEntryClick();
    void btnHangupClick();
    void btnExitClick();
    void btnRefreshClick();
    void RedialTimerTimer();
    void ActiveTimerTimer();
    // Acts on the dial notices queued since the last call, on the window's thread.
    void HandleDialNotices();
    // Called from the service's thread whenever a notice is queued (see DialNotices).
    void setNoticeWaker(std::function<void()> waker) { notices_.setWaker(std::move(waker)); }

    // Loads the selected entry's stored user name (and saved password) into the boxes.
    void GetParams();

    // ---- the connection watch's answers ----
    bool IsConnected() const { return conn_.RasConnected; }
    const std::string& Get_CurEntryName() const { return conn_.CurEntryName; }
    bool Checked_PhoneBook_IsOn() const { return conn_.CheckedPhoneBookOn; }
    void IsThis_DialedPhoneBook_Needed_TimerOn();
    // The tray's disconnect item was clicked.
    void DisconnectMenuOnClick();

  private:
    // dialling (dial_window.cpp)
    void ListPhoneBookEntries();
    void SaveDialParams();
    void ResetRedial();
    void edErrCodeChange();
    void onDialState(RasState state);
    void onDialFailedAtOnce(RasCode error, RasHandle handle);
    void showDialling(bool dialling);
    void hideWindow();
    void hideTaskbarButtonIfAlone();
    void setUserName(const std::string& text);
    void setPassword(const std::string& text);
    void log(std::string line, bool scroll);

    // the connection watch (connection_watch.cpp)
    void WatchConnections();
    void watchOne(const RasConnection& connection);
    void connectionSeenUp();
    std::string GetStateText(RasState state, RasCode error);
    void ConnectionEnded();
    void ResetNotConnected();

    RasService& ras_;
    Dialogs& dialogs_;
    DialupHost& host_;
    TrayMenu& trayMenu_;
    DialControls c_;
    DialupConnection conn_;
    DialNotices notices_;
    std::uint64_t dialNumber_ = 0;  // the current dial; notices of older dials are dropped
    RasCode lastDialError_ = ras::Success;
    std::uint8_t redialCount_ = 0;
    std::uint8_t redialTick_ = 0;
};

}  // namespace kestro
