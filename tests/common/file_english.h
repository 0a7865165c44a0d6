#pragma once
// A check shared by the failure tests of files the program writes and reads.

#include <QString>

namespace qaltin::testing {

// True when a text meant for a box holds a word of the system's or Qt's English file errors
// ("No such file or directory", "No space left on device", "Unknown error"...).
inline bool has_file_english(const QString& text)
{
    for (const char* w : {"No such", "No space", "ermission", "denied", "irectory", "Read-only", "Unknown error", "Not a ",
                          "Is a ", "Too many", "Input/output"})
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}

}  // namespace qaltin::testing
