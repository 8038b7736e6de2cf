#pragma once
// The FILE the report reads, opened without ever waiting: a regular file is read at offsets
// (twice for the full listing), anything else that delivers bytes (a pipe, a FIFO, standard
// input, a device) is read front to back as a stream.

#include <cstdio>
#include <memory>
#include <string>

#include "core/ports/file_system.h"
#include "core/reports/period_summary.h"

namespace kestro::report {

struct Input {
    std::string name;                      // as the messages give it
    std::unique_ptr<RecordFile> file;      // a regular file, or
    std::unique_ptr<RecordStream> stream;  // a stream
    std::string failure;                   // why neither could be had
};

// `path` "-" is standard input. A directory or a terminal is refused. A FIFO that no program
// has opened for writing yet is waited for when it is read; `waitingLine` then goes to
// standard error once.
Input openInput(const std::string& path);

// The line told while a FIFO waits for a program to open it for writing.
std::string waitingLine(const std::string& name);

// Standard input and output carry the bytes as they are, without a translation of line ends
// where the platform would make one.
void useBinaryStandardStreams();

// An unnamed temporary file in $TMPDIR (else /tmp), gone when closed; null with the reason in
// `why` when none can be made.
std::FILE* scratchFile(std::string& why);

}  // namespace kestro::report
