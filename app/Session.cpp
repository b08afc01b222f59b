#include "app/Session.h"

#include "favorites/FavoriteNotices.h"
#include "hotkeys/DuplicateHotkeysDialog.h"
#include "hotkeys/HotkeyRegistry.h"
#include "hotkeys/HotkeyRows.h"
#include "hotkeys/HotkeyStore.h"
#include "kit/MessageLoop.h"
#include "kit/Module.h"
#include "settings/Settings.h"

namespace app {

Session::Session()
{
    // Each subsystem brings the steps of its own tables.
    RegisterFavoriteSchema(database);
    RegisterHotkeySchema(database);
    settings::RegisterSchema(database);
}

Session::~Session() = default;

HWND Session::Start()
{
    // The file first: the panel reads the favorites from it and the hotkeys are read from it.
    const db::Result opened = database.Open();
    const bool heldAtOpen = database.HeldAtOpen(); // the panel's listing may find it free later

    // The rest runs while the frame is being made, once its windows exist and before it shows.
    return frame.CreateFrame([&] {
        frame.FavoriteWnd().List().FillFromDatabase();
        LoadHotkeys();
        frame.ShowFirstLookTexts(); // the empty viewer names the hotkeys
        frame.LoadCaptureSettings(); // a region kept from an earlier run can be repeated at once
        RegisterHotkeys();

        frame.PlaceAsLastRun();
        // The application works without the file, but the user must know that nothing will be kept.
        // A file another program held is no failure of the file: the favorites follow once it is
        // free, and have, should it be free by now. Only the reason the file could not be opened is
        // shown: the panel and the hotkeys failed on it again above, and those consequences would
        // repeat it.
        if (opened) return;
        const HWND owner = frame.Handle();
        if (heldAtOpen) {
            if (frame.FavoriteWnd().List().ListingPending()) ShowDatabaseInUseNotice(owner, hotkeysUnread);
        } else if (database.OpenFailedForFullDisk()) {
            ShowDiskFullNotice(owner, opened.text);
        } else {
            ShowDatabaseUnavailableNotice(owner, opened.text);
        }
    });
}

void Session::End()
{
    frame.CloseForEnd();
    SaveHotkeys();
    UnregisterAllHotkeys(frame.Handle(), hotkeys);
}

int Session::Run(int showCommand)
{
    kit::MessageLoop loop;
    kit::g_module.AddMessageLoop(&loop);
    int result = 0;
    if (Start() != nullptr) {
        frame.ShowWindow(frame.FirstShowCommand(showCommand));
        result = loop.Run();
    }
    kit::g_module.RemoveMessageLoop();
    return result;
}

void Session::LoadHotkeys()
{
    HotkeyList rows;
    // Start-up goes on with the defaults; the reason is kept in the log like that of a failed write.
    const bool readFailed = !SelectHotkeys(database, rows);
    hotkeysUnread = readFailed;
    LoadedHotkeys loaded = SanitizeHotkeyRows(rows);
    // A combination a row cannot hold comes from the settings; a missing setting table reads as none.
    for (HotkeySetting& record : loaded.records) {
        const size_t id = static_cast<size_t>(record.hotkeyid);
        storedKept[id] = settings::ReadSetting(database, kKeptHotkeySettings[id]);
        record = MergeKeptHotkey(record, storedKept[id]);
    }
    hotkeys = loaded.records;
    storedHotkeys = loaded.records;
    // Rows are added only where the table could be read: three on a first start, or the ones
    // missing from a damaged table. Rows outside the model stay as they are and are not read.
    if (!readFailed && !loaded.missing.empty()) InsertHotkeys(database, loaded.missing);
}

db::Result Session::SaveHotkeys()
{
    if (hotkeys == storedHotkeys) return db::Result::Ok();
    HotkeyList rows;
    std::wstring kept[kHotkeyCount];
    for (const HotkeySetting& setting : hotkeys) {
        if (!IsValidHotkeyId(setting.hotkeyid)) continue;
        StoredHotkey stored = SplitHotkey(setting);
        if (IsStoredHotkeyId(setting.hotkeyid)) rows.push_back(stored.row);
        kept[setting.hotkeyid] = std::move(stored.kept);
    }
    // A write that failed is tried again at the next chance: the session's end or the frame's. The
    // settings go first: a row left off for a kept combination is never written before the
    // combination is kept. A setting is written only when it changed, so that a file whose hotkeys
    // all fit their rows never gains the settings' table.
    for (int id = 0; id < kHotkeyCount; ++id) {
        if (kept[id] == storedKept[id]) continue;
        if (const db::Result written = settings::WriteSettings(database, {{kKeptHotkeySettings[id], kept[id]}});
            !written)
            return written;
        storedKept[id] = kept[id];
    }
    const db::Result written = UpdateHotkeys(database, rows);
    if (written) storedHotkeys = hotkeys;
    return written;
}

void Session::RegisterHotkeys()
{
    std::vector<std::wstring> failedNames;
    if (RegisterAllHotkeys(frame.Handle(), hotkeys, failedNames) != 3) return;
    CDuplicateHotkeysDialog notice(failedNames);
    notice.DoModal(::GetActiveWindow());
}

void Session::ReadHotkeysOnceFree()
{
    // Settings the user made meanwhile are theirs to keep.
    if (!hotkeysUnread || hotkeys != storedHotkeys) return;
    UnregisterAllHotkeys(frame.Handle(), hotkeys);
    LoadHotkeys();
    frame.ShowFirstLookTexts();
    RegisterHotkeys();
}

} // namespace app
