// The application: start-up and exit with the profile, the one document template, and the
// application's commands (Open, Browse, recent files, the check option, About, the help
// documents).
#pragma once

#include "DialogPrompts.h"
#include "Profile.h"
#include "RecentFileList.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CCADENZORDoc;
class CMainFrame;
class DocumentLauncher;
class DocumentTemplate;
class ModalUi;

// Where the application finds what lies outside it; tests point these elsewhere.
struct AppEnvironment {
    QString profilePath;        // the INI file
    QString documentDirectory;  // where the help documents lie, with its trailing separator
    QString documentOpener;     // the program that opens a document
    QString instanceName;       // the socket of the running instance; empty for none
};

// The environment of the installed program: the profile in the user's config directory, the
// documents beside the executable, xdg-open, the user's instance socket.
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
    // Opens name from the document directory with the desktop's program.
    void ShowDocument(const QString& name);

    int m_bCheckFormat = 0;
    DocumentTemplate* m_pListTemplate = nullptr;

private:
    void ConnectCommands();
    void ShowShellResult(int messageId, const QString& path);

    AppEnvironment m_environment;
    ModalUi& m_modalUi;
    Profile m_profile;
    RecentFileList m_recentFiles;
    DialogPrompts m_prompts;
    // Declared before the frame so that the frame, and the views with it, go first.
    std::unique_ptr<DocumentTemplate> m_template;
    std::unique_ptr<CMainFrame> m_mainFrame;
    DocumentLauncher* m_launcher = nullptr;
};
