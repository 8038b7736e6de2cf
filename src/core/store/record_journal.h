#pragma once
// The journal beside a personal file that makes a record's save whole at a power cut where no
// order of the record's sector parts can.
//
// Where a record lies across a 512-byte sector boundary and its end stamp does too, a save that
// changes the stamp's digits on both sides of the boundary (a new year, the hour going from 9 to
// 10 or from 12 to 1, noon, midnight) can be left by a cut with one sector old and one new: a
// stamp that is neither save's and may claim time that was never online. Before such a save the
// record's old and new bytes go into the journal (NAME.journal beside NAME), which is flushed
// with its folder before the record is touched, and removed with its folder flushed once the
// record is on the disk. The next start, or the next save, finds a journal that is still there
// and finishes its save: it writes the new record again where the file still holds the same
// file's record as the old, the new or a mixture of the two, and then removes the journal. A
// journal cut short before it was flushed fails its check sum and is only removed: the record
// was not touched yet.
//
// Every other save needs no journal: most records lie in one sector, and the rest have an order
// of parts that leaves a sound span between the two saves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ports/file_system.h"
#include "core/store/profile_record.h"

namespace kestro {

// What the journal holds: the save of record `recordNumber` from `old` to `next`, in the file
// whose header is `header`.
struct JournalEntry {
    std::uint64_t recordNumber = 0;
    RecordBytes header{};
    RecordBytes old{};
    RecordBytes next{};
};

// The journal's bytes, with a check sum, and back; nothing when they are not a whole journal.
std::vector<std::byte> encodeJournal(const JournalEntry& entry);
std::optional<JournalEntry> decodeJournal(std::span<const std::byte> bytes);

// True when each byte of `held` is the byte of `old` or of `next` at its place: a record a cut
// can leave between the two.
bool isBetween(const RecordBytes& held, const RecordBytes& old, const RecordBytes& next);

class RecordJournal {
  public:
    // The journal of the personal file `file`, which lies in `folder`.
    RecordJournal(FileSystem& fs, std::string file, std::string folder);

    static std::string journalFileOf(const std::string& file) { return file + ".journal"; }
    const std::string& path() const { return journal_; }

    // Writes the journal of a save into `open` (the personal file, opened to be written) and
    // makes it durable with its folder entry.
    FsStatus keep(RecordFile& open, std::uint64_t recordNumber, const RecordBytes& old,
                  const RecordBytes& next);
    // The save is on the disk: the journal goes, durably.
    FsStatus drop();
    // Finishes a save that a journal left behind tells of, then drops the journal; nothing to do
    // when there is none.
    FsStatus settle();

  private:
    FsStatus readEntry(std::optional<JournalEntry>& entry);
    FsStatus finish(const JournalEntry& entry);

    FileSystem& fs_;
    std::string file_;
    std::string folder_;
    std::string journal_;
};

}  // namespace kestro
