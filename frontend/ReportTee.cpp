/*
 * Forwards each character written to the stream on to another stream and keeps the complete lines,
 * the newest KeptLines of them, for a screen to read.
 */
#include "frontend/ReportTee.h"

// Base classes are built before members, so the ostream starts with no buffer and gets Lines once
// it exists.
ReportTee::ReportTee(std::ostream& through) : std::ostream(nullptr), Lines(through) { rdbuf(&Lines); }

std::string ReportTee::LastLine() const { return Lines.Last; }

std::deque<std::string> ReportTee::TakeLines()
{
    std::deque<std::string> taken;
    taken.swap(Lines.Lines);
    return taken;
}

void ReportTee::Buffer::Keep(char c)
{
    if (c != '\n') {
        // Characters past MaxKeptLine still went on to Through; only the kept copy is cut.
        if (Partial.size() < MaxKeptLine)
            Partial += c;
        return;
    }
    Last = Partial;
    Lines.push_back(Partial);
    if (Lines.size() > KeptLines)
        Lines.pop_front();
    Partial.clear();
}

ReportTee::Buffer::int_type ReportTee::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    Through.put(ch);
    Keep(ch);
    return c;
}

std::streamsize ReportTee::Buffer::xsputn(const char* text, std::streamsize count)
{
    Through.write(text, count);
    for (std::streamsize i = 0; i < count; ++i)
        Keep(text[i]);
    return count;
}

int ReportTee::Buffer::sync()
{
    Through.flush();
    return 0;
}
