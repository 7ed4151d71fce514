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

CommandResult runApply(Workspace& ws, const ApplyParams& params)
{
    const int selection = params.waveletType;
    if (selection < 0 || selection >= kWaveletTypeCount)
        return CommandResult::stopped("Unknown wavelet transform!");
    const WaveletType type = WaveletType(selection);
    Document& doc = ws.document();
    if (doc.fillEmptyWorkFromSource() != DocumentError::None)
        return CommandResult::nothing();
    const CYuvImage& work = doc.workImage();

    CYuvImage stepped;
    switch (applyWavelet(type, work, stepped)) {
    case WaveletResult::Ok: break;
    case WaveletResult::OddSize: return CommandResult::stopped(oddSizeText(type));
    case WaveletResult::OutOfMemory: return CommandResult::stopped("Out of memory?");
    case WaveletResult::UnknownType: return CommandResult::stopped("Unknown wavelet transform!");
    case WaveletResult::NoImage: return CommandResult::nothing();
    }
    if (doc.replaceWorkImage(stepped) != DocumentError::None)
        return CommandResult::failed("Out of memory?");
    ws.RenderWorkView();
    if (CommandResult realigned = ws.realignWork(); !realigned.done())
        return realigned;
    return CommandResult::ok();
}
