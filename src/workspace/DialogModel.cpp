#include "workspace/DialogModel.h"

#include <charconv>

const DialogControl* DialogModel::find(int id) const
{
    for (const DialogControl& c : controls())
        if (c.id == id)
            return &c;
    return nullptr;
}

int DialogModel::controlByName(const std::string& name) const
{
    int id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    if (error == std::errc() && end == name.data() + name.size())
        return find(id) ? id : 0;
    int found = 0;
    for (const DialogControl& c : controls()) {
        if (c.label.empty())
            continue;
        if (!c.group.empty() && name == c.group + ' ' + c.label)
            return c.id;
        if (name == c.label && !found)
            found = c.id;
    }
    return found;
}
