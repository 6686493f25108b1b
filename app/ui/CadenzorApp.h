// The application: start-up and exit with the profile, the one document template, and the
// application's commands (Open, Browse, recent files, the check option, About, the help
// documents, shown in a help window of its own where no program opens them).
#pragma once

#include "app/model/ListOptions.h"
#include "app/ui/DialogPrompts.h"
#include "app/ui/Profile.h"
#include "app/ui/RecentFileList.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CCADENZORDoc;
class CMainFrame;
class DocumentLauncher;
class DocumentTemplate;
class HelpWindow;
class ModalUi;

// Where the application finds what lies outside it; tests point these elsewhere.
struct AppEnvironment {
    QString profilePath;        // the INI file
    QString documentDirectory;  // where the help documents and their HTML pages lie, with its trailing separator
    QString documentOpener;     // the program that opens a document
    QString instanceName;       // the socket of the running instance; empty for none
};

// The environment of the program: the profile in the user's config directory, the documents in
// <prefix>/share/cadenzor when installed or else beside the executable (a build tree), xdg-open,
// the instance socket of the user's display.
AppEnvironment DesktopEnvironment();

class CCADENZORApp : public QObject {
    Q_OBJECT
public:
    CCADENZORApp(AppEnvironment environment, ModalUi& modalUi);
    ~CCADENZORApp() override;

    // Start-up; files named here open as document windows. False when the main frame fails.
    bool InitInstance(const QStringList& files = {});
    // Writes the settings back.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_mainFrame.get(); }
    // A file as a document window; null (after the framework's own message, if any) when it gives
    // no list.
    CCADENZORDoc* OpenDocumentFile(const QString& path);

    void OnFileOpen();
    void OnBrowse();
    // A Browse list of directory (which ends in a separator), with progress for a long scan.
    void BrowseDirectory(const QString& directory);
    void OnOpenRecentFile(int index);
    void OnCheckFormat();
    void OnAppAbout();
    void OnNewWindow();
    // Opens name from the document directory with the desktop's program, or else shows its HTML
    // page (name with the suffix .html) in a help window.
    void ShowDocument(const QString& name);
    // The help window of a page, once it has been shown; null before.
    HelpWindow* HelpWindowOf(const QString& name) const;

    ListOptions m_listOptions;
    // The "check midi file format" option under the application's own name: the lists' option.
    int& m_bCheckFormat = m_listOptions.checkFormat;
    DocumentTemplate* m_pListTemplate = nullptr;

private:
    void ConnectCommands();
    void ShowShellResult(int messageId, const QString& path);
    void OnDocumentNotOpened(int messageId, const QString& path);

    AppEnvironment m_environment;
    ModalUi& m_modalUi;
    Profile m_profile;
    RecentFileList m_recentFiles;
    DialogPrompts m_prompts;
    // Declared before the frame so that the frame, and the views with it, go first.
    std::unique_ptr<DocumentTemplate> m_template;
    std::unique_ptr<CMainFrame> m_mainFrame;
    DocumentLauncher* m_launcher = nullptr;
    QHash<QString, HelpWindow*> m_helpWindows;  // by document path; owned by the main frame
};
