#include "cli/DialogRecords.h"

std::string controlLine(const ControlRecord& c)
{
    const bool highlighted = c.isDefault && c.enabled;
    return "[Control] " + std::to_string(c.id) + ' ' + (c.enabled ? '1' : '0') + (highlighted ? '1' : '0') +
           (c.visible ? '1' : '0') + ' ' + c.text;
}
