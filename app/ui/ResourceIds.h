// Ids of the application's commands, resources and dialog controls.
#pragma once

// Resources
constexpr int kIdrMainFrame = 128;     // main frame: menu, accelerators, icon, toolbar, title
constexpr int kIdrListDocument = 129;  // the list document: menu, template string
constexpr int kIddFileListForm = 130;  // the view's form
constexpr int kIddPrefixDialog = 155;
constexpr int kIddAboutBox = 100;

// Commands
constexpr int kIdFileOpen = 57601;
constexpr int kIdFileClose = 57602;
constexpr int kIdFileMru = 57616;  // the first recent file entry and its placeholder
constexpr int kIdAppExit = 57665;
constexpr int kIdBrowse = 32774;
constexpr int kIdConvertTo0 = 32771;
constexpr int kIdConvertTo1 = 32772;
constexpr int kIdConvertTo2 = 32773;
constexpr int kIdCheckFormat = 32779;
constexpr int kIdWindowNew = 57648;
constexpr int kIdWindowArrange = 57649;
constexpr int kIdWindowCascade = 57650;
constexpr int kIdWindowTile = 57651;
constexpr int kIdAppAbout = 57664;
constexpr int kIdHelp = 57670;
constexpr int kIdHelpFormats = 32781;

// Controls of the view's form
constexpr int kIdcFileList = 1000;
constexpr int kIdcFilenameHeader = 1002;
constexpr int kIdcFormatHeader = 1003;

// Controls of the prefix dialog
constexpr int kIdcPrefixPrompt = 1057;
constexpr int kIdcPrefixEdit = 1058;
constexpr int kIdcPrefixFolder = 1059;

// Buttons shared by the dialogs
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
