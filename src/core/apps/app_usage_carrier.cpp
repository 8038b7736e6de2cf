#include "core/apps/app_usage_carrier.h"

#include "core/apps/app_usage_file.h"

namespace kestro {

FsStatus AppUsageCarrier::renameNoReplace(const std::string& from, const std::string& to) {
    if (recorder_ == nullptr || !from.ends_with(kPersonalFileEnding)) {
        return files_.renameNoReplace(from, to);
    }
    recorder_->release(from);
    const FsStatus moved = files_.renameNoReplace(from, to);
    const std::string usage = appUsageFileOf(from);
    if (moved.ok() && files_.fileExists(usage)) {
        // A failure leaves the usage beside the new active file, where the next period adds
        // to it: nothing is lost, and the personal file's move stands.
        files_.renameNoReplace(usage, appUsageFileOf(to));
    }
    return moved;
}

}  // namespace kestro
