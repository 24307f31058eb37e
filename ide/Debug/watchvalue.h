#pragma once
// The value of a watched name at a stop, read from the program's memory:
// a number from its cell, a string from its string storage, an element of
// an array given as name(index), a constant from the debug file.
#include <QString>

#include <functional>

class DebugInfo;
class GdbClient;

class WatchValue {
public:
    // Longest part of a string that is shown.
    static constexpr int StringShown = 200;

    // Reads the value of expression and gives its text to done (always
    // called, with a text in parentheses when there is no value).
    static void read(GdbClient& client, const DebugInfo& info, const QString& expression,
                     std::function<void(const QString&)> done);
};
