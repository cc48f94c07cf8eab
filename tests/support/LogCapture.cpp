/*
 * Copies everything written to std::cout and std::cerr into per-stream strings and one combined
 * string while still writing it to the streams' previous buffers, and answers substring queries
 * over that text. The constructor swaps each stream's buffer for a TeeBuf and the destructor puts
 * the saved ones back, so nested captures must end in reverse order.
 */
#include "tests/support/LogCapture.h"

#include <iostream>

namespace vendrel::test {

// outBuf and errBuf come after the mutex and strings in the class, so the references they keep
// point at members already built.
LogCapture::LogCapture()
    : outBuf(std::cout.rdbuf(), *this, outText), errBuf(std::cerr.rdbuf(), *this, errText)
{
    std::cout.rdbuf(&outBuf);
    std::cerr.rdbuf(&errBuf);
}

LogCapture::~LogCapture()
{
    std::cout.rdbuf(outBuf.forward);
    std::cerr.rdbuf(errBuf.forward);
}

int LogCapture::TeeBuf::overflow(int c)
{
    // A TeeBuf has no put area, so every single character lands here; eof carries no character and
    // is answered with a non-eof value to report success.
    if (c == traits_type::eof()) {
        return traits_type::not_eof(c);
    }
    const char ch = static_cast<char>(c);
    {
        std::lock_guard lock(owner.mutex);
        sink.push_back(ch);
        owner.allText.push_back(ch);
    }
    // The real stream is written after the lock is released, so a slow terminal does not block
    // readers of the captured text.
    forward->sputc(ch);
    return c;
}

std::streamsize LogCapture::TeeBuf::xsputn(const char* s, std::streamsize n)
{
    {
        std::lock_guard lock(owner.mutex);
        sink.append(s, static_cast<size_t>(n));
        owner.allText.append(s, static_cast<size_t>(n));
    }
    forward->sputn(s, n);
    return n;
}

int LogCapture::TeeBuf::sync()
{
    return forward->pubsync();
}

std::string LogCapture::out() const
{
    std::lock_guard lock(mutex);
    return outText;
}

std::string LogCapture::err() const
{
    std::lock_guard lock(mutex);
    return errText;
}

std::string LogCapture::all() const
{
    std::lock_guard lock(mutex);
    return allText;
}

bool LogCapture::hasTagged(std::string_view tag, std::string_view text) const
{
    std::lock_guard lock(mutex);
    size_t start = 0;
    // Tag and text may appear anywhere on the same line, in either order; a last line without a
    // newline is still checked.
    while (start < allText.size()) {
        size_t end = allText.find('\n', start);
        if (end == std::string::npos) {
            end = allText.size();
        }
        const std::string_view line(allText.data() + start, end - start);
        if (line.find(tag) != std::string_view::npos && line.find(text) != std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool LogCapture::hasInfo(std::string_view text) const { return hasTagged("] [INFO] ", text); }
bool LogCapture::hasWarn(std::string_view text) const { return hasTagged("] [WARN] ", text); }
bool LogCapture::hasError(std::string_view text) const { return hasTagged("] [ERROR] ", text); }
bool LogCapture::has(std::string_view text) const { return hasTagged("", text); }

int LogCapture::count(std::string_view text) const
{
    std::lock_guard lock(mutex);
    int n = 0;
    // Restarting one past each hit counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t pos = allText.find(text); pos != std::string::npos; pos = allText.find(text, pos + 1)) {
        ++n;
    }
    return n;
}

void LogCapture::clear()
{
    std::lock_guard lock(mutex);
    outText.clear();
    errText.clear();
    allText.clear();
}

} // namespace vendrel::test
