// Start-up, exit and the application's commands.
#include "app/ui/CadenzorApp.h"

#include "app/ui/AboutDialog.h"
#include "app/ui/BatchProgress.h"
#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/DocumentLauncher.h"
#include "app/ui/DocumentTemplate.h"
#include "app/ui/FileFilter.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ModalUi.h"
#include "app/ui/ResourceIds.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/UiStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Starts the application, routes its commands and saves its settings on exit. InitInstance builds
// the template, the frame and the launcher and must run before any command, since the handlers use
// all three. Files from the start-up list, the Open dialog, a drop, the instance socket or the
// recent list pass through OpenDocumentFile, while Browse and dropped folders go through
// BrowseDirectory. Help documents and folders go to the launcher, whose failures come back to
// OnDocumentNotOpened.
constexpr int kRecentFileCount = 9;
const QString kSettings = QStringLiteral("Settings");
const QString kCheckFormat = QStringLiteral("CheckFormat");
const QString kBrowseDir = QStringLiteral("BrowseDir");
const QString kBrowseDefaultSuffix = QStringLiteral("mid");

// The help documents of the installed program lie in its data folder, those of a build beside it.
QString HelpDocumentDirectory()
{
    QString executableDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // cleanPath drops a trailing separator, so one is added again; ShowDocument appends the bare
    // name to this directory.
    QString installed = QDir::cleanPath(executableDir + QStringLiteral(CADENZOR_DATA_FROM_BIN)) + QLatin1Char('/');
    return QFileInfo::exists(installed + UiString(kIdsHelpDocument)) ? installed : executableDir;
}

// A document's HTML page: the same name with the suffix .html.
QString HelpPagePath(const QString& documentPath)
{
    QFileInfo document(documentPath);
    // Only the last suffix is replaced: "a.b.doc" gives "a.b.html".
    return document.path() + QLatin1Char('/') + document.completeBaseName() + QStringLiteral(".html");
}

// The chosen path up to and including its last separator; a path without one stays whole.
QString DirectoryOf(const QString& path)
{
    int separator = path.lastIndexOf(QLatin1Char('/'));
    // "/music/a.mid" gives "/music/", with the separator that AddDirectory needs.
    return separator < 0 ? path : path.left(separator + 1);
}

}  // namespace

AppEnvironment DesktopEnvironment()
{
    return {Profile::DefaultPath(), HelpDocumentDirectory(), QStringLiteral("xdg-open"),
            SingleInstance::DefaultServerName()};
}

// m_profile reads the path from m_environment, not from the parameter, which has been moved from
// by then. This relies on m_environment being declared before m_profile.
CCADENZORApp::CCADENZORApp(AppEnvironment environment, ModalUi& modalUi)
    : m_environment(std::move(environment)),
      m_modalUi(modalUi),
      m_profile(m_environment.profilePath),
      m_recentFiles(kRecentFileCount),
      m_prompts(modalUi)
{
}

CCADENZORApp::~CCADENZORApp() = default;

bool CCADENZORApp::InitInstance(const QStringList& files)
{
    m_recentFiles.Read(m_profile);
    // m_bCheckFormat refers to m_listOptions.checkFormat, so this also sets the option that the
    // lists read at each probe.
    m_bCheckFormat = m_profile.GetInt(kSettings, kCheckFormat, m_bCheckFormat);

    m_template = std::make_unique<DocumentTemplate>(UiString(kIdsDocTemplate), m_listOptions, m_prompts, m_modalUi);
    m_pListTemplate = m_template.get();

    m_mainFrame = std::make_unique<CMainFrame>(m_listOptions, m_recentFiles);
    // The prompts and the template exist before the frame, so they receive it here, ahead of the
    // first document.
    m_prompts.SetOwner(m_mainFrame.get());
    m_template->SetWindowArea(m_mainFrame->MdiArea());
    // Connected before any file is opened, or the first document frames would not be attached to
    // the main frame.
    connect(m_template.get(), &DocumentTemplate::FrameCreated, m_mainFrame.get(), &CMainFrame::AttachFrame);
    ConnectCommands();

    m_launcher = new DocumentLauncher(m_environment.documentOpener, m_mainFrame.get());
    connect(m_launcher, &DocumentLauncher::Failed, this, &CCADENZORApp::OnDocumentNotOpened);
    if (!m_environment.instanceName.isEmpty()) {
        auto* instance = new SingleInstance(m_environment.instanceName, this);
        connect(instance, &SingleInstance::PathsReceived, this, [this](const QStringList& paths) {
            for (const QString& path : paths)
                OpenDocumentFile(path);
            // Runs for an empty list of paths too, so the window comes forward even when there is
            // nothing to open.
            m_mainFrame->activateWindow();
            m_mainFrame->raise();
        });
        // Listening starts only after the handler is connected, so that no received paths go
        // unhandled.
        instance->Listen();
    }

    m_mainFrame->show();
    for (const QString& file : files)
        OpenDocumentFile(file);
    return true;
}

int CCADENZORApp::ExitInstance()
{
    // The Browse path is not written here, because OnBrowse stores it at each use.
    m_profile.WriteInt(kSettings, kCheckFormat, m_bCheckFormat);
    m_recentFiles.Write(m_profile);
    return 0;
}

void CCADENZORApp::ConnectCommands()
{
    CMainFrame& frame = *m_mainFrame;
    frame.SetCommandHandler(kIdFileOpen, [this] { OnFileOpen(); });
    frame.SetCommandHandler(kIdBrowse, [this] { OnBrowse(); });
    // Exit closes the frame instead of quitting directly, so it takes the same route as the
    // window's own close button.
    frame.SetCommandHandler(kIdAppExit, [this] { m_mainFrame->close(); });
    frame.SetCommandHandler(kIdCheckFormat, [this] { OnCheckFormat(); });
    frame.SetCommandHandler(kIdWindowNew, [this] { OnNewWindow(); });
    frame.SetCommandHandler(kIdAppAbout, [this] { OnAppAbout(); });
    frame.SetCommandHandler(kIdHelp, [this] { ShowDocument(UiString(kIdsHelpDocument)); });
    frame.SetCommandHandler(kIdHelpFormats, [this] { ShowDocument(UiString(kIdsFormatsDocument)); });
    frame.SetRecentFileHandler([this](int index) { OnOpenRecentFile(index); });
    connect(&frame, &CMainFrame::FilesDropped, this, [this](const QStringList& paths) {
        for (const QString& path : paths) {
            // A folder is browsed, as if one of its files had been chosen in Browse.
            if (QFileInfo(path).isDir())
                BrowseDirectory(QDir(path).absolutePath() + QLatin1Char('/'));
            else
                OpenDocumentFile(path);
        }
    });
    connect(&frame, &CMainFrame::OpenFolderRequested, this,
            [this](const QString& folder) { m_launcher->Open(folder); });
}

CCADENZORDoc* CCADENZORApp::OpenDocumentFile(const QString& path)
{
    // The count tells a new document from one returned without being added; only a new one enters
    // the recent file list.
    size_t before = m_template->Documents().size();
    CCADENZORDoc* document = m_template->OpenDocumentFile(path);
    // Opening no window without a word would look as if the command had not been given.
    if (!document && QFileInfo(path).isFile())
        m_mainFrame->ShowStatus(QStringLiteral("%1 is not a MIDI file").arg(QDir::toNativeSeparators(path)));
    if (document && m_template->Documents().size() > before) {
        m_recentFiles.Add(document->GetPathName());
        m_mainFrame->RefreshRecentFiles();
    }
    return document;
}

void CCADENZORApp::OnFileOpen()
{
    const DocTemplateStrings& strings = m_template->Strings();
    // One arg call with four values fills the places in a single pass, so a percent sign inside a
    // filter string is not taken for a place.
    QString filter = QtFileFilter(QStringLiteral("%1|*%2|%3%4")
                                      .arg(strings.filterName, strings.filterExtension, UiString(kIdsOtherMidiFilters),
                                           UiString(kIdsAllFilesFilter)));
    QString path;
    // mid(1) drops the leading character of the extension: ".mid" is passed as "mid".
    if (m_modalUi.ChooseFileToOpen(m_mainFrame.get(), filter, strings.filterExtension.mid(1), true, path))
        OpenDocumentFile(path);
}

void CCADENZORApp::OnBrowse()
{
    QString filter = QtFileFilter(UiString(kIdsBrowseFilter));
    QString path = m_profile.GetString(kSettings, kBrowseDir, QString());
    // Any name will do, so that a directory without files to choose can be browsed too.
    bool chosen = m_modalUi.ChooseFileToOpen(m_mainFrame.get(), filter, kBrowseDefaultSuffix, false, path);
    // Written before the test for a cancelled dialog, so path is stored either way. It is kept
    // whole; only DirectoryOf below cuts off the file name.
    m_profile.WriteString(kSettings, kBrowseDir, path);
    if (!chosen)
        return;
    BrowseDirectory(DirectoryOf(path));
}

void CCADENZORApp::BrowseDirectory(const QString& directory)
{
    CCADENZORDoc* document = m_template->OpenNewDocument();
    if (document == nullptr)
        return;
    document->SetTitle(QDir::toNativeSeparators(directory));
    {
        // The inner block ends the progress before the status line is set: its destructor restores
        // the cursor and deletes the dialog.
        BatchProgress progress(m_mainFrame.get(),
                               QStringLiteral("Reading %1").arg(QDir::toNativeSeparators(directory)));
        document->AddDirectory(directory, [&progress](int done, int total, const std::string& file) {
            return progress.NextFile(done, total, file);
        });
    }
    // After a cancelled scan this counts the files added up to then, which stay in the list.
    const int files = document->List().Count();
    m_mainFrame->ShowStatus(files == 1 ? QStringLiteral("1 MIDI file") : QStringLiteral("%1 MIDI files").arg(files));
}

void CCADENZORApp::OnOpenRecentFile(int index)
{
    // Keeps an index that no longer matches the list from reaching PathAt.
    if (index < 0 || index >= m_recentFiles.Count())
        return;
    // A file that no longer gives a list leaves the recent file list.
    if (OpenDocumentFile(m_recentFiles.PathAt(index)) == nullptr) {
        m_recentFiles.Remove(index);
        m_mainFrame->RefreshRecentFiles();
    }
}

void CCADENZORApp::OnCheckFormat()
{
    // Any value other than 0 switches to 0, so a stored 5 goes to 0 and then to 1.
    m_bCheckFormat = m_bCheckFormat ? 0 : 1;
}

void CCADENZORApp::OnAppAbout()
{
    CAboutDialog about(m_mainFrame.get());
    m_modalUi.ExecDialog(about);
}

void CCADENZORApp::OnNewWindow()
{
    // The new frame shows the active view's own document, not a copy, so both windows share one
    // list. Without an active view nothing happens.
    if (CCADENZORView* view = m_mainFrame->ActiveView())
        m_template->CreateNewFrame(view->GetDocument());
}

void CCADENZORApp::ShowDocument(const QString& name)
{
    m_launcher->Open(m_environment.documentDirectory + name);
}

HelpWindow* CCADENZORApp::HelpWindowOf(const QString& name) const
{
    // Must build the same string as ShowDocument, since the windows are keyed by the full document
    // path. value() leaves the hash unchanged for a page not shown yet.
    return m_helpWindows.value(m_environment.documentDirectory + name, nullptr);
}

// Also receives folders that failed to open, as they use the same launcher. Those normally have no
// page beside them and end in the message.
void CCADENZORApp::OnDocumentNotOpened(int messageId, const QString& path)
{
    // No program for the document (the common case on a plain desktop): the page instead.
    QString page = HelpPagePath(path);
    if (!QFileInfo::exists(page)) {
        // An id of 0 means there is no message to show, so the failure passes silently.
        if (messageId != 0)
            ShowShellResult(messageId, path);
        return;
    }
    // A reference to the hash slot: the first use inserts null, and the assignment below stores
    // the new window there. Later calls show the same window again, so it must live as long as its
    // entry.
    HelpWindow*& window = m_helpWindows[path];
    if (window == nullptr)
        window = new HelpWindow(page, m_mainFrame.get());
    window->show();
    window->raise();
    window->activateWindow();
}

void CCADENZORApp::ShowShellResult(int messageId, const QString& path)
{
    m_modalUi.ShowMessage(m_mainFrame.get(), FormatUiString(messageId, QDir::toNativeSeparators(path)));
}
