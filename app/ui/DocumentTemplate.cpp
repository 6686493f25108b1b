// Documents and their windows.
#include "app/ui/DocumentTemplate.h"

#include "app/ui/CadenzorDoc.h"
#include "app/ui/CadenzorView.h"
#include "app/ui/ChildFrame.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QStringList>

#include <algorithm>

DocTemplateStrings ParseDocTemplateString(const QString& text)
{
    QStringList fields = text.split(QLatin1Char('\n'));
    // Short strings are padded so that the seven indexes below are always valid: "A\nB" gives
    // windowTitle "A", docName "B" and five empty fields. Fields past the seventh are ignored.
    while (fields.size() < 7)
        fields.append(QString());
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

DocumentTemplate::DocumentTemplate(const QString& templateString, const ListOptions& options, UserPrompts& prompts,
                                   ModalUi& modalUi)
    : m_strings(ParseDocTemplateString(templateString)), m_options(options), m_prompts(prompts), m_modalUi(modalUi)
{
}

DocumentTemplate::~DocumentTemplate() = default;

std::unique_ptr<CCADENZORDoc> DocumentTemplate::MakeDocument()
{
    auto document = std::make_unique<CCADENZORDoc>(m_options, m_prompts, m_strings.docName);
    // Connected before the document is in m_documents; CloseDocument ignores a document it does
    // not find there.
    connect(document.get(), &CCADENZORDoc::LastViewClosed, this, &DocumentTemplate::CloseDocument);
    return document;
}

CCADENZORDoc* DocumentTemplate::Adopt(std::unique_ptr<CCADENZORDoc> document)
{
    // Stored before its window is made, so a slot that FrameCreated calls directly already finds
    // the document in Documents().
    m_documents.push_back(std::move(document));
    CCADENZORDoc* adopted = m_documents.back().get();
    CreateNewFrame(*adopted);
    return adopted;
}

CCADENZORDoc* DocumentTemplate::OpenDocumentFile(const QString& path)
{
    // Open documents are matched by the text of the absolute path, so a relative path finds its
    // document too. Symbolic links are not resolved.
    QString fullPath = QFileInfo(path).absoluteFilePath();
    for (const auto& open : m_documents) {
        if (open->GetPathName() != fullPath)
            continue;
        for (QMdiSubWindow* window : m_area->subWindowList()) {
            auto* frame = qobject_cast<CChildFrame*>(window);
            // Several windows can show one document; the first in the area's list is activated.
            // The cast gives null for a subwindow of another class.
            if (frame && &frame->View()->GetDocument() == open.get()) {
                m_area->setActiveSubWindow(frame);
                break;
            }
        }
        return open.get();
    }
    std::unique_ptr<CCADENZORDoc> document = MakeDocument();
    // On failure the unique_ptr deletes the document, which never reached m_documents and has no
    // window.
    if (!document->OnOpenDocument(fullPath))
        return nullptr;
    return Adopt(std::move(document));
}

CCADENZORDoc* DocumentTemplate::OpenNewDocument()
{
    std::unique_ptr<CCADENZORDoc> document = MakeDocument();
    if (!document->OnNewDocument())
        return nullptr;
    return Adopt(std::move(document));
}

CChildFrame* DocumentTemplate::CreateNewFrame(CCADENZORDoc& document)
{
    if (m_area == nullptr)
        return nullptr;
    auto* view = new CCADENZORView(document, m_modalUi);
    auto* frame = new CChildFrame(view);
    m_area->addSubWindow(frame);
    // Announced before the initial update and before the window shows, so directly connected slots
    // can set up the frame ahead of both.
    emit FrameCreated(frame);
    view->OnInitialUpdate();
    frame->show();
    m_area->setActiveSubWindow(frame);
    view->setFocus();
    return frame;
}

void DocumentTemplate::CloseDocument(CCADENZORDoc* document)
{
    auto owned = std::find_if(m_documents.begin(), m_documents.end(),
                              [document](const auto& entry) { return entry.get() == document; });
    if (owned == m_documents.end())
        return;
    // The document is still inside the call of its last view's destructor; as a child it goes
    // with the template at the latest.
    CCADENZORDoc* closing = owned->release();
    // release() has emptied this entry, so erasing it deletes no document. The deletion waits for
    // the event loop, when the view's destructor has returned.
    m_documents.erase(owned);
    closing->setParent(this);
    closing->deleteLater();
}
