// The application's own window for a help document, for a desktop where no program opens the RTF
// document: the document's HTML page in a text browser.
#pragma once

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // A window of its own above parent, showing the page at pagePath; its title is the page's.
    HelpWindow(const QString& pagePath, QWidget* parent);

    QString PlainText() const;

private:
    QTextBrowser* m_browser;
};
