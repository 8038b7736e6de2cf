#pragma once
// The dial-up window: the phone-book entries with the chosen entry's user name, an
// asynchronous dial with its progress texts, up to five redials of a busy line, hang-up, and
// the once-a-second watch over the connections the system reports, whoever dialled them.
//
// Every event of the window is a call here; the window copies controls() into its widgets.
// The service's dial notifier never touches this object: it queues its values, and
// handleDialNotices() acts on them on the window's own thread.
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
    bool connected = false;      // the last listed connection was "Connected"
    std::string entryName;       // entry name of the last listed connection
    bool wasConnected = false;   // a connection came up and its end is not handled yet
    bool entryRecorded = false;  // the connected entry is ticked in the phone-book list
    RasHandle handle;            // the dialled or last listed connection
};

class DialModel {
  public:
    static constexpr std::uint8_t kMaxRedials = 5;
    static constexpr std::uint8_t kRedialSeconds = 6;

    DialModel(RasService& ras, Dialogs& dialogs, DialupHost& host, TrayMenu& trayMenu);

    const DialControls& controls() const { return c_; }
    const DialupConnection& connection() const { return conn_; }
    RasCode lastDialError() const { return lastDialError_; }
    std::uint8_t redialCount() const { return redialCount_; }
    std::uint8_t redialSecond() const { return redialTick_; }

    // ---- window events ----
    void start();
    // The main window's "Dial": normal state, shown (runs shown()).
    void show();
    void shown();
    // The user picked entry `index` (its change event); entryClicked follows it.
    void chooseEntry(int index);
    void entryClicked();
    // The user edited a box; `text` is its new content.
    void userNameEdited(const std::string& text);
    void passwordEdited(const std::string& text);
    // A key typed into the password box; true when the key is swallowed.
    bool passwordKeyTyped(char key);
    void dialPressed();
    void dialChosenEntry();
    void hangUp();
    void exitClicked();
    void refresh();
    void redialTick();
    void watchTick();
    // Acts on the dial notices queued since the last call, on the window's thread.
    void handleDialNotices();
    // Acts on the oldest queued notice only. The window runs it once for each wake-up, that is
    // once for each notice, and shows the result in between: every state the dial reports is
    // on screen before the next, however quickly the service reports them.
    void handleNextDialNotice();
    // Called from the service's thread whenever a notice is queued (see DialNotices).
    void setNoticeWaker(std::function<void()> waker) { notices_.setWaker(std::move(waker)); }

    // Loads the selected entry's stored user name (and saved password) into the boxes.
    void loadParams();

    // ---- the connection watch's answers ----
    bool isConnected() const { return conn_.connected; }
    const std::string& connectedEntry() const { return conn_.entryName; }
    bool connectedEntryIsRecorded() const { return conn_.entryRecorded; }
    void checkConnectedEntryRecorded();
    // The tray's disconnect item was clicked.
    void disconnectFromTray();

  private:
    // dialling (dial_model.cpp)
    void listPhoneBookEntries();
    void saveDialParams();
    void resetRedial();
    void errorCodeChanged();
    void handleNotice(const DialNotice& notice);
    void onDialState(RasState state);
    void onDialFailedAtOnce(RasCode error, RasHandle handle);
    void showDialling(bool dialling);
    void hideWindow();
    void hideTaskbarButtonIfAlone();
    void setUserName(const std::string& text);
    void setPassword(const std::string& text);
    void log(std::string line, bool scroll);

    // the connection watch (connection_watch.cpp)
    void watchConnections();
    void watchOne(const RasConnection& connection);
    void connectionSeenUp();
    std::string stateText(RasState state, RasCode error);
    void connectionEnded();
    void resetNotConnected();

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
