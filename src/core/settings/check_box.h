#pragma once
// A check box's state with its change behaviour: setting it the way a user would runs the
// handler whenever the state actually changes, also when the program sets it.

#include <functional>
#include <utility>

namespace kestro {

class CheckBox {
  public:
    explicit CheckBox(bool checked = false) : checked_(checked) {}
    CheckBox(const CheckBox&) = delete;
    CheckBox& operator=(const CheckBox&) = delete;

    bool checked() const { return checked_; }

    void setChecked(bool on) {
        if (on == checked_) {
            return;
        }
        checked_ = on;
        if (onChange_) {
            onChange_();
        }
    }

    void onChange(std::function<void()> handler) { onChange_ = std::move(handler); }

  private:
    bool checked_;
    std::function<void()> onChange_;
};

}  // namespace kestro
