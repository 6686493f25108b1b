// The prefix dialog, laid out in dialog units.
#include "app/ui/PrefixDialog.h"

#include "app/model/DriverFileNames.h"
#include "app/ui/DialogUnits.h"
#include "app/ui/PathText.h"
#include "app/ui/ResourceIds.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kWidth = 186;
constexpr int kHeight = 92;  // with a line below the edit box for the folder of the songs
constexpr int kPromptHeight = 29;
// A prompt with a long path may grow down to just above the edit box rather than be cut.
constexpr int kPromptMaxHeight = 42;
}  // namespace

CPrefixDialog::CPrefixDialog(QWidget* parent)
    : QDialog(parent),
      m_prompt(new QLabel(this)),
      m_prefix(new QLineEdit(this)),
      m_folder(new QLabel(this)),
      m_ok(new QPushButton(tr("OK"), this)),
      m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QString::number(kIddPrefixDialog));
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    DialogUnits units(font());
    setFixedSize(units.Size(kWidth, kHeight));

    m_prompt->setObjectName(QString::number(kIdcPrefixPrompt));
    m_prompt->setTextFormat(Qt::PlainText);  // '&' shows as itself
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_prompt->setGeometry(units.Rect(7, 7, 119, kPromptHeight));

    m_prefix->setObjectName(QString::number(kIdcPrefixEdit));
    m_prefix->setGeometry(units.Rect(14, 52, 156, 13));

    m_folder->setObjectName(QString::number(kIdcPrefixFolder));
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setGeometry(units.Rect(14, 69, 165, 18));
    m_folder->setWordWrap(true);
    connect(m_prefix, &QLineEdit::textChanged, this, [this] { m_folder->setText(FolderText()); });

    m_ok->setObjectName(QString::number(kIdOk));
    m_ok->setDefault(true);
    m_ok->setGeometry(units.Rect(129, 7, 50, 14));
    m_cancel->setObjectName(QString::number(kIdCancel));
    m_cancel->setGeometry(units.Rect(129, 24, 50, 14));

    // The edit box first, so that it has the focus; the prompt takes none.
    setTabOrder(m_prefix, m_ok);
    setTabOrder(m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &CPrefixDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CPrefixDialog::reject);
}

void CPrefixDialog::showEvent(QShowEvent* event)
{
    m_prompt->setText(m_strPrompt);
    DialogUnits units(font());
    int needed = m_prompt->heightForWidth(m_prompt->width());
    m_prompt->resize(m_prompt->width(), std::clamp(needed, units.Y(kPromptHeight), units.Y(kPromptMaxHeight)));
    m_prefix->setText(m_strPrefix);
    m_folder->setText(FolderText());
    m_prefix->selectAll();
    m_prefix->setFocus();
    QDialog::showEvent(event);
}

void CPrefixDialog::accept()
{
    m_strPrefix = m_prefix->text();
    QDialog::accept();
}

QString CPrefixDialog::FolderText() const
{
    const QString prefix = FromStdString(PrefixBesideSource(ToStdString(m_strSource), ToStdString(m_prefix->text())));
    if (prefix.isEmpty())
        return QString();
    // The prefix's last part names the files; what comes before it is their folder.
    return QStringLiteral("Song files go to: ") + QFileInfo(prefix + QLatin1Char('1')).absolutePath();
}
