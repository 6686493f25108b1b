// The failures of one command, each with its reason, in one dialog at the command's end.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

class CFailureDialog : public QDialog {
    Q_OBJECT
public:
    // reasons: one text per failure, its first line the message, the lines after it the details.
    CFailureDialog(const QStringList& reasons, QWidget* parent = nullptr);

    // The text shown, one failure after another.
    QString Text() const;

private:
    QPlainTextEdit* m_text;
};
