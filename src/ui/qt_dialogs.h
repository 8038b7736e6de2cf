#pragma once
// Message boxes with one OK button, and the beep before an error.

#include <QWidget>

#include "core/ports/dialogs.h"

namespace kestro::ui {

class QtDialogs final : public Dialogs {
  public:
    void beep() override;
    void showError(const std::string& text) override;
    void showInformation(const std::string& text) override;
};

}  // namespace kestro::ui
