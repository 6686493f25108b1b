// A document window: one view of a list document inside the main frame's window area. The view
// fills the window.
#pragma once

#include <QMdiSubWindow>

class CCADENZORView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes ownership of view.
    explicit CChildFrame(CCADENZORView* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CCADENZORView* View() const { return m_view; }
    void UpdateTitle();

private:
    CCADENZORView* m_view;
};
