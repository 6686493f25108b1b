// The application's string table: texts of the window layer by id, with the command prompts and
// tooltips (prompt before the line break, tooltip after it). The conversion driver's texts are
// kept with the driver and looked up there.
#pragma once

#include <QString>

// String ids besides the command ids, which double as the ids of their prompt strings.
constexpr int kIdsMainFrameTitle = 128;
constexpr int kIdsDocTemplate = 129;
constexpr int kIdsAppTitle = 57344;
constexpr int kIdsIdleMessage = 57345;
constexpr int kIdsIndicatorNum = 59138;
constexpr int kIdsIndicatorScrl = 59139;
constexpr int kIdsBrowseFilter = 59394;
constexpr int kIdsSelectionRequired = 59395;
constexpr int kIdsHelpDocument = 59399;
constexpr int kIdsFormatsDocument = 59401;
constexpr int kIdsShellOutOfMemory = 61307;
constexpr int kIdsShellFileNotFound = 61308;
constexpr int kIdsShellInvalidFile = 61309;
constexpr int kIdsShellAccessDenied = 61310;
constexpr int kIdsShellNoAssociation = 61311;
// Texts of the window layer itself.
constexpr int kIdsActivateWindow = 61700;
constexpr int kIdsCannotOpenFile = 61701;
constexpr int kIdsAboutCaption = 61702;
constexpr int kIdsAboutVersion = 61703;
constexpr int kIdsAllFilesFilter = 61704;    // appended to a document type's own filter
constexpr int kIdsOtherMidiFilters = 61705;  // the other MIDI extensions, after the document type's

// The text of id, or an empty string for an id the table does not hold.
QString UiString(int id);
// UiString(id) with its "%s" replaced by argument.
QString FormatUiString(int id, const QString& argument);
// The parts of a command's string before and after the line break.
QString CommandPrompt(int commandId);
QString CommandTooltip(int commandId);
