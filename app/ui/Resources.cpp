// The resource tables of the main frame and the list document.
#include "app/ui/Resources.h"

#include "app/ui/ResourceIds.h"

namespace {

// Holds the command texts, menus, accelerators and toolbar as constant tables joined by command
// id. The menus and the toolbar list ids only; the wording comes from the command table through
// CommandMenuText. Each table is built on the first call and lives until the program ends, so the
// returned references stay valid.
struct CommandResource {
    int id;
    const char* menuText;
};

const std::vector<CommandResource>& CommandTable()
{
    // The keys after a tab are display text. The working shortcuts stand in MainFrameAccelerators,
    // so a changed key has to be changed in both places.
    static const std::vector<CommandResource> table = {
        {kIdFileOpen, "&Open...\tCtrl+O"},
        {kIdBrowse, "&Browse...\tCtrl+B"},
        {kIdFileClose, "&Close"},
        {kIdFileMru, "Recent File"},
        {kIdAppExit, "E&xit\tCtrl+Q"},
        {kIdConvertTo0, "convert to &0"},
        {kIdConvertTo1, "convert to &1"},
        {kIdConvertTo2, "convert to &2"},
        {kIdCheckFormat, "check midi file format"},
        {kIdWindowNew, "&New Window"},
        {kIdWindowCascade, "&Cascade"},
        {kIdWindowTile, "&Tile"},
        {kIdWindowArrange, "&Arrange Icons"},
        {kIdAppAbout, "&About CADENZOR..."},
        {kIdHelp, "&Help"},
        {kIdHelpFormats, "Help about MIDI &formats"},
    };
    return table;
}

}  // namespace

const std::vector<int>& AllCommands()
{
    // Derived from the command table, so a command added there turns up here in the same position.
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (const CommandResource& command : CommandTable())
            all.push_back(command.id);
        return all;
    }();
    return ids;
}

const char* CommandMenuText(int commandId)
{
    for (const CommandResource& command : CommandTable()) {
        if (command.id == commandId)
            return command.menuText;
    }
    // An id without a table entry, kSeparator included, gives an empty string rather than null.
    return "";
}

const std::vector<MenuResource>& MainFrameMenu()
{
    static const std::vector<MenuResource> menu = {
        {"&File", {kIdFileOpen, kIdBrowse, kSeparator, kIdFileMru, kSeparator, kIdAppExit}, false},
        {"F&ormat", {kIdCheckFormat}, false},
        {"&Help", {kIdAppAbout, kSeparator, kIdHelp, kIdHelpFormats}, false},
    };
    return menu;
}

const std::vector<MenuResource>& DocumentMenu()
{
    // Shares no data with MainFrameMenu: a command meant for both menus has to be entered in each.
    static const std::vector<MenuResource> menu = {
        {"&File", {kIdFileOpen, kIdBrowse, kIdFileClose, kSeparator, kIdFileMru, kSeparator, kIdAppExit}, false},
        {"F&ormat", {kIdConvertTo0, kIdConvertTo1, kIdConvertTo2, kSeparator, kIdCheckFormat}, false},
        {"&Window", {kIdWindowNew, kIdWindowCascade, kIdWindowTile, kIdWindowArrange}, true},
        {"&Help", {kIdAppAbout, kIdHelp, kIdHelpFormats}, false},
    };
    return menu;
}

const std::vector<AcceleratorResource>& MainFrameAccelerators()
{
    static const std::vector<AcceleratorResource> table = {
        {kIdFileOpen, "Ctrl+O"},
        {kIdBrowse, "Ctrl+B"},
        {kIdAppExit, "Ctrl+Q"},
        {kIdHelp, "F1"},
    };
    return table;
}

const std::vector<int>& MainFrameToolbar()
{
    // The two separators split the buttons into groups of two, three and three.
    static const std::vector<int> buttons = {
        kIdFileOpen,   kIdBrowse,  kSeparator,     kIdConvertTo0, kIdConvertTo1,
        kIdConvertTo2, kSeparator, kIdHelpFormats, kIdHelp,       kIdAppAbout,
    };
    return buttons;
}
