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
    // messageId: one of the string ids of the shell's result messages; the text takes path.
    void Failed(int messageId, const QString& path);

private:
    QString m_opener;
};
