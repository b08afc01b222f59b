// kvflatten IN.bmp SCRIPT OUT.bmp: replays an editing script on the image IN with the editor's own
// session and renderer, as the application does for the same input, and writes the flattened result
// as a 24-bit BMP. The end-to-end tests compare it with what the application saved.
//
// SCRIPT holds one step per line: "tool L" (a tool's letter), "press X Y", "move X Y", "release X Y",
// "type TEXT" (the rest of the line; "\n" for Enter) and "escape"; points in image coordinates.
#include "editor/EditSession.h"
#include "editor/GdiTextMasks.h"
#include "markup/ShapeRender.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads the file through GDI and converts it, whatever its depth, to one 32-bit value per pixel,
// blue in the lowest byte, with the top row first and no gap between rows. On false the outputs
// may already be partly set and are not to be used.
bool ReadImage(const wchar_t* path, std::vector<uint32_t>& pixels, int& width, int& height)
{
    // A DIB section keeps the file's own colour format; without that flag the bitmap would be
    // converted to the display's.
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (bitmap == nullptr) return false;
    BITMAP description{};
    ::GetObjectW(bitmap, sizeof(description), &description);
    width = description.bmWidth;
    height = description.bmHeight;
    BITMAPINFO info{};
    // The negative height asks for top-down rows, so pixel (x, y) is at y * width + x, the order
    // WriteImage also reads from the flattened image.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    pixels.assign(static_cast<size_t>(width) * height, 0);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    // GetDIBits returns the number of rows it copied, 0 on failure, so a partly filled image
    // counts as unread.
    return rows == height;
}

// Writes the two headers and then the pixels as bottom-up 24-bit rows. It expects image.pixels to
// hold width * height values, top row first.
bool WriteImage(const wchar_t* path, const editor::Flattened& image)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 4 needs 12 and takes 12.
    const int rowBytes = (image.width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), image.width, image.height, 1, 24, BI_RGB,
        static_cast<DWORD>(rowBytes * image.height), 0, 0, 0, 0};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    // Zero-filled so that the padding bytes, which the loop never sets, are the same in every run.
    std::vector<unsigned char> data(info.biSizeImage, 0);
    for (int y = 0; y < image.height; ++y) {
        // A positive height in the header means the bottom row comes first, so in an image 100
        // high row 0 goes to position 99.
        unsigned char* row = &data[static_cast<size_t>(image.height - 1 - y) * rowBytes];
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            // The file wants blue, green, red, which are the low three bytes in that order; the
            // top byte is dropped.
            row[x * 3] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
    }
    FILE* out = _wfopen(path, L"wb");
    if (out == nullptr) return false;
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&info, sizeof(info), 1, out);
    fwrite(data.data(), 1, data.size(), out);
    // Closing writes out what is still buffered, so a failure there has to count as a failed
    // write.
    return fclose(out) == 0;
}

} // namespace

// Reads the image, feeds the script to one session line by line, and flattens once after the last
// line. Exits with 2 on a wrong number of arguments, and with 1 if the image cannot be read or the
// result cannot be written.
int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fwprintf(stderr, L"usage: kvflatten IN.bmp SCRIPT OUT.bmp\n");
        return 2;
    }
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!ReadImage(argv[1], pixels, width, height)) {
        fwprintf(stderr, L"cannot read %ls\n", argv[1]);
        return 1;
    }
    // Declared before the session, which is given its address, and so destroyed after it. The same
    // object is handed to Flatten at the end.
    editor::GdiTextMasks text;
    editor::EditSession session(&text);
    session.SetImageSize(width, height);
    std::ifstream script(argv[2]);
    std::string line;
    // The first word picks the step. An empty line or an unknown verb matches no branch and is
    // skipped.
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        double x = 0, y = 0;
        if (verb == "tool") {
            std::string letter;
            words >> letter;
            editor::Tool tool{};
            // Only the first letter counts; one that belongs to no tool leaves the current tool as
            // it was.
            if (!letter.empty() && editor::ToolForKey(static_cast<wchar_t>(letter[0]), tool)) session.SetTool(tool);
        } else if (verb == "press") {
            words >> x >> y;
            session.Press(editor::Point{x, y}, 4, false, false);
        } else if (verb == "move") {
            words >> x >> y;
            session.Move(editor::Point{x, y}, false);
        } else if (verb == "release") {
            words >> x >> y;
            session.Release(editor::Point{x, y}, false);
        } else if (verb == "type") {
            // Cut from the line itself, not read from words, which would split at spaces. The 5 is
            // the length of "type" and one space, so any further spaces are typed; "type" alone
            // types nothing.
            const std::string rest = line.size() > 5 ? line.substr(5) : std::string();
            for (size_t i = 0; i < rest.size(); ++i) {
                // A backslash followed by n becomes one line break, and the extra step of i passes
                // over the n: a\nb types three characters. Any other backslash is typed as it is.
                if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
                    session.Type(L'\n');
                    ++i;
                } else {
                    // Going through unsigned char keeps a byte above 0x7F from being
                    // sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
                    session.Type(static_cast<wchar_t>(static_cast<unsigned char>(rest[i])));
                }
            }
        } else if (verb == "escape") {
            session.Escape();
        }
    }
    // The second width is the distance between rows in pixels, equal to the width because
    // ReadImage leaves no gap.
    const editor::Flattened flat = editor::Flatten(pixels.data(), width, height, width, session.State(), &text);
    if (!WriteImage(argv[3], flat)) {
        fwprintf(stderr, L"cannot write %ls\n", argv[3]);
        return 1;
    }
    return 0;
}
