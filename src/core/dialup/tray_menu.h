#pragma once
// The tray icon's popup menu as the program sees it: its captions in order, and the one
// "Disconnect " + entry item that is added while a dial-up connection is up. The item is a
// single object, reused for every connection: it is in the menu at most once, and it is taken
// out only while it is the menu's last item.

#include <string>
#include <vector>

namespace kestro {

// The disconnect item's caption for a connection's entry: "Disconnect " + the name.
std::string disconnectCaption(const std::string& entryName);

class TrayMenu {
  public:
    // The menu's fixed items, top to bottom.
    explicit TrayMenu(std::vector<std::string> captions);

    // Puts the disconnect item, with this caption, at the end of the menu. When it is in the
    // menu already, it moves to the end with the new caption: it never shows twice.
    void addDisconnectItem(const std::string& caption);

    // Takes the last item out when its caption holds "Disconnect"; otherwise nothing.
    void removeDisconnectItem();

    // Adds an ordinary item at the end.
    void append(std::string caption);

    std::vector<std::string> captions() const;
    bool hasDisconnectItem() const;

  private:
    struct Item {
        std::string caption;
        bool disconnect = false;
    };
    std::vector<Item> items_;
};

}  // namespace kestro
