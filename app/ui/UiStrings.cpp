// The string table of the window layer.
#include "app/ui/UiStrings.h"

#include "app/model/DriverStrings.h"
#include "app/ui/ResourceIds.h"

#include <map>

namespace {

// Window texts and command strings share this one map, so the kIds and kId constants must all
// differ: of two entries with the same key the map keeps one and drops the other without a compile
// error.
const std::map<int, const char*>& StringTable()
{
    // Built on the first call, then shared by later ones. The pointers refer to string literals,
    // which last as long as the program. In the file filters "||" closes a list, while
    // kIdsOtherMidiFilters ends in a single "|" so that more entries can follow it.
    static const std::map<int, const char*> table = {
        {kIdsMainFrameTitle, "CADENZOR"},
        {kIdsDocTemplate, "\nTORVEX\nTORVEX\nMIDI Files (*.mid)\n.mid\nCADENZOR.Document\nTORVEX Document"},
        {kIdsAppTitle, "CADENZOR"},
        {kIdsIdleMessage, "Ready"},
        {kIdsIndicatorNum, "NUM"},
        {kIdsIndicatorScrl, "SCRL"},
        {kIdsBrowseFilter, "Midi Files (*.mid)|*.mid|Karaoke Midi Files (*.kar)|*.kar|RIFF Midi Files (*.rmi)|*.rmi|"
                           "All Files (*.*)|*.*||"},
        {kIdsSelectionRequired, "This operation requires selection of one or more items in the list box."},
        {kIdsHelpDocument, "cadenzor.doc"},
        {kIdsFormatsDocument, "format.doc"},
        {kIdsShellOutOfMemory, "The operating system is out of memory or resources"},
        {kIdsShellFileNotFound, "The file %s was not found."},
        {kIdsShellInvalidFile, "The file %s is invalid."},
        {kIdsShellAccessDenied, "The operating system denied access to file %s"},
        {kIdsShellNoAssociation, "There is no application associated with the extension of file %s"},
        {kIdsActivateWindow, "Activate this window"},
        {kIdsCannotOpenFile, "Cannot open the file %s."},
        {kIdsAboutCaption, "About CADENZOR"},
        {kIdsAboutVersion, "CADENZOR Version 1.0"},
        {kIdsAllFilesFilter, "All Files (*.*)|*.*||"},
        {kIdsOtherMidiFilters, "Karaoke Midi Files (*.kar)|*.kar|RIFF Midi Files (*.rmi)|*.rmi|"},

        {kIdFileOpen, "Open an existing document\nOpen"},
        {kIdBrowse, "Select a midi file in a directory, all files are collected from this directory\n"
                    "Browse directory"},
        {kIdFileClose, "Close the active document\nClose"},
        {kIdFileMru, "Open this document"},
        {kIdAppExit, "Quit the application; prompts to save documents\nExit"},
        {kIdConvertTo0, "convert to MIDI  format 0 (single track, multiple channels)\nconvert to format 0"},
        {kIdConvertTo1, "convert to MIDI format 1 (more tracks, first track for conductor)\nconvert to format 1"},
        {kIdConvertTo2, "convert to MIDI format 2 (each song in a track)\nconvert to format 2"},
        {kIdCheckFormat, "option to read whole midi file and mark files with error\noption check midi format"},
        {kIdWindowNew, "Open another window for the active document\nNew Window"},
        {kIdWindowCascade, "Arrange windows so they overlap\nCascade Windows"},
        {kIdWindowTile, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {kIdWindowArrange, "Arrange icons at the bottom of the window\nArrange Icons"},
        {kIdAppAbout, "Display program information and version number\nAbout"},
        {kIdHelp, "show documentation file\nHelp"},
        {kIdHelpFormats, "Describes the differences of midi formats and their use\nAbout MIDI formats"},
    };
    return table;
}

}  // namespace

QString UiString(int id)
{
    // The window table is asked first, so its text wins over a driver text with the same id.
    auto found = StringTable().find(id);
    if (found != StringTable().end())
        return QString::fromUtf8(found->second);
    for (const DriverString& driverString : kDriverStrings) {
        if (driverString.id == id)
            return QString::fromUtf8(driverString.text);
    }
    // An unknown id raises no error here, and the functions below pass the empty string on.
    return QString();
}

QString FormatUiString(int id, const QString& argument)
{
    QString text = UiString(id);
    // Only the first "%s" is replaced, and the argument is not scanned again, so a file name that
    // itself holds "%s" stays intact. In "The file %s was not found." at is 9 and two characters
    // give way. Without a "%s" the argument is dropped.
    int at = text.indexOf(QLatin1String("%s"));
    return at < 0 ? text : text.replace(at, 2, argument);
}

QString CommandPrompt(int commandId)
{
    // Sections count from 0, and a string without a line break is all section 0.
    return UiString(commandId).section(QLatin1Char('\n'), 0, 0);
}

QString CommandTooltip(int commandId)
{
    // Section 1 is empty when there is no line break: kIdFileMru has the prompt "Open this
    // document" and no tooltip.
    return UiString(commandId).section(QLatin1Char('\n'), 1, 1);
}
