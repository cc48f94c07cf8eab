#pragma once

#include "game/director/SequenceRecords.h"

#include <string>
#include <vector>

// The ffmpeg invocation of a recording and its video filter chain: scale to the output size,
// letterbox bars and the watermark overlay. Pure text; nothing here starts a process.
namespace vendrel::quoravel::director {

// Height in pixels of each letterbox bar at the output size; 0 or less means no bars (also without a
// letterbox, or when the letterbox is narrower than the frame).
int letterboxBarHeight(const OutputFormat& format);

// The program and its arguments, for starting ffmpeg without a shell: no byte of the output path or
// of the filters can turn into another argument or another command. Raw BGRA frames of
// width x supersample by height x supersample are read from standard input. `extraFilters` (title
// filters, then watermark filters) follows the scale chain inside the one -vf argument. An output
// path ending in ".mov" selects ProRes, anything else H.264. The path is passed as "file:" + path, so
// ffmpeg reads no option or protocol name in it.
std::vector<std::string> ffmpegArguments(const OutputFormat& format, const std::string& outputPath,
                                         const std::string& extraFilters);

// The same invocation as one line of text for logs, quoted the way a POSIX shell would read it back
// into exactly those arguments. For display only: ffmpeg is started from ffmpegArguments.
std::string ffmpegCommand(const OutputFormat& format, const std::string& outputPath,
                          const std::string& extraFilters);

// "scale=W:H:flags=lanczos:out_color_matrix=bt709", plus a black bar at the top and at the bottom
// when the letterbox calls for bars.
std::string ffmpegFilterChain(const OutputFormat& format);

// Labels the chain so far [picture] and overlays the watermark image on it, below the top bar at the
// right, hidden while shots that hide it are on screen. Empty without a watermark image.
std::string watermarkFilters(const Sequence& sequence, int barHeight);

} // namespace vendrel::quoravel::director
