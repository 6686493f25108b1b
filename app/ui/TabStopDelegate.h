// Draws list rows of the form "text\tcolumn" with the part after the tab at one tab stop, the
// first part shortened to fit before it.
#pragma once

#include <QStyledItemDelegate>

class TabStopDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Pixels from the row's left edge.
    void SetTabStop(int pixels) { m_tabStop = pixels; }
    int TabStop() const { return m_tabStop; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A little air above and below each row, for reading.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_tabStop = 0;
};
