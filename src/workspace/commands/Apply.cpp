// "Apply": one wavelet step of the work image, chosen in "Type".
#include "transform/Wavelet.h"
#include "workspace/Workspace.h"
#include "workspace/commands/Commands.h"

namespace {

// What a step says when the picture cannot be paired its way.
const char* oddSizeText(WaveletType type)
{
    switch (type) {
    case WaveletType::XLow:
    case WaveletType::YLow: return "Can't low-pass; not multiple of 2";
    case WaveletType::XYLow: return "Can't low; not multiple of 2 in both X and Y";
    case WaveletType::XHigh:
    case WaveletType::YHigh:
    case WaveletType::XYHigh: return "Can't high-pass; not multiple of 2";
    case WaveletType::XHighLow:
    case WaveletType::YHighLow: return "Can't twin-pass; not multiple of 2";
    case WaveletType::XMake:
    case WaveletType::YMake: break;
    }
    return "Can't integrate low-pass and high-pass; not multiple of 2";
}

} // namespace

CommandResult runApply(Workspace& ws)
{
    const int selection = ws.selection(ctl::WaveletType);
    if (selection < 0 || selection >= kWaveletTypeCount)
        return ws.stop("Unknown wavelet transform!");
    const WaveletType type = WaveletType(selection);
    Document& doc = ws.document();
    if (doc.fillEmptyWorkFromSource() != DocumentError::None)
        return CommandResult::stopped();
    const CYuvImage& work = doc.workImage();

    CYuvImage stepped;
    switch (applyWavelet(type, work, stepped)) {
    case WaveletResult::Ok: break;
    case WaveletResult::OddSize: return ws.stop(oddSizeText(type));
    case WaveletResult::OutOfMemory: return ws.stop("Out of memory?");
    case WaveletResult::UnknownType: return ws.stop("Unknown wavelet transform!");
    case WaveletResult::NoImage: return CommandResult::stopped();
    }
    if (doc.replaceWorkImage(stepped) != DocumentError::None) {
        ws.message("Out of memory?");
        return CommandResult::failed("Out of memory?");
    }
    ws.RenderWorkView();
    if (CommandResult realigned = ws.realignWork(); !realigned.done())
        return realigned;
    return CommandResult::ok();
}
