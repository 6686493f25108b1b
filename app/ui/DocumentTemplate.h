// The list document template (string 129): makes list documents with their windows in the main
// frame's window area, keeps the open documents, and finds the one that holds a path.
#pragma once

#include "app/model/ListOptions.h"
#include "app/ui/ChildFrame.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class CCADENZORDoc;
class ModalUi;
class QMdiArea;
class UserPrompts;

// The fields of a document template string, in their order there.
struct DocTemplateStrings {
    QString windowTitle;
    QString docName;
    QString fileNewName;
    QString filterName;
    QString filterExtension;
    QString registryTypeId;
    QString registryTypeName;
};
DocTemplateStrings ParseDocTemplateString(const QString& text);

class DocumentTemplate : public QObject {
    Q_OBJECT
public:
    DocumentTemplate(const QString& templateString, const ListOptions& options, UserPrompts& prompts, ModalUi& modalUi);
    ~DocumentTemplate() override;

    // Where the windows open; set once the main frame exists.
    void SetWindowArea(QMdiArea* area) { m_area = area; }
    const DocTemplateStrings& Strings() const { return m_strings; }

    // The document of path in a window: an open document that holds path is activated, else a
    // new one opens. Null, without a window, when path gives no list.
    CCADENZORDoc* OpenDocumentFile(const QString& path);
    // A new empty document in a new, visible window; null on failure.
    CCADENZORDoc* OpenNewDocument();
    // Another window on document.
    CChildFrame* CreateNewFrame(CCADENZORDoc& document);

    const std::vector<std::unique_ptr<CCADENZORDoc>>& Documents() const { return m_documents; }

signals:
    void FrameCreated(CChildFrame* frame);

private:
    std::unique_ptr<CCADENZORDoc> MakeDocument();
    CCADENZORDoc* Adopt(std::unique_ptr<CCADENZORDoc> document);
    void CloseDocument(CCADENZORDoc* document);

    DocTemplateStrings m_strings;
    const ListOptions& m_options;
    UserPrompts& m_prompts;
    ModalUi& m_modalUi;
    QMdiArea* m_area = nullptr;
    std::vector<std::unique_ptr<CCADENZORDoc>> m_documents;
};
