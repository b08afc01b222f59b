// A favorite's name as it goes into the file.
#pragma once

#include <string>

// The name with every UTF-16 surrogate that is not half of a pair replaced by U+FFFD, the
// replacement character; pairs and every other character are kept. SQLite stores text as UTF-8 and
// converts a lone surrogate into bytes that are not UTF-8, or takes the character after a lone high
// one as its other half, which loses that character.
std::wstring WithLoneSurrogatesReplaced(std::wstring name);
