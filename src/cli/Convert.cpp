#include "cli/Convert.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

#include "cli/ConsoleUi.h"
#include "cli/DiskInput.h"
#include "cli/ImageExport.h"
#include "cli/Interrupt.h"
#include "cli/Options.h"
#include "cli/ScriptRunner.h"
#include "cli/TemporaryFolder.h"
#include "image/PictureFile.h"
#include "output/FileWriter.h"
#include "output/VdcWriter.h"
#include "output/Vic2Writer.h"
#include "image/PalScreen.h"
#include "palette/BundledPalettes.h"
#include "palette/VicePalette.h"
#include "workspace/FileQuality.h"
#include "workspace/TextScreenWork.h"
#include "workspace/VdcSaveRules.h"
#include "workspace/Vic2SaveRules.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// More than any layout writes: a file read back that is larger is not the one written.
constexpr int64_t kMaxWrittenBytes = int64_t(16) << 20;

std::string unknownPaletteText(const std::string& name)
{
    std::string names;
    for (const std::string& n : bundledPaletteNames())
        names += (names.empty() ? "" : ", ") + n;
    return "no bundled palette \"" + name + "\"; the bundled palettes are: " + (names.empty() ? "none found" : names);
}

// The console of convert: a long command stops at its next step after Ctrl-C, and on a terminal
// work that has taken longer than a second shows one line of progress.
class ConvertConsole final : public ConsoleUi {
public:
    ConvertConsole(std::ostream& out, std::ostream& err, bool quiet, bool bar)
        : ConsoleUi(out, err, quiet), err_(err), bar_(bar), start_(Clock::now())
    {
    }

    // The command whose progress the line shows.
    void setStep(const char* name) { step_ = name; }
    // Takes the line off before anything else is printed.
    void clearLine()
    {
        if (shown_)
            err_ << "\r\033[K" << std::flush;
        shown_ = false;
    }

    bool progress(int done, int total) override
    {
        if (interrupted())
            return false;
        if (!bar_ || total <= 0)
            return true;
        const Clock::time_point now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || (shown_ && now - drawn_ < std::chrono::milliseconds(100)))
            return true;
        drawn_ = now;
        constexpr int kWidth = 30;
        const int filled = std::clamp(int(int64_t(done) * kWidth / total), 0, kWidth);
        const int percent = std::clamp(int(int64_t(done) * 100 / total), 0, 100);
        err_ << "\rpictavorn: " << step_ << " [" << std::string(size_t(filled), '#')
             << std::string(size_t(kWidth - filled), '-') << "] " << percent << "%\033[K" << std::flush;
        shown_ = true;
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    std::ostream& err_;
    const bool bar_;
    const Clock::time_point start_;
    Clock::time_point drawn_;
    const char* step_ = "";
    bool shown_ = false;
};

class Road {
public:
    Road(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder, bool bar)
        : o_(options), out_(out), err_(err), ui_(out, err, !options.verbose, bar && !options.verbose), ws_(ui_, decoder)
    {
        ui_.attach(&ws_);
        // Quiet, a step that fails is told in one line of its own (see step).
        ui_.setSilent(true);
        // Nothing of convert shows a view: drawing them would be work for nobody.
        ui_.setShowsViews(false);
    }

    int run();

private:
    // Runs a command with the parameters of the options; when it does not get done, says on
    // err what failed (the command's own words when it has them) and the road ends.
    // subject: the file a failure is about, put before the command's words unless they name it.
    bool step(int command, const CommandParams& params, const std::string& what, const std::string& subject = {});
    // The presenter of convert: a result not done is one line on err.
    bool accept(const CommandResult& result, const std::string& what, const std::string& subject = {});

    // What the layout needs of the imported picture (its size, when --size follows it), told
    // before Make and Color do their work.
    bool layoutFitsWork();
    bool loadPalette();
    std::optional<std::string> writePreview(const CYuvImage& work) const;
    bool savePalette();
    bool save();
    // The work image as a text screen of the glyphs of --charset, written as OUTPUT.
    bool saveTextScreen();
    // Make or Fast, Color, Dither, Save As and the report, as the options ask.
    bool runLayoutRoad();
    // The dumps, the preview and the palette written after the work is done.
    int finish();
    bool report();

    ImportParams importParams() const;
    bool takeDiskInput();
    Strengths strengths() const
    {
        return Strengths::ofPercent(o_.strengths[0], o_.strengths[1], o_.strengths[2]);
    }
    int perCell() const { return o_.colours ? o_.colours : kDefaultPerCell; }
    FontQuality fontQuality() const
    {
        return o_.fontQuality == 2 ? FontQuality::Best : o_.fontQuality == 1 ? FontQuality::High : FontQuality::Standard;
    }

    static constexpr int kDefaultPerCell = 2;   // "/Cell" as the window starts

    const ConvertOptions& o_;
    std::string importPath_;                     // the input, or its copy off a disk image
    std::optional<TemporaryFolder> diskFolder_;  // where that copy is
    std::ostream& out_;
    std::ostream& err_;
    ConvertConsole ui_;
    Workspace ws_;
    CommandResult last_;
};

bool Road::step(int command, const CommandParams& params, const std::string& what, const std::string& subject)
{
    if (interrupted()) {
        err_ << "pictavorn: convert: interrupted\n";
        return false;
    }
    const ControlSpec* button = findControl(command);
    ui_.setStep(button ? button->label : "");
    last_ = ws_.run(command, params);
    ui_.clearLine();
    return accept(last_, what, subject);
}

bool Road::accept(const CommandResult& result, const std::string& what, const std::string& subject)
{
    // Verbose, the console shows the result's words as the window would.
    if (o_.verbose)
        ui_.present(result);
    if (result.done())
        return true;
    if (interrupted()) {
        err_ << "pictavorn: convert: interrupted\n";
        return false;
    }
    // Quiet, the console has shown nothing: the command's words tell why it stopped.
    std::string why = o_.verbose ? std::string() : ConsoleUi::consoleText(result.message);
    if (!why.empty() && !subject.empty() && why.compare(0, subject.size() + 2, subject + ": ") != 0)
        why = subject + ": " + why;
    err_ << "pictavorn: convert: " << (why.empty() ? what : why) << '\n';
    return false;
}

bool Road::layoutFitsWork()
{
    const LayoutDescriptor& layout = layoutOf(*o_.format);
    if (!layout.write)
        return true;
    const Document& doc = ws_.document();
    const CAnalysisData& a = doc.workAnalysis();
    LayoutInput in = layoutInput(o_);
    takeGrid(in, a);
    in.pixelW = doc.workImage().width;
    in.pixelH = doc.workImage().height;
    const Requirement missing = checkLayout(layout, in);
    if (missing == Requirement::Met)
        return true;
    err_ << "pictavorn: convert: " << requirementText(layout, missing) << ": the work image is " << in.pixelW << "x"
         << in.pixelH << " pixels, " << in.columns << "x" << in.rows << " cells of " << in.cellW << "x" << in.cellH
         << '\n';
    return false;
}

// The chip's colours from the file; every problem the reader met is told on err, naming the
// file, and makes the road end.
bool Road::loadPalette()
{
    std::string path = o_.palettePath;
    // The format's own palette is the bundled one, and without it the chip keeps its tables.
    if (o_.paletteByDefault) {
        path = bundledPalettePath(o_.palettePath);
        if (path.empty())
            return true;
    } else if (isPaletteName(path) && !std::filesystem::exists(path)) {
        // A bundled name, unless a file of that name is here.
        path = bundledPalettePath(o_.palettePath);
        if (path.empty()) {
            err_ << "pictavorn: convert: --palette: " << unknownPaletteText(o_.palettePath) << '\n';
            return false;
        }
    }
    std::string bytes, error;
    if (const WholeRead read = readWholeFile(path, kVplMaxFileBytes, bytes, error, interrupted);
        read != WholeRead::Read) {
        if (read == WholeRead::Stopped)
            err_ << "pictavorn: convert: interrupted\n";
        else
            err_ << "pictavorn: convert: --palette: " << path << ": " << error << '\n';
        return false;
    }
    Document& doc = ws_.document();
    PaletteDraft draft(doc.currentChip());
    const VplReadResult result = readVicePalette(bytes, buildColorMatrix(kItu601Yr, kItu601Yb), draft.palette);
    // Whatever was read stays, as in the palette editor.
    doc.setChipColours(doc.currentChipId(), draft.colours);
    for (const VplProblem& problem : result.problems)
        err_ << "pictavorn: convert: --palette: " << path << ": " << problem.message << '\n';
    if (!result.problems.empty())
        return false;
    if (result.coloursSet == 0) {
        err_ << "pictavorn: convert: --palette: " << path << ": no colour lines\n";
        return false;
    }
    return true;
}

bool Road::savePalette()
{
    const std::string& path = o_.savePalettePath;
    const std::string text = writeVicePalette(ws_.document().currentChip(), buildColorMatrix(kItu601Yr, kItu601Yb));
    FileWriter writer;
    std::optional<FileError> error = writer.create(path);
    if (!error) {
        writer.putText(text);
        error = writer.commit();
    }
    if (error) {
        err_ << "pictavorn: convert: --save-palette: " << error->text << '\n';
        return false;
    }
    return true;
}

// "disk.d64:NAME": the file is copied off the image into a folder of its own and imported from
// there.
bool Road::takeDiskInput()
{
    importPath_ = o_.input;
    const std::optional<DiskInputName> onDisk = diskInputName(o_.input);
    if (!onDisk)
        return true;
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = readDiskInput(*onDisk, error);
    if (!bytes) {
        err_ << "pictavorn: convert: " << error << '\n';
        return false;
    }
    diskFolder_.emplace("pictavorn-input-");
    FileWriter file;
    const std::string copy = diskFolder_->path() + "/picture";
    std::optional<FileError> failed;
    if (diskFolder_->path().empty() || (failed = file.create(copy))) {
        err_ << "pictavorn: convert: " << o_.input << ": no room for the file off the disk image"
             << (failed ? ": " + failed->text : std::string()) << '\n';
        return false;
    }
    file.write(bytes->data(), bytes->size());
    if ((failed = file.commit())) {
        err_ << "pictavorn: convert: " << o_.input << ": " << failed->text << '\n';
        return false;
    }
    importPath_ = copy;
    return true;
}

ImportParams Road::importParams() const
{
    // The import settings as "Advanced..." names them, with the cell size and the pixel aspect
    // of their own options (the aspect read as its edit reads it).
    ImportParams params{importPath_, o_.import};
    const ImportSettings& start = ws_.document().importSettings();
    params.settings.cellWidth = o_.cellWidth > 0 ? o_.cellWidth : start.cellWidth;
    params.settings.cellHeight = o_.cellHeight > 0 ? o_.cellHeight : start.cellHeight;
    const double outPixel = std::atof(o_.outPixel.c_str());
    params.settings.outPixel = outPixel > 0 ? outPixel : start.outPixel;
    return params;
}

// Save As with the layout, load address and header of the options; a layout's choices left to
// its dialog are what the dialog would start with.
bool Road::save()
{
    const std::string notWritten = o_.output + " was not written";
    const Document& doc = ws_.document();
    SaveAsParams params;
    params.perCell = perCell();
    params.includeHeader = doc.saveSettings().includeHeader != 0;
    const SaveType saveType = *o_.format;
    const LayoutDescriptor& layout = layoutOf(saveType);
    const LayoutFamily family = layout.family;
    params.program = o_.program;
    params.border = o_.border;
    if (family == LayoutFamily::Vic2 && layout.radioPosition < 0) {
        // A layout of no dialog radio: its address as given, else its own.
        params.saveType = saveType;
        params.loadAddress = o_.loadAddress == kLoadAddressAsDialog ? layout.dialogAddress : o_.loadAddress;
        params.path = o_.output;
    } else if (family == LayoutFamily::Vic2) {
        Vic2SaveChoice c = vic2SaveStart(doc);
        if (!pickVic2Radio(c, vic2RadioOf(saveType)))
            return accept(CommandResult::cancelled(), notWritten);
        if (o_.loadAddress != kLoadAddressAsDialog) {
            tickVic2LoadAddress(c, o_.loadAddress >= 0);
            if (o_.loadAddress >= 0)
                editVic2LoadAddress(c, formatLoadAddress(o_.loadAddress));
        }
        if (!c.okEnabled)
            return accept(CommandResult::cancelled(), notWritten);
        takeVic2Save(c, params);
        params.path = o_.output;
    } else if (family == LayoutFamily::Vdc) {
        VdcSaveChoice c = vdcSaveStart(doc);
        if (!pickVdcRadio(c, vdcRadioOf(saveType)))
            return accept(CommandResult::cancelled(), notWritten);
        if (o_.vdcHeader >= 0)
            tickVdcHeader(c, o_.vdcHeader == 1);
        if (o_.loadAddress != kLoadAddressAsDialog) {
            tickVdcLoadAddress(c, o_.loadAddress >= 0);
            if (o_.loadAddress >= 0)
                editVdcLoadAddress(c, formatLoadAddress(o_.loadAddress));
        }
        if (!c.okEnabled)
            return accept(CommandResult::cancelled(), notWritten);
        takeVdcSave(c, params);
        params.path = o_.output;
    } else {
        if (!accept(rasterSaveParams(doc, family, o_.output, params), notWritten, o_.output))
            return false;
    }
    if (!step(ctl::SaveAs, params, notWritten, o_.output))
        return false;
    // A file written that cannot show the work image as it is says so, and the road goes on.
    if (!last_.note.empty())
        err_ << "pictavorn: convert: warning: " << ConsoleUi::consoleText(last_.note) << '\n';
    return true;
}

// The final work image as a picture: its pixels, or the PAL screen of them; displayed at the
// target's pixel aspect (the PAL screen's too), or one picture pixel per stored pixel.
std::optional<std::string> Road::writePreview(const CYuvImage& work) const
{
    const double outPixel = ws_.document().importSettings().outPixel;
    if (!o_.previewPal)
        return writeImagePicture(work, o_.previewPath, o_.previewStored ? 1.0 : outPixel);
    const int widen = hiresPerPixel(outPixel);
    const int hires = work.width * widen;
    // Wide pixels narrow to the PAL aspect across, tall ones stay as wide and heighten.
    const double aspect = outPixel / widen * kPalPixelAspect;
    const bool across = !o_.previewStored && outPixel >= 1;
    const int outWidth = o_.previewStored ? work.width : across ? std::max(1, int(std::lround(hires * aspect))) : hires;
    CYuvImage screen;
    if (!palScreen(work, widen, outWidth, screen))
        return std::string("the image is empty");
    return writeImagePicture(screen, o_.previewPath, o_.previewStored || across ? 1.0 : aspect);
}

bool Road::saveTextScreen()
{
    GlyphSet glyphs;
    TextScreen screen;
    std::string why = loadCharsetFile(o_.charsetPath, o_.charsetHalf, glyphs);
    if (why.empty())
        why = matchWorkToGlyphs(ws_.document(), glyphs, o_.textMode, screen);
    if (why.empty()) {
        if (o_.border >= 0)
            screen.border = uint8_t(o_.border);
        why = writeTextScreen(screen, o_.textOutput, o_.output);
    }
    if (why.empty())
        return true;
    err_ << "pictavorn: convert: --charset: " << why << '\n';
    return false;
}

// Error Info after the save, its quality lines measured on the file as written, read back.
bool Road::report()
{
    ErrorInfoReport report;
    ui_.setStep("Error Info");
    if (!accept(measureErrorInfo(ws_, ErrorInfoParams{perCell()}, report), "Error Info failed"))
        return false;
    // Verbose shows the report as the window would, of the work image in memory.
    if (o_.verbose)
        ui_.present(CommandResult::report(report.text(), "Error Info"));
    const SaveSettings& saved = ws_.document().saveSettings();
    // A program shows what its layout shows: that one is measured as the report makes it.
    if (o_.program) {
        report.quality = qualityReport(ws_.document(), saved.coloursPerCell, nullptr, saved.saveType, false, false);
    } else if (layoutOf(saved.saveType).write) {
        // Only a regular file is read back; what went to a pipe or a device is measured as
        // Save As wrote it.
        std::string bytes, error;
        if (readWholeFile(o_.output, kMaxWrittenBytes, bytes, error, interrupted) == WholeRead::Read) {
            const std::vector<uint8_t> file(bytes.begin(), bytes.end());
            report.quality = qualityReport(ws_.document(), saved.coloursPerCell, &file, saved.saveType,
                                           vic2::hasLoadAddress(saved.loadAddress), saved.includeHeader != 0);
        } else {
            report.quality = qualityReport(ws_.document(), saved.coloursPerCell);
        }
    }
    if (!o_.verbose)
        out_ << ConsoleUi::consoleText(report.text()) << '\n';
    return true;
}

int Road::run()
{
    ws_.initialise(kConsoleMonitor);
    // Nothing is taken back on the way to one file: no copies of the work are kept.
    ws_.document().setHistoryLimits(0, 0);

    // The chip of Color, Dither and Save As, as its list chooses it.
    ws_.chooseItem(ctl::Chip, o_.chip);
    if (!o_.palettePath.empty() && !loadPalette())
        return 1;
    if (!takeDiskInput())
        return 1;
    if (!step(ctl::Import, importParams(), o_.input + " could not be imported", o_.input))
        return 1;
    if (!step(ctl::Copy, NoParams{}, "Copy failed"))
        return 1;
    if (!o_.charsetPath.empty()) {
        if (!saveTextScreen())
            return 1;
    } else if (!layoutFitsWork()) {
        return 1;
    } else if (!runLayoutRoad()) {
        return 1;
    }
    return finish();
}

bool Road::runLayoutRoad()
{
    if (o_.clusters) {
        // A character set: the limits, "and Dither" and the font quality, then Make or Fast.
        const MakeParams make{o_.clusters, o_.newLimit, o_.fontDither,
                              fontQuality(), strengths()};
        if (!step(o_.fast ? ctl::Fast : ctl::Make, make, o_.fast ? "Fast failed" : "Make failed"))
            return false;
        // A layout of the glyphs shows each cell in its own colour over shared ones: the work
        // image becomes what its file shows.
        const LayoutDescriptor& layout = layoutOf(*o_.format);
        if (keepsFont(o_) && layout.glyphsFromFont)
            limitWorkToGlyphs(ws_.document(), layout.maxGlyphs > 0                  ? layout.maxGlyphs
                                              : layout.family == LayoutFamily::Vdc ? vdc::kMaxGlyphs
                                                                                   : vic2::kMaxGlyphs);
    }
    ColorParams color{o_.colours,          strengths(),           o_.background, o_.bestColour,
                      DitherMode(o_.ditherMode), LineMode(o_.lineMode), FliBug(o_.fliBug)};
    // A screen of one colour pair shows only the pair every cell is limited to.
    color.screenPair = defaultsFor(layoutOf(*o_.format), false).screenPair;
    color.palScreen = o_.palTarget;
    color.threads = o_.jobs;
    if (o_.colours && !keepsFont(o_) && !step(ctl::Color, color, "Color failed"))
        return false;
    if (o_.dither && !step(ctl::Dither, DitherParams{strengths()}, "Dither failed"))
        return false;
    if (!save())
        return false;
    return !o_.report || report();
}

int Road::finish()
{
    const CYuvImage& work = ws_.document().workImage();
    if (!o_.dumpFontPath.empty())
        if (auto error = writeYuvDump(ws_.document().clusterSet().fontImage, o_.dumpFontPath)) {
            err_ << "pictavorn: convert: --dump-font: " << *error << '\n';
            return 1;
        }
    if (!o_.dumpPath.empty())
        if (auto error = writeYuvDump(work, o_.dumpPath)) {
            err_ << "pictavorn: convert: --dump: " << *error << '\n';
            return 1;
        }
    if (!o_.previewPath.empty())
        if (auto error = writePreview(work)) {
            err_ << "pictavorn: convert: --preview: " << *error << '\n';
            return 1;
        }
    if (!o_.savePalettePath.empty() && !savePalette())
        return 1;
    ws_.close();
    return 0;
}

} // namespace

int runConvert(const ConvertOptions& options, std::ostream& out, std::ostream& err, PictureDecoder* decoder,
               bool terminalProgress)
{
    Road road(options, out, err, decoder, terminalProgress);
    const int status = road.run();
    // A stop that came too late to matter leaves the work done; one that stopped it says so.
    return status != 0 && interrupted() ? 130 : status;
}
