#include "cli/ManPage.h"

#include "cli/Options.h"
#include "workspace/UserInterface.h"

namespace {

// Text as roff shows it: backslashes escaped, dashes kept as minus signs and a line that would
// start with a control character protected.
std::string roff(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string versionNumber()
{
    const std::string about = kVersionText;
    return about.substr(about.rfind(' ') + 1);
}

} // namespace

std::string manPage()
{
    std::string page = ".TH PICTAVORN 1 \"\" \"Pictavorn " + versionNumber() + "\" \"User Commands\"\n";
    page += ".SH NAME\npictavorn \\- turn pictures into graphics for Commodore 8\\-bit computers\n";
    page += ".SH SYNOPSIS\n"
            ".B pictavorn\n[\\fIPICTURE\\fR]\n.br\n"
            ".B pictavorn convert\n\\fIINPUT OUTPUT\\fR [\\fIoptions\\fR]\n.br\n"
            ".B pictavorn convert\n\\fIINPUT\\fR... \\fB\\-o\\fR \\fIDIR\\fR [\\fIoptions\\fR] "
            "[\\fB\\-\\-jobs\\fR \\fIN\\fR]\n.br\n"
            ".B pictavorn run\n\\fISCRIPT\\fR|\\fB\\-\\fR\n.br\n"
            ".B pictavorn\n\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n";
    page += ".SH DESCRIPTION\n";
    page += roff("Pictavorn imports a picture (BMP, PGM, PPM, GIF, JPEG, PNG, WebP, TIFF and what else the "
                 "system's picture decoder reads), brings it to whole cells at the target's pixel aspect, "
                 "clusters its cells into a character set, limits every cell to 2, 3 or 4 colours of a video "
                 "chip (VIC-II, VIC-I, VDC; TED for display and dithering) and writes BMP, PPM and PGM files, "
                 "VIC-II pictures (Koala, Doodle, Graphic 3, Graphic 2/4 and their parts) and VDC pictures.");
    page += "\n.PP\n";
    page += roff("Without a command it opens its window, importing PICTURE when one is given. convert runs the "
                 "whole road from a picture to a file without a window; given --output-dir it converts "
                 "every INPUT into that folder, several at once. run drives the window's controls from a "
                 "script.");
    page += "\n";
    page += ".SH CONVERT OPTIONS\nOptions may also be written \\fB\\-\\-NAME=VALUE\\fR.\n";
    for (const ConvertOption& o : convertOptions()) {
        page += ".TP\n\\fB\\-\\-";
        page += roff(o.name);
        page += "\\fR";
        if (!o.argument.empty()) {
            page += " \\fI";
            page += roff(o.argument);
            page += "\\fR";
        }
        page += '\n';
        page += roff(o.description);
        if (!o.defaultText.empty()) {
            page += " [";
            page += roff(o.defaultText);
            page += ']';
        }
        page += '\n';
    }
    page += ".SH SCRIPTS\n.nf\n";
    page += roff(runHelpText());
    page += ".fi\n.SH FILES\n.TP\n\\fI<program folder>/../share/pictavorn/palettes/\\fR\n";
    page += roff("the bundled palettes (VICE palette files)");
    page += "\n.SH EXIT STATUS\n";
    page += roff("0 done; 1 a step failed, a picture of a batch failed or a script command reported an error; "
                 "2 bad options or a script that cannot run; 130 convert stopped by Ctrl-C.");
    page += "\n";
    return page;
}
