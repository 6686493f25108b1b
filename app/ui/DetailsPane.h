// DetailsPane: the dock that shows what the one selected file holds: its piano roll and the
// inspection report. The inspection runs on demand, for the row the selection settles on, and
// only while the pane is shown.
#pragma once

#include <QDateTime>
#include <QDockWidget>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPlainTextEdit;

class DetailsPane : public QDockWidget {
    Q_OBJECT
public:
    // A key held down repeats faster than this: only the row it stops on is inspected.
    static constexpr int kSettleMilliseconds = 60;
    static constexpr int kPictureWidth = 480;
    static constexpr int kPictureHeight = 176;

    explicit DetailsPane(QWidget* parent = nullptr);

    // The file to show; empty when no single row is selected.
    void ShowPath(const QString& path);
    // Inspects a pending path at once instead of after the pause.
    void Flush();

    // What the pane shows: the path, the picture, the report; for tests and screenshots.
    QString ShownPath() const { return m_cache.path; }
    QImage Picture() const { return m_cache.picture; }
    QString Report() const;
    // The inspections run so far.
    int FileInfoCount() const { return m_inspections; }

signals:
    void Inspected(const QString& path);

private:
    // The last result, kept while the file stays as it was.
    struct Shown {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QString title;
        QStringList lines;
        QImage picture;
    };

    void InspectPending();
    bool IsCurrent(const QString& path) const;
    void Display();

    QTimer m_settle;
    QString m_pending;
    bool m_hasPending = false;
    Shown m_cache;
    int m_inspections = 0;
    QLabel* m_title;
    QLabel* m_picture;
    QPlainTextEdit* m_report;
};
