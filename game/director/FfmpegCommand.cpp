/*
 * Builds the text of an ffmpeg recording: the argument vector, a shell-quoted display line rebuilt
 * from that same vector, and the filter pieces that share its one -vf argument. ffmpegArguments
 * takes its filter chain from ffmpegFilterChain, which sizes the bars through letterboxBarHeight,
 * and appends the caller's extra filters after it. ffmpegCommand only re-quotes what
 * ffmpegArguments returns, so the logged line and the real arguments cannot drift apart.
 * watermarkFilters yields text meant for those extra filters, placed using a bar height the caller
 * passes in.
 */
#include "game/director/FfmpegCommand.h"

#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace vendrel::quoravel::director {

namespace {

bool endsWithMov(const std::string& path)
{
    // The suffix test is case-sensitive, so "clip.MOV" gets H.264. The length check comes first
    // because compare would throw on a path shorter than four bytes.
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mov") == 0;
}

// Characters a POSIX shell reads literally outside quotes.
bool isShellSafe(const std::string& word)
{
    // An empty word counts as unsafe, so it is quoted as '' and still shows as one argument
    // instead of vanishing from the line.
    if (word.empty()) {
        return false;
    }
    for (const char c : word) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '/' || c == ':' || c == '+' || c == '=' ||
                          c == ',' || c == '@';
        if (!safe) {
            return false;
        }
    }
    return true;
}

std::string singleQuoted(const std::string& word)
{
    std::string out = "'";
    for (const char c : word) {
        // Inside single quotes only the closing quote is special, so each ' becomes '\'' (close,
        // escaped quote, reopen): it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Inside double quotes a shell still expands $ and ` and gives \ and " meaning; all four are escaped.
std::string doubleQuoted(const std::string& word)
{
    std::string out = "\"";
    for (const char c : word) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out + "\"";
}

} // namespace

int letterboxBarHeight(const OutputFormat& format)
{
    // The negated test also rejects NaN, so a letterbox of 0, below 0 or NaN gives no bars.
    if (!(format.letterbox > 0.0f)) {
        return 0;
    }
    // The picture height is width / letterbox, and the rest of the height is split between two
    // bars. For 1920x1080 at 2.39, 1920 / 2.39 ≈ 803.3 and (1080 − 803.3) / 2 ≈ 138.3, which
    // rounds to 138. A ratio narrower than the frame gives a negative bar.
    const float bar = (static_cast<float>(format.height) - static_cast<float>(format.width) / format.letterbox) * 0.5f;
    // Infinite or out-of-range values become INT_MAX when positive and 0 otherwise, so lroundf
    // below always gets a representable value. NaN also fails bar > 0 and gives 0.
    if (!std::isfinite(bar) || bar <= static_cast<float>(INT_MIN) || bar >= static_cast<float>(INT_MAX)) {
        return bar > 0.0f ? INT_MAX : 0;
    }
    return static_cast<int>(std::lroundf(bar));
}

std::vector<std::string> ffmpegArguments(const OutputFormat& format, const std::string& outputPath,
                                         const std::string& extraFilters)
{
    // Computed in 64 bits so width x supersample cannot overflow int. This size must match the raw
    // BGRA frames written to standard input.
    const int64_t frameWidth = int64_t{format.width} * format.supersample;
    const int64_t frameHeight = int64_t{format.height} * format.supersample;
    std::vector<std::string> args = {
        "ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pixel_format", "bgra",
        "-video_size", std::to_string(frameWidth) + "x" + std::to_string(frameHeight),
        "-framerate", std::to_string(format.fps),
        "-i", "-",
        "-vf", ffmpegFilterChain(format) + extraFilters,
    };
    if (endsWithMov(outputPath)) {
        // A .mov output gets ProRes profile 3 in 10-bit 4:2:2. Anything else gets H.264 at CRF 14
        // in 4:2:0, with +faststart moving the index to the front of the file.
        args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"});
    } else {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "slow", "-crf", "14", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart"});
    }
    // These tags match out_color_matrix=bt709 in the scale filter.
    args.insert(args.end(), {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    // Named as a file: a bare path starting with '-' would be read as an option, and one with ':' before
    // its first '/' as a protocol ("pipe:1.ts" would write to standard output).
    args.push_back("file:" + outputPath);
    return args;
}

std::string ffmpegCommand(const OutputFormat& format, const std::string& outputPath,
                          const std::string& extraFilters)
{
    const std::vector<std::string> args = ffmpegArguments(format, outputPath, extraFilters);
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The filter chain is found by position, as the argument right after "-vf".
        const bool isFilter = i > 0 && args[i - 1] == "-vf";
        // The last argument, the "file:" path, is single-quoted even when every byte is
        // shell-safe.
        const bool isOutput = i + 1 == args.size();
        if (i > 0) {
            line.push_back(' ');
        }
        if (isFilter) {
            // Double quotes keep the filter's own single quotes as plain characters, while
            // doubleQuoted escapes the four characters a shell still reads there.
            line += doubleQuoted(arg);
        } else if (isOutput || !isShellSafe(arg)) {
            line += singleQuoted(arg);
        } else {
            line += arg;
        }
    }
    return line;
}

std::string ffmpegFilterChain(const OutputFormat& format)
{
    // Scales the supersampled input down to the output width and height with lanczos.
    std::string chain = "scale=" + std::to_string(format.width) + ":" + std::to_string(format.height) +
                        ":flags=lanczos:out_color_matrix=bt709";
    const int bar = letterboxBarHeight(format);
    // The bars are drawn after scaling, in output pixels, which is why the bar height is measured
    // at the output size. "ih-b" puts the second bar flush with the bottom edge.
    if (bar > 0) {
        const std::string b = std::to_string(bar);
        chain += ",drawbox=x=0:y=0:w=iw:h=" + b + ":color=black:t=fill";
        chain += ",drawbox=x=0:y=ih-" + b + ":w=iw:h=" + b + ":color=black:t=fill";
    }
    return chain;
}

std::string watermarkFilters(const Sequence& sequence, int barHeight)
{
    const WatermarkSpec& watermark = sequence.watermark;
    // Without an image nothing is appended, so the chain ends with the scale and the bars.
    if (watermark.image.empty()) {
        return {};
    }
    const float outputHeight = static_cast<float>(sequence.output.height);
    // Size and margin are fractions of the output height. A watermark height of 0.05 at 1080 gives
    // a 54-pixel-tall image, and "scale=-1" keeps its aspect ratio.
    const long size = std::lroundf(watermark.height * outputHeight);
    const long margin = std::lroundf(outputHeight * watermark.margin);

    std::string ranges;
    // Each shot that hides the watermark adds a between(t,start,end) term, and "+" sums them.
    // not() therefore enables the overlay only when t lies in none of them. Shots at 4–6 s and
    // 10–12 s give not(between(t,4.000000,6.000000)+between(t,10.000000,12.000000)).
    for (size_t i = 0; i < sequence.shots.size(); ++i) {
        if (!sequence.shots[i].hidesWatermark) {
            continue;
        }
        const float start = shotStartSeconds(sequence, i);
        const float end = start + sequence.shots[i].duration;
        if (!ranges.empty()) {
            ranges += "+";
        }
        ranges += "between(t," + detail::formatReal(start) + "," + detail::formatReal(end) + ")";
    }
    const std::string enable = ranges.empty() ? std::string() : ":enable='not(" + ranges + ")'";

    // The image path goes through quotedFilterValue, so none of its bytes can end the option or
    // the filter. colorchannelmixer aa scales alpha by the opacity. The sum barHeight + margin is
    // taken in long long before formatting.
    return "[picture];movie=" + detail::quotedFilterValue(watermark.image) + ",scale=-1:" + std::to_string(size) +
           ":flags=lanczos,format=rgba,colorchannelmixer=aa=" + detail::formatReal(watermark.opacity) +
           "[watermark];[picture][watermark]overlay=x=W-w-" + std::to_string(margin) +
           ":y=" + std::to_string(static_cast<long long>(barHeight) + margin) + enable;
}

} // namespace vendrel::quoravel::director
