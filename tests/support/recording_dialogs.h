#pragma once
// Records every beep and box. A hook runs while a box is "open", the way the real nested
// event loop lets timers fire under a modal box.

#include <functional>
#include <string>
#include <vector>

#include "core/ports/dialogs.h"

namespace kestro::test {

class RecordingDialogs final : public Dialogs {
  public:
    struct Box {
        bool error;
        std::string text;
    };

    void beep() override { ++beeps; }
    void showError(const std::string& text) override { show({true, text}); }
    void showInformation(const std::string& text) override { show({false, text}); }

    int beeps = 0;
    std::vector<Box> boxes;
    std::function<void()> whileOpen;  // runs inside every box, like a nested event loop

  private:
    void show(Box box) {
        boxes.push_back(std::move(box));
        if (whileOpen) {
            auto hook = whileOpen;
            hook();
        }
    }
};

}  // namespace kestro::test
