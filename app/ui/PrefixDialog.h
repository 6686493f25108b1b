// The prefix dialog (template 155): asks for the prefix of the song files made from a format 2
// file. The two strings go into the controls when it opens and come back on OK only.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class CPrefixDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPrefixDialog(QWidget* parent = nullptr);

    QString m_strPrompt;
    QString m_strPrefix;
    // The file the songs come from: the dialog shows the folder the prefix puts them in.
    QString m_strSource;

    // "Song files go to: <folder>" for the prefix typed so far.
    QString FolderText() const;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_prompt;
    QLineEdit* m_prefix;
    QLabel* m_folder;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
