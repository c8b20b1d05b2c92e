/*
 * Turns the opening lines of an automation script into start-up options, and writes live sessions
 * out in that same line format. Reading stops at the first command that is not part of the head,
 * which is kept so that a runner can go on from there. While recording, the latest pointer move is
 * held back and written only once another line needs to follow it. Data files travel as hex text,
 * and a replay puts one in place only where it cannot replace different content.
 */
#include "platform/automation/SessionScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <iterator>
#include <sstream>

#include "platform/CharConv.h"
#include "platform/DateTime.h"
#include "platform/Device.h"
#include "platform/NumericCast.h"
#include "platform/automation/ScriptArguments.h"

namespace engine {

namespace {

// A data file's name must stay inside the folder it is placed in.
bool PlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}
}  // namespace

bool ScriptHead::IsHeadOnly(std::string_view command) {
    return command == "seed" || command == "lang" || command == "scene" || command == "datafile";
}

bool ScriptHead::Read(std::istream& in, AppOptions& options, std::string* error) {
    for (std::string line; std::getline(in, line);) {
        const auto words = SplitWords(line);
        if (words.empty() || words[0][0] == '#') {
            // Skipped lines count too, so linesRead_ stays equal to the lines consumed and error
            // messages give the position in the script.
            ++linesRead_;
            continue;
        }
        // A clock with a leading '+', or with a missing or extra argument, ends the head instead
        // of failing here. Apply depends on this test, since its clock branch reads words[1]
        // without checking the count.
        const bool head = IsHeadOnly(words[0]) || words[0] == "size" ||
                          (words[0] == "clock" && words.size() == 2 && words[1][0] != '+');
        if (!head) {
            // The stream has already moved past this line, so it is kept for the caller and left
            // out of linesRead_.
            nextLine_ = line;
            return true;
        }
        ++linesRead_;
        if (!Apply(words, options, error)) {
            *error = "line " + std::to_string(linesRead_) + ": \"" + line + "\": " + *error;
            return false;
        }
    }
    return true;
}

// A repeated setting overwrites the earlier one, while each datafile line adds another entry.
bool ScriptHead::Apply(const std::vector<std::string>& words, AppOptions& options, std::string* error) {
    const std::string& cmd = words[0];
    const size_t args = words.size() - 1;
    auto usage = [&](const char* text) {
        *error = std::string("usage: ") + text;
        return false;
    };
    if (cmd == "seed") {
        uint32_t seed = 0;
        if (args != 1 || !ParseWhole(words[1], seed)) return usage("seed N");
        options.seed = seed;
    } else if (cmd == "clock") {
        options.clock = DateTime::ParseIso(words[1]);
        if (!options.clock) return usage("clock ISO-LOCAL-TIME");
    } else if (cmd == "lang") {
        const auto tag = args == 1 ? LocaleTagForLanguageOption(words[1]) : std::nullopt;
        if (!tag) return usage("lang EN|KO|JA|CHT|CHS");
        options.language = tag;
    } else if (cmd == "size") {
        // "1280x720" splits at index 4 into 1280 and 720. A missing 'x' and a wrong argument count
        // both give npos, which fails before either substr runs. Both sides must lie in 16..8192,
        // ends included.
        const auto x = args == 1 ? words[1].find('x') : std::string::npos;
        int w = 0;
        int h = 0;
        if (x == std::string::npos || !ParseWhole(std::string_view(words[1]).substr(0, x), w) ||
            !ParseWhole(std::string_view(words[1]).substr(x + 1), h) || w < 16 || h < 16 || w > 8192 ||
            h > 8192)
            return usage("size WxH");
        options.width = w;
        options.height = h;
    } else if (cmd == "scene") {
        if (args != 1) return usage("scene NAME");
        options.scene = words[1];
    } else if (cmd == "datafile") {
        if (args != 2 || !PlainFileName(words[1])) return usage("datafile NAME HEX|none");
        // Empty bytes here mean that the file did not exist when the session began, which is what
        // "none" leaves in place.
        StartingDataFile file{words[1], std::nullopt};
        if (words[2] != "none") {
            file.bytes = FromHex(words[2]);
            if (!file.bytes) return usage("datafile NAME HEX|none");
        }
        dataFiles_.push_back(std::move(file));
    }
    return true;
}

bool SessionRecorder::Open(const std::string& path, std::string* error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        *error = "cannot write the recording " + path;
        return false;
    }
    return true;
}

void SessionRecorder::Line(std::string_view line) {
    FlushMove();
    out_ << line << '\n';
}

void SessionRecorder::Input(std::string_view command, Vector2 logical) {
    // A press or release puts the pointer where it happens; a move before it says nothing more.
    if (command != "move") pendingMove_.reset();
    FlushMove();
    out_ << command << ' ' << FormatCoordinate(logical.x) << ' ' << FormatCoordinate(logical.y) << '\n';
}

void SessionRecorder::Input(std::string_view command, std::string_view argument) {
    // The held move goes out first, so the replay has the pointer in place before this input.
    FlushMove();
    out_ << command << ' ' << argument << '\n';
}

void SessionRecorder::Frame(double seconds) {
    FlushMove();
    out_ << "frame " << FormatFrameLength(seconds) << '\n';
}

// A recorder that was never opened succeeds. A move still held is not written, as no frame line
// would follow it. Closing flushes the buffer, and stream errors persist, so the final test also
// catches a write that failed earlier.
bool SessionRecorder::Close(bool quit) {
    if (!out_.is_open()) return true;
    if (quit) out_ << "quit\n";
    out_.close();
    return static_cast<bool>(out_);
}

void SessionRecorder::FlushMove() {
    if (!pendingMove_) return;
    const Vector2 p = *pendingMove_;
    pendingMove_.reset();
    out_ << "move " << FormatCoordinate(p.x) << ' ' << FormatCoordinate(p.y) << '\n';
}

// For example, 0.0166666667 becomes 16667 / 1e6, which is 0.016667.
double SessionRecorder::FrameLength(double seconds) {
    // n / 1e6 is the double nearest the decimal text with six places, which strtod gives back as well.
    return std::round(seconds * 1e6) / 1e6;
}

std::string SessionRecorder::FormatFrameLength(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", FrameLength(seconds));
    return text;
}

std::string SessionRecorder::FormatCoordinate(float value) {
    char text[32];
    const auto result = ToChars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High digit first, as FromHex expects: byte 175 gives "af".
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t b = 0;
        const char* end = text.data() + i + 2;
        auto [ptr, ec] = std::from_chars(text.data() + i, end, b, 16);
        // The end check catches a pair that is only half hex: "1g" parses as 1 but stops at the
        // 'g'.
        if (ec != std::errc() || ptr != end) return std::nullopt;
        bytes.push_back(b);
    }
    return bytes;
}

StartingDataFile ReadStartingDataFile(const std::string& folder, const std::string& name) {
    StartingDataFile file{name, std::nullopt};
    std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
    // An existing but empty file gives an empty vector, which does not compare equal to the
    // nullopt of a file that could not be opened.
    if (in) file.bytes = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    return file;
}

bool PlaceStartingDataFile(const std::string& folder, const StartingDataFile& file, std::string* error) {
    const StartingDataFile present = ReadStartingDataFile(folder, file.name);
    // Two absent files compare equal as well, so "none" succeeds when nothing is there. Past the
    // next check the folder has no such file and file.bytes must hold a value, which makes the
    // dereference below valid.
    if (present.bytes == file.bytes) return true;
    if (present.bytes) {
        *error = "the data folder " + folder + " holds a " + file.name +
                 " other than the one the session began with; replay it in an empty folder";
        return false;
    }
    const auto path = std::filesystem::path(folder) / file.name;
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, the open below fails and the
    // test after close reports it.
    std::filesystem::create_directories(folder, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes->data()),
              static_cast<std::streamsize>(file.bytes->size()));
    // Closed before the test so that a failure while flushing the last bytes is seen too.
    out.close();
    if (!out) {
        *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace engine
