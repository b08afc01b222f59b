/*
 * Gives the frame window an AddToFavorites that returns without doing anything.
 */
#include "app/KVFrameWnd.h"

void CKVFrameWnd::AddToFavorites() {}
