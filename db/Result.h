// What an operation on the database file reports to its caller: success, or the failure's result code
// and the text the database's log keeps of it (CDatabase::lastError). The caller shows that text; it
// never reads the log for it.
#pragma once

#include <string>

namespace db {

struct Result {
    int code = 0; // SQLITE_OK, or the code of the failure
    std::wstring text; // the failure's message; empty on success and for a failure without one

    static Result Ok() { return Result{}; }
    bool Failed() const { return code != 0; }
    // True on success, so that a result stands where a bool stood before.
    operator bool() const { return code == 0; }
};

} // namespace db
