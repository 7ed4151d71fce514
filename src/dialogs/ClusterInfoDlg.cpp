/*
 * Shows one block of selectable text in a tool window; setReport() replaces caption and text
 * together, and reportText() reads back what the label holds.
 */
#include "dialogs/ClusterInfoDlg.h"

#include <QLabel>
#include <QVBoxLayout>

CClusterInfoDlg::CClusterInfoDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Cluster Analysis Data"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setWordWrap(true);
    // Room for the report's lines of statistics.
    const QFontMetrics fm(text_->font());
    text_->setMinimumSize(fm.horizontalAdvance(QLatin1Char('x')) * 64, fm.lineSpacing() * 8);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
}

void CClusterInfoDlg::setReport(const QString& caption, const QString& text)
{
    setWindowTitle(caption);
    // Line ends are stored as "\n" alone, so "a\r\nb" comes back from reportText() as "a\nb".
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setText(plain);
}

QString CClusterInfoDlg::reportText() const { return text_->text(); }
