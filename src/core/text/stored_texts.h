#pragma once
// Every stored display text of the program, in one table: its role, its decoded length and its
// decoder variant. The literals exist only at compile time; the program holds their scrambled
// bytes and decodes them on each use with decode(). The length given with each text is checked
// against the literal when it is compiled.
//
// To add a text: put one KESTRO_STORED_TEXT line in the section of its subsystem, with a one-line
// role comment above it, a PascalCase name for its role, the decoder variant its subsystem uses
// and the exact length of the literal (a wrong length does not compile). Keep to printable ASCII
// (codes 32 to 126); a line break is added outside the text by the code that shows it. Literals
// stay on one line each; add the name to the table of tests/core/text/stored_texts_test.cpp.

#include "core/text/decoder.h"

namespace kestro::texts {

// One text per line, so that the table reads as a table.
// clang-format off

// ---- Fixed names ---------------------------------------------------------------------------

// settings key path below the current user's root
KESTRO_STORED_TEXT(SettingsKey, Enc4, 24, "Software\\Qor\\Kestro v3.2");

// ---- Record writer and file pointer ---------------------------------------------------------

// status line while saves of the personal file fail, before its name and the system's message
KESTRO_STORED_TEXT(SaveRetryStatus, Enc3, 24, "Saving failed, retrying:");
// status line while the personal file cannot be read, before its name and the system's message
KESTRO_STORED_TEXT(ReadRetryStatus, Enc3, 25, "Reading failed, retrying:");
// error box when a header record cannot be written
KESTRO_STORED_TEXT(SaveFailedMessage, Enc3, 33, "Failing to write to personal file");
// hidden diagnostic label before the next record number
KESTRO_STORED_TEXT(FilePointerLabel, Enc2, 19, "Next record number:");
// error box when the next record number cannot be found
KESTRO_STORED_TEXT(FilePointerFailed, Enc2, 48, "Failing to find the next free record of the file");
// second piece of that error box
KESTRO_STORED_TEXT(FilePointerFailedAdvice, Enc2, 76, ". New spans are kept and saved once the file can be read; check the file now");
// third piece of that error box, before the failure's message
KESTRO_STORED_TEXT(ErrorReason, Enc2, 7, "Reason:");
// ---- Billing period ------------------------------------------------------------------------

// period line while there is no valid personal file
KESTRO_STORED_TEXT(NoFilePeriodLine, Enc2, 18, "No personal file !");
// period line prefix
KESTRO_STORED_TEXT(PeriodLabelPrefix, Enc2, 13, "Period : from");
// first half of the warning that today lies before the creation date
KESTRO_STORED_TEXT(DateWarningA, Enc2, 99, "The system date lies before the creation date of the personal file, so the clock may have been set.");
// second half of that warning
KESTRO_STORED_TEXT(DateWarningB, Enc2, 108, "Recording goes on, but please check the date and time of this computer before you trust the new records now.");
// header's starting day out of range
KESTRO_STORED_TEXT(StartingDayError, Enc2, 36, "The starting day is out of its range");
// explanation shared by both day errors
KESTRO_STORED_TEXT(DayErrorExplanation, Enc2, 92, "A starting day must lie between 1 and 28, an ending day between 1 and 31, in the header of :");
// advice shared by both day errors
KESTRO_STORED_TEXT(DayErrorAdvice, Enc2, 43, "Create a new personal file to go on again !");
// period line for a header with bad days
KESTRO_STORED_TEXT(BadFilePeriodLine, Enc2, 34, "The personal file is not valid !!!");
// header's ending day out of range
KESTRO_STORED_TEXT(EndingDayError, Enc2, 34, "The ending day is out of its range");
// the header's creation date cannot be read
KESTRO_STORED_TEXT(HeaderDateUnreadable, Enc4, 43, "The creation date cannot be read from file:");
// the file cannot be opened for the creation date check
KESTRO_STORED_TEXT(HeaderDateOpenFailed, Enc4, 33, "Failing to open the personal file");
// advice shared by both creation date errors
KESTRO_STORED_TEXT(HeaderDateAdvice, Enc4, 121, ". The next billing period cannot begin until this is mended. Create a new personal file, or put back a good backup of it.");
// period line prefix after a rollover
KESTRO_STORED_TEXT(PeriodLabelPrefixAfterRollover, Enc2, 13, "Period : from");
// status line after a new period began
KESTRO_STORED_TEXT(NewPeriodStatus, Enc2, 28, "A new billing period began !");
// status line while a new period cannot begin, before the file's name and the system's message
KESTRO_STORED_TEXT(RolloverRetryStatus, Enc2, 41, "Starting the new period failed; retrying:");
// ---- Backups -------------------------------------------------------------------------------

// backup: the active file is missing
KESTRO_STORED_TEXT(BackupMissingFile, Enc4, 15, "Cannot back up:");
// backup: second piece of that message
KESTRO_STORED_TEXT(BackupMissingFileAdvice, Enc4, 43, "because the file is missing from its folder");
// backup: the archive sub-folder cannot be created
KESTRO_STORED_TEXT(BackupFolderError, Enc4, 132, "The full set of 24 backups could not be archived, because a new archive sub-folder could not be created inside the backup folder of:");
// backup: second piece of that message
KESTRO_STORED_TEXT(BackupFolderAdvice, Enc4, 55, ". Check that the folder exists and that it is writable.");
// backup: the 24th backup could not be archived
KESTRO_STORED_TEXT(BackupArchiveError, Enc4, 104, "The full set of 24 backups could not be moved into a new archive sub-folder; it is still in the folder :");
// backup: second piece of that message
KESTRO_STORED_TEXT(BackupArchiveAdvice, Enc4, 55, ". Check the folder, and move the old backups by hand !!");
// backup: the active file cannot be renamed (before the path)
KESTRO_STORED_TEXT(BackupRenameError, Enc4, 37, "Failing to move the personal file of ");
// backup: the active file cannot be renamed (after the path)
KESTRO_STORED_TEXT(BackupRenameAdvice, Enc4, 60, " into its backup folder. The file was left where it was now.");

// ---- Start-up and single instance ----------------------------------------------------------

// name of the single-instance lock, the same for every copy of the program
KESTRO_STORED_TEXT(MutexName, Enc2, 23, "Qor Kestro v3.2 Running");
// message of a second copy, shown after "Qor Kestro v3.2 "
KESTRO_STORED_TEXT(AlreadyRunningMessage, Enc2, 19, "is already running.");

// ---- Settings ------------------------------------------------------------------------------

// the current user's run-at-logon key below the current user's root
KESTRO_STORED_TEXT(RunAtLogonKey, Enc4, 45, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
// failed add of the run-at-logon entry, first piece (a blank and the advice follow)
KESTRO_STORED_TEXT(RunAtLogonAddFailed, Enc4, 82, "The program could not be set to start with Windows, as its logon entry was denied.");
// failed add of the run-at-logon entry, second piece
KESTRO_STORED_TEXT(RunAtLogonAddAdvice, Enc4, 94, "Check that your account may change its own settings, then tick the option once again to retry.");
// failed removal of the run-at-logon entry, first piece (a blank and the advice follow)
KESTRO_STORED_TEXT(RunAtLogonRemoveFailed, Enc4, 82, "The program could not be kept from starting with Windows; its logon entry remains.");
// failed removal of the run-at-logon entry, second piece
KESTRO_STORED_TEXT(RunAtLogonRemoveAdvice, Enc4, 94, "Check that your account may change its own settings, then untick the option again to retry it.");

// ---- Tick engine ---------------------------------------------------------------------------

// online status label while offline, shown after a blank
KESTRO_STORED_TEXT(OfflineStatus, Enc2, 21, "Offline, not tracking");
// online status label while online, shown after a blank and followed by up to three dots
KESTRO_STORED_TEXT(OnlineStatus, Enc2, 18, "You are online now");
// status line while there is no valid personal file
KESTRO_STORED_TEXT(NoFileStatus, Enc2, 14, "No file chosen");
// status line while the stored personal file name was refused (a path, "." or "..", controls)
KESTRO_STORED_TEXT(RefusedFileNameStatus, Enc2, 70, "No file chosen: the stored personal file name is not a plain file name");
// status line while the connected phone-book entry is not one to record
KESTRO_STORED_TEXT(NotRecordedStatus, Enc2, 45, "Online, but this entry's time is not recorded");
// status line while today lies outside the billing period
KESTRO_STORED_TEXT(NotInPeriodStatus, Enc2, 54, "Today is outside the billing period; nothing is saved.");

// ---- Hourly alert --------------------------------------------------------------------------

// alert tab status after the minutes were changed
KESTRO_STORED_TEXT(AlertMinutesChangedStatus, Enc2, 25, "Time changed, not applied");
// alert tab status on showing the tab while a timed alert is set
KESTRO_STORED_TEXT(TimedAlertSetStatus, Enc2, 24, "A timed alert is now set");
// alert tab status on showing the tab while no timed alert is set
KESTRO_STORED_TEXT(TimedAlertNotSetStatus, Enc2, 25, "No timed alert is set yet");

// ---- About and help ------------------------------------------------------------------------

// program name and version: About box caption (before " - About") and name label
KESTRO_STORED_TEXT(ProgramNameVersion, Enc2, 17, "Qor Kestro v3.2.0");
// About box line under the name
KESTRO_STORED_TEXT(WareText, Enc2, 17, "Freeware for all.");
// About box rights-holder line
KESTRO_STORED_TEXT(RightsHolderLine, Enc2, 33, "Copyright (C) 2024, Qor Software.");
// About box notice
KESTRO_STORED_TEXT(AboutNotice, Enc2, 40, "Provided as it is, without any warranty.");
// the maker's e-mail address, label and link of the About box
KESTRO_STORED_TEXT(MakerEmail, Enc2, 19, "help@kestro.example");
// the maker's home-page address, About box link and the Help menu's home-page command
KESTRO_STORED_TEXT(HomePageAddress, Enc2, 23, "https://kestro.example/");
// help file name, in the program folder
KESTRO_STORED_TEXT(HelpFileName, Enc4, 10, "Kestro.htm");
// shell verb that opens the help file with its associated program
KESTRO_STORED_TEXT(HelpOpenVerb, Enc4, 4, "open");
// error when no program is associated with the help file
KESTRO_STORED_TEXT(HelpOpenFailed, Enc4, 87, "Failing to open the help file, because no program is set up to show files of this kind.");
// information when the help file is missing from the program folder
KESTRO_STORED_TEXT(HelpFileMissing, Enc4, 20, "Help file not found.");
// shell verb that opens the home page in the web browser
KESTRO_STORED_TEXT(HomePageOpenVerb, Enc4, 4, "open");
// error when no web browser is associated with the home page
KESTRO_STORED_TEXT(BrowserOpenFailed, Enc4, 48, "Failing to open a web browser for the home page.");
// information when the home-page address is empty
KESTRO_STORED_TEXT(HomePageEmpty, Enc4, 12, "No home page");
// clang-format on

// Decodes a stored display text; each call decodes afresh.
template <std::size_t N>
std::string decode(const text::StoredText<N>& t) {
    return t.decode();
}

}  // namespace kestro::texts
