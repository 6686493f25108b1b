// Screenshot tool: opens directories (as Browse lists) and files in the application, with a
// throwaway profile, and saves PNG images of the main window (also with its details pane), of the
// prefix dialog and of the help windows (shown as on a desktop without a program for the RTF
// documents); or runs the collection screenshots.
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "app/ui/CadenzorApp.h"
#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/DetailsPane.h"
#include "app/ui/DocumentTemplate.h"
#include "app/ui/FileListModel.h"
#include "app/ui/HelpWindow.h"
#include "app/ui/Icons.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PrefixDialog.h"
#include "app/ui/ScreenModalUi.h"
#include "app/ui/ScreenshotCollection.h"
#include "app/ui/UiStrings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void Settle()
{
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
}

bool Save(QWidget& widget, const QString& path)
{
    Settle();
    if (widget.grab().save(path, "PNG")) {
        std::printf("wrote %s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Shows a help document as on a desktop where the opener fails, and saves its help window as
// help-<document name>.png.
bool SaveHelpWindow(CCADENZORApp& cadenzor, const QString& document, const QDir& output)
{
    cadenzor.ShowDocument(document);
    QDeadlineTimer deadline(5000);
    while (cadenzor.HelpWindowOf(document) == nullptr && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    HelpWindow* window = cadenzor.HelpWindowOf(document);
    if (window == nullptr) {
        std::fprintf(stderr, "no help window for %s\n", qPrintable(document));
        return false;
    }
    return Save(*window, output.filePath(QStringLiteral("help-%1.png").arg(QFileInfo(document).completeBaseName())));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--collection"))
        return RunCollectionScreenshots(QDir(arguments[2]), arguments[1].toInt());
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: cadenzor_screenshot OUTPUT_DIR DIRECTORY_OR_FILE...\n"
                             "       cadenzor_screenshot --collection FILES OUTPUT_DIR\n");
        return 1;
    }
    QDir output(arguments.takeFirst());
    QTemporaryDir profileDir;
    // An opener that always fails, as on a desktop with no program for the help documents.
    AppEnvironment environment{profileDir.filePath(QStringLiteral("cadenzor.ini")),
                               DesktopEnvironment().documentDirectory, QStringLiteral("false"), QString()};
    QApplication::setWindowIcon(AppIcon());
    ScreenModalUi modalUi;
    CCADENZORApp cadenzor(environment, modalUi);
    if (!cadenzor.InitInstance())
        return 1;

    // As a user who has the check switched on, so that a damaged file shows as such.
    cadenzor.m_bCheckFormat = 1;
    CMainFrame& frame = *cadenzor.MainFrame();
    QString songFile;
    for (const QString& argument : arguments) {
        QFileInfo info(argument);
        if (!info.isDir()) {
            cadenzor.OpenDocumentFile(info.absoluteFilePath());
            continue;
        }
        QString directory = info.absoluteFilePath() + QLatin1Char('/');
        CCADENZORDoc* document = cadenzor.m_pListTemplate->OpenNewDocument();
        document->SetTitle(directory);
        document->AddDirectory(directory);
        for (int index = 0; index < document->List().Count() && songFile.isEmpty(); ++index) {
            if (document->List().FormatAt(index) == kFormat2)
                songFile = QString::fromStdString(document->List().PathAt(index));
        }
    }
    frame.MdiArea()->cascadeSubWindows();
    // The list fills its window: shown as a user would look at a large folder.
    if (frame.ActiveChild())
        frame.ActiveChild()->showMaximized();
    // Show a selection in the active list, as a user about to convert would have it.
    if (CCADENZORView* view = frame.ActiveView()) {
        std::vector<int> entries;
        for (int row = 0; row < view->Model()->rowCount() && row < 2; ++row)
            entries.push_back(view->Model()->EntryAt(row));
        view->SelectEntries(entries);
    }
    frame.UpdateCommandUi();
    frame.Details()->Flush();  // as it shows once the selection has settled
    bool saved = Save(frame, output.filePath(QStringLiteral("main-window.png")));
    // One row selected: the details pane shows what the file holds.
    if (CCADENZORView* view = frame.ActiveView(); view && view->Model()->rowCount() > 0) {
        view->SelectEntries({view->Model()->EntryAt(0)});
        frame.Details()->Flush();
        saved = Save(frame, output.filePath(QStringLiteral("details-pane.png"))) && saved;
    }

    CPrefixDialog prefix(&frame);
    QString source = songFile.isEmpty() ? QStringLiteral("/home/user/Songs/Festival Medley.mid") : songFile;
    prefix.m_strPrompt = QString::fromStdString(FormatDriverString(kPrefixPromptString, source.toStdString()));
    prefix.m_strPrefix = QFileInfo(source).path() + QLatin1Char('/') + QFileInfo(source).completeBaseName();
    prefix.show();
    saved = Save(prefix, output.filePath(QStringLiteral("prefix-dialog.png"))) && saved;
    prefix.close();

    for (int document : {kIdsHelpDocument, kIdsFormatsDocument})
        saved = SaveHelpWindow(cadenzor, UiString(document), output) && saved;
    cadenzor.ExitInstance();
    return saved ? 0 : 1;
}
