// The resource tables of the main frame and the list document: command texts, accelerators,
// menus 128 and 129 and toolbar 128, as data keyed by command id.
#pragma once

#include <vector>

// In menu and toolbar lists: a separator.
constexpr int kSeparator = 0;

struct MenuResource {
    const char* title;
    std::vector<int> items;  // command ids or kSeparator
    bool appendsWindowList;  // the frame appends the open windows
};

struct AcceleratorResource {
    int commandId;
    const char* keys;  // in QKeySequence's portable form
};

// Commands in the order of the command table.
const std::vector<int>& AllCommands();
// The menu text of a command, with its accelerator after a tab where it has one.
const char* CommandMenuText(int commandId);

// Menu 128 (no document window) and menu 129 (a document window is active). kIdFileMru stands
// for the recent file list.
const std::vector<MenuResource>& MainFrameMenu();
const std::vector<MenuResource>& DocumentMenu();

const std::vector<AcceleratorResource>& MainFrameAccelerators();
const std::vector<int>& MainFrameToolbar();
