#include "core/store/billing_period.h"

#include "core/store/stamp.h"
#include "core/text/stored_texts.h"

namespace kestro {

ProfileRecord newPeriodHeader(const LocalDateTime& today, std::uint32_t startingDay,
                              std::uint32_t endingDay) {
    return makeHeaderRecord(formatDate(today), rolloverDate(today, startingDay), startingDay,
                            endingDay);
}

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

bool BillingPeriod::readHeader(OpenMode mode, ProfileRecord& header, FsStatus& status,
                               RecordCount* count) {
    auto file = ctx_.fs.open(ctx_.location.activeFile(), mode, status);
    if (!file) {
        return false;
    }
    RecordBytes bytes{};
    status = file->readAt(0, bytes);
    if (status.ok() && count != nullptr) {
        count->status = writer_.countRecordsOf(*file, count->records);
    }
    const FsStatus closed = file->close();
    if (status.ok()) {
        status = closed;
    }
    if (!status.ok()) {
        return false;
    }
    header = decodeRecord(bytes);
    return true;
}

namespace {

bool isDayInPeriod(std::uint32_t today, std::uint32_t s, std::uint32_t e) {
    if (e > s) {
        return s <= today && today <= e;
    }
    if (e < s) {
        return today >= s || today <= e;
    }
    return false;
}

}  // namespace

// A file that is gone, too short to hold a header, or a folder, is no personal file; nor is a
// name that was never chosen. Anything else (access taken away for a while, an input/output
// error) passes, and the file is still what it was.
bool BillingPeriod::isPassingFailure(const FsStatus& status) {
    return status.kind != FsErrorKind::NotFound && status.kind != FsErrorKind::ShortIo &&
           !ctx_.location.personalFileName.empty() &&
           !ctx_.fs.folderExists(ctx_.location.activeFile());
}

void BillingPeriod::reload() {
    if (!replacing_) {
        finishInterruptedReplacement();
        // A save the power cut short is finished before the file is read; where it cannot be
        // yet, the next save finishes it.
        writer_.journalOfActiveFile().settle();
    }
    const TrackerState known = state_;
    const std::string knownPeriodLine = periodLine_;
    state_.spanStartStamp.clear();
    state_.spanEndStamp.clear();
    state_.nextPeriodDate.clear();
    ctx_.view.setStatusLine(writer_.failureStatus());
    setPeriodLine(texts::decode(texts::NoFilePeriodLine));

    state_.headerValid = false;
    state_.inPeriod = false;
    state_.spanOpen = false;
    state_.statusDots = 0;
    state_.spanMinutes = 0;
    state_.recordMinutes = 0;
    state_.spanDownloaded = 0;
    state_.spanUploaded = 0;
    state_.pointerStep = 1;
    state_.nextAlertHour = 1;
    headerUnreadable_ = false;

    ProfileRecord header;
    FsStatus status;
    RecordCount count;
    const bool read = readHeader(OpenMode::Read, header, status, &count);
    const bool passingFailure = !read && isPassingFailure(status);
    if (passingFailure) {
        writer_.reportReadFailure(status);
        if (known.headerValid) {
            keepKnownHeader(known, knownPeriodLine);
        } else {
            headerUnreadable_ = true;
        }
    } else if (read && header.hasProfileTag()) {
        setPeriodLine(texts::decode(texts::PeriodLabelPrefix) + " ");
        if (formatDate(ctx_.clock.now()) < header.creationDate) {
            ctx_.dialogs.beep();
            ctx_.dialogs.showInformation(texts::decode(texts::DateWarningA) + " " +
                                         texts::decode(texts::DateWarningB));
        }
        state_.nextPeriodDate = header.rolloverDate;
        checkDays(header);
        if (state_.headerValid) {
            takeRecordCount(known.headerValid, count);
            state_.inPeriod = isDayInPeriod(static_cast<std::uint32_t>(ctx_.clock.now().day),
                                            header.startingDay(), header.endingDay());
            state_.createdMonth = 255;
            state_.createdDay = 255;
            if (!takeCreationDate(header)) {
                showHeaderDateError(texts::decode(texts::HeaderDateUnreadable));
            }
        }
    }
    const bool stillUnread =
        passingFailure || (state_.headerValid && state_.spanRecord == kUnknownRecordNumber);
    if (!stillUnread) {
        writer_.reportReadWorked();
    }
    ctx_.view.refreshFileList(ctx_.location.programFolder + ctx_.location.backupFolderName);
}

// The header was good a moment ago and the file is still there: its period stays as it was,
// and only the end of the file is unknown until it can be read again.
void BillingPeriod::keepKnownHeader(const TrackerState& known, const std::string& periodLine) {
    state_.headerValid = true;
    state_.nextPeriodDate = known.nextPeriodDate;
    state_.inPeriod = isDayInPeriod(static_cast<std::uint32_t>(ctx_.clock.now().day),
                                    known.startingDay, known.endingDay);
    state_.spanRecord = kUnknownRecordNumber;
    setPeriodLine(periodLine);
}

// Where the next span goes. A file that was known a moment ago and cannot be counted now keeps
// its period: the next span waits in memory for its record number. A file read for the first
// time that cannot be counted is told in a box.
void BillingPeriod::takeRecordCount(bool fileWasKnown, const RecordCount& count) {
    if (count.status.ok()) {
        state_.spanRecord = count.records;
    } else if (!fileWasKnown) {
        state_.spanRecord = kUnknownRecordNumber;
        writer_.showRecordCountError(count.status);
    } else {
        state_.spanRecord = kUnknownRecordNumber;
        writer_.reportReadFailure(count.status);
    }
}

void BillingPeriod::showDayError(const std::string& firstPiece) {
    ctx_.dialogs.beep();
    ctx_.dialogs.showError(firstPiece + " " + texts::decode(texts::DayErrorExplanation) + " " +
                           ctx_.location.personalFileName + " " +
                           texts::decode(texts::DayErrorAdvice));
}

void BillingPeriod::checkDays(const ProfileRecord& header) {
    const bool startValid = isStartingDay(header.startingDay());
    if (startValid) {
        state_.startingDay = static_cast<std::uint8_t>(header.startingDay());
        setPeriodLine(periodLine_ + twoDigits(state_.startingDay));
    } else {
        showDayError(texts::decode(texts::StartingDayError));
        setPeriodLine(texts::decode(texts::BadFilePeriodLine));
    }
    if (isEndingDay(header.endingDay())) {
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
    return isDayInPeriod(static_cast<std::uint32_t>(ctx_.clock.now().day), header.startingDay(),
                         header.endingDay());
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
    const bool converted = readRecord(*file, 0, header) && takeCreationDate(header);
    if (!converted) {
        showHeaderDateError(texts::decode(texts::HeaderDateUnreadable));
    }
    if (!file->close().ok()) {
        showHeaderDateError(texts::decode(texts::HeaderDateOpenFailed));
    }
}

bool BillingPeriod::takeCreationDate(const ProfileRecord& header) {
    if (!header.hasProfileTag()) {
        return true;
    }
    try {
        const int month = toInt(copyText(header.creationDate, 6, 2));
        const int day = toInt(copyText(header.creationDate, 9, 2));
        state_.createdMonth = static_cast<std::uint8_t>(month);
        state_.createdDay = static_cast<std::uint8_t>(day);
    } catch (const ConversionError&) {
        return false;
    }
    return true;
}

void BillingPeriod::startNewPeriodIfDue() {
    const LocalDateTime now = ctx_.clock.now();
    const std::string today = formatDate(now);
    if (!state_.headerValid || state_.nextPeriodDate.empty() || today < state_.nextPeriodDate ||
        state_.createdMonth == 255 || state_.createdDay == 255) {
        return;
    }
    // A tick that runs while an earlier tick's box is open leaves the rollover to that tick.
    if (replacing_ || writer_.saveErrorShowing() || backups_.errorShowing()) {
        return;
    }
    // A rollover that failed is tried again at each save second, without a box.
    if (rolloverFailing_ && !isSaveSecond(now.second)) {
        return;
    }
    // A try that moved the old file away but could not name the new one is finished as it was
    // begun: the period keeps the first day it was given.
    const bool finished = rolloverFailing_ && finishInterruptedReplacement();
    const FsStatus status =
        finished ? FsStatus::success()
                 : startNewFile(newPeriodHeader(now, state_.startingDay, state_.endingDay),
                                !rolloverFailing_);
    if (!status.ok()) {
        // The old file is whole and recording goes on in it until the new period can begin.
        rolloverFailing_ = true;
        writer_.reportRolloverFailure(status);
        return;
    }
    rolloverFailing_ = false;
    writer_.reportRolloverWorked();
    reload();
    setPeriodLine(texts::decode(texts::PeriodLabelPrefixAfterRollover) + " " +
                  twoDigits(state_.startingDay));
    ctx_.view.setStatusLine(texts::decode(texts::NewPeriodStatus));
    setPeriodLine(periodLine_ + dayEnding(state_.endingDay) + " ");
}

bool BillingPeriod::replaceActiveFile(const ProfileRecord& header) {
    return startNewFile(header, true).ok();
}

FsStatus BillingPeriod::startNewFile(const ProfileRecord& header, bool showBoxes) {
    const ProfileLocation& l = ctx_.location;
    const std::string pending = l.pendingFile();
    replacing_ = true;
    backups_.setQuiet(!showBoxes);
    struct Done {
        bool& flag;
        Backups& backups;
        ~Done() {
            flag = false;
            backups.setQuiet(false);
        }
    } done{replacing_, backups_};
    auto failed = [&](const FsStatus& status) {
        if (showBoxes) {
            writer_.showSaveError(status.message);
        }
        return status;
    };

    // The period that ends keeps every save it was given, the one under way at a cut too.
    if (FsStatus settled = writer_.journalOfActiveFile().settle(); !settled.ok()) {
        return failed(settled);
    }
    if (ctx_.fs.fileExists(pending)) {
        ctx_.fs.removeFile(pending);
    }
    FsStatus status;
    auto file = ctx_.fs.open(pending, OpenMode::CreateReadWrite, status);
    if (!file) {
        return failed(status);
    }
    try {
        writeRecordDurably(*file, 0, header);
    } catch (const StoreIoError& e) {
        file.reset();
        ctx_.fs.removeFile(pending);
        return failed(FsStatus::failure(FsErrorKind::Other, e.what()));
    }
    ctx_.fs.syncFolder(l.programFolder);

    if (backups_.moveActiveFileToBackups(state_.headerValid) == BackupResult::Failed) {
        ctx_.fs.removeFile(pending);
        return backups_.failure();
    }
    status = ctx_.fs.renameNoReplace(pending, l.activeFile());
    if (!status.ok()) {
        return failed(status);
    }
    ctx_.fs.syncFolder(l.programFolder);
    return FsStatus::success();
}

bool BillingPeriod::holdsHeader(const std::string& path) {
    FsStatus status;
    auto file = ctx_.fs.open(path, OpenMode::Read, status);
    ProfileRecord header;
    return file && readRecord(*file, 0, header) && header.hasProfileTag();
}

bool BillingPeriod::finishInterruptedReplacement() {
    const ProfileLocation& l = ctx_.location;
    if (l.personalFileName.empty() || !ctx_.fs.fileExists(l.pendingFile())) {
        return false;
    }
    if (ctx_.fs.fileExists(l.activeFile()) || !holdsHeader(l.pendingFile())) {
        // The old file was never moved away, or the power went before the new file's header
        // reached the disk: the replacement starts again from the beginning.
        ctx_.fs.removeFile(l.pendingFile());
        ctx_.fs.syncFolder(l.programFolder);
    } else if (ctx_.fs.renameNoReplace(l.pendingFile(), l.activeFile()).ok()) {
        ctx_.fs.syncFolder(l.programFolder);
        return true;
    }
    return false;
}

}  // namespace kestro
