// The list document: one file list of a window, the driver that converts its entries, and the
// views that show it. Never modified, never saved.
#pragma once

#include "app/model/ConversionDriver.h"
#include "app/model/MidiFileList.h"
#include "app/ui/CommandPrompts.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class CCADENZORView;
class UserPrompts;

class CCADENZORDoc : public QObject {
    Q_OBJECT
public:
    // options: the application's, read by every probe of the list.
    CCADENZORDoc(const ListOptions& options, UserPrompts& prompts, QString untitledName);

    // An empty list.
    bool OnNewDocument();
    // A list of the file at path. False, with no message of ours, when it is no MIDI file; a file
    // that cannot be read at all is reported as such.
    bool OnOpenDocument(const QString& path);
    // Adds every MIDI file of directory (which ends in a separator) and updates the views.
    void AddDirectory(const QString& directory, const MidiFileList::ScanProgress& progress = {});
    // The driver's messages are not shown but kept in the outcome, for the command's failure list.
    ConversionOutcome ConvertEntry(int index, int target);
    // The directory of a Browse list, with its separator; empty for any other list.
    const std::string& ListedDirectory() const { return m_directory; }

    const MidiFileList& List() const { return m_list; }
    bool IsModified() const { return false; }

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    // Empty for a list that was not opened from a path.
    const QString& GetPathName() const { return m_strPathName; }

    void AddView(CCADENZORView* view);
    void RemoveView(CCADENZORView* view);
    const std::vector<CCADENZORView*>& Views() const { return m_views; }
    // Rebuilds every view but sender.
    void UpdateAllViews(CCADENZORView* sender);
    // The title of the window of view: the document's, numbered ":1", ":2"... while several
    // windows show it.
    QString FrameTitle(const CCADENZORView* view) const;

signals:
    // The document's title or its number of windows changed.
    void FrameTitlesChanged();
    void LastViewClosed(CCADENZORDoc* document);

private:
    UserPrompts& m_prompts;
    CommandPrompts m_commandPrompts;
    MidiFileList m_list;
    ConversionDriver m_driver;
    QString m_strTitle;
    QString m_strPathName;
    std::string m_directory;
    std::vector<CCADENZORView*> m_views;
};
