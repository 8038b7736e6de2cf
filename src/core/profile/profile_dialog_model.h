#pragma once
// The dialog that starts a new personal file for a billing period of the user's choice, or
// switches the program to a personal file that already lies in the program folder. The window
// copies these views into its controls, hands its events here and closes when `closed()` is set.
//
// A new file never lands on top of recorded spans: the old file of that name is moved into its
// backups first, and when that fails nothing is written.

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/personal_file_names.h"
#include "core/store/profile_record.h"

namespace kestro {

struct DayComboBox {
    std::vector<std::string> items;
    std::string text;  // typed or chosen
};

class ProfileDialogModel {
  public:
    explicit ProfileDialogModel(ProfileContext context);

    const std::string& information() const { return information_; }
    const DayComboBox& startingDay() const { return startingDay_; }
    const DayComboBox& endingDay() const { return endingDay_; }
    const std::string& activeFileLine() const { return activeFileLine_; }
    bool closed() const { return closed_; }

    // The texts of the two day boxes, typed or chosen.
    void enterDays(std::string starting, std::string ending);

    // The dialog opens: its defaults, then the active file's period when it has a header.
    void start();
    // "&OK": creates a personal file for the days in the combo boxes.
    void create(ProfilePrompts& prompts);
    // "&Load": switches to a personal file chosen in the program folder.
    void load(ProfilePrompts& prompts);
    void cancel() { closed_ = true; }

    std::string askAccountName(ProfilePrompts& prompts) { return names_.askAccountName(prompts); }

  private:
    struct Days {
        std::uint32_t starting = 0;
        std::uint32_t ending = 0;
    };

    bool readActiveHeader(ProfileRecord& header);
    void showActiveFile(const ProfileRecord& header);
    void showWrongDay(std::string_view firstPiece);
    bool checkDays(Days& days);
    void showCreated(const Days& days, bool written);
    bool loadable(const std::string& path);
    bool opens(const std::string& path);
    void refuse(const std::string& message);

    std::string information_;
    DayComboBox startingDay_;
    DayComboBox endingDay_;
    std::string activeFileLine_;
    bool closed_ = false;
    ProfileContext ctx_;
    PersonalFileNames names_;
};

}  // namespace kestro
