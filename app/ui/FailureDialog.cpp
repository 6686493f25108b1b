// The failure list: a heading, the reasons in a text box to read and copy, and OK.
#include "app/ui/FailureDialog.h"

#include "app/ui/UiStrings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 640;
constexpr int kHeight = 360;
}  // namespace

CFailureDialog::CFailureDialog(const QStringList& reasons, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("failures"));
    setWindowTitle(UiString(kIdsAppTitle));
    resize(kWidth, kHeight);
    auto* heading = new QLabel(reasons.size() == 1 ? QStringLiteral("One file was not converted:")
                                                   : QStringLiteral("%1 files were not converted:").arg(reasons.size()),
                               this);
    m_text->setReadOnly(true);
    // A reason is read whole, without scrolling sideways; a long path breaks where it must.
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setPlainText(reasons.join(QStringLiteral("\n\n")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
}

QString CFailureDialog::Text() const
{
    return m_text->toPlainText();
}
