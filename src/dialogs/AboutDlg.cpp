#include "dialogs/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "workspace/AboutDialog.h"

CAboutDlg::CAboutDlg(DialogModel& model, QWidget* parent) : CModelDlg(model, ButtonRow::Box, parent)
{
    icon_ = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) * 3 / 2;
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        icon_->setPixmap(appIcon.pixmap(side, side));
    icon_->setFixedSize(side, side);

    QFont bigger = versionLabel()->font();
    bigger.setBold(true);
    versionLabel()->setFont(bigger);
    aboutLabel()->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->addWidget(icon_, 0, 0, Qt::AlignTop);
    grid->addWidget(versionLabel(), 0, 1, Qt::AlignVCenter);
    grid->addWidget(aboutLabel(), 1, 0, 1, 2);
    grid->addWidget(buttonBox(), 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    start();
}

QLabel* CAboutDlg::versionLabel() const { return controlAs<QLabel>(aboutctl::Version); }
QLabel* CAboutDlg::aboutLabel() const { return controlAs<QLabel>(aboutctl::About); }

QString CAboutDlg::textOf(const DialogControl& c) const
{
    const QString text = CModelDlg::textOf(c);
    if (c.id != aboutctl::About)
        return text;
    return QStringLiteral("%1 Runs on Qt %2.").arg(text, QString::fromLatin1(qVersion()));
}
