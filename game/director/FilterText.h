#pragma once

#include <string>
#include <string_view>

// Pieces of ffmpeg filter text. A filter graph is unescaped twice before a filter sees a value: once
// by the graph parser (quotes and backslashes; [ ] , ; end a filter) and once by the option parser
// (quotes and backslashes; : ends an option). Values of our own (paths, colours) go through these
// helpers so that no byte of them can end an option or a filter, whatever the text holds.
namespace vendrel::quoravel::director::detail {

// A real number the way every filter text writes it: "%f" of the value widened to double.
std::string formatReal(float value);

// `value` inside single quotes at graph level, as in fontfile='...'. Returns the quotes too.
// A value with no quote, backslash, colon or white space comes back unchanged between the quotes.
std::string quotedFilterValue(std::string_view value);

// `value` escaped for a place without quotes, as in fontcolor=... . A value holding none of
// ' \ : [ ] , ; and no white space comes back unchanged.
std::string bareFilterValue(std::string_view value);

} // namespace vendrel::quoravel::director::detail
