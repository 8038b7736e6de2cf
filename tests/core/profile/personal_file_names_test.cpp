// The account name prompt: which names are refused with which message, the prompt coming back
// with the text as typed, and cancelling leaving every name as it was.

#include <gtest/gtest.h>

#include "profile_rig.h"

namespace kestro::test {
namespace {

// One message covers every forbidden character; the tab row shows that a tab is refused with the
// same text.
const std::string kCharacterMessage =
    "Filename may not include below characters.\r\n\\ / : * ? \" < > |";

struct BadName {
    const char* typed;
    std::string message;
};

class RefusedName : public ::testing::TestWithParam<BadName> {};

TEST_P(RefusedName, IsToldAndAskedAgainWithTheTextAsTypedThenCancelChangesNothing) {
    // The rig starts with home.kst, its home/ backup folder and the stored name that the end of
    // the test checks.
    ProfileRig<PosixRoot> rig;
    // Only one answer is scripted, so the second prompt gets none.
    rig.prompts.names = {std::string(GetParam().typed)};  // then Cancel

    // An empty result means no name was accepted.
    EXPECT_EQ(rig.model.askAccountName(rig.prompts), "");

    ASSERT_EQ(rig.prompts.queries.size(), 2u);
    EXPECT_EQ(rig.prompts.queries[0].text, "");
    // The second prompt comes back with the refused text already in it.
    EXPECT_EQ(rig.prompts.queries[1].text, GetParam().typed);
    EXPECT_EQ(rig.boxTexts(), std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(rig.store.dialogs.boxes[0].error);
    EXPECT_EQ(rig.store.dialogs.beeps, 1);
    // Cancelling leaves all three names and the stored setting untouched.
    EXPECT_EQ(rig.store.location.personalFileName, "home.kst");
    EXPECT_EQ(rig.store.location.backupFolderName, "home/");
    EXPECT_EQ(rig.storedName(), "home.kst");
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedName,
    ::testing::Values(BadName{"a/b", kCharacterMessage}, BadName{"a\\b", kCharacterMessage},
                      BadName{"c:", kCharacterMessage}, BadName{"x*", kCharacterMessage},
                      BadName{"why?", kCharacterMessage}, BadName{"\"q\"", kCharacterMessage},
                      BadName{"<a>", kCharacterMessage}, BadName{"a|b", kCharacterMessage},
                      BadName{"tab\there", kCharacterMessage}, BadName{"", "Empty string found."},
                      BadName{"..", "Filename may not be made of dots only."},
                      BadName{".", "Filename may not be made of dots only."}));

TEST(AccountNamePrompt, AskesWithTheProgramCaptionAndSetsTheThreeNamesAndTheSetting) {
    ProfileRig<PosixRoot> rig("");
    rig.prompts.names = {std::string("my home.v2")};

    // The name is kept whole, spaces and dots included; ".v2" is not taken as an extension.
    EXPECT_EQ(rig.model.askAccountName(rig.prompts), "my home.v2");

    ASSERT_EQ(rig.prompts.queries.size(), 1u);
    EXPECT_EQ(rig.prompts.queries[0].caption, "Qor Kestro v3.2");
    EXPECT_EQ(rig.prompts.queries[0].prompt,
              "This will create a new personal file or update an existed personal file when "
              "found. \r\n\r\nPlease input a filename without file extension :");
    const ProfileLocation& l = rig.store.location;
    EXPECT_EQ(l.accountName, "my home.v2");
    // The personal file name adds ".kst" to the account name and the backup folder adds "/"; the
    // active file lies in the store's folder.
    EXPECT_EQ(l.personalFileName, "my home.v2.kst");
    EXPECT_EQ(l.backupFolderName, "my home.v2/");
    EXPECT_EQ(l.activeFile(), rig.store.path("my home.v2.kst"));
    EXPECT_EQ(rig.storedName(), "my home.v2.kst");
    EXPECT_TRUE(rig.store.dialogs.boxes.empty());
}

}  // namespace
}  // namespace kestro::test
