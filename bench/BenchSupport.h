#pragma once
// What the benchmarks share: a front end that shows nothing and takes every default.

#include <string>

#include "image/ImportSettings.h"
#include "workspace/UserInterface.h"

struct SilentUi : UserInterface {
    void showMessage(const std::string&, const std::string&, MessageIcon) override {}
    Answer ask(const std::string&, const std::string&, Buttons, MessageIcon, Answer a) override { return a; }
    void controlChanged(int) override {}
    void showView(ViewId, const Raster&) override {}
    void clusterListChanged() override {}
    void setClusterWindowVisible(bool) override {}
    void setClusterReport(const std::string&, const std::string&) override {}
    void beep(int, int) override {}
    void trace(const std::string&) override {}
    bool progress(int, int) override { return true; }
    bool chooseFile(const FileDialogRequest&, std::string&) override { return false; }
    int chooseSaveKind(bool, bool, int) override { return kSaveKindCancelled; }
    void showBigView(const CYuvImage&, float, float) override {}
    bool canEditImportSettings() const override { return false; }
    bool editImportSettings(ImportSettings&) override { return false; }
    void showAbout() override {}
};
