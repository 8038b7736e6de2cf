/*
 * Lets a single record overwrite in a record file be completed after a crash. keep writes one
 * entry holding the record number, the file's current header, the record's old bytes and its new
 * bytes, and reports success only once the journal and its folder are synced. settle, at a later
 * start, reads the entry, writes the new bytes if the file still holds this save, and then removes
 * the journal through drop. An entry whose size, magic or checksum does not match is not applied,
 * and the journal is removed.
 */
#include "core/store/record_journal.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestro {

namespace {

constexpr std::array<char, 8> kMagic = {'K', 'S', 'T', 'J', 'R', 'N', 'L', '1'};
// 8 magic bytes, an 8-byte record number and three records: 16 + 312 = 328 body bytes; the 8-byte
// checksum makes 336.
constexpr std::size_t kBodySize = kMagic.size() + 8 + 3 * kRecordSize;
constexpr std::size_t kJournalSize = kBodySize + 8;

void putU64(std::vector<std::byte>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    }
}

std::uint64_t getU64(std::span<const std::byte> bytes) {
    std::uint64_t value = 0;
    // putU64 writes the lowest byte first, so walking down from byte 7 leaves byte 0 lowest.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | static_cast<std::uint64_t>(bytes[static_cast<std::size_t>(i)]);
    }
    return value;
}

// 64-bit FNV-1a.
std::uint64_t checkSum(std::span<const std::byte> bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::byte b : bytes) {
        hash = (hash ^ static_cast<std::uint64_t>(b)) * 1099511628211ULL;
    }
    return hash;
}

void putRecord(std::vector<std::byte>& out, const RecordBytes& record) {
    out.insert(out.end(), record.begin(), record.end());
}

RecordBytes getRecord(std::span<const std::byte> bytes, std::size_t at) {
    RecordBytes record{};
    // `at` + 104 must lie within `bytes`; decodeJournal calls this only after its size check.
    std::copy_n(bytes.begin() + static_cast<long>(at), kRecordSize, record.begin());
    return record;
}

}  // namespace

std::vector<std::byte> encodeJournal(const JournalEntry& entry) {
    std::vector<std::byte> out;
    out.reserve(kJournalSize);
    for (char c : kMagic) {
        out.push_back(static_cast<std::byte>(c));
    }
    putU64(out, entry.recordNumber);
    putRecord(out, entry.header);
    putRecord(out, entry.old);
    putRecord(out, entry.next);
    // The checksum covers everything written before it: magic, number and the three records.
    putU64(out, checkSum(out));
    return out;
}

std::optional<JournalEntry> decodeJournal(std::span<const std::byte> bytes) {
    // The size is tested first so memcmp and subspan never read past `bytes`; a torn write fails
    // the size or the checksum test.
    if (bytes.size() != kJournalSize ||
        std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0 ||
        getU64(bytes.subspan(kBodySize)) != checkSum(bytes.first(kBodySize))) {
        return std::nullopt;
    }
    JournalEntry entry;
    std::size_t at = kMagic.size();
    entry.recordNumber = getU64(bytes.subspan(at));
    at += 8;
    entry.header = getRecord(bytes, at);
    entry.old = getRecord(bytes, at + kRecordSize);
    entry.next = getRecord(bytes, at + 2 * kRecordSize);
    return entry;
}

// Every byte must equal old or next, so a record half overwritten, such as new first bytes over
// old last bytes, still counts as between.
bool isBetween(const RecordBytes& held, const RecordBytes& old, const RecordBytes& next) {
    for (std::size_t i = 0; i < kRecordSize; ++i) {
        if (held[i] != old[i] && held[i] != next[i]) {
            return false;
        }
    }
    return true;
}

RecordJournal::RecordJournal(FileSystem& fs, std::string file, std::string folder)
    : fs_(fs), file_(std::move(file)), folder_(std::move(folder)), journal_(journalFileOf(file_)) {}

FsStatus RecordJournal::keep(RecordFile& open, std::uint64_t recordNumber, const RecordBytes& old,
                             const RecordBytes& next) {
    JournalEntry entry{recordNumber, {}, old, next};
    // The header is read from the same open file so that finish can later tell whether the file is
    // still the same period's file.
    if (FsStatus read = open.readAt(0, entry.header); !read.ok()) {
        return read;
    }
    FsStatus status;
    auto journal = fs_.open(journal_, OpenMode::CreateReadWrite, status);
    if (!journal) {
        return status;
    }
    status = journal->writeAt(0, encodeJournal(entry));
    if (status.ok()) {
        status = journal->sync();
    }
    // A failed close fails the keep only when nothing failed earlier, and it also removes the
    // journal below.
    const FsStatus closed = journal->close();
    if (status.ok()) {
        status = closed;
    }
    if (status.ok()) {
        status = fs_.syncFolder(folder_);
    }
    if (!status.ok()) {
        // Not durable, so not trusted: the record is left as it is.
        fs_.removeFile(journal_);
    }
    return status;
}

FsStatus RecordJournal::drop() {
    FsStatus status = fs_.removeFile(journal_);
    if (status.ok()) {
        // Syncing the folder makes the removal itself durable.
        status = fs_.syncFolder(folder_);
    }
    return status;
}

FsStatus RecordJournal::settle() {
    if (!fs_.fileExists(journal_)) {
        return FsStatus::success();
    }
    std::optional<JournalEntry> entry;
    if (FsStatus read = readEntry(entry); !read.ok()) {
        return read;
    }
    // An entry that does not decode stays empty: nothing is written, but the journal is still
    // dropped.
    if (entry) {
        if (FsStatus finished = finish(*entry); !finished.ok()) {
            return finished;
        }
    }
    // When reading or finishing fails, the journal stays for a later settle.
    return drop();
}

FsStatus RecordJournal::readEntry(std::optional<JournalEntry>& entry) {
    FsStatus status;
    auto journal = fs_.open(journal_, OpenMode::Read, status);
    if (!journal) {
        return status;
    }
    std::uint64_t size = 0;
    status = journal->size(size);
    // A journal of any other size leaves `entry` empty.
    if (status.ok() && size == kJournalSize) {
        std::vector<std::byte> bytes(kJournalSize);
        status = journal->readAt(0, bytes);
        if (status.ok()) {
            entry = decodeJournal(bytes);
        }
    }
    const FsStatus closed = journal->close();
    return status.ok() ? closed : status;
}

// Writes the journal's new record where the file still holds its save under way; a file that
// holds something else (another period's file, a later save) is left as it is.
FsStatus RecordJournal::finish(const JournalEntry& entry) {
    FsStatus status;
    auto file = fs_.open(file_, OpenMode::ReadWrite, status);
    if (!file) {
        // A file that is gone has nothing to finish, so settle goes on to drop the journal.
        return status.kind == FsErrorKind::NotFound ? FsStatus::success() : status;
    }
    std::uint64_t size = 0;
    RecordBytes header{};
    RecordBytes held{};
    status = file->size(size);
    // The file must hold the whole record: record 3 needs at least 4 × 104 = 416 bytes.
    const bool holdsRecord = status.ok() && size >= recordOffset(entry.recordNumber + 1);
    if (holdsRecord) {
        status = file->readAt(0, header);
    }
    if (holdsRecord && status.ok()) {
        status = file->readAt(recordOffset(entry.recordNumber), held);
    }
    if (holdsRecord && status.ok() && header == entry.header &&
        isBetween(held, entry.old, entry.next) && held != entry.next) {
        status = file->writeAt(recordOffset(entry.recordNumber), entry.next);
        if (status.ok()) {
            status = file->sync();
        }
    }
    const FsStatus closed = file->close();
    // The first error wins; the close status is returned only when everything before it succeeded.
    return status.ok() ? closed : status;
}

}  // namespace kestro
