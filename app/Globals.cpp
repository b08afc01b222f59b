// The process-wide objects: they live from static initialisation to process exit.
#include "favorites/FavoriteDB.h"
#include "hotkeys/HotkeySetting.h"

CFavoriteDB g_favoriteDB;
HotkeyList g_hotkeyList;
