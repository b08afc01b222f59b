// The database file "imagedata.db" in the working directory, below the favorites and the hotkey
// settings that both keep their tables in it: the connection, the file's layout and tables, and the
// error every failing SQLite call becomes. The tables' own statements live with their subsystems, on
// the helpers of db/Statement.h.
#pragma once

#include <initializer_list>
#include <string>

#include "kit/SqliteHandles.h"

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
    static constexpr const char* kCreateFavoriteTable =
        "CREATE TABLE IF NOT EXISTS tbl_favorite(id INTEGER PRIMARY KEY, name TEXT, time TEXT, image BLOB, "
        "previewimage BLOB, imagecx INT2, imagecy INT2);";
    static constexpr const char* kCreateHotkeyTable =
        "CREATE TABLE IF NOT EXISTS tbl_hotkey(id INTEGER PRIMARY KEY, hotkeyid INTEGER, enablehotkey INTEGER, "
        "ctrl INTEGER, shift INTEGER, alt INTEGER, windows INTEGER, key INTEGER );";
    // How long a statement waits for another process's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 2000;

    // Nothing here can fail: the file is opened by Open.
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens the file and creates both tables when missing. False on failure, with the reason
    // appended to lastError; the steps after the failing one are not run. A file this call made
    // and could not finish (a full disk) is removed again, so that the next Open makes it whole.
    bool Open();
    // Whether the last Open succeeded.
    bool IsOpen() const { return open; }
    // Whether the last Open failed because the disk is full.
    bool OpenFailedForFullDisk() const { return openFailedForFullDisk; }
    void OpenFile();
    // Lets go of the file; the next Open opens it again. A statement still open keeps the connection
    // until it is finalized.
    void Close();
    void CreateFavoriteTable();
    void CreateHotkeyTable();

    // The open connection (null before Open), for the statements of the tables; not owned by the caller.
    sqlite3* Connection() const { return connection; }
    // Whether the file opened last had no pages: this version made it, with the layout for new files.
    bool IsNewFile() const { return newFile; }

    static std::wstring ResultCodeName(int resultCode);

    // Every caught failure's message, the oldest first, with no separator; never emptied.
    std::wstring lastError;

protected:
    void Exec(const char* sql);
    // For a subclass that finished an interrupted Open itself (the tables made once a lock was gone).
    void MarkOpen() { open = true; }

    sqlite3* connection = nullptr; // borrowed from `file`, for the statements

private:
    // Gives a new, empty file the page size and auto-vacuum that suit large blobs.
    void ConfigureNewFile();
    // Removes the file Open made and could not finish, and keeps a connection without a file, on
    // which the statements that follow fail as after any failed open.
    void RemoveUnfinishedFile();

    kit::UniqueConnection file;
    char* execErrorText = nullptr;  // owned, allocated by SQLite; freed by the destructor
    bool newFile = false;
    bool open = false;
    bool openFailedForFullDisk = false;
};
