#pragma once

#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

namespace vendrel::test {

// Records every line the engine logs (standard output and standard error) while it lives, and still
// passes the text on to the real streams so failing tests show their log.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string out() const;
    std::string err() const;
    std::string all() const;

    // Any logged line of that level whose message contains `text`.
    bool hasInfo(std::string_view text) const;
    bool hasWarn(std::string_view text) const;
    bool hasError(std::string_view text) const;
    bool has(std::string_view text) const;
    int count(std::string_view text) const;
    void clear();

private:
    class TeeBuf : public std::streambuf {
    public:
        TeeBuf(std::streambuf* forward, LogCapture& owner, std::string& sink)
            : forward(forward), owner(owner), sink(sink) {}
        std::streambuf* forward;

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        LogCapture& owner;
        std::string& sink;
    };

    bool hasTagged(std::string_view tag, std::string_view text) const;

    mutable std::mutex mutex;
    std::string outText;
    std::string errText;
    std::string allText;
    TeeBuf outBuf;
    TeeBuf errBuf;
};

} // namespace vendrel::test
