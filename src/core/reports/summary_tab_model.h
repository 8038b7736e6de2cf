#pragma once
// The summary tab: the personal files of a folder to choose from, the summary of the chosen
// one (read on any thread), the texts of its figures, and the message of a summary that failed.

#include <memory>
#include <string>

#include "core/ports/dialogs.h"
#include "core/ports/file_system.h"
#include "core/ports/locale_format.h"
#include "core/reports/kept_listing.h"
#include "core/reports/period_summary.h"
#include "core/reports/personal_file_list.h"

namespace kestro {

class SummaryTabModel {
  public:
    SummaryTabModel(FileSystem& fs, const LocaleFormat& locale, Dialogs& dialogs,
                    const ProfileLocation& location)
        : fs_(fs), locale_(locale), dialogs_(dialogs), files_(fs, location) {}

    PersonalFileList& files() { return files_; }
    const PersonalFileList& files() const { return files_; }

    // A listing for the next summary to fill.
    std::shared_ptr<KeptListing> newListing() const {
        return std::make_shared<KeptListing>(locale_);
    }
    // Reads the file at `path`; safe on a worker thread while the tab waits.
    SummaryResult summarize(const std::string& path, const SummaryOptions& options) const {
        return PeriodSummarizer(fs_, locale_).summarize(path, options);
    }
    SummaryLabels labels(const PeriodFigures& figures) const {
        return summaryLabels(figures, locale_);
    }
    // A summary that failed: a beep and its message.
    void fail(const std::string& message) {
        dialogs_.beep();
        dialogs_.showError(message);
    }
    // The boxes of the windows the tab opens (the folder chooser, the detail window).
    Dialogs& dialogs() { return dialogs_; }

  private:
    FileSystem& fs_;
    const LocaleFormat& locale_;
    Dialogs& dialogs_;
    PersonalFileList files_;
};

}  // namespace kestro
