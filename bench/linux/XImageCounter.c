/* Counts the images every client puts to the X server: core PutImage and MIT-SHM ShmPutImage requests,
 * read with the RECORD extension as the server dispatches them, so what is counted is what reached the
 * server, not what a client meant to send.
 *
 *   x-image-counter COUNTS_FILE [LOG_FILE]
 *
 * COUNTS_FILE is kept mapped and holds four little-endian 64-bit numbers, updated as requests arrive:
 *   [0] a sequence, odd while the others are being written (a reader retries until it reads the same
 *       even value before and after); [1] image requests; [2] pixels in them (width x height of the part
 *       put); [3] requests of the clients that the counter could not read (never expected to grow).
 * With LOG_FILE every counted request is written there as "shm|core X Y W H" (for checking by hand).
 * Runs until killed or until the display goes away. A native Linux program: it talks to the X server
 * directly, beside the Wine processes it measures. */
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { kSequence, kRequests, kPixels, kUnread, kCount };

static volatile uint64_t* counts;
static FILE* logFile;
static int shmOpcode = -1;

static uint16_t Card16(const unsigned char* at, int swapped)
{
    return swapped ? (uint16_t)(at[0] << 8 | at[1]) : (uint16_t)(at[1] << 8 | at[0]);
}

static int16_t Int16(const unsigned char* at, int swapped) { return (int16_t)Card16(at, swapped); }

static void Count(const char* kind, int x, int y, unsigned width, unsigned height)
{
    counts[kSequence]++;
    __sync_synchronize();
    counts[kRequests]++;
    counts[kPixels] += (uint64_t)width * height;
    __sync_synchronize();
    counts[kSequence]++;
    if (logFile) fprintf(logFile, "%s %d %d %u %u\n", kind, x, y, width, height);
}

static void OnRecorded(XPointer closure, XRecordInterceptData* data)
{
    (void)closure;
    if (data->category == XRecordFromClient && data->data_len * 4 >= 24) {
        const int swapped = data->client_swapped;
        /* A request longer than 256 KB (BIG-REQUESTS) has a zero length and four more bytes of length. */
        const unsigned char* request = data->data;
        const int big = Card16(request + 2, swapped) == 0;
        if (big) request += 4;
        const unsigned char* op = data->data;
        if (op[0] == X_PutImage) {
            /* PutImage: drawable, gc, width, height, dst-x, dst-y after the 4-byte header. */
            Count("core", Int16(request + 16, swapped), Int16(request + 18, swapped), Card16(request + 12, swapped),
                Card16(request + 14, swapped));
        } else if (op[0] == shmOpcode && op[1] == 3 && data->data_len * 4 >= 28) {
            /* ShmPutImage: drawable, gc, total size, source x and y, source width and height, dst x and y. */
            Count("shm", Int16(request + 24, swapped), Int16(request + 26, swapped), Card16(request + 20, swapped),
                Card16(request + 22, swapped));
        } else {
            counts[kSequence]++;
            counts[kUnread]++;
            counts[kSequence]++;
        }
    }
    XRecordFreeData(data);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s COUNTS_FILE [LOG_FILE]\n", argv[0]);
        return 64;
    }
    const int fd = open(argv[1], O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, kCount * sizeof(uint64_t)) != 0) {
        perror(argv[1]);
        return 1;
    }
    counts = mmap(NULL, kCount * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (counts == MAP_FAILED) {
        perror("mmap");
        return 1;
    }
    if (argc > 2) {
        logFile = fopen(argv[2], "w");
        if (logFile) setvbuf(logFile, NULL, _IOLBF, 0);
    }

    /* RECORD delivers on a connection of its own; the other one sets the context up. */
    Display* control = XOpenDisplay(NULL);
    Display* data = XOpenDisplay(NULL);
    if (!control || !data) {
        fprintf(stderr, "x-image-counter: cannot open the display\n");
        return 1;
    }
    int major = 0, minor = 0;
    if (!XRecordQueryVersion(control, &major, &minor)) {
        fprintf(stderr, "x-image-counter: the X server has no RECORD extension\n");
        return 1;
    }
    int event = 0, error = 0;
    if (!XQueryExtension(control, "MIT-SHM", &shmOpcode, &event, &error)) shmOpcode = -1;

    XRecordRange* ranges[2];
    int rangeCount = 0;
    ranges[rangeCount] = XRecordAllocRange();
    ranges[rangeCount]->core_requests.first = X_PutImage;
    ranges[rangeCount]->core_requests.last = X_PutImage;
    ++rangeCount;
    if (shmOpcode >= 0) {
        ranges[rangeCount] = XRecordAllocRange();
        ranges[rangeCount]->ext_requests.ext_major.first = (unsigned char)shmOpcode;
        ranges[rangeCount]->ext_requests.ext_major.last = (unsigned char)shmOpcode;
        ranges[rangeCount]->ext_requests.ext_minor.first = 3; /* X_ShmPutImage */
        ranges[rangeCount]->ext_requests.ext_minor.last = 3;
        ++rangeCount;
    }
    XRecordClientSpec clients = XRecordAllClients;
    XRecordContext context = XRecordCreateContext(control, 0, &clients, 1, ranges, rangeCount);
    if (!context) {
        fprintf(stderr, "x-image-counter: cannot create the record context\n");
        return 1;
    }
    XSync(control, False);
    /* Blocks, calling OnRecorded for every request, until the context or the display goes. */
    if (!XRecordEnableContext(data, context, OnRecorded, NULL)) {
        fprintf(stderr, "x-image-counter: cannot enable the record context\n");
        return 1;
    }
    return 0;
}
