// The database file "imagedata.db" in the working directory, below the favorites and the hotkey
// settings that both keep their tables in it: the connection, the file's layout, the steps of its
// schema and the error every failing SQLite call becomes. It knows no table: each subsystem registers
// the steps that make and change its own (AddSchemaStep), and keeps its statements, on the helpers of
// db/Statement.h.
#pragma once

#include <string>
#include <vector>

#include "db/Result.h"
#include "db/SqliteHandles.h"

namespace db {

// One step of the file's schema. The file records in PRAGMA user_version the last step it is known to
// have; an open runs the registered steps after it, in the order of their versions.
struct SchemaStep {
    enum class When {
        // Run by every open of a file without it; its failure fails the open.
        Open,
        // Run by an open that can write the file at once; where it cannot (a read-only file, another
        // process holding it), the file is used as it is and a later open tries again.
        OpenWhenWritable,
        // Run by its subsystem before the first use that needs it (CDatabase::RunFirstUseStep), whatever
        // the file's version: a file whose user never needed it never gets it. Opens pass it over.
        FirstUse,
    };

    // The number the file's version takes once the step is done: one sequence shared by the steps of
    // every subsystem, without gaps.
    int version;
    When when;
    // The SQL of the step. Run again on a file that has it already, it must change nothing (IF NOT
    // EXISTS, IF EXISTS): a file is at a version only once an open recorded it.
    const char* sql;
};

} // namespace db

class CDatabase {
public:
    class CSQLite3Exception {
    public:
        // Builds message from the code: UTC time, the code's name, the code and SQLite's description.
        explicit CSQLite3Exception(int resultCode);

        std::wstring message;
        int resultCode;
    };

    static constexpr const char* kFileName = "imagedata.db";
    // How long a statement waits for another process's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 2000;

    // Nothing here can fail: the file is opened by Open.
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Adds a step of the file's schema, to be run by the opens from now on. False, with nothing added,
    // when a step with its version is registered already.
    bool AddSchemaStep(const db::SchemaStep& step);
    // The registered steps, in the order of their versions.
    const std::vector<db::SchemaStep>& SchemaSteps() const { return steps; }

    // Opens the file and runs the schema steps it does not have yet (RunSchemaSteps). The failure's
    // code and reason otherwise, also appended to lastError; the steps after the failing one are not
    // run. A file this call made and could not finish (a full disk) is removed again, so that the next
    // Open makes it whole.
    db::Result Open();
    // Whether the last Open succeeded.
    bool IsOpen() const { return open; }
    // Whether the last Open failed because the disk is full.
    bool OpenFailedForFullDisk() const { return openFailedForFullDisk; }
    // The last Open failed because another process held the file (locked beyond the wait for it, or
    // open without sharing it), and the file has not been found free since (FinishOpenWhenFree).
    bool HeldAtOpen() const { return heldAtOpen; }
    // After an Open that found the file held: opens it again or runs the schema steps Open could
    // not, without waiting for a lock. False while the file is still held; true once that is done, or
    // when there was nothing to do.
    bool FinishOpenWhenFree();
    void OpenFile();
    // Lets go of the file; the next Open opens it again. A statement still open keeps the connection
    // until it is finalized.
    void Close();
    // Runs the steps of When::Open and When::OpenWhenWritable after the file's version, in order, and
    // records the version reached where they changed the schema: a file they leave as it was (an older
    // file that has its tables) is not written. Steps of a version the file has are not run, so a file
    // of a later build keeps what this build does not know. Raises on the first failing Open step.
    void RunSchemaSteps();
    // Runs a step of When::FirstUse on the open file; nothing where the file has it already. Raises on
    // failure.
    void RunFirstUseStep(const db::SchemaStep& step);
    // The file's recorded version: its PRAGMA user_version. Raises when it cannot be read.
    int FileVersion();

    // The open connection (null before Open), for the statements of the tables; not owned by the caller.
    sqlite3* Connection() const { return connection; }

    static std::wstring ResultCodeName(int resultCode);

    // The result an operation hands its caller for a caught failure, whose message is appended to the
    // log (lastError) too.
    db::Result Record(const CSQLite3Exception& failure);

    // The log: every caught failure's message, the oldest first, with no separator; never emptied.
    // Callers get the failure of their own operation from its result, never from here.
    std::wstring lastError;

protected:
    void Exec(const char* sql);
    sqlite3* connection = nullptr; // borrowed from `file`, for the statements

private:
    // Gives a new, empty file the page size and auto-vacuum that suit large blobs.
    void ConfigureNewFile();
    // Removes the file Open made and could not finish, and keeps a connection without a file, on
    // which the statements that follow fail as after any failed open.
    void RemoveUnfinishedFile();

    // The schema's own count of its changes (PRAGMA schema_version); raises when it cannot be read.
    int SchemaCookie();
    int ReadPragma(const char* sql);

    db::UniqueConnection file;
    std::vector<db::SchemaStep> steps; // in the order of their versions
    bool open = false;
    bool openFailedForFullDisk = false;
    bool heldAtOpen = false;
    bool reopenWhenFree = false; // held open without sharing: the connection is of no use
};
