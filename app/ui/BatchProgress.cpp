// The progress dialog of long commands, shown late and brought up to date at each pump.
#include "app/ui/BatchProgress.h"

#include "app/ui/PathText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressDialog>

#include <algorithm>
#include <climits>

namespace {
// Events are handled, and the dialog brought up to date, at most this often, so that thousands
// of small files or a converter's frequent reports cost next to nothing.
constexpr qint64 kPumpEveryMs = 30;
constexpr int kDialogWidth = 520;
constexpr int kLabelMargin = 40;
}  // namespace

BatchProgress::BatchProgress(QWidget* parent, const QString& title, int showAfterMs)
    : m_dialog(new QProgressDialog(parent)), m_showAfterMs(showAfterMs), m_previous(SetConverterProgress(this))
{
    m_dialog->setObjectName(QStringLiteral("progress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Shown by Pump, not by Qt's own estimate, and kept open until the command ends.
    m_dialog->setMinimumDuration(INT_MAX);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(kDialogWidth);
    m_dialog->hide();
    m_running.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BatchProgress::~BatchProgress()
{
    SetConverterProgress(m_previous);
    QApplication::restoreOverrideCursor();
    delete m_dialog;
}

bool BatchProgress::NextFile(int done, int total, const std::string& path)
{
    m_done = done;
    m_total = total;
    m_path = path;
    m_percent = -1;
    Pump();
    return !Cancelled();
}

void BatchProgress::OnConverterProgress(int percent)
{
    m_percent = percent;
    Pump();
}

bool BatchProgress::Cancelled() const
{
    return m_dialog->wasCanceled();
}

void BatchProgress::Pump()
{
    const qint64 now = m_running.elapsed();
    if (m_lastPump >= 0 && now - m_lastPump < std::min<qint64>(kPumpEveryMs, m_showAfterMs))
        return;
    m_lastPump = now;
    if (!m_dialog->isVisible() && now >= m_showAfterMs)
        m_dialog->show();
    if (m_dialog->isVisible()) {
        // A long path loses its middle rather than widen the dialog.
        const QString path = QFontMetrics(m_dialog->font())
                                 .elidedText(FromStdString(m_path), Qt::ElideMiddle, kDialogWidth - kLabelMargin);
        QString text = QStringLiteral("File %1 of %2:\n%3").arg(m_done + 1).arg(m_total).arg(path);
        if (m_percent >= 0)
            text += QStringLiteral("\nconverting: %1%").arg(m_percent);
        m_dialog->setLabelText(text);
        m_dialog->setMaximum(m_total);
        m_dialog->setValue(m_done);
    }
    // Until the dialog is up nothing may start another command; once it is, it is modal.
    QApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}
