// The help window: a read-only text browser over the page; links leave for the desktop's browser.
#include "app/ui/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 640;

}  // namespace

HelpWindow::HelpWindow(const QString& pagePath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);
    m_browser->setSource(QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()));
    QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QFileInfo(pagePath).fileName() : title);
    resize(kWidth, kHeight);
}

QString HelpWindow::PlainText() const
{
    return m_browser->toPlainText();
}
