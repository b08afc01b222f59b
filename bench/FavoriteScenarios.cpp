// Database and favorites figures: blob insert and read at the stored sizes, the start-up of a fresh
// process to its first painted frame (empty database and one with many favorites), saving, opening and
// adding a favorite.
#include "app/Session.h"
#include "bench/Scenario.h"
#include "db/SqliteHandles.h"
#include "document/Document.h"
#include "favorites/BlobLayout.h"
#include "favorites/FavoriteImages.h"
#include "hotkeys/HotkeyStore.h"
#include "markup/ShapesBlob.h"
#include "settings/Settings.h"
#include "tests/FavoriteFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#if __has_include("favorites/FavoriteCodec.h")
#include "favorites/FavoriteCodec.h"
// Set when the favorites' codec header is found. It decides whether the scenarios that save and
// open favorites are built, or are listed below with a reason and no function.
#define KESTRAVA_BENCH_HAS_FAVORITES 1
#endif

namespace bench {
namespace {

// As a 32-bit blob this size takes 8,294,400 bytes of pixels and a header of 40.
constexpr SIZE kFavoriteImage{1920, 1080};
constexpr int kPreviewSide = 150;

// A blob as the database stores it: a 32-bit device-independent bitmap, rows bottom-up.
std::vector<uint8_t> MakeBlob(int width, int height, int seed)
{
    std::vector<uint8_t> blob(BlobSize(width, height, 32));
    BlobHeader header;
    header.headerSize = kBlobHeaderSize;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitsPerPixel = 32;
    // Counts the pixels alone, without the header: 90,000 of the 90,040 bytes of a 150 x 150
    // preview.
    header.imageSize = static_cast<uint32_t>(blob.size() - kBlobHeaderSize);
    WriteBlobHeader(header, blob.data());
    // A byte follows from its place and the seed, cut to 8 bits: with seed 1 the first pixel byte,
    // at index 40, is 521 - 512 = 9. Different seeds give different blobs.
    for (size_t i = kBlobHeaderSize; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 13 + seed);
    return blob;
}

// Plain ASCII, so that Narrow can turn the name into the same text in bytes.
std::wstring NameOf(int i) { return L"bench favorite " + std::to_wstring(i); }

// Three passes over one database: the inserts make the rows which the selects and the listing then
// read, so the order of the loops matters.
std::vector<Row> RunDatabaseBlobs(const Options& options)
{
    // Declared before the database and so destroyed after it: the file is closed by the time the
    // folder goes.
    WorkDir dir(L"db");
    test::FavoriteFile db;
    if (!db.Open()) throw std::runtime_error("the database does not open");
    const std::vector<uint8_t> image = MakeBlob(kFavoriteImage.cx, kFavoriteImage.cy, 1);
    const std::vector<uint8_t> preview = MakeBlob(kPreviewSide, kPreviewSide, 2);
    // Formatted once outside the loop, so that the insert's time holds no formatting.
    const std::wstring time = FormatFavoriteTimeText(DateTimeFields{2026, 1, 2, 3, 4, 5});

    Row insert{"db insert 1920x1080 blob+preview", kFavoriteImage};
    std::vector<FavoriteId> ids;
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        // The ids are kept for the select loop, and their number is what the listing has to find.
        ids.push_back(db.InsertFavorite(NameOf(i), time, image.data(), static_cast<int>(image.size()), preview.data(),
            static_cast<int>(preview.size()), kFavoriteImage.cx, kFavoriteImage.cy));
        insert.samples.push_back(NowMs() - start);
    }
    Row select{"db select 1920x1080 image blob", kFavoriteImage};
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        const std::vector<unsigned char> bytes = db.SelectFavoriteImage(ids[i % ids.size()]);
        select.samples.push_back(NowMs() - start);
        // Checked after the sample is taken, and by size alone, so that the check costs the figure
        // nothing.
        if (bytes.size() != image.size()) throw std::runtime_error("the image blob came back with another size");
    }
    Row list{"db list previews", SIZE{kPreviewSide, kPreviewSide}};
    for (int i = 0; i < options.runs; ++i) {
        int rows = 0;
        const double start = NowMs();
        // As the panel lists them: the order, then the rows with their previews by id.
        std::vector<ListedFavorite> listed;
        db.SelectFavoriteOrder(listed);
        std::vector<FavoriteId> listedIds;
        for (const ListedFavorite& favorite : listed) listedIds.push_back(favorite.order.id);
        // The callback gets a null row where an id has none; only real rows are counted, and a
        // shortfall ends the benchmark below.
        db.SelectFavoriteRows(listedIds, [&rows](size_t, const FavoriteRow* row) { rows += row != nullptr; });
        list.samples.push_back(NowMs() - start);
        if (rows != static_cast<int>(ids.size())) throw std::runtime_error("the listing missed rows");
    }
    list.notes = Format("%d rows", static_cast<int>(ids.size()));
    insert.notes = Format("%zu + %zu bytes", image.size(), preview.size());
    return {insert, select, list};
}

// One start of a fresh process in `folder`, from CreateProcess to its first painted frame.
void RunStartupOnce(const Options& options, const std::wstring& folder, const wchar_t* mode, double& ms,
    MemoryUse& memory)
{
    // Makes the handles of the pipe inheritable, which the child needs for the write end. The read
    // end is taken out of the inheritance again below.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readHandle = nullptr;
    HANDLE writeHandle = nullptr;
    if (!::CreatePipe(&readHandle, &writeHandle, &inherit, 0)) throw std::runtime_error("no pipe");
    const kit::UniqueKernelHandle readEnd(readHandle);
    kit::UniqueKernelHandle writeEnd(writeHandle);
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    // With STARTF_USESTDHANDLES all three handles are taken from this structure, so the error and
    // input handles of this process are passed on beside the pipe.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    // The path is quoted because it may hold spaces and no separate application name is given.
    // CreateProcessW may write into the command line, hence the writable string and not a
    // constant.
    std::wstring command = L"\"" + options.exePath + L"\" " + mode;
    PROCESS_INFORMATION process{};
    // Taken directly before the process is created, so that making the pipe is not part of the
    // figure.
    const int64_t start = QpcNow();
    const BOOL started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
        &startup, &process);
    // Our copy of the write end goes, so that reading ends when the child's copy does.
    writeEnd.reset();
    // Checked before the process handles are wrapped, since they are valid only after a successful
    // start.
    if (!started) throw std::runtime_error("the start-up child does not start");
    const kit::UniqueKernelHandle child(process.hProcess);
    const kit::UniqueKernelHandle childThread(process.hThread);
    // The output is read to its end before the wait. The other way round, a child that filled the
    // pipe would wait for a reader while this process waited for the child.
    std::string output;
    char buffer[256];
    DWORD read = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) output.append(buffer, read);
    ::WaitForSingleObject(child.get(), 60000);
    // Starts as a failure, so a failed query counts as one. A child still running after the 60
    // seconds gives STILL_ACTIVE, which is not 0 either, and so ends in the same exception.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(child.get(), &exitCode);
    long long paintedAt = 0;
    unsigned long long privateBytes = 0;
    unsigned long long workingSet = 0;
    int counted = 0;
    // Both have to hold: a clean exit and all four numbers in the output. The outputs ms and
    // memory stay untouched when this throws.
    if (exitCode != 0 ||
        std::sscanf(output.c_str(), "%lld %llu %llu %d", &paintedAt, &privateBytes, &workingSet, &counted) != 4)
        throw std::runtime_error("the start-up child did not report a painted frame");
    ms = QpcToMs(paintedAt - start);
    memory = MemoryUse{static_cast<size_t>(privateBytes), static_cast<size_t>(workingSet), counted != 0};
}

// Starts a new process for every run, one after the other, in the same folder. The time of each is
// a sample, while the memory figures are folded into one largest value.
Row MeasureStartup(const Options& options, const std::wstring& folder, const std::string& figure,
    const wchar_t* mode = L"--startup-child")
{
    Row row{figure, ScreenSize()};
    MemoryUse largest;
    for (int i = 0; i < options.runs; ++i) {
        double ms = 0;
        MemoryUse memory;
        RunStartupOnce(options, folder, mode, ms, memory);
        row.samples.push_back(ms);
        // Each maximum is taken on its own, so the two sizes in the notes may come from different
        // runs.
        largest.privateBytes = std::max(largest.privateBytes, memory.privateBytes);
        largest.workingSet = std::max(largest.workingSet, memory.workingSet);
        largest.privateCounted = memory.privateCounted;
    }
    row.notes = "largest " + DescribeMemory(largest) + " at first paint";
    return row;
}

// The bare process start is measured first in the same folder, so that the part of a start-up
// which no change to the window or the database can save stands beside the whole.
std::vector<Row> RunStartupEmpty(const Options& options)
{
    WorkDir dir(L"startup");
    Row process = MeasureStartup(options, dir.Path(), "process start (no window)", L"--process-child");
    // Replaces the memory text MeasureStartup wrote, which would speak of a first paint that this
    // mode does not have.
    process.notes = "CreateProcess to the child's first line: part of every start-up";
    return {process, MeasureStartup(options, dir.Path(), "start-up, empty database")};
}

#ifdef KESTRAVA_BENCH_HAS_FAVORITES

// Takes the result of any SQLite call made here: OK from most of them, DONE from an insert that
// has run, ROW from a step that has data. Anything else throws with the connection's message.
void Check(int result, sqlite3* db, const char* what)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Keeps the low byte of every character, so only ASCII text comes through unchanged.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text) narrow += static_cast<char>(c);
    return narrow;
}

// Gives the first column of the first row, or -1 when the statement cannot be prepared or yields
// no row, for example because the table is missing.
int QueryInt(sqlite3* db, const char* sql)
{
    int value = -1;
    sqlite3_stmt* prepared = nullptr;
    const bool ready = sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr) == SQLITE_OK;
    // Takes the statement over before the result is looked at, so that it is finalized on every
    // path. Finalizing a null statement does nothing.
    const db::UniqueStatement statement(prepared);
    if (ready && sqlite3_step(statement.get()) == SQLITE_ROW) value = sqlite3_column_int(statement.get(), 0);
    return value;
}

// What identifies a database file for the fixture: its favorites and the layout it was made with.
struct FixtureState {
    // The -1 in each field means not read. A wanted count is never negative, so a file that could
    // not be read never passes for a finished fixture.
    int favorites = -1;
    int pageSize = -1;
    int autoVacuum = -1;
    int indexes = -1;
    bool operator==(const FixtureState& other) const
    {
        return favorites == other.favorites && pageSize == other.pageSize && autoVacuum == other.autoVacuum &&
               indexes == other.indexes;
    }
};

// Opens the file read-only, so a missing one is not created by asking: the open fails and all
// fields stay -1.
FixtureState ReadFixtureState(const std::string& path)
{
    FixtureState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        state.favorites = QueryInt(db, "SELECT count(*) FROM tbl_favorite;");
        state.pageSize = QueryInt(db, "PRAGMA page_size;");
        state.autoVacuum = QueryInt(db, "PRAGMA auto_vacuum;");
        state.indexes = QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index';");
    }
    // Called after a failed open too, since SQLite usually hands out a connection even then and it
    // has to be released.
    sqlite3_close(db);
    return state;
}

// How many entries of this type the file's schema holds.
int CountSchema(const std::string& path, const char* type)
{
    int count = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* prepared = nullptr;
        const bool ready = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = ?;", -1, &prepared,
            nullptr) == SQLITE_OK;
        // Lives in the inner block so that it is finalized before sqlite3_close, which refuses to
        // close a connection with open statements.
        const db::UniqueStatement statement(prepared);
        sqlite3_bind_text(statement.get(), 1, type, -1, SQLITE_STATIC);
        if (ready && sqlite3_step(statement.get()) == SQLITE_ROW) count = sqlite3_column_int(statement.get(), 0);
    }
    sqlite3_close(db);
    return count;
}

// Creates imagedata.db in `folder` the way the application does, so that the fixture has the
// application's file layout.
void CreateAsApplication(const std::wstring& folder)
{
    wchar_t previous[MAX_PATH] = L"";
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(folder.c_str());
    {
        // The session registers every subsystem's steps.
        app::Session session;
        // The result is kept and the folder restored before anything is thrown, so a failure does
        // not leave the process in another folder. The session ends with the block, before a
        // caller opens the file itself.
        const bool opened = session.Database().Open();
        ::SetCurrentDirectoryW(previous);
        if (!opened) throw std::runtime_error("the fixture database does not open");
    }
}

// Small images for the fixtures whose number of rows is what counts: each row still carries a
// preview of the stored size (90,040 bytes), as every favorite does.
constexpr SIZE kSmallImage{64, 36};

// The folder holding an imagedata.db with `count` favorites of `image` (1920 x 1080 unless given), made
// once and kept in the data folder (the large one takes 8.3 MB per favorite, the small ones 0.1 MB), so
// that later runs reuse it.
std::wstring FavoritesFixture(const Options& options, int count, SIZE imageSize = kFavoriteImage)
{
    std::wstring base = options.dataDir;
    if (base.empty()) {
        wchar_t current[MAX_PATH] = L"";
        ::GetCurrentDirectoryW(MAX_PATH, current);
        // The base is read from the working folder at the time of the call, so callers that change
        // the folder have to be back before the next call, or a second set of fixtures would be
        // made elsewhere.
        base = std::wstring(current) + L"\\bench-data";
    }
    ::CreateDirectoryW(base.c_str(), nullptr);
    // Any size but the usual one counts as small here; it only decides whether the folder's name
    // carries the size.
    const bool small = imageSize.cx != kFavoriteImage.cx || imageSize.cy != kFavoriteImage.cy;
    const std::wstring folder = base + L"\\favorites-" + std::to_wstring(count) +
        (small ? L"-" + std::to_wstring(imageSize.cx) + L"x" + std::to_wstring(imageSize.cy) : L"");
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::string file = Narrow(folder) + "\\" + CDatabase::kFileName;
    // The layout a new file gets from this build, read from a throwaway one.
    FixtureState wanted;
    {
        // A database made for this comparison alone. Its page size, vacuum mode and number of
        // indexes are what this build gives a new file.
        WorkDir probe(L"layout");
        CreateAsApplication(probe.Path());
        wanted = ReadFixtureState(Narrow(probe.Path()) + "\\" + CDatabase::kFileName);
        // The probe holds no benchmark rows, so the count asked for is filled in by hand.
        wanted.favorites = count;
    }
    // Compares the count and the layout, not the contents: after a change to what the rows hold, a
    // file that still matches goes on being used until it is deleted.
    if (ReadFixtureState(file) == wanted) return folder;

    std::fprintf(stderr, "kestrava-bench: making %d favorites in %s\n", count, file.c_str());
    ::DeleteFileA(file.c_str());
    // The old file is deleted just before, because SQLite fixes the page size and the vacuum mode
    // early in a file's life; emptying the tables would keep the old layout.
    CreateAsApplication(folder);
    sqlite3* db = nullptr;
    Check(sqlite3_open(file.c_str(), &db), db, "open fixture");
    Check(sqlite3_exec(db, kFavoriteTableStep.sql, nullptr, nullptr, nullptr), db, "create");
    Check(sqlite3_exec(db, kHotkeyTableStep.sql, nullptr, nullptr, nullptr), db, "create");
    // One transaction for all the rows. Without it every insert would be a commit of its own, with
    // its own writes to the disk.
    Check(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* prepared = nullptr;
    const int prepareResult = sqlite3_prepare_v2(db,
        "INSERT INTO tbl_favorite(name, time, image, previewimage, imagecx, imagecy) VALUES(?,?,?,?,?,?);", -1, &prepared,
        nullptr);
    // Owned before the result is checked, so that the statement is finalized also when Check
    // throws.
    db::UniqueStatement statement(prepared);
    Check(prepareResult, db, "prepare");
    sqlite3_stmt* insert = statement.get();
    // Both blobs are made once and changed a little for each row, which saves filling 8.3 MB anew
    // every time.
    std::vector<uint8_t> image = MakeBlob(imageSize.cx, imageSize.cy, 3);
    std::vector<uint8_t> preview = MakeBlob(kPreviewSide, kPreviewSide, 4);
    for (int i = 0; i < count; ++i) {
        // Each row's pixels differ a little, as real captures do.
        image[kBlobHeaderSize + static_cast<size_t>(i) % (image.size() - kBlobHeaderSize)] ^= 0x5A;
        // Flips bits of one more byte in each row and never touches the header. The changes add up
        // from row to row. In the small images, which have 9,216 pixel bytes, row 9,216 starts
        // again at the first byte and turns it back.
        preview[kBlobHeaderSize + static_cast<size_t>(i) % (preview.size() - kBlobHeaderSize)] ^= 0x5A;
        const std::string name = Narrow(NameOf(i));
        // The days stay at 28 or below, so the date exists in every month. For i = 13 this gives
        // month 2, day 14, at 13:13.
        const std::string time = FormatFavoriteTimeTextA(DateTimeFields{2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0});
        // SQLite copies the two texts because they are gone at the end of this pass, while the
        // binding stays. The blobs below are bound without a copy: the vectors outlive the
        // statement and do not change until the step is done.
        sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, image.data(), static_cast<int>(image.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, preview.data(), static_cast<int>(preview.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, imageSize.cx);
        sqlite3_bind_int(insert, 6, imageSize.cy);
        Check(sqlite3_step(insert), db, "insert");
        // A statement that has been stepped has to be reset before new values can be bound to it.
        // The old bindings remain and are all replaced in the next pass.
        sqlite3_reset(insert);
    }
    // Finalized by hand, since the connection is closed in this same scope and SQLite would refuse
    // that with the statement still open.
    statement.reset();
    Check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return folder;
}

// The fixture is made or found before MeasureStartup begins, so building it is in no sample.
std::vector<Row> RunStartupFavorites(const Options& options)
{
    const std::wstring folder = FavoritesFixture(options, options.favorites);
    Row row = MeasureStartup(options, folder, Format("start-up, %d favorites", options.favorites));
    row.targetMs = 2000;
    row.target = "<= 2000";
    // Added to the memory text from MeasureStartup, so that the figure and its target stand side
    // by side.
    row.notes += "; target <= 140 MB";
    return {row};
}

// Saves first and opens afterwards: the rows the first two loops leave behind are those the panel
// then lists. Each half is timed as a whole and then once more in parts, which go into the notes.
std::vector<Row> RunFavoriteSaveAndOpen(const Options& options)
{
    FrameFixture fixture(L"favorite-save");
    kit::UniqueBitmap pattern = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
    // What Add to favorites stores: a document's pixels.
    const std::unique_ptr<Document> document = Document::CopyOf(pattern.get());
    // Borrowed from the document, which has to stay alive as long as the handle is used.
    const HBITMAP image = document->Bitmap();

    Row save{"favorite save 1920x1080", kFavoriteImage, 60};
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        // Making the preview belongs to the time of a save, as the row's notes say.
        kit::UniqueBitmap preview(MakePreview(image));
        FavoriteId id = -1;
        const bool saved = SaveFavorite(fixture.Session().Favorites(), image, preview.get(), NameOf(i), id);
        save.samples.push_back(NowMs() - start);
        if (!saved) throw std::runtime_error("SaveFavorite failed");
    }
    // Where the time of a save goes, each part on its own.
    std::vector<double> previewMs, encodeMs, insertMs;
    // These saves are made of their single calls and add one more row per run. The preview's
    // encoding lies between two timings, so the parts come to a little less than the whole.
    for (int i = 0; i < options.runs; ++i) {
        double start = NowMs();
        kit::UniqueBitmap preview(MakePreview(image));
        previewMs.push_back(NowMs() - start);
        kit::WindowDC screen(nullptr);
        start = NowMs();
        const std::vector<uint8_t> blob = EncodeBitmapBlob(screen.get(), image);
        encodeMs.push_back(NowMs() - start);
        const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview.get());
        start = NowMs();
        fixture.Session().Favorites().InsertFavorite(NameOf(i), FormatFavoriteTime(), blob.data(), static_cast<int>(blob.size()),
            previewBlob.data(), static_cast<int>(previewBlob.size()), kFavoriteImage.cx, kFavoriteImage.cy);
        insertMs.push_back(NowMs() - start);
    }
    save.notes = Format("SaveFavorite + MakePreview; parts: preview %.1f, encode %.1f, insert %.1f",
        Summarize(previewMs).median, Summarize(encodeMs).median, Summarize(insertMs).median);

    CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
    // The rows were written through the table and not through the panel, so the panel has to read
    // them in.
    list.FillFromDatabase();
    PumpPending();
    PaintAndSync(fixture.Handle());
    // The loop below opens items 0 and 1 in turn. One run already leaves two rows, one from each
    // of the loops above.
    if (list.ItemCount() < 2) throw std::runtime_error("the panel lists too few favorites");

    Row open{"favorite open 1920x1080", kFavoriteImage, 40};
    for (int i = 0; i < options.runs; ++i) {
        // Only the selected bit is named in the mask, so the item's other states are left alone.
        // Selecting and its paint come before the clock starts.
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(i % 2), reinterpret_cast<LPARAM>(&state));
        PumpPending();
        PaintAndSync(fixture.Handle());
        const double start = NowMs();
        list.OpenFavorite();
        PaintAndSync(fixture.Handle());
        open.samples.push_back(NowMs() - start);
        // Without this check an opening that did nothing would pass as a very quick one. Switching
        // between two items makes sure that the index has to change.
        if (list.CurrentIndex() != i % 2) throw std::runtime_error("the favorite did not open");
    }
    // Where the time of an opening goes, each part on its own: reading and decoding the image as
    // OpenFavorite does (into the bitmap the opening before gave back), then showing it.
    std::vector<double> loadMs, showMs;
    const FavoriteId id = list.Store().entries.front().id;
    kit::UniqueBitmap spare;
    for (int i = 0; i < options.runs; ++i) {
        // In the first run there is no bitmap to hand on, so the loading starts with an empty one;
        // later runs bring the one the frame returned.
        kit::UniqueBitmap decoded(std::move(spare));
        double start = NowMs();
        // Starts as a failure, so that the check below passes only when the loading has said so
        // itself.
        ImageLoad load = ImageLoad::Damaged;
        LoadFavoriteImage(fixture.Session().Favorites(), id, decoded, load);
        if (load != ImageLoad::Loaded)
            throw std::runtime_error("the favorite's image did not load");
        loadMs.push_back(NowMs() - start);
        start = NowMs();
        // The frame takes the decoded bitmap over and gives back one it no longer needs, which
        // goes into the next run's loading.
        spare = fixture.Frame().OpenFavoriteImage(std::move(decoded), id);
        PaintAndSync(fixture.Handle());
        showMs.push_back(NowMs() - start);
    }
    open.notes = Format("OpenFavorite until painted; parts: read and decode %.1f, show and paint %.1f",
        Summarize(loadMs).median, Summarize(showMs).median);
    return {save, open};
}

// `count` shapes of every kind but text spread over an image of `size`, as a heavily marked-up
// capture has them: strokes, boxes, step numbers and redactions of both kinds.
editor::EditState MarkedUpState(int count, SIZE size)
{
    using editor::ShapeKind;
    const ShapeKind kinds[] = {ShapeKind::Arrow, ShapeKind::Rectangle, ShapeKind::Ellipse, ShapeKind::Line,
        ShapeKind::Pen, ShapeKind::Highlighter, ShapeKind::StepNumber, ShapeKind::Redact};
    editor::EditState state;
    int steps = 0;
    for (int i = 0; i < count; ++i) {
        editor::Shape shape;
        shape.id = static_cast<editor::ShapeId>(i + 1);
        shape.kind = kinds[i % 8];
        shape.style.color = editor::kPalette[i % 8];
        // For 1920 x 1080 the left edge lies between 40 and 1659 and the top between 40 and 919,
        // so a box of 180 x 90 ends inside the image.
        const double x = 40 + (i * 97) % (size.cx - 300);
        const double y = 40 + (i * 61) % (size.cy - 200);
        switch (shape.kind) {
        case ShapeKind::Pen:
        case ShapeKind::Highlighter:
            // Twelve points 15 pixels apart, going up and down by 30: a zigzag 165 pixels wide.
            for (int k = 0; k < 12; ++k) shape.points.push_back({x + k * 15, y + ((k % 2) ? 30 : 0)});
            break;
        case ShapeKind::StepNumber:
            shape.points = {{x, y}};
            shape.number = ++steps;
            break;
        default: shape.points = {{x, y}, {x + 180, y + 90}}; break;
        }
        if (shape.kind == ShapeKind::Redact) {
            // Redactions come at i = 7, 15, 23 and so on, where i / 8 is 0, 1, 2: solid first,
            // then pixelated, in turn.
            shape.style.redact = (i / 8) % 2 != 0 ? editor::RedactKind::Pixelate : editor::RedactKind::Solid;
            // The product wraps at 64 bits. As the factor is odd, different shapes still get
            // different seeds, and none gets 0.
            shape.seed = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
        }
        state.shapes.push_back(std::move(shape));
    }
    return state;
}

// Stores the same picture twice, once with 200 shapes, and opens both in each run. The difference
// of the two times is the row with a target, since it leaves out what every opening costs.
std::vector<Row> RunFavoriteOpenShapes(const Options& options)
{
    FrameFixture fixture(L"favorite-open-shapes");
    kit::UniqueBitmap pattern = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
    const std::unique_ptr<Document> document = Document::CopyOf(pattern.get());
    const HBITMAP image = document->Bitmap();
    kit::UniqueBitmap preview(MakePreview(image));
    constexpr int kShapes = 200;
    const editor::EditState state = MarkedUpState(kShapes, kFavoriteImage);
    // Format, blob and number of redactions describe the same state and have to be filled
    // together.
    StoredMarkup markup;
    markup.format = editor::kShapesFormat;
    markup.shapes = editor::WriteShapes(state);
    markup.redactions = editor::CountRedactions(state);
    // The same image twice: without shapes, and with them.
    FavoriteId plainId = -1, shapedId = -1;
    if (!SaveFavorite(fixture.Session().Favorites(), image, preview.get(), L"plain", plainId) ||
        !SaveFavorite(fixture.Session().Favorites(), image, preview.get(), L"marked up", shapedId, &markup))
        throw std::runtime_error("SaveFavorite failed");
    CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
    list.FillFromDatabase();
    PumpPending();
    PaintAndSync(fixture.Handle());
    // The positions are looked up by id, because the order of the list need not be the order of
    // saving. Both stay -1 when a favorite is not listed.
    int plain = -1, shaped = -1;
    for (size_t i = 0; i < list.Store().entries.size(); ++i) {
        if (list.Store().entries[i].id == plainId) plain = static_cast<int>(i);
        if (list.Store().entries[i].id == shapedId) shaped = static_cast<int>(i);
    }
    if (plain < 0 || shaped < 0) throw std::runtime_error("the panel lists too few favorites");

    // Times one opening including its paint; the check of the result is left to the loop.
    const auto openUntilPainted = [&](int index) {
        const double start = NowMs();
        list.OpenFavoriteAt(index);
        PaintAndSync(fixture.Handle());
        return NowMs() - start;
    };
    Row without{"favorite open 1920x1080, no shapes", kFavoriteImage};
    Row with{"favorite open 1920x1080, 200 shapes", kFavoriteImage};
    Row extra{"favorite open: 200 shapes over none", kFavoriteImage, 30};
    for (int i = 0; i < options.runs; ++i) {
        // In turns, so that both meet the same state of the caches.
        const double plainMs = openUntilPainted(plain);
        const double shapedMs = openUntilPainted(shaped);
        const Document* opened = fixture.Frame().CurrentDocument();
        // Makes sure that the second opening really brought the shapes along, as its extra cost is
        // what is being measured.
        if (opened == nullptr || opened->Markup().state.shapes.size() != static_cast<size_t>(kShapes))
            throw std::runtime_error("the favorite did not open with its shapes");
        without.samples.push_back(plainMs);
        with.samples.push_back(shapedMs);
        // Taken pair by pair: 31.0 ms without and 36.5 ms with shapes give 5.5. A single value may
        // fall below zero when the first opening of a pair was disturbed.
        extra.samples.push_back(shapedMs - plainMs);
    }
    // Where the extra time goes: reading the row and the blob's shapes, on their own.
    std::vector<double> readMs;
    // Reads the row straight from the table and parses it with no window involved, which separates
    // the storage's share from that of drawing.
    for (int i = 0; i < options.runs; ++i) {
        const double start = NowMs();
        StoredMarkup read;
        bool found = false;
        LoadFavoriteMarkup(fixture.Session().Favorites(), shapedId, read, found);
        editor::EditState readState;
        if (!found || editor::ReadShapes(read.shapes.data(), read.shapes.size(), readState) != editor::ShapesRead::Read)
            throw std::runtime_error("the stored shapes did not read back");
        readMs.push_back(NowMs() - start);
    }
    extra.notes = Format("each run opens both in turn until painted; the shapes' row read and parsed %.2f; blob %zu bytes",
        Summarize(readMs).median, markup.shapes.size());
    return {without, with, extra};
}

// Relies on two things: the working folder is the fixture's, since the file's name is relative,
// and the fixture's rows have the ids 1 to count. With 10,000 rows it removes 10,001 and above.
void DeleteFavoritesAbove(int count)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(CDatabase::kFileName, &db) == SQLITE_OK) {
        sqlite3_stmt* prepared = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM tbl_favorite WHERE id > ?;", -1, &prepared, nullptr);
        // Finalized at the end of the block, before the connection is closed below.
        const db::UniqueStatement statement(prepared);
        sqlite3_bind_int(statement.get(), 1, count);
        sqlite3_step(statement.get());
    }
    sqlite3_close(db);
}

// Works in the folder of the fixture with the favorites while it lives, then goes back.
class InFavoritesFixture {
public:
    explicit InFavoritesFixture(const Options& options) : InFavoritesFixture(options, options.favorites, kFavoriteImage) {}
    // Notes the current folder first and only then asks for the fixture, which may have to be
    // built and finds its base folder from the current one.
    InFavoritesFixture(const Options& options, int count, SIZE image)
    {
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        ::SetCurrentDirectoryW(FavoritesFixture(options, count, image).c_str());
    }
    // Going back matters beyond tidiness: FavoritesFixture may look for its data under the working
    // folder at the next call.
    ~InFavoritesFixture() { ::SetCurrentDirectoryW(previous); }
    // Not copyable, since every copy would change the folder back when it ends.
    InFavoritesFixture(const InFavoritesFixture&) = delete;
    InFavoritesFixture& operator=(const InFavoritesFixture&) = delete;

private:
    wchar_t previous[MAX_PATH] = L"";
};

// Adding with `count` favorites present, in the working folder, which holds them.
Row MeasureAdd(const Options& options, int count, double targetMs)
{
    Row add{Format("favorite add, %d present", count), kFavoriteImage, targetMs};
    kit::UniqueBitmap image = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
    const std::unique_ptr<Document> document = Document::CopyOf(image.get());
    for (int i = 0; i < options.runs; ++i) {
        // A fresh frame each time: the panel keeps what it has read, and the row added by the run before
        // is deleted behind its back.
        FrameFixture fixture(L"favorite-add", false);
        // The frame is complete before the clock starts; starting up with these favorites is
        // measured elsewhere.
        CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
        const double start = NowMs();
        FavoriteId id = -1;
        const bool added = list.AddFavorite(*document, NameOf(count + i), id);
        PaintAndSync(fixture.Handle());
        add.samples.push_back(NowMs() - start);
        // If this throws after a row was added, the row stays in the file. FavoritesFixture then
        // finds another count the next time and makes the file anew.
        if (!added || list.ItemCount() != count + 1) throw std::runtime_error("the favorite was not added");
        // Back to the fixture's rows for the next run and the next benchmark.
        DeleteFavoritesAbove(count);
    }
    add.notes = "AddFavorite (preview, save, new row put in its place) until painted";
    return add;
}

std::vector<Row> RunFavoriteAdd(const Options& options)
{
    // Has to live until the measurement is over, as its end changes the working folder back.
    InFavoritesFixture folder(options);
    return {MeasureAdd(options, options.favorites, 1000)};
}

// Deleting with `count` favorites present, in the working folder, which holds them.
Row MeasureDelete(const Options& options, int count)
{
    Row remove{Format("favorite delete, %d present", count), kFavoriteImage, 200};
    kit::UniqueBitmap image = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
    const std::unique_ptr<Document> document = Document::CopyOf(image.get());
    for (int i = 0; i < options.runs; ++i) {
        // One favorite is added (not timed) and deleted again, so that the fixture's rows stay as they are.
        FrameFixture fixture(L"favorite-delete", false);
        CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
        FavoriteId added = -1;
        if (!list.AddFavorite(*document, NameOf(count + i), added)) throw std::runtime_error("the favorite was not added");
        PaintAndSync(fixture.Handle());
        // The row just added has the largest id; it is usually listed first.
        int index = 0;
        const auto& entries = list.Store().entries;
        // Searches for the largest id instead of taking the first item, because removing any other
        // row would damage the fixture. For the ids 7, 9, 8 the index becomes 1.
        for (size_t k = 1; k < entries.size(); ++k) {
            if (entries[k].id > entries[static_cast<size_t>(index)].id) index = static_cast<int>(k);
        }
        const double start = NowMs();
        const bool removed = list.RemoveFavorite(index);
        PaintAndSync(fixture.Handle());
        remove.samples.push_back(NowMs() - start);
        if (!removed || list.ItemCount() != count) throw std::runtime_error("the favorite was not deleted");
        // RemoveFavorite has already taken the new row out; this holds the file to the ids 1 to
        // count whatever else the run left.
        DeleteFavoritesAbove(count);
    }
    // The database's part on its own: the row deleted and its pages given back.
    std::vector<double> databaseMs;
    {
        // One frame serves all runs here, since the panel's list plays no part: the rows are saved
        // and deleted through the table.
        FrameFixture fixture(L"favorite-delete", false);
        for (int i = 0; i < options.runs; ++i) {
            kit::UniqueBitmap preview(MakePreview(image.get()));
            FavoriteId id = -1;
            if (!SaveFavorite(fixture.Session().Favorites(), image.get(), preview.get(), NameOf(count + i), id))
                throw std::runtime_error("SaveFavorite failed");
            const double start = NowMs();
            fixture.Session().Favorites().DeleteFavorite(id);
            databaseMs.push_back(NowMs() - start);
        }
    }
    remove.notes = Format("RemoveFavorite (after the question: row deleted, pages given back, item taken out) until "
                          "painted; parts: database %.1f", Summarize(databaseMs).median);
    return remove;
}

std::vector<Row> RunFavoriteDelete(const Options& options)
{
    InFavoritesFixture folder(options);
    return {MeasureDelete(options, options.favorites)};
}

// The libraries whose size is what counts: a thousand and ten thousand favorites of small images.
int ManyFavorites(const Options& options) { return options.quick ? 60 : 10000; }
// The smaller library, whose start-up stands beside the larger one's to show how the time grows
// with the number of rows.
int SomeFavorites(const Options& options) { return options.quick ? 30 : 1000; }

// Measures whole processes for both sizes first, then repeats the parts that depend on the number
// of rows within this process, to show where the time goes.
std::vector<Row> RunStartupMany(const Options& options)
{
    Row some = MeasureStartup(options, FavoritesFixture(options, SomeFavorites(options), kSmallImage),
        Format("start-up, %d small favorites", SomeFavorites(options)));
    some.targetMs = 500;
    some.target = "<= 500";
    Row many = MeasureStartup(options, FavoritesFixture(options, ManyFavorites(options), kSmallImage),
        Format("start-up, %d small favorites", ManyFavorites(options)));
    many.targetMs = 1000;
    many.target = "<= 1000";
    many.notes += "; target <= 80 MB private";
    {
        // What the size of the library still costs, in this process: the ids, times and places read
        // in one pass over the table and sorted, and the frame made and painted with them beside the
        // same with an empty file.
        std::vector<double> idsMs, frameMs, emptyMs;
        // The two halves of a run take turns between the full library and an empty file, so that
        // both meet the machine in a similar state.
        for (int i = 0; i < options.runs; ++i) {
            {
                // The block ends before the empty frame is made, which closes the library and
                // returns to the former folder.
                InFavoritesFixture folder(options, ManyFavorites(options), kSmallImage);
                FavoriteStore store;
                double start = NowMs();
                // Opening the file is inside the timed part, as the note's wording "opened and
                // listed" says.
                test::FavoriteFile db;
                db.Open();
                bool listed = false;
                store.ListIds(db, listed);
                idsMs.push_back(NowMs() - start);
                start = NowMs();
                // The constructor makes and paints the frame on the database in the working
                // folder, so the time around this one line is the whole figure.
                FrameFixture fixture(L"startup-many", false);
                frameMs.push_back(NowMs() - start);
            }
            const double start = NowMs();
            FrameFixture empty(L"startup-empty");
            emptyMs.push_back(NowMs() - start);
        }
        many.notes += Format("; in-process parts: ids opened and listed %.1f, frame made and painted %.1f (empty file %.1f)",
            Summarize(idsMs).median, Summarize(frameMs).median, Summarize(emptyMs).median);
        // The file has been made by now, so this call checks it again and returns its folder.
        const std::string file = Narrow(FavoritesFixture(options, ManyFavorites(options), kSmallImage)) + "\\" +
            CDatabase::kFileName;
        many.notes += Format("; the file holds %d tables and %d indexes", CountSchema(file, "table"),
            CountSchema(file, "index"));
    }
    return {some, many};
}

// Both measurements share one folder. The delete part expects exactly count rows, which the add
// part leaves behind because it clears its own row after every run.
std::vector<Row> RunFavoriteAddMany(const Options& options)
{
    const int count = ManyFavorites(options);
    InFavoritesFixture folder(options, count, kSmallImage);
    return {MeasureAdd(options, count, 200), MeasureDelete(options, count)};
}

// Paging with the next-page button from the first favorite to the last, each page until painted.
std::vector<Row> RunFavoritePaging(const Options& options)
{
    const int count = ManyFavorites(options);
    InFavoritesFixture folder(options, count, kSmallImage);
    FrameFixture fixture(L"favorite-paging", false);
    CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
    // All favorites have to be listed from the start, although their rows are read only as they
    // come into view.
    if (list.ItemCount() != count) throw std::runtime_error("the panel does not list the favorites");
    const HWND next = fixture.Frame().FavoriteWnd().NextButton().Handle();
    Row page{Format("favorite page, %d present", count), ScreenSize(), 50};
    const MemoryUse before = ProcessMemory();
    int pages = 0;
    // Stops when a click no longer moves the first item in view. With 0, 12, 24, 24 that is after
    // three pages, the last of which did not move. No index is -1, so the first click is always
    // made, and the page count bounds the loop if the list never settles.
    for (int last = -1; list.FirstInView() != last && pages < count;) {
        last = list.FirstInView();
        const double start = NowMs();
        ::SendMessageW(next, BM_CLICK, 0, 0);
        PumpPending();
        PaintAndSync(fixture.Handle());
        page.samples.push_back(NowMs() - start);
        ++pages;
    }
    const auto& entries = list.Store().entries;
    // The last entry having been read shows that the paging really got to the end and that its
    // rows were loaded on the way.
    if (entries.empty() || entries.back().unread) throw std::runtime_error("the last favorite was not read");
    const MemoryUse after = ProcessMemory();
    // A copy is sorted, because the details below name slow pages by their place in the original
    // order.
    std::vector<double> sorted = page.samples;
    std::sort(sorted.begin(), sorted.end());
    const auto over = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 50; });
    // The percentile is the element at size * 99 / 100: index 198 of 200 samples, and the last one
    // when there are 100 or fewer.
    page.notes = Format("%d pages of %d favorites to the end, each until painted; over 50 ms: %d, 99th percentile %.1f, slowest %.1f", pages,
        list.ClientRect().right / list.ItemSpacing(), static_cast<int>(over),
        sorted[sorted.size() * 99 / 100], sorted.back());
    if (over > 0) {
        // Lists each slow page with its number, counted from 0, to show whether they are spread
        // out or come together.
        std::string slow = "pages over 50 ms (page: ms):";
        for (size_t k = 0; k < page.samples.size(); ++k)
            if (page.samples[k] > 50) slow += Format(" %zu: %.0f", k, page.samples[k]);
        page.details.push_back(slow);
    }
    page.details.push_back("before paging: " + DescribeMemory(before) + "; at the end: " + DescribeMemory(after));
    return {page};
}

// The shapes blob of 200 shapes of every kind, spread over a 1920 x 1080 image; `shift` moves them all.
// Where this build's blob writer gives nothing yet, bytes of the size such a blob takes (about 76 per
// shape) stand for it: the storage's cost is that of the bytes.
StoredMarkup MarkupOf200Shapes(int shift)
{
    editor::EditState state;
    const editor::ShapeKind kinds[] = {editor::ShapeKind::Arrow, editor::ShapeKind::Rectangle, editor::ShapeKind::Pen,
        editor::ShapeKind::Text, editor::ShapeKind::Ellipse, editor::ShapeKind::Redact, editor::ShapeKind::StepNumber};
    for (int i = 0; i < 200; ++i) {
        editor::Shape shape;
        shape.id = static_cast<editor::ShapeId>(i + 1);
        shape.kind = kinds[i % 7];
        const double x = 40 + (i * 97) % 1800 + shift, y = 30 + (i * 53) % 1000;
        const int points = shape.kind == editor::ShapeKind::Pen ? 12 : 2;
        // Most shapes get two points, (x, y) and (x + 7, y + 5). A pen stroke gets twelve, 7
        // pixels apart, with heights of 0, 5 and 10 in turn.
        for (int k = 0; k < points; ++k) shape.points.push_back(editor::Point{x + 7 * k, y + (k % 3) * 5});
        if (shape.kind == editor::ShapeKind::Text) shape.text = L"Note " + std::to_wstring(i);
        // Step numbers count up without gaps: i = 6 gives 1, i = 13 gives 2.
        if (shape.kind == editor::ShapeKind::StepNumber) shape.number = i / 7 + 1;
        if (shape.kind == editor::ShapeKind::Redact) shape.seed = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
        state.shapes.push_back(std::move(shape));
    }
    StoredMarkup markup;
    markup.format = editor::kShapesFormat;
    markup.shapes = editor::WriteShapes(state);
    markup.redactions = editor::CountRedactions(state);
    if (markup.shapes.empty()) {
        // Comes to 15,200 bytes for the 200 shapes.
        markup.shapes.resize(200 * 76);
        // The shift goes into the start value, so the two states differ in these bytes as well.
        uint32_t bits = 2166136261u + static_cast<uint32_t>(shift);
        for (unsigned char& byte : markup.shapes) {
            bits = bits * 1103515245u + 12345u;
            // Takes the third byte of the value, as the low bits of such a generator repeat after
            // a few steps.
            byte = static_cast<unsigned char>(bits >> 16);
        }
    }
    return markup;
}

// Saving a favorite's changed shapes until the panel shows the new preview, as the favorite command
// does on an opened favorite whose shapes differ from the stored ones.
std::vector<Row> RunFavoriteMarkupSave(const Options& options)
{
    FrameFixture fixture(L"favorite-markup-save");
    kit::UniqueBitmap originalPixels = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
    const std::unique_ptr<Document> original = Document::CopyOf(originalPixels.get());
    // Two flattened outputs, as the document shows them before and after a change of its shapes.
    std::unique_ptr<Document> shown[2];
    StoredMarkup markups[2];
    for (int k = 0; k < 2; ++k) {
        kit::UniqueBitmap pixels = test::MakePattern(kFavoriteImage.cx, kFavoriteImage.cy, BenchPattern);
        {
            kit::WindowDC screen(nullptr);
            kit::UniqueDC dc(::CreateCompatibleDC(screen.get()));
            // Selects the bitmap only within this block: the guard puts the old one back before
            // the device context goes, and the copy below then reads a bitmap that is selected
            // nowhere.
            kit::SelectObjectGuard select(dc.get(), pixels.get());
            kit::UniqueBrush brush(::CreateSolidBrush(k == 0 ? RGB(10, 10, 10) : RGB(230, 40, 40)));
            for (int i = 0; i < 200; ++i) {
                // The boxes are 60 x 24 pixels, spaced like the shapes of the blob. The second
                // picture has them 40 further right: for i = 1 they start at 97 and at 137.
                const RECT box{(i * 97) % 1800 + 40 * k, (i * 53) % 1000, (i * 97) % 1800 + 40 * k + 60, (i * 53) % 1000 + 24};
                ::FillRect(dc.get(), &box, brush.get());
            }
        }
        shown[k] = Document::CopyOf(pixels.get());
        markups[k] = MarkupOf200Shapes(40 * k);
    }
    CFavoriteList& list = fixture.Frame().FavoriteWnd().List();
    FavoriteId id = -1;
    // Stores state 0, which is why the loop below has to begin with state 1.
    if (!list.AddFavorite(*original, *shown[0], markups[0], NameOf(0), id)) throw std::runtime_error("AddFavorite failed");
    PaintAndSync(fixture.Handle());

    Row save{"favorite shapes save (200)", kFavoriteImage, 60};
    for (int i = 0; i < options.runs; ++i) {
        // Gives 1, 0, 1, 0, so that each save differs from what is stored; saving the same state
        // again could be cheaper and spoil the figure.
        const int k = (i + 1) % 2;
        const double start = NowMs();
        bool saved = false;
        const bool stored = list.SaveFavoriteMarkup(id, *shown[k], markups[k], saved);
        PaintAndSync(fixture.Handle());
        save.samples.push_back(NowMs() - start);
        // Both answers have to be true: the call's own result and the one it gives back through
        // its last argument.
        if (!stored || !saved) throw std::runtime_error("SaveFavoriteMarkup failed");
    }
    // Where the time goes: the preview made of the flattened output, its blob, the transaction.
    std::vector<double> previewMs, encodeMs, storeMs;
    FavoriteTable& table = fixture.Session().Favorites();
    // The same work by single calls on the table, without the panel, so its painting is in none of
    // the three parts.
    for (int i = 0; i < options.runs; ++i) {
        const int k = i % 2;
        double start = NowMs();
        kit::UniqueBitmap preview(MakePreview(shown[k]->Bitmap()));
        previewMs.push_back(NowMs() - start);
        kit::WindowDC screen(nullptr);
        start = NowMs();
        const std::vector<uint8_t> previewBlob = EncodeBitmapBlob(screen.get(), preview.get());
        encodeMs.push_back(NowMs() - start);
        start = NowMs();
        bool saved = false;
        // The markup and the preview are handed over in one call, since the stored preview has to
        // show the stored shapes.
        table.SaveMarkup(id, markups[k], previewBlob.data(), static_cast<int>(previewBlob.size()), saved);
        storeMs.push_back(NowMs() - start);
    }
    save.notes = Format("SaveFavoriteMarkup (%zu-byte shapes blob%s) until painted; parts: preview %.1f, encode %.1f, "
                        "store %.1f",
        markups[0].shapes.size(), editor::WriteShapes(editor::EditState{}).empty() ? ", stand-in bytes" : "",
        Summarize(previewMs).median, Summarize(encodeMs).median, Summarize(storeMs).median);
    return {save};
}

#endif

} // namespace

// The first two scenarios need only the database and a child process and are listed in every
// build; the others depend on the codec header found at the top.
void AddFavoriteScenarios(std::vector<Scenario>& list)
{
    list.push_back({"db", "insert and read blobs of a 1920 x 1080 favorite, list the previews", "", RunDatabaseBlobs});
    list.push_back({"startup", "a fresh process to its first painted frame, empty database", "", RunStartupEmpty});
#ifdef KESTRAVA_BENCH_HAS_FAVORITES
    list.push_back({"startup-favorites", "a fresh process to its first painted frame with the favorites present", "",
        RunStartupFavorites});
    list.push_back({"favorite-save-open", "save a 1920 x 1080 favorite; open one from the panel", "",
        RunFavoriteSaveAndOpen});
    list.push_back({"favorite-open-shapes", "open a 1920 x 1080 favorite with 200 shapes and without", "",
        RunFavoriteOpenShapes});
    list.push_back({"favorite-add", "add a favorite with the favorites present", "", RunFavoriteAdd});
    list.push_back({"favorite-markup-save", "save the changed shapes (200) of a 1920 x 1080 favorite until shown", "",
        RunFavoriteMarkupSave});
    list.push_back({"favorite-delete", "delete a favorite with the favorites present", "", RunFavoriteDelete});
    list.push_back({"startup-many", "a fresh process to its first painted frame with 1,000 and 10,000 small favorites",
        "", RunStartupMany});
    list.push_back({"favorite-add-many", "add and delete a favorite with 10,000 small favorites present", "",
        RunFavoriteAddMany});
    list.push_back({"favorite-paging", "page from the first to the last of 10,000 small favorites", "",
        RunFavoritePaging});
#else
    // Without the codec five of the scenarios are still listed, with this reason and a null
    // function, so whoever runs the list must not call an entry that has none.
    const std::string reason = "the favorites panel and blob encoding are not in this build";
    list.push_back({"startup-favorites", "a fresh process to its first painted frame with the favorites present",
        reason, nullptr});
    list.push_back({"favorite-save-open", "save a 1920 x 1080 favorite; open one from the panel", reason, nullptr});
    list.push_back({"favorite-open-shapes", "open a 1920 x 1080 favorite with 200 shapes and without", reason,
        nullptr});
    list.push_back({"favorite-add", "add a favorite with the favorites present", reason, nullptr});
    list.push_back({"favorite-delete", "delete a favorite with the favorites present", reason, nullptr});
#endif
}

} // namespace bench
