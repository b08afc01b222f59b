// The frame's favorites: adding the current document, its shapes kept beside the original; opening one
// with its shapes live again; saving changed shapes; the flattened outputs of a favorite; and burning
// its redactions into the stored original for good.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "editor/DocumentOutput.h"
#include "favorites/FavoriteImages.h"
#include "favorites/FavoriteNotices.h"
#include "favorites/InputBoxDialog.h"
#include "markup/Redaction.h"
#include "markup/ShapesBlob.h"

#include <cstring>
#include <utility>

namespace {

enum class StoredShapes {
    None,    // the favorite has no shapes stored
    Read,    // `state` holds them
    Newer,   // of a layout a newer build wrote
    Damaged, // not a whole blob of a layout this build knows
    Failed,  // the file could not be read (`reason`)
};

struct ShapesLoad {
    StoredShapes result = StoredShapes::None;
    editor::EditState state;
    std::wstring reason;
};

ShapesLoad LoadStoredShapes(FavoriteTable& table, FavoriteId id)
{
    ShapesLoad load;
    StoredMarkup markup;
    bool found = false;
    if (const db::Result read = LoadFavoriteMarkup(table, id, markup, found); !read) {
        load.result = StoredShapes::Failed;
        load.reason = read.text;
        return load;
    }
    if (!found) return load;
    // The row's format is what the writer said it wrote; the blob's own header says it again.
    if (markup.format > editor::kShapesFormat) {
        load.result = StoredShapes::Newer;
        return load;
    }
    switch (editor::ReadShapes(markup.shapes.data(), markup.shapes.size(), load.state)) {
    case editor::ShapesRead::Read: load.result = StoredShapes::Read; break;
    case editor::ShapesRead::Newer: load.result = StoredShapes::Newer; break;
    case editor::ShapesRead::Damaged: load.result = StoredShapes::Damaged; break;
    }
    return load;
}

// The row of tbl_markup for `state`: none (empty shapes) where it changes nothing on the image.
StoredMarkup MarkupOf(const editor::EditState& state)
{
    StoredMarkup markup;
    markup.format = editor::kShapesFormat;
    const bool changes = !state.shapes.empty() || state.cropped;
    if (changes) markup.shapes = editor::WriteShapes(state);
    markup.redactions = editor::CountRedactions(state);
    return markup;
}

} // namespace

void CKVFrameWnd::AddToFavorites()
{
    if (document == nullptr) return;
    // The same command on an opened favorite saves its changed shapes.
    if (document->Favorite()) {
        SaveFavoriteChanges();
        return;
    }

    CInputBoxDialog dialog;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (document == nullptr) return;

    // The preview shows the image as the user made it: flattened with its shapes. An edited document
    // keeps its own pixels as the image, and its shapes beside them.
    const Document* output = OutputDocument(); // commits a text being typed, first
    if (output == nullptr) return;
    editor::Markup& markup = document->Markup();
    FavoriteId id = -1;
    const std::wstring name(dialog.name);
    const db::Result added = markup.Changes() && document->HasPixels()
        ? favoriteWnd.List().AddFavorite(*document, *output, MarkupOf(markup.state), name, id)
        : favoriteWnd.List().AddFavorite(*output, name, id);
    if (!added) {
        // Still unsaved: the user may try again.
        ShowFavoriteNotSavedNotice(hwnd, added.text);
        return;
    }
    document->SetFavorite(id);
    markup.stored = markup.Changes() ? markup.state : editor::EditState();
    markup.storedUnknown = false;
    ShowCommandStates();
    ShowEditStripState(); // a favorite now: its redactions can be applied from the strip
}

void CKVFrameWnd::SaveFavoriteChanges()
{
    if (document == nullptr || !document->Favorite() || !document->HasPixels()) return;
    const Document* output = OutputDocument(); // commits a text being typed, first
    if (output == nullptr) return;
    editor::Markup& markup = document->Markup();
    if (!markup.ChangedFromStored()) {
        ShowCommandStates();
        return;
    }
    const FavoriteId id = *document->Favorite();
    bool saved = false;
    if (const db::Result result = favoriteWnd.List().SaveFavoriteMarkup(id, *output, MarkupOf(markup.state), saved);
        !result) {
        ShowFavoriteNotSavedNotice(hwnd, result.text); // the shapes stay changed: the user may try again
        return;
    }
    if (!saved) {
        // Another program removed the row: the list let its item go, and the document its favorite.
        ShowFavoriteGoneNotice(hwnd);
        return;
    }
    markup.stored = markup.state;
    ShowCommandStates();
}

void CKVFrameWnd::FavoriteDeleted(FavoriteId id)
{
    if (document == nullptr || document->Favorite() != id) return;
    document->ForgetFavorite();
    // Added again, it stores the shapes it has now.
    document->Markup().stored = editor::EditState();
    document->Markup().storedUnknown = false;
    ShowCommandStates();
    ShowEditStripState(); // no stored original left to apply redactions to
}

kit::UniqueBitmap CKVFrameWnd::OpenFavoriteImage(kit::UniqueBitmap image, FavoriteId id)
{
    kit::UniqueBitmap unused = TakeDocumentPixels();
    std::unique_ptr<Document> next;
    if (IsDocumentPixels(image.get())) {
        // The replaced document's pixels are what the next opening decodes into.
        next = Document::Adopt(std::move(image));
    } else {
        next = image ? Document::CopyOf(image.get(), std::move(unused)) : std::make_unique<Document>();
        unused = std::move(image);
    }
    next->SetFavorite(id);
    // The shapes stored with it come back live: selected, moved, restyled and undone as if just drawn.
    ShapesLoad shapes;
    if (next->HasPixels()) shapes = LoadStoredShapes(session.Favorites(), id);
    switch (shapes.result) {
    case StoredShapes::None: break;
    case StoredShapes::Read: next->Markup().Open(std::move(shapes.state)); break;
    // Shapes this build cannot take are left as the file has them: the favorite opens with its image.
    case StoredShapes::Newer:
    case StoredShapes::Failed: next->Markup().storedUnknown = true; break;
    // Damaged shapes are lost already; the user may draw and save new ones over them.
    case StoredShapes::Damaged: break;
    }
    ReplaceDocument(std::move(next));
    if (shapes.result == StoredShapes::Newer || shapes.result == StoredShapes::Damaged ||
        shapes.result == StoredShapes::Failed) {
        ShowFavoriteMarksUnreadNotice(hwnd, shapes.result == StoredShapes::Newer, shapes.reason);
    }
    return unused;
}

kit::UniqueBitmap CKVFrameWnd::FavoriteOutput(kit::UniqueBitmap image, FavoriteId id)
{
    ShapesLoad shapes = LoadStoredShapes(session.Favorites(), id);
    if (shapes.result == StoredShapes::None) return image;
    if (shapes.result != StoredShapes::Read) {
        // The original alone could show what a redaction hides.
        ShowFavoriteMarksNotDrawnNotice(hwnd, shapes.result == StoredShapes::Newer);
        return kit::UniqueBitmap();
    }
    std::unique_ptr<Document> original = Document::Adopt(std::move(image));
    if (!original->HasPixels()) return kit::UniqueBitmap();
    original->Markup().state = std::move(shapes.state);
    if (!original->Markup().Changes()) return original->TakePixels();
    std::unique_ptr<Document> flat = editor::FlattenDocument(*original, textMasks);
    return flat ? flat->TakePixels() : kit::UniqueBitmap();
}

bool CKVFrameWnd::CurrentFavoriteHasRedactions() const
{
    if (document == nullptr || !document->Favorite() || !document->HasPixels()) return false;
    const editor::Markup& markup = document->Markup();
    return !markup.storedUnknown && editor::CountRedactions(markup.state) > 0;
}

void CKVFrameWnd::ApplyRedactions(FavoriteId id)
{
    // The shapes the redactions are taken from: the open document's as they are now (changes not yet
    // saved included), or those the favorite stores.
    std::unique_ptr<Document> burnt;
    editor::EditState state;
    bool unsavedToo = false;
    // An open favorite whose stored shapes could not be taken is read from the file again, which
    // tells the user why nothing can be applied.
    if (document != nullptr && document->Favorite() == id && document->HasPixels() &&
        !document->Markup().storedUnknown) {
        OutputDocument(); // commits a text being typed
        const editor::Markup& markup = document->Markup();
        state = markup.state;
        unsavedToo = markup.ChangedFromStored();
        burnt = Document::CopyOf(document->Bitmap());
        burnt->SetMadeAt(document->MadeAt());
    } else {
        kit::UniqueBitmap image;
        ImageLoad load = ImageLoad::Damaged;
        const db::Result read = LoadFavoriteImage(session.Favorites(), id, image, load);
        if (load != ImageLoad::Loaded) {
            ShowRedactionsNotAppliedNotice(hwnd, read ? std::wstring(L"The favorite's image could not be read.") : read.text);
            return;
        }
        ShapesLoad shapes = LoadStoredShapes(session.Favorites(), id);
        if (shapes.result != StoredShapes::Read) {
            if (shapes.result == StoredShapes::Failed) ShowRedactionsNotAppliedNotice(hwnd, shapes.reason);
            else if (shapes.result != StoredShapes::None) ShowFavoriteMarksUnreadNotice(hwnd, shapes.result == StoredShapes::Newer, L"");
            return;
        }
        state = std::move(shapes.state);
        burnt = Document::Adopt(std::move(image));
    }
    const int redactions = editor::CountRedactions(state);
    if (redactions == 0 || burnt == nullptr || !burnt->HasPixels()) return;
    if (!ConfirmApplyRedactions(hwnd, redactions, unsavedToo)) return;

    // The pixels every output showed under each redaction become the image's own.
    const SIZE size = burnt->Size();
    editor::BurnRedactions(burnt->Pixels(), size.cx, size.cy, size.cx, state);
    burnt->Markup().state = editor::WithoutRedactions(state);
    std::unique_ptr<Document> flat;
    if (burnt->Markup().Changes()) {
        flat = editor::FlattenDocument(*burnt, textMasks);
        if (flat == nullptr) return;
    }
    const Document& shown = flat ? *flat : *burnt;
    bool applied = false;
    if (const db::Result result =
            favoriteWnd.List().ReplaceFavoriteImage(id, *burnt, shown, MarkupOf(burnt->Markup().state), applied);
        !result) {
        ShowRedactionsNotAppliedNotice(hwnd, result.text);
        return;
    }
    if (!applied) {
        ShowFavoriteGoneNotice(hwnd);
        return;
    }
    // The open favorite shows its new original: the redactions are in its pixels now, no longer
    // shapes to undo; the ids of the shapes that went are not given again.
    if (document != nullptr && document->Favorite() == id) {
        const editor::ShapeId nextId = document->Markup().nextId;
        burnt->SetFavorite(id);
        burnt->SetCapturedFrom(document->CapturedFrom());
        editor::Markup& markup = burnt->Markup();
        markup.Open(std::move(markup.state));
        if (markup.nextId < nextId) markup.nextId = nextId;
        ReplaceDocument(std::move(burnt));
    }
}
