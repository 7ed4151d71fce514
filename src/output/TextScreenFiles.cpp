#include "output/TextScreenFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <span>

#include "output/Vic2Writer.h"

namespace {

constexpr int kRomBytes = 2 * kGlyphSetBytes;
constexpr int kScreenCols = 40;
constexpr int kScreenRows = 25;
constexpr const char* kFontId = "pictavorn";

// A JSON value, as much of it as a workspace needs.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json* field(const char* name) const
    {
        const auto it = fields.find(name);
        return kind == Object && it != fields.end() ? &it->second : nullptr;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    bool document(Json& out)
    {
        if (!value(out, 0))
            return false;
        space();
        return at_ == s_.size();
    }

private:
    static constexpr int kMaxDepth = 32;

    void space()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool take(char c)
    {
        space();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(const char* w)
    {
        const size_t n = std::char_traits<char>::length(w);
        if (s_.compare(at_, n, w) != 0)
            return false;
        at_ += n;
        return true;
    }
    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            if (c == '\\') {
                if (at_ >= s_.size())
                    return false;
                c = s_[at_++];
                switch (c) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u':
                    // Names only: a code point is kept as a '?'.
                    if (at_ + 4 > s_.size())
                        return false;
                    at_ += 4;
                    c = '?';
                    break;
                default: break;   // '"', '\\', '/'
                }
            }
            out += c;
        }
        if (at_ >= s_.size())
            return false;
        ++at_;
        return true;
    }
    bool value(Json& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        space();
        if (at_ >= s_.size())
            return false;
        const char c = s_[at_];
        if (c == '{') {
            ++at_;
            out.kind = Json::Object;
            if (take('}'))
                return true;
            do {
                std::string name;
                space();
                if (!string(name) || !take(':'))
                    return false;
                Json item;
                if (!value(item, depth + 1))
                    return false;
                out.fields[name] = std::move(item);
            } while (take(','));
            return take('}');
        }
        if (c == '[') {
            ++at_;
            out.kind = Json::Array;
            if (take(']'))
                return true;
            do {
                out.items.emplace_back();
                if (!value(out.items.back(), depth + 1))
                    return false;
            } while (take(','));
            return take(']');
        }
        if (c == '"') {
            out.kind = Json::String;
            return string(out.text);
        }
        if (word("true") || word("false")) {
            out.kind = Json::Bool;
            return true;
        }
        if (word("null"))
            return true;
        const char* start = s_.c_str() + at_;
        char* end = nullptr;
        out.number = std::strtod(start, &end);
        if (end == start || !std::isfinite(out.number))
            return false;
        out.kind = Json::Number;
        at_ += size_t(end - start);
        return true;
    }

    const std::string& s_;
    size_t at_ = 0;
};

// A whole number of the field in 0..most; -1 when it is missing or none.
int integer(const Json* v, int most)
{
    if (!v || v->kind != Json::Number || v->number != std::floor(v->number) || v->number < 0 || v->number > most)
        return -1;
    return int(v->number);
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

template <typename Numbers>
std::string numberList(const Numbers& numbers)
{
    std::string out = "[";
    bool first = true;
    for (const auto n : numbers) {
        if (!first)
            out += ',';
        out += std::to_string(int(n));
        first = false;
    }
    return out + "]";
}

} // namespace

bool charsetHalfOfName(const std::string& name, CharsetHalf& half)
{
    if (name == "upper")
        half = CharsetHalf::Upper;
    else if (name == "lower")
        half = CharsetHalf::Lower;
    else
        return false;
    return true;
}

std::string readCharset(const std::vector<uint8_t>& bytes, CharsetHalf half, GlyphSet& glyphs)
{
    size_t from = 0;
    if (bytes.size() == size_t(kRomBytes)) {
        if (half == CharsetHalf::None)
            return "a character ROM of 4096 bytes holds two sets: --charset-half upper or lower chooses one";
        from = half == CharsetHalf::Lower ? size_t(kGlyphSetBytes) : 0;
    } else if (bytes.size() == size_t(kGlyphSetBytes) + 2) {
        from = 2;
    } else if (bytes.size() != size_t(kGlyphSetBytes)) {
        return "a character set is 2048 bytes (256 glyphs of 8), 2050 with a load address, or a 4096-byte "
               "character ROM; this file has " +
               std::to_string(bytes.size());
    }
    if (half != CharsetHalf::None && bytes.size() != size_t(kRomBytes))
        return "--charset-half chooses a half of a 4096-byte character ROM; this file has " +
               std::to_string(bytes.size()) + " bytes";
    std::copy(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + kGlyphSetBytes),
              glyphs.bytes.begin());
    return "";
}

std::vector<uint8_t> screenAndColourRam(const TextScreen& screen)
{
    std::vector<uint8_t> out(screen.codes);
    for (const uint8_t c : screen.colours)
        out.push_back(c & 15);
    return out;
}

ProgramFile textScreenProgram(const TextScreen& screen)
{
    using namespace program;
    ProgramFile program;
    if (screen.cols != kScreenCols || screen.rows != kScreenRows || screen.codes.size() != size_t(screen.cells()) ||
        screen.colours.size() != size_t(screen.cells())) {
        program.refusal = ProgramRefusal::FileShort;
        return program;
    }
    const ViewerKind kind = screen.mode == TextMode::Multicolour           ? ViewerKind::MulticolourText
                            : screen.mode == TextMode::ExtendedBackground ? ViewerKind::ExtendedText
                                                                          : ViewerKind::HiresCharacters;
    const std::span<const uint8_t> code = viewerCode(kind);
    auto at = [](int address) { return size_t(address - kLoadAddress + 2); };
    std::vector<uint8_t>& bytes = program.bytes;
    bytes.assign(at(kPixels + kGlyphSetBytes), 0);
    bytes[0] = uint8_t(kLoadAddress);
    bytes[1] = uint8_t(kLoadAddress >> 8);
    std::copy(code.begin(), code.end(), bytes.begin() + std::ptrdiff_t(at(kLoadAddress)));
    std::copy(screen.codes.begin(), screen.codes.end(), bytes.begin() + std::ptrdiff_t(at(kScreen)));
    for (int i = 0; i < screen.cells(); ++i)
        bytes[at(kColourRamSource + i)] = screen.colours[size_t(i)] & 15;
    std::copy(screen.glyphs.bytes.begin(), screen.glyphs.bytes.end(), bytes.begin() + std::ptrdiff_t(at(kPixels)));
    // The values the viewer writes: border, then $D021 and on.
    bytes[at(kBorderValue)] = screen.border & 15;
    const int shared = screen.mode == TextMode::Hires ? 1 : screen.mode == TextMode::Multicolour ? 3 : 4;
    for (int s = 0; s < shared; ++s)
        bytes[at(kBorderValue + 1 + s)] = screen.shared[size_t(s)] & 15;
    return program;
}

std::string petmateDocument(const TextScreen& screen)
{
    std::string rows = "[";
    for (int r = 0; r < screen.rows; ++r) {
        rows += r ? ",\n" : "\n";
        rows += "    [";
        for (int c = 0; c < screen.cols; ++c) {
            const size_t k = size_t(r * screen.cols + c);
            if (c)
                rows += ',';
            rows += "{\"code\":";
            rows += std::to_string(screen.codes[k]);
            rows += ",\"color\":";
            rows += std::to_string(screen.colours[k] & 15);
            rows += '}';
        }
        rows += "]";
    }
    rows += "]";
    std::vector<int> order(kGlyphs);
    for (int i = 0; i < kGlyphs; ++i)
        order[size_t(i)] = i;
    const std::string name = screen.glyphs.name.empty() ? std::string("glyphs") : screen.glyphs.name;
    std::string out = "{\n";
    out += "  \"version\": 2,\n";
    out += "  \"screens\": [0],\n";
    out += "  \"customFonts\": {" + quoted(kFontId) + ": {\"name\": " + quoted(name) +
           ", \"font\": {\"bits\": " + numberList(screen.glyphs.bytes) + ", \"charOrder\": " + numberList(order) +
           "}}},\n";
    out += "  \"framebufs\": [{\n";
    out += "    \"width\": " + std::to_string(screen.cols) + ",\n";
    out += "    \"height\": " + std::to_string(screen.rows) + ",\n";
    out += "    \"backgroundColor\": " + std::to_string(screen.shared[0] & 15) + ",\n";
    out += "    \"borderColor\": " + std::to_string(screen.border & 15) + ",\n";
    out += "    \"charset\": " + quoted(kFontId) + ",\n";
    out += "    \"name\": " + quoted(name) + ",\n";
    out += "    \"textMode\": " + quoted(textModeName(screen.mode)) + ",\n";
    out += "    \"sharedColors\": " + numberList(screen.shared) + ",\n";
    out += "    \"framebuf\": " + rows + "\n";
    out += "  }]\n}\n";
    return out;
}

bool looksLikeJson(const uint8_t* bytes, size_t n)
{
    size_t i = 0;
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r'))
        ++i;
    return i < n && bytes[i] == '{';
}

std::string readPetmate(const std::string& text, TextScreen& screen)
{
    Json doc;
    if (!JsonReader(text).document(doc) || doc.kind != Json::Object)
        return "not a JSON document";
    const Json* framebufs = doc.field("framebufs");
    if (!framebufs || framebufs->kind != Json::Array || framebufs->items.empty())
        return "no screen in the workspace (\"framebufs\")";
    const Json& fb = framebufs->items.front();
    TextScreen out;
    out.cols = integer(fb.field("width"), 1000);
    out.rows = integer(fb.field("height"), 1000);
    if (out.cols <= 0 || out.rows <= 0)
        return "the screen's \"width\" and \"height\" are no sizes";
    const int background = integer(fb.field("backgroundColor"), 15);
    const int border = integer(fb.field("borderColor"), 15);
    if (background < 0 || border < 0)
        return "the screen's \"backgroundColor\" and \"borderColor\" are no colours 0 to 15";
    out.shared[0] = uint8_t(background);
    out.border = uint8_t(border);
    if (const Json* mode = fb.field("textMode"); mode && mode->kind == Json::String &&
                                                 !textModeOfName(mode->text, out.mode))
        return "unknown \"textMode\" " + mode->text;
    if (const Json* shared = fb.field("sharedColors"); shared && shared->kind == Json::Array) {
        for (size_t s = 1; s < std::min<size_t>(4, shared->items.size()); ++s) {
            const int c = integer(&shared->items[s], 15);
            if (c < 0)
                return "a shared colour is no colour 0 to 15";
            out.shared[s] = uint8_t(c);
        }
    }
    const Json* charset = fb.field("charset");
    const std::string id = charset && charset->kind == Json::String ? charset->text : "upper";
    const Json* fonts = doc.field("customFonts");
    const Json* font = fonts ? fonts->field(id.c_str()) : nullptr;
    const Json* bits = font && font->field("font") ? font->field("font")->field("bits") : nullptr;
    if (!bits)
        return "the screen's character set \"" + id + "\" is not in the file";
    if (bits->kind != Json::Array || bits->items.size() != size_t(kGlyphSetBytes))
        return "the character set \"" + id + "\" is not 2048 bytes";
    for (size_t i = 0; i < bits->items.size(); ++i) {
        const int b = integer(&bits->items[i], 255);
        if (b < 0)
            return "the character set \"" + id + "\" holds a value that is no byte";
        out.glyphs.bytes[i] = uint8_t(b);
    }
    if (const Json* name = font->field("name"); name && name->kind == Json::String)
        out.glyphs.name = name->text;
    const Json* rows = fb.field("framebuf");
    if (!rows || rows->kind != Json::Array || rows->items.size() != size_t(out.rows))
        return "the screen holds another number of rows than its \"height\"";
    for (const Json& row : rows->items) {
        if (row.kind != Json::Array || row.items.size() != size_t(out.cols))
            return "a row of the screen holds another number of cells than its \"width\"";
        for (const Json& cell : row.items) {
            const int code = integer(cell.field("code"), 255);
            const int colour = integer(cell.field("color"), 15);
            if (code < 0 || colour < 0)
                return "a cell of the screen has no \"code\" 0 to 255 or \"color\" 0 to 15";
            out.codes.push_back(uint8_t(code));
            out.colours.push_back(uint8_t(colour));
        }
    }
    screen = std::move(out);
    return "";
}
