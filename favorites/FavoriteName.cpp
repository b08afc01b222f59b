/*
 * Repairs UTF-16 text in a single pass over its own copy, one unit for one, so the length never
 * changes.
 */
#include "favorites/FavoriteName.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::wstring WithLoneSurrogatesReplaced(std::wstring name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        // The bounds test comes before name[i + 1]: a high surrogate in last place is a lone one.
        if (IsHigh(name[i]) && i + 1 < name.size() && IsLow(name[i + 1])) {
            ++i; // a pair: both halves stay
        } else if (IsHigh(name[i]) || IsLow(name[i])) {
            name[i] = kReplacement;
        }
    }
    return name;
}
