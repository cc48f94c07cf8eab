/*
 * Turns every shot's titles into drawtext filter text and first writes each title's letters to a
 * file of its own. spacedTitleText spaces the letters byte by byte over UTF-8. titleFilters places
 * each title on the output timeline from its shot's start and builds one drawtext base with timed
 * rise and fade expressions. It then appends either glow passes topped by the text, or a single
 * shadowed text pass.
 */
#include "game/director/TitleFilters.h"

#include "engine/core/Logger.h"
#include "game/director/FilterText.h"
#include "game/director/SequenceReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace vendrel::quoravel::director {

namespace detail {

std::string spacedTitleText(std::string_view text, int spacing)
{
    if (spacing < 1) {
        return std::string(text);
    }
    const size_t s = static_cast<size_t>(std::min(spacing, kMaxTitleSpacing));
    std::string out;
    out.reserve(text.size() * (s + 1));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // UTF-8 continuation bytes do not start a character, so spacing never splits a multi-byte
        // letter.
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        // 0xCC and 0xCD lead U+0300..U+036F: a combining mark stays on its letter.
        const bool combiningMark = byte == 0xCC || byte == 0xCD;
        if (startsCharacter && !combiningMark && !out.empty()) {
            // A space turns into 2s spaces and the next letter adds s more, so "Hi t" at spacing 1
            // gives "H i   t". A leading space adds nothing and is dropped.
            out.append(c == ' ' ? 2 * s : s, ' ');
        }
        if (c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace detail

namespace {

// Best effort: a file that cannot be written shows later, when ffmpeg cannot read it.
void writeTitleFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
}

long atLeastOne(float value)
{
    // A width that rounds to 0 is lifted to 1, so the border or shadow never vanishes.
    return std::max(1L, std::lroundf(value));
}

} // namespace

std::string titleFilters(const Sequence& sequence, const std::string& outputPath,
                         std::vector<std::string>& titleFiles)
{
    using detail::formatReal;
    std::string filters;
    for (size_t i = 0; i < sequence.shots.size(); ++i) {
        const Shot& shot = sequence.shots[i];
        if (shot.titles.empty()) {
            continue;
        }
        const float shotStart = shotStartSeconds(sequence, i);
        for (const TitleSpec& title : shot.titles) {
            // Numbering from the list's size carries on after entries the caller already holds, so
            // file names stay distinct.
            const std::string path = outputPath + ".title" + std::to_string(titleFiles.size()) + ".txt";
            writeTitleFile(path, detail::spacedTitleText(title.text, title.spacing));
            titleFiles.push_back(path);

            // Example: height 1080 and size 0.06 give 64.8, which makes fontsize 65 and a shadow
            // width of lround(3.24) = 3.
            const float sizeF = static_cast<float>(sequence.output.height) * title.size;
            const std::string start = formatReal(title.at + shotStart);
            const std::string end = formatReal(title.at + shotStart + title.duration);
            // The floor keeps the divisions in the rise and alpha expressions away from zero.
            const std::string fadeIn = formatReal(std::max(0.001f, title.fadeIn));
            const std::string fadeOut = formatReal(std::max(0.001f, title.fadeOut));
            const std::string& font = title.font.empty() ? sequence.titleFont : title.font;

            // The title starts rise font sizes lower and eases up as (1 - progress) squared over
            // the fade-in. Alpha ramps up over fadeIn and down over fadeOut, and enable hides the
            // title outside start..end. expansion=none takes the file's text literally.
            const std::string base =
                ",drawtext=fontfile=" + detail::quotedFilterValue(font) +
                ":textfile=" + detail::quotedFilterValue(path) +
                ":fontsize=" + std::to_string(std::lroundf(sizeF)) +
                ":expansion=none:x=w*" + formatReal(title.x) + "-text_w/2:y='h*" + formatReal(title.y) +
                "-text_h/2+" + formatReal(title.rise * sizeF) + "*pow(1-clip((t-" + start + ")/" + fadeIn +
                ",0,1),2)':alpha='clip(min((t-" + start + ")/" + fadeIn + ",(" + end + "-t)/" + fadeOut +
                "),0,1)':enable='between(t," + start + "," + end + ")'";
            const std::string color = detail::bareFilterValue(title.color);

            if (!title.glow.empty()) {
                const std::string glow = detail::bareFilterValue(title.glow);
                for (const detail::GlowRing& ring : detail::kGlowRings) {
                    // Each ring draws only its border, because the text alpha is 0; the pass after
                    // the loop draws the text itself on top.
                    filters += base + ":fontcolor=" + glow + "@0:borderw=" +
                               std::to_string(atLeastOne(ring.borderFactor * sizeF)) + ":bordercolor=" + glow +
                               "@" + formatReal(ring.alpha);
                }
                filters += base + ":fontcolor=" + color;
            } else {
                const std::string s = std::to_string(atLeastOne(0.05f * sizeF));
                filters += base + ":fontcolor=" + color + ":shadowcolor=black@0.6:shadowx=0:shadowy=" + s +
                           ":borderw=" + s + ":bordercolor=black@0.45";
            }
        }
    }
    return filters;
}

} // namespace vendrel::quoravel::director
