// Opens a document with the desktop's associated program (xdg-open, run without a shell) and
// tells which of the shell's result messages a failure calls for.
#pragma once

#include <QObject>
#include <QString>

class DocumentLauncher : public QObject {
    Q_OBJECT
public:
    // opener: the program that takes the document's path as its one argument.
    explicit DocumentLauncher(QString opener, QObject* parent = nullptr);

    // Starts opening path. A missing file fails at once; the opener's own result arrives later.
    void Open(const QString& path);

signals:
    // The document was not opened. messageId: one of the string ids of the shell's result
    // messages, whose text takes path; 0 when none fits (an exit code without a message, a crash).
    void Failed(int messageId, const QString& path);

private:
    QString m_opener;
};
