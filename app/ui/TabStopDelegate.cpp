// Row painting with a tab stop.
#include "TabStopDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kTextMargin = 3;  // pixels between a column's edge and its text
constexpr int kRowPadding = 3;  // pixels added to a row's height
}  // namespace

QSize TabStopDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index) + QSize(0, kRowPadding);
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QString text = background.text;
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    int tab = text.lastIndexOf(QLatin1Char('\t'));
    QString first = tab < 0 ? text : text.left(tab);
    QString second = tab < 0 ? QString() : text.mid(tab + 1);

    painter->save();
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    QPalette::ColorRole role = (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(option.palette.color(group, role));
    painter->setFont(background.font);
    QRect row = option.rect;
    QRect firstColumn(row.left() + kTextMargin, row.top(), m_tabStop - 2 * kTextMargin, row.height());
    // The end of a path names the file, so a path too long loses its beginning.
    QString shown = option.fontMetrics.elidedText(first, Qt::ElideLeft, firstColumn.width());
    painter->drawText(firstColumn, Qt::AlignLeft | Qt::AlignVCenter, shown);
    QRect secondColumn(row.left() + m_tabStop, row.top(), row.right() - row.left() - m_tabStop, row.height());
    painter->drawText(secondColumn, Qt::AlignLeft | Qt::AlignVCenter, second);
    painter->restore();
}
