// Progress of a long command on the user-interface thread: a busy cursor at once, and after a
// short delay a dialog with file n of N, the current file, the converter's percentage and Cancel.
// The window repaints at every report; input reaches only the dialog.
#pragma once

#include "converters/common/ConverterProgress.h"

#include <QElapsedTimer>
#include <QString>

#include <string>

class QProgressDialog;
class QWidget;

class BatchProgress : public ConverterProgress {
public:
    // The dialog opens once the command has run for showAfterMs; with 0 (in tests) it opens at
    // once and every report handles events.
    static constexpr int kShowAfterMs = 400;

    BatchProgress(QWidget* parent, const QString& title, int showAfterMs = kShowAfterMs);
    ~BatchProgress() override;
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    // Before file done + 1 of total; false once the user has cancelled: the command stops here.
    bool NextFile(int done, int total, const std::string& path);
    void OnConverterProgress(int percent) override;
    bool Cancelled() const;

private:
    void Pump();

    QProgressDialog* m_dialog;
    QElapsedTimer m_running;
    qint64 m_lastPump = -1;
    int m_showAfterMs;
    // What the dialog shows at the next pump.
    int m_done = 0;
    int m_total = 0;
    std::string m_path;
    int m_percent = -1;  // none yet for this file
    ConverterProgress* m_previous;
};
