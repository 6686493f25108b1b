// The modal interface of the UI tests: records every message and dialog, answers the file dialog
// from a script and lets each test act on a modal dialog while it is shown.
#pragma once

#include "app/ui/ModalUi.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class ScriptedModalUi : public ModalUi {
public:
    void ShowMessage(QWidget* /*parent*/, const QString& text) override { messages.append(text); }

    bool AskYesNo(QWidget* /*parent*/, const QString& question) override
    {
        questions.append(question);
        return answerYes;
    }

    // The next scripted answer; Yes once the script is done.
    ReplaceAnswer AskReplace(QWidget* /*parent*/, const QString& question) override
    {
        replaceQuestions.append(question);
        if (replaceAnswers.empty())
            return ReplaceAnswer::Yes;
        ReplaceAnswer answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }

    // The next scripted choice; nullopt (or an empty script) cancels.
    bool ChooseFileToOpen(QWidget* /*parent*/, const QString& qtFilter, const QString& defaultSuffix, bool mustExist,
                          QString& path) override
    {
        fileDialogFilters.append(qtFilter);
        fileDialogMustExist.append(mustExist);
        fileDialogSuffixes.append(defaultSuffix);
        fileDialogInitialNames.append(path);
        std::optional<QString> choice;
        if (!fileChoices.empty()) {
            choice = fileChoices.front();
            fileChoices.pop_front();
        }
        if (!choice)
            return false;
        path = *choice;
        return true;
    }

    // Shows the dialog (its values go into the controls), lets onDialog act on it, and closes it
    // with OK or Cancel by what onDialog returns; without onDialog, Cancel.
    int ExecDialog(QDialog& dialog) override
    {
        dialogClasses.append(QString::fromLatin1(dialog.metaObject()->className()));
        dialog.show();
        bool accept = onDialog ? onDialog(dialog) : false;
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        return dialog.result();
    }

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
    QStringList replaceQuestions;
    std::deque<ReplaceAnswer> replaceAnswers;
    std::deque<std::optional<QString>> fileChoices;
    QStringList fileDialogFilters;
    QStringList fileDialogSuffixes;
    QList<bool> fileDialogMustExist;
    QStringList fileDialogInitialNames;
    QStringList dialogClasses;
    std::function<bool(QDialog&)> onDialog;
};
