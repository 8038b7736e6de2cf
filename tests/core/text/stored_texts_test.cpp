/*
 * Checks the table of stored display texts against their declarations. allTexts lists each text's
 * variant, length, bytes and run-time decoding. declaredInSource reads the header named by
 * KESTRO_STORED_TEXTS_HEADER and parses each declaration line. The tests require every text to
 * decode to its declared literal and length in printable characters only, and to stay unreadable
 * with the other variants. Every declaration must also appear in the table, so none goes
 * unchecked.
 */
#include "core/text/stored_texts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestro::texts {
namespace {

using text::Variant;

// One row per stored display text: what the program decodes, and how.
struct Row {
    std::string name;
    Variant variant;
    std::size_t length;
    const std::uint8_t* bytes;
    std::string decoded;
};

// #n turns the text's name into the row name, which is used both for traces and for looking up its
// declaration.
#define KESTRO_ROW(n)                                       \
    Row {                                                   \
#n, n.variant, n.length, n.bytes.data(), n.decode() \
    }

// A text added to the header without a row here makes the declaration count differ from the row
// count, failing the second test.
std::vector<Row> allTexts() {
    return {
        KESTRO_ROW(SettingsKey),
        KESTRO_ROW(SaveRetryStatus),
        KESTRO_ROW(ReadRetryStatus),
        KESTRO_ROW(SaveFailedMessage),
        KESTRO_ROW(FilePointerLabel),
        KESTRO_ROW(FilePointerFailed),
        KESTRO_ROW(FilePointerFailedAdvice),
        KESTRO_ROW(ErrorReason),
        KESTRO_ROW(NoFilePeriodLine),
        KESTRO_ROW(PeriodLabelPrefix),
        KESTRO_ROW(DateWarningA),
        KESTRO_ROW(DateWarningB),
        KESTRO_ROW(StartingDayError),
        KESTRO_ROW(DayErrorExplanation),
        KESTRO_ROW(DayErrorAdvice),
        KESTRO_ROW(BadFilePeriodLine),
        KESTRO_ROW(EndingDayError),
        KESTRO_ROW(HeaderDateUnreadable),
        KESTRO_ROW(HeaderDateOpenFailed),
        KESTRO_ROW(HeaderDateAdvice),
        KESTRO_ROW(PeriodLabelPrefixAfterRollover),
        KESTRO_ROW(NewPeriodStatus),
        KESTRO_ROW(RolloverRetryStatus),
        KESTRO_ROW(BackupMissingFile),
        KESTRO_ROW(BackupMissingFileAdvice),
        KESTRO_ROW(BackupFolderError),
        KESTRO_ROW(BackupFolderAdvice),
        KESTRO_ROW(BackupArchiveError),
        KESTRO_ROW(BackupArchiveAdvice),
        KESTRO_ROW(BackupRenameError),
        KESTRO_ROW(BackupRenameAdvice),
        KESTRO_ROW(MutexName),
        KESTRO_ROW(AlreadyRunningMessage),
        KESTRO_ROW(RunAtLogonKey),
        KESTRO_ROW(RunAtLogonAddFailed),
        KESTRO_ROW(RunAtLogonAddAdvice),
        KESTRO_ROW(RunAtLogonRemoveFailed),
        KESTRO_ROW(RunAtLogonRemoveAdvice),
        KESTRO_ROW(OfflineStatus),
        KESTRO_ROW(OnlineStatus),
        KESTRO_ROW(NoFileStatus),
        KESTRO_ROW(RefusedFileNameStatus),
        KESTRO_ROW(NotRecordedStatus),
        KESTRO_ROW(NotInPeriodStatus),
        KESTRO_ROW(AlertMinutesChangedStatus),
        KESTRO_ROW(TimedAlertSetStatus),
        KESTRO_ROW(TimedAlertNotSetStatus),
        KESTRO_ROW(ProgramNameVersion),
        KESTRO_ROW(WareText),
        KESTRO_ROW(RightsHolderLine),
        KESTRO_ROW(AboutNotice),
        KESTRO_ROW(MakerEmail),
        KESTRO_ROW(HomePageAddress),
        KESTRO_ROW(HelpFileName),
        KESTRO_ROW(HelpOpenVerb),
        KESTRO_ROW(HelpOpenFailed),
        KESTRO_ROW(HelpFileMissing),
        KESTRO_ROW(HomePageOpenVerb),
        KESTRO_ROW(BrowserOpenFailed),
        KESTRO_ROW(HomePageEmpty),
    };
}

#undef KESTRO_ROW

// A declaration as written in the table's source: its variant, length and readable literal.
struct Declared {
    std::string variant;
    std::size_t length;
    std::string literal;
};

// Drops each backslash and keeps the character after it, so an escaped quote or backslash gives
// that character. An escape such as \n becomes the bare letter, and a lone trailing backslash is
// kept.
std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

// One declaration line: KESTRO_STORED_TEXT(Name, EncN, length, "literal");
std::optional<std::pair<std::string, Declared>> parseDeclaration(const std::string& line) {
    const std::string open = "KESTRO_STORED_TEXT(";
    const std::string close = "\");";
    // A line counts only if it starts with the macro name and ends with a quote, parenthesis and
    // semicolon. Indented declarations and ones split over lines are skipped.
    if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size() ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
        return std::nullopt;
    }
    const std::string inner = line.substr(open.size(), line.size() - open.size() - close.size());
    // Name, variant and length are split on ", ", and the literal begins after the first ", \""
    // past the variant. The literal may therefore contain commas and quotes.
    const auto nameEnd = inner.find(", ");
    const auto variantEnd = inner.find(", ", nameEnd + 2);
    const auto lengthEnd = inner.find(", \"", variantEnd + 2);
    if (nameEnd == std::string::npos || variantEnd == std::string::npos ||
        lengthEnd == std::string::npos) {
        return std::nullopt;
    }
    // std::stoul throws on a non-numeric length, which ends the test with an exception instead of
    // skipping the line.
    Declared d{inner.substr(nameEnd + 2, variantEnd - nameEnd - 2),
               std::stoul(inner.substr(variantEnd + 2, lengthEnd - variantEnd - 2)),
               unescape(inner.substr(lengthEnd + 3))};
    return std::make_pair(inner.substr(0, nameEnd), d);
}

std::map<std::string, Declared> declaredInSource() {
    std::ifstream in(KESTRO_STORED_TEXTS_HEADER);
    std::map<std::string, Declared> found;
    for (std::string line; std::getline(in, line);) {
        if (auto declaration = parseDeclaration(line)) {
            // insert keeps the first declaration of a repeated name, so the map counts distinct
            // names.
            found.insert(*declaration);
        }
    }
    return found;
}

std::string variantName(Variant v) {
    switch (v) {
        case Variant::Enc2:
            return "Enc2";
        case Variant::Enc3:
            return "Enc3";
        case Variant::Enc4:
            return "Enc4";
    }
    // Reached only for a value outside the three listed variants.
    return "?";
}

TEST(StoredTexts, EveryTextDecodesToItsLengthInPrintableCharactersAndOnlyWithItsVariant) {
    for (const Row& row : allTexts()) {
        SCOPED_TRACE(row.name);
        // ASSERT ends the whole test at the first length mismatch, since the wrong-variant
        // decoding below relies on the length.
        ASSERT_EQ(row.decoded.size(), row.length);
        for (char c : row.decoded) {
            EXPECT_TRUE(c >= 32 && c <= 126) << "character code " << int(c);
        }
        for (Variant other : {Variant::Enc2, Variant::Enc3, Variant::Enc4}) {
            if (other == row.variant)
                continue;
            std::string wrong;
            // The decoder takes the index of the last byte, not a count, so 11 characters give 10.
            text::decodeWith(other, row.bytes, static_cast<int>(row.length) - 1, wrong);
            EXPECT_NE(wrong, row.decoded) << "also readable with " << variantName(other);
        }
    }
}

TEST(StoredTexts, EveryDeclaredTextIsCheckedAndDecodesToItsLiteral) {
    const auto declared = declaredInSource();
    const auto rows = allTexts();
    // Matching counts, with every row's name then found in the map, mean the table and the
    // declarations cover the same names.
    ASSERT_EQ(declared.size(), rows.size()) << "a declaration is missing from the table above";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto it = declared.find(row.name);
        ASSERT_NE(it, declared.end());
        EXPECT_EQ(row.decoded, it->second.literal);
        EXPECT_EQ(variantName(row.variant), it->second.variant);
        EXPECT_EQ(row.length, it->second.length);
    }
}

TEST(StoredTexts, FixedNamesAreExact) {
    // Each doubled backslash in these literals is one backslash in the decoded name.
    EXPECT_EQ(SettingsKey.decode(), "Software\\Qor\\Kestro v3.2");
    EXPECT_EQ(MutexName.decode(), "Qor Kestro v3.2 Running");
    EXPECT_EQ(RunAtLogonKey.decode(), "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
}

}  // namespace
}  // namespace kestro::texts
