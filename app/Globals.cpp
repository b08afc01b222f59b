// The process-wide objects besides the kit's module, in the order they are constructed.
#include "favorites/FavoriteDB.h"
#include "hotkeys/HotkeySetting.h"

CFavoriteDB g_favoriteDB;
HotkeyList g_hotkeyList;
