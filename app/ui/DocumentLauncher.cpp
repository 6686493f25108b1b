// Document opening through the desktop's opener, with its exit codes mapped to messages.
#include "app/ui/DocumentLauncher.h"

#include "app/ui/UiStrings.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// xdg-open's exit codes.
constexpr int kOpenerFileMissing = 2;
constexpr int kOpenerNoTool = 3;
constexpr int kOpenerActionFailed = 4;

// The message for a failing exit code of the opener, or 0 for a code without one.
int MessageForExitCode(int exitCode)
{
    switch (exitCode) {
    case kOpenerFileMissing:
        return kIdsShellFileNotFound;
    case kOpenerNoTool:
        return kIdsShellNoAssociation;
    case kOpenerActionFailed:
        return kIdsShellAccessDenied;
    default:
        return 0;
    }
}

}  // namespace

DocumentLauncher::DocumentLauncher(QString opener, QObject* parent) : QObject(parent), m_opener(std::move(opener)) {}

void DocumentLauncher::Open(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        emit Failed(kIdsShellFileNotFound, path);
        return;
    }
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        // No opener at all: nothing is associated with the document.
        emit Failed(kIdsShellNoAssociation, path);
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, path](int exitCode, QProcess::ExitStatus status) {
        bool opened = status == QProcess::NormalExit && exitCode == 0;
        if (!opened)
            emit Failed(status == QProcess::NormalExit ? MessageForExitCode(exitCode) : 0, path);
        process->deleteLater();
    });
    process->start(m_opener, {path});
}
