// The application's state and its one view: the session owns the database file, the favorites' table
// in it, the hotkey settings and the current document, and the frame that shows them. Start-up and
// shut-down happen here, each in one function, in their order; the frame only reports what the user does.
#pragma once

#include "app/KVFrameWnd.h"
#include "db/Database.h"
#include "document/Document.h"
#include "favorites/FavoriteTable.h"
#include "hotkeys/HotkeySetting.h"
#include "settings/AfterCapture.h"

#include <memory>
#include <string>
#include <vector>

namespace app {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Start-up, in this order: open the file, make the windows, fill the favorites panel, read and
    // register the hotkeys, and tell the user what went wrong on the way; the frame shows at the end of
    // its creation. The frame's window; null when it could not be made.
    HWND Start();
    // Shut-down, as the frame goes (from its WM_DESTROY, while its window still exists): an open
    // overlay and the current image go, the hotkey settings are written where they changed, and the
    // hotkeys are unregistered.
    void End();
    // Start, show the frame, run the message loop until it ends; the loop's exit code.
    int Run(int showCommand);

    CDatabase& Database() { return database; }
    FavoriteTable& Favorites() { return favorites; }
    HotkeyList& Hotkeys() { return hotkeys; }
    // What happens to each new capture: the choice in force for this session.
    settings::AfterCaptureChoice& AfterCapture() { return afterCapture; }
    CKVFrameWnd& Frame() { return frame; }
    // The current document, null before the first: the frame, its view, replaces it (the one place is
    // CKVFrameWnd::ReplaceDocument) and shows it.
    std::unique_ptr<Document>& CurrentDocument() { return document; }

    // Reads the hotkey settings from the file; the defaults where the table cannot be read.
    void LoadHotkeys();
    // Writes the hotkey list when it differs from what the file holds: after the settings dialog's
    // OK, at the end of the session and when the frame is destroyed.
    db::Result SaveHotkeys();
    // Registers the hotkeys for the frame; the notice of those the system refused.
    void RegisterHotkeys();
    // The file another program held at start-up is free: the hotkey settings that could not be read
    // then are read and registered now, unless the user has set others meanwhile.
    void ReadHotkeysOnceFree();

private:
    CDatabase database;
    FavoriteTable favorites{database};
    settings::AfterCaptureChoice afterCapture{database};
    HotkeyList hotkeys;
    std::unique_ptr<Document> document; // outlives the frame, which lets go of it as it goes
    // What tbl_hotkey holds as far as this process knows: what was read or written last. Saving skips
    // an unchanged list, so a normal close leaves the file alone, and defaults used after a failed read
    // never overwrite rows that could not be read.
    HotkeyList storedHotkeys;
    // The same for the texts kept in the settings, by hotkey id: what the settings held when read, or
    // were last given.
    std::wstring storedKept[kHotkeyCount];
    bool hotkeysUnread = false; // the table could not be read: the hotkeys in use are the defaults
    CKVFrameWnd frame{*this}; // last: its windows go before the state they show
};

} // namespace app
