// Fills the driver's texts with paths.
#include "app/model/DriverStrings.h"

// Copies the text once from left to right, so a path that itself holds "%s" goes in untouched. A
// text with one "%s" leaves second unused, and later ones stay literal.
std::string FormatDriverString(int id, const std::string& first, const std::string& second)
{
    const char* text = nullptr;
    for (const DriverString& entry : kDriverStrings)
        if (entry.id == id)
            text = entry.text;
    if (!text)
        return std::string();

    const std::string* fills[] = {&first, &second};
    size_t used = 0;
    std::string out;
    for (const char* at = text; *at; ++at) {
        if (at[0] == '%' && at[1] == 's' && used < 2) {
            out += *fills[used++];
            ++at;
        } else {
            out += *at;
        }
    }
    return out;
}
