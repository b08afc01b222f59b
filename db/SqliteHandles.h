// Owners for SQLite's statements and connections, counted with the other handles the kit's owning
// types hold (kit/Handles.h), which know no SQLite.
#pragma once

#include <sqlite3.h>

#include "kit/Handles.h"

namespace db {

struct SqliteStatementTraits {
    static constexpr kit::HandleKind kKind = kit::HandleKind::SqliteStatement;
    static void Close(sqlite3_stmt* statement) { sqlite3_finalize(statement); }
};

// A connection still holding unfinalized statements refuses a plain close; it is then closed as soon
// as the last of them is finalized instead of staying open for the rest of the process.
struct SqliteConnectionTraits {
    static constexpr kit::HandleKind kKind = kit::HandleKind::SqliteConnection;
    static void Close(sqlite3* connection)
    {
        if (sqlite3_close(connection) == SQLITE_BUSY) sqlite3_close_v2(connection);
    }
};

using UniqueStatement = kit::UniqueHandle<sqlite3_stmt*, SqliteStatementTraits>;
using UniqueConnection = kit::UniqueHandle<sqlite3*, SqliteConnectionTraits>;

// Finalizes the statement now and returns what finalizing reports: for a statement prepared with the
// legacy sqlite3_prepare, that is the only place the real reason for a failed step is given.
inline int FinalizeNow(UniqueStatement& statement) { return sqlite3_finalize(statement.release()); }

} // namespace db
