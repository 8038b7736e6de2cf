/*
 * Tests the run-at-logon entry helper. runAtLogonCommand picks the command an entry starts.
 * addEntry writes under the run key or shows one notice. removeEntry reports failure only while a
 * working entry remains. Expected notices are built from the stored texts, so the checks follow
 * those texts.
 */
#include "core/settings/run_at_logon.h"

#include <gtest/gtest.h>

#include "settings_env.h"

namespace kestro::test {
namespace {

// Each notice is the failure text and the advice text joined by one space.
const std::string kAddNotice =
    texts::decode(texts::RunAtLogonAddFailed) + " " + texts::decode(texts::RunAtLogonAddAdvice);
const std::string kRemoveNotice = texts::decode(texts::RunAtLogonRemoveFailed) + " " +
                                  texts::decode(texts::RunAtLogonRemoveAdvice);

// A known running file is used verbatim, with spaces and percent signs unquoted. An empty one
// falls back to the folder with the program's file name appended.
TEST(RunAtLogonCommand, IsTheRunningProgramElseTheFixedFileInTheProgramFolder) {
    struct Row {
        const char* situation;
        const char* folder;
        const char* programFile;
        const char* command;
    };
    const Row rows[] = {
        {"installed elsewhere than the data folder", "/home/ann/.local/share/qor-kestro/",
         "/usr/bin/zuraravid", "/usr/bin/zuraravid"},
        {"run from a build folder with spaces", "/home/ann/.local/share/qor-kestro/",
         "/home/ann/my src/build 100%/zuraravid", "/home/ann/my src/build 100%/zuraravid"},
        {"running file unknown, program in its folder", "C:\\Kestro\\", "",
         "C:\\Kestro\\zuraravid.exe"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(runAtLogonCommand(row.folder, row.programFile), row.command) << row.situation;
    }
}

TEST(RunAtLogon, AddWritesTheEntryUnderTheRunKey) {
    SettingsEnv env;
    // Pins the decoded key to its exact literal, so a change to the stored text fails here.
    EXPECT_EQ(kRunKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_TRUE(env.runAtLogon.addEntry(kRunName, kRunCommand));
    EXPECT_EQ(env.store.keys[kRunKey][kRunName], kRunCommand);
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST(RunAtLogon, FailedAddShowsItsNoticeOnce) {
    SettingsEnv env;
    env.store.readOnlyKeys.insert(kRunKey);
    EXPECT_FALSE(env.runAtLogon.addEntry(kRunName, kRunCommand));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, kAddNotice);
    // Pins the joined notice's total length, the middle 1 being the joining space.
    EXPECT_EQ(env.dialogs.boxes[0].text.size(), 82u + 1u + 94u);
    EXPECT_FALSE(env.runEntryPresent());
}

// Removal counts as done when no entry is left, or when the one left starts no existing file. Only
// a read-only key with a real target fails.
TEST(RunAtLogon, RemoveFailsOnlyWhileAWorkingEntryStays) {
    struct Row {
        const char* situation;
        bool present;
        bool keyReadOnly;
        bool targetExists;
        bool removed;
    };
    const Row rows[] = {
        {"present, removable", true, false, true, true},
        {"already gone", false, false, false, true},
        {"already gone, key read-only", false, true, false, true},
        {"stuck, starts an existing file", true, true, true, false},
        {"stuck, starts nothing that exists", true, true, false, true},
    };
    for (const Row& row : rows) {
        SettingsEnv env;
        if (row.present) {
            env.store.keys[kRunKey][kRunName] = kRunCommand;
        }
        if (row.keyReadOnly) {
            env.store.readOnlyKeys.insert(kRunKey);
        }
        if (row.targetExists) {
            env.fs.putFile(kRunCommand, {});
        }
        EXPECT_EQ(env.runAtLogon.removeEntry(kRunName), row.removed) << row.situation;
        if (row.removed) {
            EXPECT_TRUE(env.dialogs.boxes.empty()) << row.situation;
        } else {
            ASSERT_EQ(env.dialogs.boxes.size(), 1u) << row.situation;
            EXPECT_EQ(env.dialogs.boxes[0].text, kRemoveNotice);
        }
        // Whatever removeEntry reports, the entry stays exactly when it was there and its key was
        // read-only.
        EXPECT_EQ(env.runEntryPresent(), row.present && row.keyReadOnly) << row.situation;
    }
}

}  // namespace
}  // namespace kestro::test
