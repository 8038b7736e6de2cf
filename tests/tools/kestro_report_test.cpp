// The real kestro-report and kestro-make-sample binaries on files made here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/reports/report_fixtures.h"
#include "json_check.h"
#include "program_run.h"

namespace kestro::test {
namespace {

// Paths to the built tools and the sample file, from build definitions.
const std::string kReport = KESTRO_REPORT;
const std::string kMakeSample = KESTRO_MAKE_SAMPLE;
const std::string kSampleFile = KESTRO_SAMPLE_FILE;
// May be empty. expectValidJson then skips the second parse by Python's json.tool.
const std::string kPython = KESTRO_PYTHON3;

// The figures the sample file must give. They open the default text report and are the whole of
// --summary.
constexpr const char* kSampleFigures = R"(File created : 2024/11/05
From : 5
To : 4
first record : 2024/11/05, 09:59:30 pm
last record : 2024/12/03, 07:15:50 am
Total Time : 07:20:40
Downloaded : 5.00 GB
Uploaded : 160.50 MB
)";

// The listing that follows the figures in the default form. Each span ends in a line holding one
// space. Span 3's stamps carry an asterisk, and the CSV marks that span end_before_start 1.
constexpr const char* kSampleListing = R"(
start: 2024/11/05, 09:59:30 pm
_end: 2024/11/05, 11:15:45 pm
time: 01:16:15
downloaded bytes: 512.00 B
uploaded bytes: 2.00 KB
 
start: 2024/11/12, 11:59:50 pm
_end: 2024/11/13, 12:00:10 am
time: 00:00:20
downloaded bytes: 1.50 KB
uploaded bytes: 1,000.00 B
 
start: 2024/11/20, 03:10:40 pm *
_end: 2024/11/20, 02:55:05 pm *
time: 00:03:25
downloaded bytes: 4.00 MB
uploaded bytes: 512.00 KB
 
start: 2024/12/01, 08:00:00 pm
_end: 2024/12/01, 11:30:15 pm
time: 03:30:15
downloaded bytes: 3.00 GB
uploaded bytes: 150.00 MB
 
start: 2024/12/02, 08:15:20 am
_end: 2024/12/02, 10:45:00 am
time: 02:29:40
downloaded bytes: 2.00 GB
uploaded bytes: 10.00 MB
 
start: 2024/12/03, 07:15:05 am
_end: 2024/12/03, 07:15:50 am
time: 00:00:45
downloaded bytes: 1,000.00 B
uploaded bytes: 0.00 B
 
)";

// One row per span, then a total row. The total row's span_seconds is the sum of the rows, 4575 +
// 20 + 205 + 12615 + 8980 + 45 = 26440, and downloaded and uploaded are summed the same way. Its
// minutes and end_before_start fields are empty.
constexpr const char* kSampleCsv =
    R"(record,start,end,minutes,span_seconds,downloaded,uploaded,end_before_start
1,"2024/11/05, 09:59:30 pm","2024/11/05, 11:15:45 pm",76,4575,512,2048,0
2,"2024/11/12, 11:59:50 pm","2024/11/13, 12:00:10 am",1,20,1536,1000,0
3,"2024/11/20, 03:10:40 pm","2024/11/20, 02:55:05 pm",4,205,4194304,524288,1
4,"2024/12/01, 08:00:00 pm","2024/12/01, 11:30:15 pm",210,12615,3221225472,157286400,0
5,"2024/12/02, 08:15:20 am","2024/12/02, 10:45:00 am",150,8980,2147483648,10485760,0
6,"2024/12/03, 07:15:05 am","2024/12/03, 07:15:50 am",0,45,1000,0,0
total,"2024/11/05, 09:59:30 pm","2024/12/03, 07:15:50 am",,26440,5372906472,168299496,
)";

// The same spans and totals as the CSV, with endBeforeStart given as a boolean.
constexpr const char* kSampleJson = R"({
  "spans": [
    {"record": 1, "start": "2024/11/05, 09:59:30 pm", "end": "2024/11/05, 11:15:45 pm", "minutes": 76, "spanSeconds": 4575, "downloaded": 512, "uploaded": 2048, "endBeforeStart": false},
    {"record": 2, "start": "2024/11/12, 11:59:50 pm", "end": "2024/11/13, 12:00:10 am", "minutes": 1, "spanSeconds": 20, "downloaded": 1536, "uploaded": 1000, "endBeforeStart": false},
    {"record": 3, "start": "2024/11/20, 03:10:40 pm", "end": "2024/11/20, 02:55:05 pm", "minutes": 4, "spanSeconds": 205, "downloaded": 4194304, "uploaded": 524288, "endBeforeStart": true},
    {"record": 4, "start": "2024/12/01, 08:00:00 pm", "end": "2024/12/01, 11:30:15 pm", "minutes": 210, "spanSeconds": 12615, "downloaded": 3221225472, "uploaded": 157286400, "endBeforeStart": false},
    {"record": 5, "start": "2024/12/02, 08:15:20 am", "end": "2024/12/02, 10:45:00 am", "minutes": 150, "spanSeconds": 8980, "downloaded": 2147483648, "uploaded": 10485760, "endBeforeStart": false},
    {"record": 6, "start": "2024/12/03, 07:15:05 am", "end": "2024/12/03, 07:15:50 am", "minutes": 0, "spanSeconds": 45, "downloaded": 1000, "uploaded": 0, "endBeforeStart": false}
  ],
  "header": {"created": "2024/11/05", "startingDay": 5, "endingDay": 4},
  "firstRecord": "2024/11/05, 09:59:30 pm",
  "lastRecord": "2024/12/03, 07:15:50 am",
  "totals": {"spans": 6, "time": "07:20:40", "seconds": 26440, "downloaded": 5372906472, "uploaded": 168299496}
}
)";

// Every figure blank, as the empty and the too-short files give.
constexpr const char* kNoFigures =
    "File created : \nFrom : \nTo : \nfirst record :\nlast record :\nTotal Time : \n"
    "Downloaded : \nUploaded : \n";

// The four output forms; the empty string means no option, which gives the default text report.
const std::vector<std::string> kModes = {"", "--summary", "--csv", "--json"};

// Leaves the option out when mode is empty, so the default form runs with argv exactly as a user
// would type it.
ProgramRun report(const std::string& mode, const std::string& file) {
    return mode.empty() ? runProgram({kReport, file}) : runProgram({kReport, mode, file});
}

// What a run must leave untouched: the bytes and the modification time.
struct FileState {
    std::string bytes;
    // Compared to the nanosecond by operator==, so even a rewrite of identical bytes would be
    // caught.
    timespec modified{};

    static FileState of(const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The bytes come from readFile and the time from st_mtim of the same path.
        return {readFile(path), st.st_mtim};
    }
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Two parsers must accept the text: the in-tree JsonCheck and, when a Python interpreter was
// configured, python -m json.tool run on a temporary copy.
void expectValidJson(const std::string& json, const std::string& what) {
    EXPECT_TRUE(JsonCheck::valid(json)) << what << "\n" << json;
    if (kPython.empty()) {
        return;
    }
    const TempFolder folder;
    writeFile(folder.file("report.json"), json);
    const ProgramRun check = runProgram({kPython, "-m", "json.tool", folder.file("report.json")});
    EXPECT_EQ(check.exitCode, 0) << what << "\n" << check.err;
}

TEST(JsonCheck, AcceptsJsonAndNothingElse) {
    for (const char* good : {"{}", "[]", "{\"a\": [1, -2.5e3, true, null, \"\\u00ff\"]}", " 0 ",
                             "\"r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88\""}) {
        EXPECT_TRUE(JsonCheck::valid(good)) << good;
    }
    for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "01", "\"\xff\"", "\"\\x\"", "{} {}",
                            "{a: 1}", "[1 2]", "\"tab\there\"", "1.", "\"cut\xc3\"",
                            "\"\xc0\xaf overlong\"", "\"\xed\xa0\x80 surrogate\""}) {
        EXPECT_FALSE(JsonCheck::valid(bad)) << bad;
    }
}

// Each form is compared byte for byte with its expected text, then every form is checked to exit 0
// with nothing on standard error.
TEST(ReportTool, SampleInEveryForm) {
    EXPECT_EQ(report("", kSampleFile).out, std::string(kSampleFigures) + kSampleListing);
    EXPECT_EQ(report("--summary", kSampleFile).out, kSampleFigures);
    EXPECT_EQ(report("--csv", kSampleFile).out, kSampleCsv);
    const ProgramRun json = report("--json", kSampleFile);
    EXPECT_EQ(json.out, kSampleJson);
    expectValidJson(json.out, "sample");
    for (const std::string& mode : kModes) {
        const ProgramRun run = report(mode, kSampleFile);
        EXPECT_EQ(run.exitCode, 0) << mode;
        EXPECT_EQ(run.err, "") << mode;
    }
}

// kestro-make-sample must rebuild the sample file byte for byte, which ties the expected texts
// above to the generator.
TEST(ReportTool, SampleRegeneratesToTheSameBytes) {
    const TempFolder folder;
    ASSERT_EQ(runProgram({kMakeSample, folder.file("sample.kst")}).exitCode, 0);
    EXPECT_EQ(readFile(folder.file("sample.kst")), readFile(kSampleFile));
}

struct BadInput {
    const char* name;
    std::string bytes;
    // The same status is expected from every form.
    int exitCode;
    std::string textOut;  // a part of the text report
    std::string err;      // the whole of standard error
};

// Puts the fixture's header() first, so a list of spans becomes a whole file. An empty list gives
// a file holding only the header.
std::string spans(std::vector<ProfileRecord> records) {
    records.insert(records.begin(), header());
    return fileBytes(records);
}

// Damage that leaves a record readable keeps status 0: an empty or short file, a trailing partial
// record, a wrong tag, header days at their extremes and huge values. Damage that stops conversion
// gives status 1 and one message.
std::vector<BadInput> badInputs() {
    ProfileRecord wrongTag = header();
    wrongTag.tag = "[UserProfile] ";
    // The header's day fields set to the largest unsigned 32-bit value and to 0, which the summary
    // prints as 4294967295 and 0.
    ProfileRecord dayOutOfRange = header();
    dayOutOfRange.dayOrDownloaded = 0xFFFFFFFFu;
    dayOutOfRange.dayOrUploaded = 0;
    // One good span of 30 s (10:00:10 to 10:00:40) with 7 bytes each way, placed before a damaged
    // record or after a damaged header.
    const std::string good = fileBytes({span("10:00:10 am", "10:00:40 am", 0, 7, 7)});
    return {
        {"empty file", "", 0, std::string(kNoFigures) + "\n", ""},
        {"shorter than a record", std::string(103, 'x'), 0, std::string(kNoFigures) + "\n", ""},
        {"trailing partial record", spans({}) + good + "partial", 0, "time: 00:00:30\n", ""},
        {"wrong tag", fileBytes({wrongTag}) + good, 0, "From : 5\nTo : 4\n", ""},
        {"header day out of range", fileBytes({dayOutOfRange}), 0, "From : 4294967295\nTo : 0\n",
         ""},
        {"seconds not digits", spans({span("10:00:x0 am", "10:00:40 am", 0)}), 1,
         "first record : 2024/11/05, 10:00:x0 am\nlast record :\nTotal Time : \n",
         "Record 1 could not be converted: 'x0' is not a valid integer value\n"},
        {"date that does not exist",
         spans({}) + good +
             fileBytes(
                 {makeSpanRecord(1, 1, "2023/02/30, 10:00:10 am", "2023/02/30, 10:00:40 am", 0)}),
         1, "Total Time : 00:00:30\nDownloaded : 7.00 B\n",
         "Record 2 could not be converted: '2023/02/30' is not a valid date\n"},
        {"negative minutes", spans({}) + good + fileBytes({span("10:00:10 am", "10:02:40 am", -2)}),
         1, "Total Time : 00:00:30\nDownloaded : 7.00 B\n",
         "Record 2 could not be converted: '-2' is not a valid number of minutes\n"},
        {"huge values",
         spans({span("10:00:50 am", "10:03:20 am", INT32_MAX, 0xFFFFFFFFu, 0xFFFFFFFFu)}), 0,
         "time: 35791394:06:30\ndownloaded bytes: 4.00 GB\n", ""},
        {"every byte set", std::string(104, '\xff'), 1, std::string(kNoFigures),
         "Record 0 could not be converted: '\xff\xff\xff\xff' is not a valid integer value\n"},
    };
}

// For every damaged input and every form, checks the exit status and the whole of standard error.
// It also checks that the text form holds its piece and that JSON stays valid. Afterwards the
// file's bytes and modification time must be unchanged, so no form writes to the file it reads.
TEST(ReportTool, BadInputIsReportedNeverCrashesAndNeverWrites) {
    const TempFolder folder;
    for (const BadInput& input : badInputs()) {
        const std::string path = folder.file("bad.kst");
        writeFile(path, input.bytes);
        // Taken after writing, so only what the report runs do is compared.
        const FileState before = FileState::of(path);
        for (const std::string& mode : kModes) {
            const ProgramRun run = report(mode, path);
            EXPECT_EQ(run.exitCode, input.exitCode) << input.name << " " << mode;
            EXPECT_EQ(run.err, input.err) << input.name << " " << mode;
            if (mode.empty()) {
                EXPECT_NE(run.out.find(input.textOut), std::string::npos) << input.name << "\n"
                                                                          << run.out;
            }
            if (mode == "--json") {
                EXPECT_TRUE(JsonCheck::valid(run.out)) << input.name << "\n" << run.out;
            }
        }
        EXPECT_TRUE(FileState::of(path) == before) << input.name;
    }
}

// Stamps are written as stored: a quote is doubled in CSV and escaped in JSON, and a byte
// outside ASCII is escaped in JSON.
TEST(ReportTool, QuotesAndBytesOutsideAsciiAreWrittenSafely) {
    const TempFolder folder;
    const std::string path = folder.file("quoted.kst");
    // The start stamp holds two double quotes, and the end stamp holds a lone 0xE9 byte that is
    // not UTF-8.
    writeFile(path, spans({span("1\"0:0\"0:10 am", "10:00:40 \xe9m", 0, 7, 7)}));
    const std::string csv = report("--csv", path).out;
    // CSV doubles each quote inside its quoted field and passes 0xE9 through as the raw byte.
    EXPECT_NE(csv.find("\n1,\"2024/11/05, 1\"\"0:0\"\"0:10 am\",\"2024/11/05, 10:00:40 \xe9m\",0,"),
              std::string::npos)
        << csv;
    const std::string json = report("--json", path).out;
    EXPECT_NE(json.find("\"start\": \"2024/11/05, 1\\\"0:0\\\"0:10 am\", "
                        "\"end\": \"2024/11/05, 10:00:40 \\ufffdm\""),
              std::string::npos)
        << json;
    expectValidJson(json, "quoted stamps");
}

// Finds a case by its name. An unknown name throws, so a renamed case fails the test instead of
// leaving it checking nothing.
BadInput badInput(std::string_view name) {
    for (const BadInput& input : badInputs()) {
        if (input.name == name) {
            return input;
        }
    }
    throw std::invalid_argument("no bad input named " + std::string(name));
}

// A record after a good one that cannot be converted, in every form: what was read before it,
// then the message.
TEST(ReportTool, StoppedSummaryKeepsWhatWasListedBeforeIt) {
    const TempFolder folder;
    // Both cases are a good span followed by a record 2 that cannot be converted.
    for (const char* damage : {"date that does not exist", "negative minutes"}) {
        const BadInput input = badInput(damage);
        const std::string path = folder.file("damaged.kst");
        writeFile(path, input.bytes);
        // The first record is the good span's start, the last record is left blank, and the totals
        // are that one span's.
        const std::string figures =
            "File created : 2024/11/05\nFrom : 5\nTo : 4\n"
            "first record : 2024/11/05, 10:00:10 am\nlast record :\nTotal Time : 00:00:30\n"
            "Downloaded : 7.00 B\nUploaded : 7.00 B\n";
        EXPECT_EQ(report("", path).out,
                  figures +
                      "\nstart: 2024/11/05, 10:00:10 am\n_end: 2024/11/05, 10:00:40 am\n"
                      "time: 00:00:30\ndownloaded bytes: 7.00 B\nuploaded bytes: 7.00 B\n \n")
            << damage;
        EXPECT_EQ(report("--summary", path).out, figures) << damage;
        // The trailing newline is dropped so the message can be matched inside a JSON string.
        const std::string message = input.err.substr(0, input.err.size() - 1);
        const std::string json = report("--json", path).out;
        // JSON carries an error object that names record 2 and its message, and it holds no span
        // object for record 2.
        EXPECT_NE(json.find("\"error\": {\"record\": 2, \"message\": \"" + message + "\"}"),
                  std::string::npos)
            << damage << "\n"
            << json;
        EXPECT_EQ(json.find("{\"record\": 2, \"start\""), std::string::npos) << damage << "\n"
                                                                             << json;
        const std::string csv = report("--csv", path).out;
        // CSV keeps row 1 and a total row whose end field is blank.
        EXPECT_NE(
            csv.find("\n1,\"2024/11/05, 10:00:10 am\",\"2024/11/05, 10:00:40 am\",0,30,7,7,0\n"
                     "total,\"2024/11/05, 10:00:10 am\",,,30,7,7,\n"),
            std::string::npos)
            << damage << "\n"
            << csv;
    }
}

// Bytes that would drive a terminal (ESC, DEL, C1) or blur what is shown (a backslash) in a
// damaged record's stamps, and a header whose damaged date is quoted in the message.
TEST(ReportTool, ControlBytesOfADamagedRecordAreEscapedInEveryForm) {
    const TempFolder folder;
    const std::string path = folder.file("crafted.kst");
    // The first span's stamps hold ESC, DEL, the C1 byte 0x9B, a backslash, BEL and 0x85. The
    // second span is clean and must still be listed after it.
    writeFile(path, spans({makeSpanRecord(7, 7, "2024/11/05, \x1b[:\x7f\x9b:10 am",
                                          "2024/11/05, 1\\:00:40 \x07\x85", 0),
                           span("10:00:10 am", "10:00:40 am", 0)}));
    // In the text and CSV forms each control byte is written as \x and two hex digits, and a
    // backslash is doubled.
    const std::string start = "2024/11/05, \\x1b[:\\x7f\\x9b:10 am";
    const std::string end = "2024/11/05, 1\\\\:00:40 \\x07\\x85";
    struct Form {
        std::string mode;
        std::vector<std::string> holds;
    };
    const Form forms[] = {
        {"",
         {"first record : " + start + "\n", "start: " + start + "\n", "_end: " + end + "\n",
          "start: 2024/11/05, 10:00:10 am\n", "last record : 2024/11/05, 10:00:40 am\n"}},
        {"--summary", {"first record : " + start + "\n"}},
        {"--csv",
         {"\n1,\"" + start + "\",\"" + end + "\",0,", "\ntotal,\"" + start + "\",\"2024/11/05, "}},
        {"--json",
         // A lone C1 byte is no UTF-8: the replacement character.
         {"\"start\": \"2024/11/05, \\u001b[:\\u007f\\ufffd:10 am\", \"end\": \"2024/11/05, "
          "1\\\\:00:40 \\u0007\\ufffd\""}},
    };
    // True if any byte below 0x20 other than a newline, or any byte from 0x7F to 0x9F, reaches the
    // output raw.
    const auto rawControl = [](const std::string& text) {
        return std::find_if(text.begin(), text.end(), [](char c) {
                   const auto byte = static_cast<unsigned char>(c);
                   return (byte < 0x20 && c != '\n') || (byte >= 0x7F && byte <= 0x9F);
               }) != text.end();
    };
    for (const Form& form : forms) {
        const ProgramRun run = report(form.mode, path);
        EXPECT_EQ(run.exitCode, 0) << form.mode << run.err;
        EXPECT_FALSE(rawControl(run.out)) << form.mode << "\n" << run.out;
        for (const std::string& part : form.holds) {
            EXPECT_NE(run.out.find(part), std::string::npos) << form.mode << ": " << part << "\n"
                                                             << run.out;
        }
    }

    // Here the created date of a header holds ESC. Every form fails with status 1, and the message
    // quotes the bad field with ESC escaped.
    writeFile(path, fileBytes({makeHeaderRecord("2024/1\x1b/05", "2024/12/05", 5, 4)}));
    for (const std::string& mode : kModes) {
        const ProgramRun run = report(mode, path);
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_EQ(run.err,
                  "Record 0 could not be converted: '1\\x1b' is not a valid integer value\n")
            << mode;
    }
}

// A missing path and a folder both give status 1, no output and a message for their case. The
// folder's message ends in the system's error text.
TEST(ReportTool, FilesThatCannotBeOpenedPrintNothing) {
    const TempFolder folder;
    const std::string missing = folder.file("missing.kst");
    const std::string folderPath = folder.path().string();
    for (const std::string& mode : kModes) {
        const ProgramRun gone = report(mode, missing);
        EXPECT_EQ(gone.exitCode, 1);
        EXPECT_EQ(gone.out, "");
        EXPECT_EQ(gone.err, "File not found. Filename : " + missing + "\n");
        const ProgramRun notAFile = report(mode, folderPath);
        EXPECT_EQ(notAFile.exitCode, 1);
        EXPECT_EQ(notAFile.out, "");
        EXPECT_EQ(notAFile.err, "Error occurred. Failing to open " + folderPath +
                                    ".\r\nError # Is a directory\n");
    }
}

// ---- Input that is not a regular file ----

// Writes `bytes` to `fd` while `program` runs: writes that would wait are retried, and the
// writing stops when the program has ended (it may stop reading at a damaged record).
void feed(int fd, std::string_view bytes, StartedProgram& program) {
    ::signal(SIGPIPE, SIG_IGN);  // a reader that has ended is seen as EPIPE
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // waitUntil calls the lambda again until it returns true. A partial write drops only what was
    // taken, and the rest is offered on the next pass.
    const bool fed = waitUntil([&] {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n <= 0) {
                // On EAGAIN the lambda returns false and is tried again with the bytes left.
                // EPIPE, or a program that has ended, counts as done.
                return errno == EPIPE || !program.running();
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    });
    // False only when waitUntil gave up before every byte was taken or the reader was gone.
    EXPECT_TRUE(fed) << "the reader never took the bytes";
}

enum class Delivery {
    DashFromPipe,      // kestro-report - with standard input a pipe
    DevStdinFromPipe,  // kestro-report /dev/stdin with standard input a pipe
    DashFromFile,      // kestro-report - < FILE
    FifoWriterFirst,   // a FIFO that a program holds open for writing when the report opens it
    FifoWriterLater,   // a FIFO that a program opens for writing once the report waits
    FifoWriterLeaves,  // a FIFO whose writer, there first, closes once the report has read all
                       // and waits for more
};

struct DeliveryCase {
    const char* name;
    Delivery how;
};

// The report on `bytes` delivered as `how`, run with `environment` ("NAME=value") added.
ProgramRun delivered(Delivery how, const std::string& mode, const std::string& bytes,
                     const std::string& environment = "") {
    // Holds in.kst or the FIFO for this one delivery and is removed when the call returns.
    const TempFolder folder;
    // With an environment setting, the report runs under /usr/bin/env, so the variable is set for
    // that process alone.
    const auto args = [&](const std::string& file) {
        std::vector<std::string> argv{kReport};
        if (!environment.empty()) {
            argv = {"/usr/bin/env", environment, kReport};
        }
        if (!mode.empty()) {
            argv.push_back(mode);
        }
        argv.push_back(file);
        return argv;
    };
    switch (how) {
        case Delivery::DashFromPipe:
        case Delivery::DevStdinFromPipe: {
            int pipeFds[2];
            // Both ends are close-on-exec, so no started program inherits the write end, which
            // would keep the pipe from ever reaching end of stream.
            EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
            StartedProgram program(args(how == Delivery::DashFromPipe ? "-" : "/dev/stdin"),
                                   pipeFds[0]);
            ::close(pipeFds[0]);
            // The write end is closed right after feeding, so the report sees end of stream.
            feed(pipeFds[1], bytes, program);
            ::close(pipeFds[1]);
            return program.finish();
        }
        case Delivery::DashFromFile: {
            writeFile(folder.file("in.kst"), bytes);
            const int in = ::open(folder.file("in.kst").c_str(), O_RDONLY | O_CLOEXEC);
            // Standard input is a regular file here, opened read-only by the test.
            ProgramRun run = StartedProgram(args("-"), in).finish();
            ::close(in);
            return run;
        }
        case Delivery::FifoWriterFirst: {
            const std::string fifo = folder.file("fifo");
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            // Read and write: opens at once and is a writer before the report comes.
            const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
            StartedProgram program(args(fifo));
            feed(writer, bytes, program);
            // Closed once the report has the FIFO open: what it has not read yet stays.
            EXPECT_TRUE(
                waitUntil([&] { return !program.running() || program.hasOpenForReading(fifo); }));
            ::close(writer);
            return program.finish();
        }
        case Delivery::FifoWriterLeaves: {
            const std::string fifo = folder.file("fifo");
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
            StartedProgram program(args(fifo));
            feed(writer, bytes, program);
            // The writer closes only once the report has the FIFO open, FIONREAD shows nothing
            // left unread, and the report is asleep waiting for more. This checks that a writer
            // leaving after all is read ends the stream.
            EXPECT_TRUE(waitUntil([&] {
                int unread = -1;
                return !program.running() || (program.hasOpenForReading(fifo) &&
                                              ::ioctl(writer, FIONREAD, &unread) == 0 &&
                                              unread == 0 && program.sleeping());
            }));
            ::close(writer);
            return program.finish();
        }
        case Delivery::FifoWriterLater: {
            const std::string fifo = folder.file("fifo");
            EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            StartedProgram program(args(fifo));
            // The report must say on standard error that it is waiting before any writer exists.
            const std::string waiting =
                "kestro-report: waiting for a program to write to " + fifo + "\n";
            EXPECT_TRUE(waitUntil([&] { return program.errSoFar() == waiting; }))
                << program.errSoFar();
            EXPECT_TRUE(program.running());
            // A non-blocking open for writing fails unless some process has the FIFO open for
            // reading, so getting a descriptor shows the report is already waiting on it.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_GE(writer, 0) << "the report does not have the FIFO open";
            feed(writer, bytes, program);
            ::close(writer);
            return program.finish();
        }
    }
    // Reached only when how matches none of the cases above.
    return {};
}

// Every delivery with a name for failure messages; StreamsGiveWhatTheSameBytesGiveAsAFile runs
// each one.
const DeliveryCase kDeliveries[] = {
    {"- from a pipe", Delivery::DashFromPipe},
    {"/dev/stdin from a pipe", Delivery::DevStdinFromPipe},
    {"- from a file", Delivery::DashFromFile},
    {"FIFO with its writer there first", Delivery::FifoWriterFirst},
    {"FIFO whose writer comes later", Delivery::FifoWriterLater},
    {"FIFO whose writer leaves once all is read", Delivery::FifoWriterLeaves},
};

// Spans enough for many reads of a pipe and a record cut between two of them.
std::string longPeriod(std::int32_t minutesOfSpan2000) {
    std::vector<ProfileRecord> records;
    // 3000 spans of 150 s each (10:00:10 to 10:02:40), span i carrying i and 7 * i bytes. Span
    // 2000 gets the given minutes, so a negative value damages it far into the stream.
    for (std::uint32_t i = 1; i <= 3000; ++i) {
        records.push_back(
            span("10:00:10 am", "10:02:40 am", i == 2000 ? minutesOfSpan2000 : 2, i, 7 * i));
    }
    return spans(records);
}

// Every way of handing the report a stream gives, in every form, what the same bytes give as
// a file on disk: the report, the message and the exit status. An empty stream is an empty
// file's honest result.
TEST(ReportTool, StreamsGiveWhatTheSameBytesGiveAsAFile) {
    const TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
    } contents[] = {
        {"long period and a partial record", longPeriod(2) + "partial"},
        {"empty", ""},
        {"negative minutes in record 2000", longPeriod(-2)},
    };
    for (const auto& content : contents) {
        const std::string path = folder.file("asFile.kst");
        writeFile(path, content.bytes);
        for (const std::string& mode : kModes) {
            // The file's run is the reference that every delivery of the same bytes must match.
            const ProgramRun asFile = report(mode, path);
            for (const DeliveryCase& delivery : kDeliveries) {
                const std::string what =
                    std::string(content.name) + ", " + delivery.name + ", form '" + mode + "'";
                const ProgramRun run = delivered(delivery.how, mode, content.bytes);
                EXPECT_FALSE(run.timedOut) << what;
                EXPECT_EQ(run.exitCode, asFile.exitCode) << what;
                // Compared with == so that a failure prints at most 2000 bytes of the long
                // listing.
                EXPECT_TRUE(run.out == asFile.out) << what << "\n" << run.out.substr(0, 2000);
                // Only FifoWriterLater's standard error begins with the waiting line; that first
                // line is added in front of the file's error text.
                const std::string waited = delivery.how == Delivery::FifoWriterLater
                                               ? run.err.substr(0, run.err.find('\n') + 1)
                                               : std::string();
                EXPECT_EQ(run.err, waited + asFile.err) << what;
            }
        }
    }
}

// A FIFO that no program writes to: the report says that it waits, keeps waiting (it neither
// blocks before saying so nor takes the silence for an empty file), and a writer that comes and
// goes without writing gives an empty file's result.
TEST(ReportTool, FifoWithoutWriterWaitsAndSaysSo) {
    const TempFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // --summary on a FIFO that nothing has opened for writing.
    StartedProgram program({kReport, "--summary", fifo});
    const std::string waiting = "kestro-report: waiting for a program to write to " + fifo + "\n";
    ASSERT_TRUE(waitUntil([&] { return program.errSoFar() == waiting; })) << program.errSoFar();
    EXPECT_TRUE(program.running());
    // Opens and closes without writing; closing gives the report end of stream.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ::close(writer);
    const ProgramRun run = program.finish();
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    // The same blank figures as an empty file.
    EXPECT_EQ(run.out, kNoFigures);
    EXPECT_EQ(run.err, waiting);
}

// Character devices are streams too: /dev/null gives an empty file's report and /dev/zero, an
// endless stream, what a file of zero bytes gives (it stops at the first span it cannot
// convert) instead of being taken for an empty file.
TEST(ReportTool, DevicesAreReadAsStreams) {
    const TempFolder folder;
    const struct {
        const char* device;
        std::string sameBytes;
    } devices[] = {{"/dev/null", ""}, {"/dev/zero", std::string(4 * 104, '\0')}};
    for (const auto& device : devices) {
        writeFile(folder.file("same.kst"), device.sameBytes);
        for (const std::string& mode : kModes) {
            const ProgramRun asFile = report(mode, folder.file("same.kst"));
            const ProgramRun run = report(mode, device.device);
            EXPECT_EQ(run.exitCode, asFile.exitCode) << device.device << " " << mode;
            EXPECT_EQ(run.out, asFile.out) << device.device << " " << mode;
            EXPECT_EQ(run.err, asFile.err) << device.device << " " << mode;
        }
    }
    // /dev/zero ends in status 1, so the endless stream stops at a record it cannot convert.
    EXPECT_EQ(report("--summary", "/dev/zero").exitCode, 1);
}

// The full listing of a stream waits in an unnamed temporary file in $TMPDIR: none is left
// behind, and where none can be made the report says so and prints nothing.
TEST(ReportTool, StreamListingWaitsInAnUnnamedTemporaryFile) {
    const TempFolder folder;
    const std::string bytes = longPeriod(2);
    writeFile(folder.file("asFile.kst"), bytes);
    const ProgramRun asFile = report("", folder.file("asFile.kst"));
    const std::string scratch = folder.file("tmp");
    std::filesystem::create_directory(scratch);
    // The default form keeps its listing in a temporary file, so TMPDIR points at a fresh folder
    // that must be empty afterwards.
    const ProgramRun run = delivered(Delivery::DashFromPipe, "", bytes, "TMPDIR=" + scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out == asFile.out);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));

    const std::string missing = folder.file("missing");
    // With TMPDIR missing, the default form prints nothing and exits 1 with the system's error
    // text.
    const ProgramRun refused = delivered(Delivery::DashFromPipe, "", bytes, "TMPDIR=" + missing);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "kestro-report: cannot hold the listing of standard input in a "
              "temporary file: " +
                  missing + ": No such file or directory\n");
    // --summary gives the same output as the file's summary even when TMPDIR is missing.
    EXPECT_EQ(delivered(Delivery::DashFromPipe, "--summary", bytes, "TMPDIR=" + missing).out,
              report("--summary", folder.file("asFile.kst")).out);
}

// What cannot hold records is refused at once with its name: a folder or a terminal, given as
// FILE or as standard input.
TEST(ReportTool, FolderOrTerminalIsRefused) {
    const TempFolder folder;
    // posix_openpt opens one side of a pseudo-terminal; grantpt and unlockpt let the other side be
    // opened by its ptsname path. O_NOCTTY keeps it from becoming the test's controlling terminal.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string terminalPath = ::ptsname(terminal);
    const int terminalSide = ::open(terminalPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A folder descriptor handed to the report as standard input.
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(terminalSide, 0);
    ASSERT_GE(folderFd, 0);
    const std::string isTerminal = "It is a terminal; records are read from a file or a pipe";
    const struct {
        const char* name;
        std::string file;
        int stdinFd;
        std::string err;
    } refused[] = {
        {"folder as FILE", folder.path().string(), -1,
         "Error occurred. Failing to open " + folder.path().string() +
             ".\r\nError # Is a directory\n"},
        {"folder as standard input", "-", folderFd,
         "Error occurred. Failing to open standard input.\r\nError # Is a directory\n"},
        {"terminal as FILE", terminalPath, -1,
         "Error occurred. Failing to open " + terminalPath + ".\r\nError # " + isTerminal + "\n"},
        {"terminal as standard input", "-", terminalSide,
         "Error occurred. Failing to open standard input.\r\nError # " + isTerminal + "\n"},
    };
    // The FILE cases pass -1 and name the path. The standard input cases pass "-" and the
    // descriptor.
    for (const auto& input : refused) {
        for (const std::string& mode : kModes) {
            std::vector<std::string> argv{kReport};
            if (!mode.empty()) {
                argv.push_back(mode);
            }
            argv.push_back(input.file);
            const ProgramRun run = StartedProgram(argv, input.stdinFd).finish();
            EXPECT_EQ(run.exitCode, 1) << input.name << " " << mode;
            EXPECT_EQ(run.out, "") << input.name << " " << mode;
            EXPECT_EQ(run.err, input.err) << input.name << " " << mode;
        }
    }
    ::close(folderFd);
    ::close(terminalSide);
    ::close(terminal);
}

TEST(ReportTool, ReadOnlyFileIsSummarisedAndLeftAsItWas) {
    const TempFolder folder;
    const std::string path = folder.file("backup.kst");
    writeFile(path, readFile(kSampleFile));
    // Write permission removed, so only a reader can use the file; the summary and the file's
    // state must both stay the same.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const FileState before = FileState::of(path);
    EXPECT_EQ(report("--summary", path).out, kSampleFigures);
    EXPECT_TRUE(FileState::of(path) == before);
}

TEST(ReportTool, BadUsageShowsTheUsage) {
    // Each list is a wrong use: no file or two files, a misspelled option, two output forms, no
    // file after a form, both history forms, --daily with two files or none, --periods with no
    // file, --summary with --daily, and --periods with two forms.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"a.kst", "b.kst"},
        {"--sumary", kSampleFile},
        {"--csv", "--json", kSampleFile},
        {"--summary"},
        {"--daily", "--periods", kSampleFile},
        {"--daily", "a.kst", "b.kst"},
        {"--daily"},
        {"--periods"},
        {"--summary", "--daily", kSampleFile},
        {"--periods", "--csv", "--json", kSampleFile},
    };
    for (const auto& args : usages) {
        std::vector<std::string> argv{kReport};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProgramRun run = runProgram(argv);
        // Every wrong use gives status 2, nothing on standard output and the usage on standard
        // error. --help gives the usage at the very start of standard output with status 0.
        EXPECT_EQ(run.exitCode, 2) << argv.size();
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Usage: kestro-report"), std::string::npos);
    }
    const ProgramRun help = runProgram({kReport, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.find("Usage: kestro-report"), 0u);
}

TEST(ReportTool, OutputThatCannotBeWrittenIsAFailure) {
    // Every write to /dev/full fails, so the report must exit 1 and say so.
    const ProgramRun run = runProgram({kReport, kSampleFile}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write the report"), std::string::npos) << run.err;
}

// ---- the history forms ----

constexpr const char* kSampleDaily =
    R"(date                time     seconds      downloaded        uploaded
2024/11/05      01:16:15        4575        512.00 B         2.00 KB
2024/11/12      00:00:10          10        768.00 B        500.00 B
2024/11/13      00:00:10          10        768.00 B        500.00 B
2024/11/20      00:03:25         205         4.00 MB       512.00 KB
2024/12/01      03:30:15       12615         3.00 GB       150.00 MB
2024/12/02      02:29:40        8980         2.00 GB        10.00 MB
2024/12/03      00:00:45          45      1,000.00 B          0.00 B
total           07:20:40       26440         5.00 GB       160.50 MB
)";

// The span across midnight gives 10 s and half its bytes to each day; the span whose end lies
// before its start counts on its start day.
constexpr const char* kSampleDailyCsv = R"(date,seconds,downloaded,uploaded
2024/11/05,4575,512,2048
2024/11/12,10,768,500
2024/11/13,10,768,500
2024/11/20,205,4194304,524288
2024/12/01,12615,3221225472,157286400
2024/12/02,8980,2147483648,10485760
2024/12/03,45,1000,0
total,26440,5372906472,168299496
)";

// "undated" is null because every sample span has a date.
constexpr const char* kSampleDailyJson = R"({
  "days": [
    {"date": "2024/11/05", "seconds": 4575, "downloaded": 512, "uploaded": 2048},
    {"date": "2024/11/12", "seconds": 10, "downloaded": 768, "uploaded": 500},
    {"date": "2024/11/13", "seconds": 10, "downloaded": 768, "uploaded": 500},
    {"date": "2024/11/20", "seconds": 205, "downloaded": 4194304, "uploaded": 524288},
    {"date": "2024/12/01", "seconds": 12615, "downloaded": 3221225472, "uploaded": 157286400},
    {"date": "2024/12/02", "seconds": 8980, "downloaded": 2147483648, "uploaded": 10485760},
    {"date": "2024/12/03", "seconds": 45, "downloaded": 1000, "uploaded": 0}
  ],
  "undated": null,
  "totals": {"seconds": 26440, "downloaded": 5372906472, "uploaded": 168299496}
}
)";

// Prepends the binary to args, with the options in the order given.
ProgramRun history(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kReport};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

// The seconds, downloaded and uploaded of the closing "total" row of a CSV listing.
std::string listingTotals(const std::string& path) {
    const std::string csv = report("--csv", path).out;
    // The last total row of the listing.
    const std::size_t row = csv.rfind("\ntotal,");
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    // The quoted flag flips at each quote, so the comma inside a stamp such as "2024/11/05,
    // 09:59:30 pm" is not taken as a separator.
    for (const char c : csv.substr(row + 1)) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
        } else if (c != '\n') {
            field += c;
        }
    }
    // Fields 4, 5 and 6 of "total,start,end,,26440,..." are span_seconds, downloaded and uploaded.
    // The field after the last comma is never pushed, which is fine because only these three are
    // read.
    return fields.at(4) + "," + fields.at(5) + "," + fields.at(6);
}

TEST(ReportToolHistory, DailySampleInEveryForm) {
    EXPECT_EQ(history({"--daily", kSampleFile}).out, kSampleDaily);
    EXPECT_EQ(history({"--daily", "--csv", kSampleFile}).out, kSampleDailyCsv);
    // --json comes before --daily here, so the option order is checked too.
    const ProgramRun json = history({"--json", "--daily", kSampleFile});
    EXPECT_EQ(json.out, kSampleDailyJson);
    expectValidJson(json.out, "daily sample");
    for (const char* form : {"--csv", "--json"}) {
        const ProgramRun run = history({"--daily", form, kSampleFile});
        EXPECT_EQ(run.exitCode, 0) << form;
        EXPECT_EQ(run.err, "") << form;
    }
    // The total row is the listing's.
    EXPECT_EQ("26440,5372906472,168299496", listingTotals(kSampleFile));
}

// Whatever the summary makes of a damaged file, the days say the same: the same status and
// message, the days of the records before a stop, valid JSON, and the file left as it was.
TEST(ReportToolHistory, DailyOfBadInputFailsAsTheSummaryDoes) {
    const TempFolder folder;
    for (const BadInput& input : badInputs()) {
        const std::string path = folder.file("bad.kst");
        writeFile(path, input.bytes);
        const FileState before = FileState::of(path);
        for (const char* form : {"", "--csv", "--json"}) {
            std::vector<std::string> args{"--daily", path};
            if (*form != '\0') {
                args.insert(args.begin(), form);
            }
            const ProgramRun run = history(args);
            EXPECT_EQ(run.exitCode, input.exitCode) << input.name << " " << form;
            EXPECT_EQ(run.err, input.err) << input.name << " " << form;
            if (std::string(form) == "--json") {
                EXPECT_TRUE(JsonCheck::valid(run.out)) << input.name << "\n" << run.out;
                // JSON holds an "error" key exactly when the run fails.
                EXPECT_EQ(run.out.find("\"error\"") != std::string::npos, input.exitCode != 0)
                    << input.name;
            }
        }
        EXPECT_TRUE(FileState::of(path) == before) << input.name;
    }
    // Records 1 and 2 of "negative minutes in record 3": the day holds the spans before it.
    writeFile(folder.file("stop.kst"), spans({span("10:00:10 am", "10:00:40 am", 0, 7, 7),
                                              span("11:00:10 am", "11:00:40 am", 0, 1, 1),
                                              span("10:00:10 am", "10:02:40 am", -2, 5, 5)}));
    const ProgramRun stopped = history({"--daily", "--csv", folder.file("stop.kst")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "date,seconds,downloaded,uploaded\n2024/11/05,60,8,8\ntotal,60,8,8\n");
}

TEST(ReportToolHistory, DailyOfAStreamIsTheDailyOfTheFile) {
    const std::string bytes = readFile(kSampleFile);
    // Three deliveries, checked against the daily text of the same bytes as a file.
    for (const Delivery how :
         {Delivery::DashFromPipe, Delivery::FifoWriterFirst, Delivery::FifoWriterLeaves}) {
        const ProgramRun run = delivered(how, "--daily", bytes);
        EXPECT_EQ(run.exitCode, 0) << "delivery " << static_cast<int>(how) << ": " << run.err;
        EXPECT_EQ(run.out, kSampleDaily);
    }
}

// An account's folder: the active file, a backup and an archived backup, each of its own
// period, and files that are not personal files.
class PeriodsOfAFolder : public ::testing::Test {
  protected:
    // The sample is the active file. home/1.kst is a one-span earlier period, home/1/1.kst holds
    // only a header, and notes.txt has no .kst name.
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "home" / "1");
        writeFile(folder.file("home.kst"), readFile(kSampleFile));
        // The span from 11 pm to 1 am across October's end lasts 120 minutes, that is 7200 s, with
        // 100/20 bytes.
        writeFile(folder.file("home/1.kst"),
                  fileBytes({makeHeaderRecord("2024/10/05", "2024/11/05", 5, 4),
                             makeSpanRecord(100, 20, "2024/10/31, 11:00:00 pm",
                                            "2024/11/01, 01:00:00 am", 120)}));
        writeFile(folder.file("home/1/1.kst"),
                  fileBytes({makeHeaderRecord("2024/09/05", "2024/10/05", 5, 4)}));
        writeFile(folder.file("notes.txt"), "not a personal file");
    }
    std::string at(const std::string& name) const { return folder.file(name); }

    TempFolder folder;
};

TEST_F(PeriodsOfAFolder, OneRowPerPeriodOldestFirstInEveryForm) {
    // Rows run by created date, oldest first, across nested folders. notes.txt is not picked up by
    // the folder scan.
    const ProgramRun text = history({"--periods", folder.path().string()});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(
        text.out,
        "created     rollover      spans          time      downloaded        uploaded  file\n"
        "2024/09/05  2024/10/05        0      00:00:00          0.00 B          0.00 B  " +
            at("home/1/1.kst") +
            "\n"
            "2024/10/05  2024/11/05        1      02:00:00        100.00 B         20.00 B  " +
            at("home/1.kst") +
            "\n"
            "2024/11/05  2024/12/05        6      07:20:40         5.00 GB       160.50 MB  " +
            at("home.kst") + "\n");
    // The header-only file has empty first and last record fields. home/1.kst has an empty
    // last_record, matching the null lastRecord in the JSON below.
    const ProgramRun csv = history({"--csv", "--periods", folder.path().string()});
    EXPECT_EQ(csv.out,
              "file,created,rollover,starting_day,ending_day,first_record,last_record,spans,"
              "seconds,downloaded,uploaded\n" +
                  at("home/1/1.kst") + ",2024/09/05,2024/10/05,5,4,,,0,0,0,0\n" + at("home/1.kst") +
                  ",2024/10/05,2024/11/05,5,4,\"2024/10/31, 11:00:00 pm\",,1,7200,100,20\n" +
                  at("home.kst") +
                  ",2024/11/05,2024/12/05,5,4,\"2024/11/05, 09:59:30 pm\",\"2024/12/03, 07:15:50 "
                  "am\",6,26440,5372906472,168299496\n");
    const ProgramRun json = history({"--periods", "--json", folder.path().string()});
    expectValidJson(json.out, "periods");
    EXPECT_NE(json.out.find("{\"file\": \"" + at("home/1.kst") +
                            "\", \"header\": {\"created\": \"2024/10/05\", \"rollover\": "
                            "\"2024/11/05\", \"startingDay\": 5, \"endingDay\": 4}, "
                            "\"firstRecord\": \"2024/10/31, 11:00:00 pm\", \"lastRecord\": null, "
                            "\"spans\": 1, \"totals\": {\"seconds\": 7200, \"downloaded\": 100, "
                            "\"uploaded\": 20}}"),
              std::string::npos)
        << json.out;
}

// Each period's row holds its summary's totals, and the days of a period add up to them.
TEST_F(PeriodsOfAFolder, RowsHoldTheSummaryTotalsAndTheDaysAddUpToThem) {
    const ProgramRun csv = history({"--csv", "--periods", at("home.kst"), at("home/1.kst")});
    EXPECT_EQ(csv.exitCode, 0);
    // The totals of each file's CSV listing must appear in its periods row and as the total of its
    // daily report.
    for (const char* name : {"home.kst", "home/1.kst"}) {
        const std::string totals = listingTotals(at(name));
        EXPECT_NE(csv.out.find("," + totals + "\n"), std::string::npos) << name << "\n" << csv.out;
        const std::string daily = history({"--daily", "--csv", at(name)}).out;
        EXPECT_NE(daily.find("\ntotal," + totals + "\n"), std::string::npos) << daily;
    }
    // The span across a month's end: 60 of its 120 minutes on each side, and half its bytes.
    EXPECT_EQ(history({"--daily", "--csv", at("home/1.kst")}).out,
              "date,seconds,downloaded,uploaded\n2024/10/31,3600,50,10\n2024/11/01,3600,50,10\n"
              "total,7200,100,20\n");
}

TEST_F(PeriodsOfAFolder, FileThatCannotBeReadHasNoRowAndFailsTheRun) {
    // The missing none.kst is named on standard error, gets no row and makes the status 1.
    // notes.txt, named explicitly, gets a row of empty header fields and zeros.
    const ProgramRun run =
        history({"--periods", "--csv", at("home.kst"), at("none.kst"), at("notes.txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "File not found. Filename : " + at("none.kst") + "\n");
    EXPECT_NE(run.out.find(at("home.kst") + ","), std::string::npos);
    EXPECT_NE(run.out.find(at("notes.txt") + ",,,,,,,0,0,0,0\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("none.kst"), std::string::npos);
}

// Whatever a personal file's mode, attributes or name, the folder's report reads it; a file that
// cannot be read is named on standard error and makes the report incomplete (exit status 1). A
// device, pipe or socket named like a personal file holds no records and is passed by.
TEST_F(PeriodsOfAFolder, EveryPersonalFileIsReadWhateverItsModeOrNameAndWhatCannotBeIsNamed) {
    const std::string header = fileBytes({makeHeaderRecord("2024/08/05", "2024/09/05", 5, 4)});
    struct Readable {
        std::string name;
        std::string shown;  // in the CSV, where a control byte is escaped
    };
    // A read-only file, a hidden file, a name with a control byte and a file in a hidden folder
    // must each get a row.
    const Readable readable[] = {{"home/2.kst", "home/2.kst"},
                                 {".hidden.kst", ".hidden.kst"},
                                 {"ctl\x01name.kst", "ctl\\x01name.kst"},
                                 {"home/.kept/3.kst", "home/.kept/3.kst"}};
    std::filesystem::create_directories(folder.path() / "home" / ".kept");
    for (const Readable& file : readable) {
        writeFile(at(file.name), header);
    }
    ASSERT_EQ(::chmod(at("home/2.kst").c_str(), 0444), 0);
    // A FIFO named like a personal file must get no row and must not fail the run.
    ASSERT_EQ(::mkfifo(at("pipe.kst").c_str(), 0600), 0);

    const ProgramRun whole = history({"--periods", "--csv", folder.path().string()});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.err, "");
    for (const Readable& file : readable) {
        EXPECT_NE(whole.out.find(at(file.shown) + ",2024/08/05,"), std::string::npos)
            << file.shown << "\n"
            << whole.out;
    }
    EXPECT_EQ(whole.out.find("pipe.kst"), std::string::npos);

    // A dangling symbolic link is named as not found and makes the status 1, while the other rows
    // are still written.
    std::filesystem::create_symlink(at("moved-away.kst"), at("gone.kst"));
    const ProgramRun partial = history({"--periods", "--csv", folder.path().string()});
    EXPECT_EQ(partial.exitCode, 1);
    EXPECT_EQ(partial.err, "File not found. Filename : " + at("gone.kst") + "\n");
    EXPECT_NE(partial.out.find(at("home.kst") + ","), std::string::npos) << partial.out;
}

// Names go out in JSON as the characters their UTF-8 encodes; a byte that is no part of UTF-8
// as the replacement character.
TEST_F(PeriodsOfAFolder, JsonGivesNamesAsTheirCharacters) {
    struct Row {
        const char* name;
        const char* inJson;
    };
    const Row rows[] = {{"r\xc3\xa9sum\xc3\xa9.kst", "r\xc3\xa9sum\xc3\xa9.kst"},
                        {"\xe2\x82\xac\xf0\x9f\x93\x88.kst", "\xe2\x82\xac\xf0\x9f\x93\x88.kst"},
                        {"latin\xe9.kst", "latin\\ufffd.kst"},
                        {"cut\xe2\x82.kst", "cut\\ufffd\\ufffd.kst"},
                        {"c1\xc2\x85.kst", "c1\\u0085.kst"},
                        {"surrogate\xed\xa0\x80.kst", "surrogate\\ufffd\\ufffd\\ufffd.kst"}};
    for (const Row& row : rows) {
        // A fresh folder for each name, so the scan finds only that one file.
        const TempFolder names;
        writeFile(names.file(row.name), readFile(kSampleFile));
        const ProgramRun json = history({"--periods", "--json", names.path().string()});
        EXPECT_EQ(json.exitCode, 0) << json.err;
        expectValidJson(json.out, row.name);
        EXPECT_NE(json.out.find("{\"file\": \"" + names.path().string() + "/" + row.inJson + "\""),
                  std::string::npos)
            << json.out;
    }
}

}  // namespace
}  // namespace kestro::test
