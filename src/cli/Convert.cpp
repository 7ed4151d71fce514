#include "cli/Convert.h"

#include <functional>
#include <ostream>

#include "cli/ConsoleUi.h"
#include "cli/ImageExport.h"
#include "cli/Options.h"
#include "cli/ScriptRunner.h"
#include "workspace/Workspace.h"

namespace {

class Road {
public:
    Road(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder)
        : o_(options), out_(out), err_(err), ui_(out, err, !options.verbose), ws_(ui_, decoder)
    {
        ui_.attach(&ws_);
    }

    int run();

private:
    // Runs one command; when it reports an error or done() is false afterwards, its messages go
    // to err with what failed, and the road ends.
    bool step(const char* what, const std::function<void()>& command, const std::function<bool()>& done);
    void type(int id, const std::string& text)
    {
        ws_.typeText(id, text);
        ws_.leaveControl(id);
    }

    const ConvertOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    ConsoleUi ui_;
    Workspace ws_;
};

bool Road::step(const char* what, const std::function<void()>& command, const std::function<bool()>& done)
{
    const size_t before = ui_.messages().size();
    const bool errorBefore = ui_.errorReported();
    command();
    if (done() && ui_.errorReported() == errorBefore)
        return true;
    // Problems were printed as they came; the other messages of the step tell why it stopped.
    if (!o_.verbose)
        for (size_t i = before; i < ui_.messages().size(); ++i) {
            const ConsoleUi::Message& m = ui_.messages()[i];
            if (m.icon != MessageIcon::Error && m.icon != MessageIcon::Warning)
                err_ << '[' << m.caption << "] " << ConsoleUi::consoleText(m.text) << '\n';
        }
    err_ << "pictavorn: convert: " << what << '\n';
    return false;
}

int Road::run()
{
    ws_.initialise(kConsoleMonitor);

    // The window's settings, in the order a person would make them: cells before the size, so
    // that the size in cells is the one asked for.
    ws_.chooseItem(ctl::Chip, o_.chip);
    type(ctl::CellX, std::to_string(o_.cellWidth));
    type(ctl::CellY, std::to_string(o_.cellHeight));
    type(ctl::OutPixel, o_.outPixel);
    ImportSettings& s = ws_.importSettings;
    const ImportSettings& a = o_.import;
    s.cropLeft = a.cropLeft;
    s.cropRight = a.cropRight;
    s.cropTop = a.cropTop;
    s.cropBottom = a.cropBottom;
    s.outCols = a.outCols;
    s.outRows = a.outRows;
    s.forceGrey = a.forceGrey;
    s.lumaScale = a.lumaScale;
    s.lumaBias = a.lumaBias;
    s.lumaMin = a.lumaMin;
    s.lumaMax = a.lumaMax;
    s.chromaScale = a.chromaScale;
    s.chromaBias = a.chromaBias;
    s.hueBias = a.hueBias;
    s.chromaClipMin = a.chromaClipMin;
    s.chromaClipLumaMin = a.chromaClipLumaMin;
    type(ctl::StrengthY, std::to_string(o_.strengths[0]));
    type(ctl::StrengthU, std::to_string(o_.strengths[1]));
    type(ctl::StrengthV, std::to_string(o_.strengths[2]));
    if (o_.colours)
        type(ctl::PerCell, std::to_string(o_.colours));
    type(ctl::File, o_.input);

    const std::string failedImport = o_.input + " could not be imported";
    if (!step(failedImport.c_str(), [&] { ws_.press(ctl::Import); },
              [&] { return ws_.sourceImage.valid && Workspace::analysisComplete(ws_.sourceAnalysis); }))
        return 1;
    if (!step("Copy failed", [&] { ws_.press(ctl::Copy); },
              [&] { return ws_.workImage.valid && Workspace::analysisComplete(ws_.workAnalysis); }))
        return 1;
    if (o_.colours && !step("Color failed", [&] { ws_.press(ctl::Color); }, [&] { return ws_.workAnalysis.state >= 4; }))
        return 1;
    if (o_.dither && !step("Dither failed", [&] { ws_.press(ctl::Dither); },
                           [&] { return ws_.workImage.valid && Workspace::analysisComplete(ws_.workAnalysis); }))
        return 1;
    if (o_.report) {
        size_t before = 0;
        const ConsoleUi::Message* report = nullptr;
        auto find = [&] {
            for (size_t i = ui_.messages().size(); i > before; --i)
                if (ui_.messages()[i - 1].caption == "Error Info")
                    report = &ui_.messages()[i - 1];
            return report != nullptr;
        };
        if (!step("Error Info failed", [&] { before = ui_.messages().size(); ws_.press(ctl::ErrorInfo); }, find))
            return 1;
        if (!o_.verbose)   // verbose has printed it as a message already
            out_ << ConsoleUi::consoleText(report->text) << '\n';
    }

    const bool grey = o_.format == OutputFormat::Bmp8 || o_.format == OutputFormat::Pgm;
    const int filesAsked = ui_.fileRequests();
    const std::string failedSave = o_.output + " was not written";
    if (!step(failedSave.c_str(),
              [&] {
                  ui_.queueSaveKind(grey ? SaveKindGrey : SaveKind24Bit);
                  ui_.queueFile(o_.output);
                  ws_.press(ctl::SaveAs);
                  ui_.dropDialogAnswers();
              },
              [&] { return ui_.fileRequests() > filesAsked && ws_.saveSettings.path == o_.output; }))
        return 1;

    if (!o_.dumpPath.empty())
        if (auto error = writeYuvDump(ws_.workImage, o_.dumpPath)) {
            err_ << "pictavorn: convert: --dump: " << *error << '\n';
            return 1;
        }
    if (!o_.previewPath.empty())
        if (auto error = writeImagePicture(ws_.workImage, o_.previewPath)) {
            err_ << "pictavorn: convert: --preview: " << *error << '\n';
            return 1;
        }
    ws_.close();
    return 0;
}

} // namespace

int runConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder)
{
    Road road(options, out, err, decoder);
    return road.run();
}
