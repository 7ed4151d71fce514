#include "dialogs/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "workspace/UserInterface.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Pictavorn"));

    icon_ = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) * 3 / 2;
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        icon_->setPixmap(appIcon.pixmap(side, side));
    icon_->setFixedSize(side, side);

    version_ = new QLabel(QString::fromUtf8(kVersionText), this);
    QFont bigger = version_->font();
    bigger.setBold(true);
    version_->setFont(bigger);

    about_ = new QLabel(QStringLiteral("%1 %2 Runs on Qt %3.")
                            .arg(QString::fromUtf8(kPurposeText), QString::fromUtf8(kLicenceText),
                                 QString::fromLatin1(qVersion())),
                        this);
    about_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->addWidget(icon_, 0, 0, Qt::AlignTop);
    grid->addWidget(version_, 0, 1, Qt::AlignVCenter);
    grid->addWidget(about_, 1, 0, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
