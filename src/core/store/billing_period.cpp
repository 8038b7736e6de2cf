#include "core/store/billing_period.h"

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

namespace {

std::string twoDigits(unsigned n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

BillingPeriod::BillingPeriod(StoreContext context, TrackerState& state, RecordWriter& writer,
                             Backups& backups)
    : ctx_(context), state_(state), writer_(writer), backups_(backups) {}

void BillingPeriod::setPeriodLine(std::string text) {
    periodLine_ = std::move(text);
    ctx_.view.setPeriodLine(periodLine_);
}

std::string BillingPeriod::dayEnding(std::uint8_t endDay) const {
    return " to " + twoDigits(endDay) + " - " + ctx_.location.accountName + " -";
}

bool BillingPeriod::readHeader(OpenMode mode, ProfileRecord& header, FsStatus& status) {
    auto file = ctx_.fs.open(ctx_.location.activeFile(), mode, status);
    if (!file) {
        return false;
    }
    const bool read = readRecord(*file, 0, header);
    const FsStatus closed = file->close();
    if (!closed.ok()) {
        status = closed;
        return false;
    }
    return read;
}

void BillingPeriod::reload(int /*ignored*/) {
    if (!replacing_) {
        finishInterruptedReplacement();
    }
    state_.spanStartStamp.clear();
    state_.spanEndStamp.clear();
    state_.nextPeriodDate.clear();
    ctx_.view.setStatusLine("");
    setPeriodLine(texts::decode(texts::NoFilePeriodLine));

    state_.headerValid = false;
    state_.inPeriod = false;
    state_.spanOpen = false;
    state_.statusDots = 0;
    state_.spanMinutes = 0;
    state_.spanDownloaded = 0;
    state_.spanUploaded = 0;
    state_.pointerStep = 1;
    state_.nextAlertHour = 1;

    ProfileRecord header;
    FsStatus status;
    if (readHeader(OpenMode::ReadWrite, header, status) && header.hasProfileTag()) {
        setPeriodLine(texts::decode(texts::PeriodLabelPrefix) + " ");
        if (formatDate(ctx_.clock.now()) < header.creationDate) {
            ctx_.dialogs.beep();
            ctx_.dialogs.showInformation(texts::decode(texts::DateWarningA) + " " +
                                         texts::decode(texts::DateWarningB));
        }
        state_.nextPeriodDate = header.rolloverDate;
        checkDays(header);
    }
    if (state_.headerValid) {
        state_.spanRecord = writer_.nextRecordNumber();
        if (state_.spanRecord == kUnknownRecordNumber) {
            // Without a known end of file a span could land on an earlier one.
            state_.headerValid = false;
        } else {
            state_.inPeriod = isTodayInPeriod();
            checkHeaderDate();
        }
    }
    ctx_.view.refreshFileList(ctx_.location.programFolder + ctx_.location.backupFolderName);
}

void BillingPeriod::showDayError(const std::string& firstPiece) {
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(firstPiece + " " + texts::decode(texts::DayErrorExplanation) + " " +
                           ctx_.location.personalFileName + " " +
                           texts::decode(texts::DayErrorAdvice));
}

void BillingPeriod::checkDays(const ProfileRecord& header) {
    const bool startValid = header.startingDay() >= 1 && header.startingDay() <= 28;
    if (startValid) {
        state_.startingDay = static_cast<std::uint8_t>(header.startingDay());
        setPeriodLine(periodLine_ + twoDigits(state_.startingDay));
    } else {
        showDayError(texts::decode(texts::StartingDayError));
        setPeriodLine(texts::decode(texts::BadFilePeriodLine));
    }
    if (header.endingDay() >= 1 && header.endingDay() <= 31) {
        state_.endingDay = static_cast<std::uint8_t>(header.endingDay());
        setPeriodLine(periodLine_ + dayEnding(state_.endingDay));
        state_.headerValid = startValid;
    } else {
        showDayError(texts::decode(texts::EndingDayError));
        setPeriodLine(texts::decode(texts::BadFilePeriodLine));
        state_.headerValid = false;
    }
}

bool BillingPeriod::isTodayInPeriod() {
    ProfileRecord header;
    FsStatus status;
    if (!readHeader(OpenMode::Read, header, status) || !header.hasProfileTag()) {
        return false;
    }
    const auto today = static_cast<std::uint32_t>(ctx_.clock.now().day);
    const std::uint32_t s = header.startingDay();
    const std::uint32_t e = header.endingDay();
    if (e > s) {
        return s <= today && today <= e;
    }
    if (e < s) {
        return today >= s || today <= e;
    }
    return false;
}

void BillingPeriod::showHeaderDateError(const std::string& firstPiece) {
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(firstPiece + " " + ctx_.location.personalFileName +
                           texts::decode(texts::HeaderDateAdvice));
}

void BillingPeriod::checkHeaderDate() {
    state_.createdMonth = 255;
    state_.createdDay = 255;
    FsStatus status;
    auto file = ctx_.fs.open(ctx_.location.activeFile(), OpenMode::Read, status);
    if (!file) {
        showHeaderDateError(texts::decode(texts::HeaderDateOpenFailed));
        return;
    }
    ProfileRecord header;
    bool converted = readRecord(*file, 0, header);
    if (converted && header.hasProfileTag()) {
        try {
            const int month = toInt(copyText(header.creationDate, 6, 2));
            const int day = toInt(copyText(header.creationDate, 9, 2));
            state_.createdMonth = static_cast<std::uint8_t>(month);
            state_.createdDay = static_cast<std::uint8_t>(day);
        } catch (const ConversionError&) {
            converted = false;
        }
    }
    if (!converted) {
        showHeaderDateError(texts::decode(texts::HeaderDateUnreadable));
    }
    if (!file->close().ok()) {
        showHeaderDateError(texts::decode(texts::HeaderDateOpenFailed));
    }
}

void BillingPeriod::startNewPeriodIfDue() {
    const LocalDateTime now = ctx_.clock.now();
    const std::string today = formatDate(now);
    if (!state_.headerValid || state_.nextPeriodDate.empty() || today < state_.nextPeriodDate ||
        state_.createdMonth == 255 || state_.createdDay == 255) {
        return;
    }
    // A tick that runs while an earlier tick's box is open leaves the rollover to that tick.
    if (replacing_ || rolloverBlocked_ || writer_.saveErrorShowing || backups_.errorShowing) {
        return;
    }
    const std::uint8_t startDay = state_.startingDay;
    const std::uint8_t endDay = state_.endingDay;
    const bool written =
        replaceActiveFile(makeHeaderRecord(today, rolloverDate(now, startDay), startDay, endDay));
    rolloverBlocked_ = !written;

    reload();
    setPeriodLine(texts::decode(texts::PeriodLabelPrefixAfterRollover) + " " +
                  twoDigits(state_.startingDay));
    ctx_.view.setStatusLine(written ? texts::decode(texts::NewPeriodStatus)
                                    : texts::decode(texts::NewPeriodFailedStatus) + " " +
                                          formatTime12(ctx_.clock.now()));
    setPeriodLine(periodLine_ + dayEnding(state_.endingDay) + " ");
}

bool BillingPeriod::replaceActiveFile(const ProfileRecord& header) {
    const ProfileLocation& l = ctx_.location;
    const std::string pending = l.pendingFile();
    replacing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{replacing_};

    if (ctx_.fs.fileExists(pending)) {
        ctx_.fs.removeFile(pending);
    }
    FsStatus status;
    auto file = ctx_.fs.open(pending, OpenMode::CreateReadWrite, status);
    if (!file) {
        writer_.showSaveError(status.message);
        return false;
    }
    try {
        writeRecordDurably(*file, 0, header);
    } catch (const StoreIoError& e) {
        file.reset();
        ctx_.fs.removeFile(pending);
        writer_.showSaveError(e.what());
        return false;
    }
    ctx_.fs.syncFolder(l.programFolder);

    if (backups_.moveActiveFileToBackups(state_.headerValid) == BackupResult::Failed) {
        ctx_.fs.removeFile(pending);
        return false;
    }
    status = ctx_.fs.renameNoReplace(pending, l.activeFile());
    if (!status.ok()) {
        writer_.showSaveError(status.message);
        return false;
    }
    ctx_.fs.syncFolder(l.programFolder);
    return true;
}

void BillingPeriod::finishInterruptedReplacement() {
    const ProfileLocation& l = ctx_.location;
    if (l.personalFileName.empty() || !ctx_.fs.fileExists(l.pendingFile())) {
        return;
    }
    if (ctx_.fs.fileExists(l.activeFile())) {
        // The old file was never moved away: the replacement starts again from the beginning.
        ctx_.fs.removeFile(l.pendingFile());
    } else if (ctx_.fs.renameNoReplace(l.pendingFile(), l.activeFile()).ok()) {
        ctx_.fs.syncFolder(l.programFolder);
    }
}

}  // namespace kestro
