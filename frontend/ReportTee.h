// A report stream for the network links that a screen also reads: every line
// goes on to the error stream as it always does, and the screen keeps the
// newest lines, so that what went wrong (a port taken, a host that refused)
// is said on the screen in the same words.
#pragma once

#include <cstddef>
#include <deque>
#include <iostream>
#include <streambuf>
#include <string>

class ReportTee : public std::ostream {
public:
    // The newest lines kept; older ones are forgotten.
    static constexpr std::size_t KeptLines = 8;
    // The longest line kept whole; the rest of a longer one goes on to
    // `through` only.
    static constexpr std::size_t MaxKeptLine = 1024;

    explicit ReportTee(std::ostream& through = std::cerr);
    ReportTee(const ReportTee&) = delete;
    ReportTee& operator=(const ReportTee&) = delete;

    // The newest complete line, or empty.
    std::string LastLine() const;
    // Complete lines not yet taken, oldest first; taking them empties it.
    std::deque<std::string> TakeLines();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::ostream& through) : Through(through) {}
        std::deque<std::string> Lines;
        std::string Last;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        void Keep(char c);
        std::ostream& Through;
        std::string Partial;
    };
    Buffer Lines;
};
