#include "dialogs/SaveDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"

CSaveDlg::CSaveDlg(DialogModel& model, QWidget* parent) : CModelDlg(model, ButtonRow::Box, parent)
{
    auto* layout = new QVBoxLayout(this);
    for (int id : model.placement()) {
        if (id == kLoadAddressControl || id == kDialogOk || id == kDialogCancel || !control(id))
            continue;
        if (id != kIncludeLoadAddressControl) {
            layout->addWidget(control(id));
            continue;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(control(kIncludeLoadAddressControl));
        row->addWidget(control(kLoadAddressControl));
        layout->addLayout(row);
    }
    layout->addWidget(buttonBox());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    start();
}

QRadioButton* CSaveDlg::radio(int index) const
{
    const std::vector<int> order = model().placement();
    return index >= 0 && index < int(order.size()) ? qobject_cast<QRadioButton*>(control(order[size_t(index)]))
                                                  : nullptr;
}

QCheckBox* CSaveDlg::includeHeader() const { return controlAs<QCheckBox>(kIncludeHeaderControl); }
QCheckBox* CSaveDlg::includeAddress() const { return controlAs<QCheckBox>(kIncludeLoadAddressControl); }
QLineEdit* CSaveDlg::address() const { return controlAs<QLineEdit>(kLoadAddressControl); }
QPushButton* CSaveDlg::okButton() const { return controlAs<QPushButton>(kDialogOk); }
