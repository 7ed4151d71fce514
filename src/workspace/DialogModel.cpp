#include "workspace/DialogModel.h"

const DialogControl* DialogModel::find(int id) const
{
    for (const DialogControl& c : controls())
        if (c.id == id)
            return &c;
    return nullptr;
}

void DialogModel::moveFocus(int id)
{
    if (focus_ == id)
        return;
    const int left = focus_;
    focus_ = id;
    if (left)
        leave(left);
}
