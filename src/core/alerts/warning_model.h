#pragma once
// A warning window: an always-on-top notice with one text and an OK button. Created for each
// warning, shown without being modal, destroyed when closed; several may be open at once.

#include <string>

#include "core/alerts/alert_host.h"

namespace kestro {

class WarningModel {
  public:
    WarningModel(ApplicationWindow& application, std::string text, bool bringToTopOnShow);

    void acknowledge() { close(); }
    // Closing by OK or by the system. Hides the task-bar button again when the program lives
    // in the tray with neither the main nor the dial-up window showing.
    void close();

    const std::string& caption() const { return caption_; }
    const std::string& text() const { return text_; }
    bool bringToTopOnShow() const { return bringToTopOnShow_; }
    bool closed() const { return closed_; }

  private:
    ApplicationWindow& application_;
    std::string caption_;
    std::string text_;
    bool bringToTopOnShow_;
    bool closed_ = false;
};

}  // namespace kestro
