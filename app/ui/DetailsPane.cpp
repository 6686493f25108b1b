// DetailsPane: a settle timer in front of the inspection, and a cache of the last result.
#include "app/ui/DetailsPane.h"

#include "app/model/FileInfoText.h"
#include "app/model/PianoRollGrid.h"
#include "app/model/ReadFileInfo.h"
#include "app/ui/PathText.h"
#include "app/ui/PianoRoll.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Shows what one file holds, keeping the reading of files apart from changes of the selection.
// ShowPath only records the path and, while the pane is visible, starts the settle timer; its
// timeout, or Flush at once, leads to InspectPending. That refills the cache unless it still
// matches the file, and Display draws from the cache alone. A path given while the pane is hidden
// stays pending until it is shown.
const char kNoSelection[] = "Select one file to see what it holds.";

}  // namespace

DetailsPane::DetailsPane(QWidget* parent)
    : QDockWidget(QStringLiteral("Details"), parent),
      m_title(new QLabel),
      m_picture(new QLabel),
      m_report(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("details"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_picture->setFixedSize(kPictureWidth, kPictureHeight);
    m_picture->setAlignment(Qt::AlignCenter);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(m_title);
    layout->addWidget(m_picture);
    layout->addWidget(m_report, 1);
    setWidget(content);

    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &DetailsPane::InspectPending);
    // A pane that was hidden catches up with the selection when it shows again.
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && m_hasPending)
            m_settle.start();
    });
    Display();
}

void DetailsPane::ShowPath(const QString& path)
{
    m_pending = path;
    m_hasPending = true;
    // Starting a running timer restarts it: paths arriving at 0, 30 and 60 ms lead to one
    // inspection, of the last path, at about 120 ms.
    if (isVisible())
        m_settle.start();
}

void DetailsPane::Flush()
{
    m_settle.stop();
    InspectPending();
}

bool DetailsPane::IsCurrent(const QString& path) const
{
    QFileInfo info(path);
    // A file rewritten in place keeps its path, so its time and size have to match as well.
    return path == m_cache.path && info.lastModified() == m_cache.modified && info.size() == m_cache.size;
}

void DetailsPane::InspectPending()
{
    if (!m_hasPending)
        return;
    // Cleared before the work, so that a ShowPath called from a slot of Inspected counts as a new
    // request.
    m_hasPending = false;
    const QString path = m_pending;
    if (path.isEmpty()) {
        // The empty path of a fresh cache makes Display show the hint instead of a report.
        m_cache = Shown();
    } else if (!IsCurrent(path)) {
        QFileInfo info(path);
        PianoRollGrid grid;
        FileInfo inspection = ReadFileInfo(ToStdString(path), &grid);
        ++m_inspections;
        m_cache.path = path;
        m_cache.modified = info.lastModified();
        m_cache.size = info.size();
        m_cache.title = info.fileName() + QStringLiteral(": ") + QString::fromUtf8(StatusName(inspection.status));
        m_cache.lines.clear();
        for (const std::string& line : FileInfoLines(inspection))
            m_cache.lines.append(QString::fromStdString(line));
        // The label for the end of the piano roll falls back to ticks when the inspection has no
        // duration in seconds.
        QString end = inspection.durationSeconds ? QString::fromStdString(FormatSeconds(*inspection.durationSeconds))
                                                 : QStringLiteral("%1 ticks").arg(inspection.durationTicks);
        // Without a format the image stays null, and Display then hides the picture.
        m_cache.picture = inspection.format ? DrawPianoRoll(grid, QSize(kPictureWidth, kPictureHeight), end) : QImage();
    }
    Display();
    // Also sent for an empty path and for a cache hit, neither of which adds to m_inspections.
    emit Inspected(path);
}

void DetailsPane::Display()
{
    if (m_cache.path.isEmpty()) {
        m_title->setText(QString::fromUtf8(kNoSelection));
        m_picture->hide();
        m_report->clear();
        return;
    }
    m_title->setText(m_cache.title);
    m_title->setToolTip(m_cache.path);
    m_picture->setVisible(!m_cache.picture.isNull());
    m_picture->setPixmap(QPixmap::fromImage(m_cache.picture));
    m_report->setPlainText(m_cache.lines.join(QLatin1Char('\n')));
}

QString DetailsPane::Report() const
{
    return m_report->toPlainText();
}
