#include "workspace/Command.h"

#include "workspace/Controls.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

bool alwaysAvailable(const Workspace&) { return true; }

const std::vector<Command>& commandTable()
{
    // A button without a row here is not built yet: the window disables it.
    static const std::vector<Command> table = {
        {ctl::Browse, alwaysAvailable, runBrowse},
        {ctl::Import, alwaysAvailable, runImport},
        {ctl::Advanced, advancedAvailable, runAdvanced},
        {ctl::Exchange, alwaysAvailable, runExchange},
        {ctl::New, alwaysAvailable, runNew},
        {ctl::Copy, alwaysAvailable, runCopy},
        {ctl::Big, alwaysAvailable, runBig},
        {ctl::EditPalette, alwaysAvailable, runEditPalette},
        {ctl::Dither, alwaysAvailable, runDither},
        {ctl::Color, alwaysAvailable, runColor},
        {ctl::FindExtreme, alwaysAvailable, runFindExtreme},
        {ctl::FindCenter, alwaysAvailable, runFindCenter},
        {ctl::PreCenter, alwaysAvailable, runPreCenter},
        {ctl::MatchAll, alwaysAvailable, runMatchAll},
        {ctl::Split, alwaysAvailable, runSplit},
        {ctl::ViewFont, alwaysAvailable, runViewFont},
        {ctl::BuildImage, alwaysAvailable, runBuildImage},
        {ctl::SaveFont, alwaysAvailable, runSaveFont},
        {ctl::ClearFont, alwaysAvailable, runClearFont},
        {ctl::Old, alwaysAvailable, runOldFont},
        {ctl::Make, alwaysAvailable, runMake},
        {ctl::Fast, alwaysAvailable, runFast},
        {ctl::SelectAllInList, alwaysAvailable, runSelectAllInList},
        {ctl::ClearList, alwaysAvailable, runClearList},
        {ctl::Apply, alwaysAvailable, runApply},
        {ctl::ErrorInfo, alwaysAvailable, runErrorInfo},
        {ctl::SaveAs, alwaysAvailable, runSaveAs},
    };
    return table;
}

const Command* findCommand(int id)
{
    for (const Command& command : commandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}
