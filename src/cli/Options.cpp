#include "cli/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "image/YuvImage.h"

bool parseInteger(const std::string& text, long long& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

bool parseDecimal(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    return ec == std::errc() && end == last && std::isfinite(value);
}

bool parsePair(const std::string& text, long long& a, long long& b)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return parseInteger(text.substr(0, x), a) && parseInteger(text.substr(x + 1), b) && a >= 0 && b >= 0;
}

bool parseList(const std::string& text, int count, std::vector<long long>& values)
{
    values.clear();
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const size_t comma = text.find(',', start);
        const bool last = i == count - 1;
        if (last != (comma == std::string::npos))
            return false;
        long long v = 0;
        if (!parseInteger(text.substr(start, last ? std::string::npos : comma - start), v))
            return false;
        values.push_back(v);
        start = comma + 1;
    }
    return true;
}

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A decimal in [low, high): the ranges of the colour-filter panel.
bool decimalIn(const std::string& value, double low, double high, const char* range, double& out, std::string& error)
{
    double v = 0;
    if (!parseDecimal(value, v)) {
        error = quoted(value) + " is not a number";
        return false;
    }
    if (!(v >= low && v < high)) {
        error = value + " is out of range (" + range + ")";
        return false;
    }
    out = v;
    return true;
}

bool byteIn(const std::string& value, uint8_t& out, std::string& error)
{
    long long v = 0;
    if (!parseInteger(value, v)) {
        error = quoted(value) + " is not a whole number";
        return false;
    }
    if (v < 0 || v > 255) {
        error = value + " is out of range (0..255)";
        return false;
    }
    out = uint8_t(v);
    return true;
}

bool applyCrop(ImportSettings& s, const std::string& value, std::string& error)
{
    std::vector<long long> v;
    if (!parseList(value, 4, v)) {
        error = quoted(value) + " is not L,R,T,B (four whole numbers)";
        return false;
    }
    for (long long x : v)
        if (x < 0 || x > 1000000000) {
            error = value + " is out of range (each 0 or more)";
            return false;
        }
    s.cropLeft = int32_t(v[0]);
    s.cropRight = int32_t(v[1]);
    s.cropTop = int32_t(v[2]);
    s.cropBottom = int32_t(v[3]);
    return true;
}

bool applySize(ImportSettings& s, const std::string& value, std::string& error)
{
    long long cols = 0, rows = 0;
    if (!parsePair(value, cols, rows)) {
        error = quoted(value) + " is not COLSxROWS (two whole numbers)";
        return false;
    }
    // A cell is at least one pixel, and an image at most kMaxSide pixels.
    if (cols > CYuvImage::kMaxSide || rows > CYuvImage::kMaxSide) {
        error = value + " is out of range (0..2048 cells each)";
        return false;
    }
    s.outCols = int32_t(cols);
    s.outRows = int32_t(rows);
    return true;
}

bool applyGrey(ImportSettings& s, const std::string& value, std::string& error)
{
    if (value != "on" && value != "off") {
        error = quoted(value) + " is not on or off";
        return false;
    }
    s.forceGrey = value == "on" ? 1 : 0;
    return true;
}

bool applyLumaScale(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, 0, 2, "0 <= F < 2", s.lumaScale, e);
}
bool applyLumaBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -128, 128, "-128 <= F < 128", s.lumaBias, e);
}
bool applyChromaScale(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, 0, 2, "0 <= F < 2", s.chromaScale, e);
}
bool applyChromaBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -128, 128, "-128 <= F < 128", s.chromaBias, e);
}
bool applyHueBias(ImportSettings& s, const std::string& v, std::string& e)
{
    return decimalIn(v, -180, 180, "-180 <= DEG < 180", s.hueBias, e);
}
// As in the colour filter: "Min" never ends above "Max", whichever was edited last.
bool applyLumaMin(ImportSettings& s, const std::string& v, std::string& e)
{
    if (!byteIn(v, s.lumaMin, e))
        return false;
    if (s.lumaMax < s.lumaMin)
        s.lumaMax = s.lumaMin;
    return true;
}
bool applyLumaMax(ImportSettings& s, const std::string& v, std::string& e)
{
    if (!byteIn(v, s.lumaMax, e))
        return false;
    if (s.lumaMin > s.lumaMax)
        s.lumaMin = s.lumaMax;
    return true;
}
bool applyChromaClipMin(ImportSettings& s, const std::string& v, std::string& e) { return byteIn(v, s.chromaClipMin, e); }
bool applyChromaClipLumaMin(ImportSettings& s, const std::string& v, std::string& e)
{
    return byteIn(v, s.chromaClipLumaMin, e);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower((unsigned char)c));
    return s;
}

const char* formatExtension(OutputFormat f)
{
    switch (f) {
    case OutputFormat::Bmp24:
    case OutputFormat::Bmp8: return "bmp";
    case OutputFormat::Ppm: return "ppm";
    case OutputFormat::Pgm: return "pgm";
    case OutputFormat::None: break;
    }
    return "";
}

bool pictureExtension(const std::string& path)
{
    const std::string ext = fileExtension(path);
    return ext == "png" || ext == "ppm" || ext == "bmp";
}

} // namespace

const std::vector<ImportOption>& importOptions()
{
    static const std::vector<ImportOption> table = {
        {"crop", "L,R,T,B", "pixels cut from the left, right, top and bottom before scaling",
         "0,0,0,0", applyCrop},
        {"size", "COLSxROWS", "output size in cells, 0 or 3 and more each (0 follows the picture)", "0x0", applySize},
        {"grey", "", "import without colour", "off", applyGrey},
        {"luma-scale", "F", "luma is multiplied by F (0 <= F < 2)", "1.0", applyLumaScale},
        {"luma-bias", "F", "added to the scaled luma (-128 <= F < 128)", "0", applyLumaBias},
        {"luma-min", "N", "a luma below N becomes 0 (0..255)", "0", applyLumaMin},
        {"luma-max", "N", "a luma above N becomes N (0..255)", "255", applyLumaMax},
        {"chroma-scale", "F", "chroma is multiplied by F (0 <= F < 2)", "1.0", applyChromaScale},
        {"chroma-bias", "F", "added to the scaled chroma (-128 <= F < 128)", "0", applyChromaBias},
        {"hue-bias", "DEG", "degrees added to every hue (-180 <= DEG < 180)", "0", applyHueBias},
        {"chroma-clip-min", "N", "a pixel whose chroma is below N becomes grey (0..255)", "0", applyChromaClipMin},
        {"chroma-clip-luma-min", "N", "a pixel whose luma is below N becomes grey (0..255)", "0",
         applyChromaClipLumaMin},
    };
    return table;
}

const ImportOption* findImportOption(const std::string& name)
{
    for (const ImportOption& o : importOptions())
        if (name == o.name)
            return &o;
    return nullptr;
}

OutputFormat outputFormatByName(const std::string& name)
{
    const std::string n = lower(name);
    if (n == "bmp")
        return OutputFormat::Bmp24;
    if (n == "bmp8")
        return OutputFormat::Bmp8;
    if (n == "ppm")
        return OutputFormat::Ppm;
    if (n == "pgm")
        return OutputFormat::Pgm;
    return OutputFormat::None;
}

OutputFormat outputFormatByExtension(const std::string& path)
{
    const std::string ext = fileExtension(path);
    if (ext == "bmp")
        return OutputFormat::Bmp24;
    if (ext == "ppm")
        return OutputFormat::Ppm;
    if (ext == "pgm")
        return OutputFormat::Pgm;
    return OutputFormat::None;
}

int chipPosition(const std::string& name)
{
    static const char* names[] = {"ted", "vdc", "vic-i", "vic-ii"};
    const std::string n = lower(name);
    for (int i = 0; i < 4; ++i)
        if (n == names[i])
            return i;
    return -1;
}

bool parseConvertArguments(const std::vector<std::string>& args, ConvertOptions& o, std::string& error)
{
    std::vector<std::string> positional;
    int lumaMinGiven = -1, lumaMaxGiven = -1;   // as given, before Min and Max adjust each other
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            positional.insert(positional.end(), args.begin() + std::ptrdiff_t(i) + 1, args.end());
            break;
        }
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::string value;
        bool hasValue = false;
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
            hasValue = true;
        }
        const std::string option = "--" + name;

        // Flags.
        bool* flag = name == "dither" ? &o.dither
                     : name == "report" ? &o.report
                     : name == "verbose" ? &o.verbose
                     : name == "help" ? &o.help
                                        : nullptr;
        if (flag || name == "grey") {
            if (hasValue) {
                error = option + " takes no value";
                return false;
            }
            if (flag)
                *flag = true;
            else
                o.import.forceGrey = 1;
            continue;
        }

        const ImportOption* importOption = findImportOption(name);
        static const char* const valued[] = {"cell", "out-pixel", "format", "chip", "colours",
                                             "strengths", "dump", "preview"};
        bool known = importOption != nullptr;
        for (const char* v : valued)
            known = known || name == v;
        if (!known) {
            error = "unknown option " + option;
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return false;
            }
            value = args[++i];
        }

        if (importOption) {
            std::string why;
            if (!importOption->apply(o.import, value, why)) {
                error = option + ": " + why;
                return false;
            }
            if (name == "luma-min")
                lumaMinGiven = o.import.lumaMin;
            if (name == "luma-max")
                lumaMaxGiven = o.import.lumaMax;
        } else if (name == "cell") {
            long long w = 0, h = 0;
            if (!parsePair(value, w, h)) {
                error = option + ": " + quoted(value) + " is not WxH (two whole numbers)";
                return false;
            }
            if (w < 1 || h < 1 || w * h > 256) {
                error = option + ": " + value + " is out of range (W, H at least 1, W*H at most 256)";
                return false;
            }
            o.cellWidth = int(w);
            o.cellHeight = int(h);
        } else if (name == "out-pixel") {
            double r = 0;
            if (!parseDecimal(value, r) || !(r > 0)) {
                error = option + ": " + quoted(value) + " is not a number above 0";
                return false;
            }
            o.outPixel = value;
        } else if (name == "format") {
            o.format = outputFormatByName(value);
            if (o.format == OutputFormat::None) {
                error = option + ": unknown format " + quoted(value) + " (bmp, bmp8, ppm or pgm)";
                return false;
            }
        } else if (name == "chip") {
            o.chip = chipPosition(value);
            if (o.chip < 0) {
                error = option + ": unknown chip " + quoted(value) + " (TED, VDC, VIC-I or VIC-II)";
                return false;
            }
        } else if (name == "colours") {
            long long n = 0;
            if (!parseInteger(value, n) || n < 2 || n > 4) {
                error = option + ": " + quoted(value) + " is out of range (2, 3 or 4 colours per cell)";
                return false;
            }
            o.colours = int(n);
        } else if (name == "strengths") {
            std::vector<long long> v;
            if (!parseList(value, 3, v)) {
                error = option + ": " + quoted(value) + " is not Y,U,V (three whole numbers)";
                return false;
            }
            for (int k = 0; k < 3; ++k) {
                if (v[size_t(k)] < 0 || v[size_t(k)] > 100) {
                    error = option + ": " + value + " is out of range (0..100 each)";
                    return false;
                }
                o.strengths[k] = int(v[size_t(k)]);
            }
        } else if (name == "dump" || name == "preview") {
            if (value.empty()) {
                error = option + " needs a file name";
                return false;
            }
            (name == "dump" ? o.dumpPath : o.previewPath) = value;
        }
    }
    if (o.help)
        return true;

    if (positional.size() != 2) {
        error = positional.size() < 2 ? "convert needs INPUT and OUTPUT" : "convert takes one INPUT and one OUTPUT";
        return false;
    }
    o.input = positional[0];
    o.output = positional[1];

    // Save As picks the file type by the name's extension, so the two have to agree.
    const OutputFormat byExtension = outputFormatByExtension(o.output);
    if (o.format == OutputFormat::None) {
        if (byExtension == OutputFormat::None) {
            error = "cannot tell the format of " + quoted(o.output) + ": name it .bmp, .ppm or .pgm, or give --format";
            return false;
        }
        o.format = byExtension;
    } else if (fileExtension(o.output) != formatExtension(o.format)) {
        error = "the output of --format " + std::string(formatExtension(o.format)) +
                (o.format == OutputFormat::Bmp8 ? "8" : "") + " must end in ." + formatExtension(o.format);
        return false;
    }

    // The import needs whole images of at most 2048 pixels and at least 3 cells across and down.
    const long long cols = o.import.outCols, rows = o.import.outRows;
    if ((cols != 0 && cols < 3) || (rows != 0 && rows < 3)) {
        error = "--size: at least 3 cells across and down (or 0 to follow the picture)";
        return false;
    }
    if (cols * o.cellWidth > CYuvImage::kMaxSide || rows * o.cellHeight > CYuvImage::kMaxSide) {
        error = "--size: " + std::to_string(cols) + "x" + std::to_string(rows) + " cells of " +
                std::to_string(o.cellWidth) + "x" + std::to_string(o.cellHeight) + " pixels exceed 2048 pixels";
        return false;
    }
    if (cols * rows > 65000) {
        error = "--size: more than 65000 cells";
        return false;
    }
    if (lumaMinGiven >= 0 && lumaMaxGiven >= 0 && lumaMinGiven > lumaMaxGiven) {
        error = "--luma-min is above --luma-max";
        return false;
    }
    if (o.colours != 0 && o.chip == 0) {
        error = "--colours needs --chip VDC, VIC-I or VIC-II (TED shows and dithers only)";
        return false;
    }
    if (o.colours != 0 && o.dither) {
        error = "--colours and --dither exclude each other (Color dithers with the colours it picks)";
        return false;
    }
    if (!o.previewPath.empty() && !pictureExtension(o.previewPath)) {
        error = "--preview: name the picture .png, .ppm or .bmp";
        return false;
    }
    return true;
}

std::string helpText()
{
    std::string h =
        "Usage:\n"
        "  pictavorn [PICTURE]                  open the window (and import PICTURE)\n"
        "  pictavorn convert INPUT OUTPUT [options]\n"
        "  pictavorn run SCRIPT|-               run the window's commands from SCRIPT (- reads standard input)\n"
        "  pictavorn --help                     this text\n"
        "  pictavorn --version                  the version\n"
        "\n"
        "convert INPUT OUTPUT [options]\n"
        "  Imports INPUT with the import settings, copies it to the work image, runs Color\n"
        "  when --colours is given (or Dither when --dither is given) and saves the work image\n"
        "  as OUTPUT. The format comes from --format or from the extension of OUTPUT:\n"
        "  .bmp 24-bit colour BMP, .ppm PPM, .pgm PGM (8-bit grey scale). Options (also --NAME=VALUE):\n"
        "  --format NAME        bmp (24-bit colour), bmp8 (8-bit grey), ppm or pgm; OUTPUT must\n"
        "                       end in the matching extension (.bmp, .ppm, .pgm)  [from OUTPUT]\n"
        "  --cell WxH           cell size in pixels, W*H at most 256  [8x8]\n"
        "  --out-pixel R        width / height of one target pixel, above 0  [1.000]\n";
    for (const ImportOption& o : importOptions()) {
        std::string left = std::string("--") + o.name;
        if (*o.argument)
            left += std::string(" ") + o.argument;
        char line[256];
        if (left.size() > 20)   // too long for the column: the description goes below
            std::snprintf(line, sizeof line, "  %s\n  %-20s %s  [%s]\n", left.c_str(), "", o.description,
                          o.defaultText);
        else
            std::snprintf(line, sizeof line, "  %-20s %s  [%s]\n", left.c_str(), o.description, o.defaultText);
        h += line;
    }
    h += "  --chip NAME          TED, VDC, VIC-I or VIC-II: the chip of Color and Dither  [TED]\n"
         "  --colours N          run Color with N colours per cell (2, 3 or 4; sets \"/Cell\");\n"
         "                       needs a chip other than TED  [no Color]\n"
         "  --strengths Y,U,V    dither strengths in percent, 0..100 each  [80,70,75]\n"
         "  --dither             run Dither onto the chip's palette  [off]\n"
         "  --report             print the Error Info text (work against source)  [off]\n"
         "  --dump FILE          write the final work image as raw planes (as the dump verb)  [none]\n"
         "  --preview FILE       write the final work image as a picture, .png, .ppm or .bmp  [none]\n"
         "  --verbose            print every message and Quick Info line of the commands  [off]\n"
         "  --help               this text\n"
         "  Exit status: 0 done; 1 a step failed (its message on standard error); 2 bad options.\n"
         "\n"
         "run SCRIPT|-\n"
         "  One command per line; words as in a shell (\"double\" or 'single' quotes group, a\n"
         "  backslash escapes, # starts a comment); blank lines are skipped. A CONTROL is named\n"
         "  by its label (\"Cell X\", \"Cell X (work)\", \"Filter (source)\", \"New (clusters)\",\n"
         "  \"Clear (font)\", \"Chip\", \"Old count\", ...) or by its id (1003).\n"
         "  set CONTROL VALUE       type VALUE into an edit and leave it (\"File\" names the picture)\n"
         "  choose CONTROL ITEM     choose a list item by its text, or by its index from 0\n"
         "  tick CONTROL on|off     tick or clear a check box\n"
         "  press CONTROL           press a button (\"Import\", \"Copy\", \"Color\", \"Save As...\", ...)\n"
         "  answer yes|no|ok|cancel queue the answer of the next question; a question without\n"
         "                          one takes its default button\n"
         "  print CONTROL           print an edit's text, a list's chosen item, a check box's on/off\n"
         "  export-view source|work FILE\n"
         "                          write a view as it is shown, .png, .ppm or .bmp\n"
         "  dump source|work|font FILE\n"
         "                          write an image as a line \"YUV8 W H\" and the W*H bytes of Y,\n"
         "                          of U and of V (U and V as two's-complement bytes)\n"
         "  saveas KIND PATH        \"Save As...\" with KIND \"24-Bit Color (BMP / PPM)\",\n"
         "                          \"8-Bit Gray scale (BMP / PGM)\", \"VIC-II Image\" or \"VDC Image\"\n"
         "  advanced NAME VALUE     change a setting of \"Advanced...\" for the next import: NAME is\n"
         "                          a convert option above without its dashes (crop, size,\n"
         "                          luma-scale, ..., grey on|off)\n"
         "  about                   show the About box\n"
         "  Messages print as \"[Caption] text\", Quick Info as \"[Quick Info] text\", questions\n"
         "  as \"[Caption] text\" and \"[Answer] the answer taken\". \"Browse...\" has no file\n"
         "  dialog here (it is cancelled); \"Advanced...\" has no dialog (use advanced).\n"
         "  There is no screen: the monitor counts as 0 x 0 mm, so \"Your Pixel\" starts at 1.000\n"
         "  (set it with set \"Your Pixel\" VALUE).\n"
         "  Exit status: 0 done; 1 a command reported an error; 2 the script cannot run (an unknown\n"
         "  verb, control or item, or a script that cannot be read; nothing runs then).\n";
    return h;
}
