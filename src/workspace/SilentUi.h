#pragma once
// A front end that shows nothing and takes every default: the benchmarks and the fuzzers drive
// the workspace through it.

#include <string>

#include "workspace/DialogModel.h"
#include "workspace/UserInterface.h"

struct SilentUi : UserInterface {
    bool views = true;   // false: the workspace renders no views

    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
    void present(const CommandResult&) override {}
    Answer ask(const std::string&, const std::string&, Buttons, MessageIcon, Answer a) override { return a; }
    void controlChanged(int) override {}
    void showView(ViewId, const Raster&) override {}
    bool showsViews() const override { return views; }
    void clusterListChanged() override {}
    void setClusterWindowVisible(bool) override {}
    void setClusterReport(const std::string&, const std::string&) override {}
    void beep(int, int) override {}
    void trace(const std::string&) override {}
    bool progress(int, int) override { return true; }
    bool chooseFile(const FileDialogRequest&, std::string&) override { return false; }
    DialogEnd runDialog(DialogModel&) override { return DialogEnd::Cancelled; }
    bool runsDialogs() const override { return false; }
};
