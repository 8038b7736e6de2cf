/*
 * Ties the recording option to the settings and forwards ticks, writes and forgets to the recorder
 * for the profile's active file. Every action needs a recorder and a non-empty personal file name.
 * tick and secondsUntilLook also need the box checked, but writeNow does not, so unticking can
 * still write what was counted.
 */
#include "core/apps/app_usage_model.h"

namespace kestro {

AppUsageModel::AppUsageModel(Settings& settings, AppUsageRecorder* recorder,
                             const ProfileLocation& profile, Dialogs& dialogs)
    : settings_(settings), recorder_(recorder), profile_(profile), dialogs_(dialogs) {
    record_.onChange([this] {
        // Loading the stored state writes nothing back.
        if (settings_.flag(Setting::CheckRecordAppUsage) != record_.checked()) {
            settings_.writeFlag(Setting::CheckRecordAppUsage, record_.checked());
        }
        // Turning recording off writes at once, so counts made before it stopped do not wait for a
        // later write.
        if (!record_.checked()) {
            writeNow();
        }
    });
}

void AppUsageModel::loadSettings() {
    record_.setChecked(settings_.flag(Setting::CheckRecordAppUsage));
}

void AppUsageModel::tick() {
    if (recorder_ != nullptr && record_.checked() && !profile_.personalFileName.empty()) {
        recorder_->lookWhenDue(profile_.activeFile());
    }
}

std::optional<std::int64_t> AppUsageModel::secondsUntilLook() const {
    if (recorder_ != nullptr && record_.checked() && !profile_.personalFileName.empty()) {
        return recorder_->secondsUntilLook();
    }
    return std::nullopt;
}

void AppUsageModel::writeNow() {
    if (recorder_ != nullptr && !profile_.personalFileName.empty()) {
        recorder_->write(profile_.activeFile());
    }
}

std::string AppUsageModel::forget() {
    if (recorder_ == nullptr || profile_.personalFileName.empty()) {
        return "There is no personal file whose usage per application could be forgotten.";
    }
    // The recorder's failure text says why, and it is shown after the message.
    if (!recorder_->forget(profile_.activeFile())) {
        return "The usage per application could not be forgotten: " + recorder_->failure();
    }
    return "The usage per application of this billing period was forgotten.";
}

}  // namespace kestro
