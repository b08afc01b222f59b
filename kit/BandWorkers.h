// A few threads kept for splitting one piece of work into bands that can be made at once, such as the
// rows of a picture. Starting threads for every piece costs more than the work saves; these wait
// between pieces. A helper that has just served a piece keeps polling for the next one for a while
// before it sleeps, and the caller polls for the bands it waits for, since under Wine waking a
// sleeping thread or sleeping on an event is a round trip to the Wine server each time, which costs
// about as much as the bands of a pan step take to make. A lock that every band takes would cost more
// under contention still.
#pragma once

#include <windows.h>

#include "kit/WakeSignal.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace kit {

// The cores this process may run on: those of its affinity mask, which the user or a job may have
// narrowed, else all the machine has; at least 1.
int UsableCores();

class BandWorkers {
public:
    // How long a helper keeps polling for the next piece, and the caller for a band, before sleeping:
    // longer than the time between two steps of a drag, so that the helpers stay awake through it.
    static constexpr int kDefaultSpinMicroseconds = 25000;

    // `helpers` threads besides the caller's, each polling for `spinMicroseconds` after a piece.
    explicit BandWorkers(int helpers, int spinMicroseconds = kDefaultSpinMicroseconds);
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;
    ~BandWorkers();

    // How many bands can run at once: the helpers and the caller.
    int Width() const { return static_cast<int>(helperCount) + 1; }
    // Calls work(band) once for every band 0 .. bands - 1 (at most Width()): band 0 on the calling
    // thread, each other on a helper of its own. Returns when all calls have returned.
    void Run(int bands, const std::function<void(int)>& work);
    // Calls work(band) once for every band 0 .. bands - 1 (any number), handed out in order to the
    // helpers and the caller as each becomes free, and made(begin, end) on the calling thread for the
    // bands [begin, end) in order, as soon as those and all before them are made: so that the caller
    // can pass on each part of the result while the rest is still being made. Together the calls of
    // made() cover every band once. Returns when the last of them has returned.
    void RunInOrder(int bands, const std::function<void(int)>& work, const std::function<void(int, int)>& made);
    // RunInOrder in two halves: StartInOrder hands the bands to the helpers and returns at once, so that
    // the caller can do other work while they are made, and FinishInOrder does the rest. What `work`
    // refers to must live until FinishInOrder has returned, and no other piece may come in between.
    void StartInOrder(int bands, std::function<void(int)> work);
    void FinishInOrder(const std::function<void(int, int)>& made);
    // Whether a piece of StartInOrder waits for its FinishInOrder.
    bool Started() const { return startedBands > 0; }
    // Wakes the sleeping helpers, so that they poll for the next piece from now on: for a caller that
    // knows pieces are about to come, to spare the first of them the wake-up.
    void WakeAll();

private:
    struct Helper {
        WakeSignal pieceReady; // a new piece is open, or stopping
        std::thread thread;
    };
    // Helper `index` makes band index + 1 of every piece of Run, and takes bands in turn in RunInOrder.
    void Serve(size_t index);
    // Takes the next band of the ordered piece and makes it; false once every band has been taken.
    bool MakeNextBand();
    // StartInOrder with the caller's own `work`, which must live until FinishInOrder has returned.
    void StartOrdered(int bands, const std::function<void(int)>& work);
    // Waits until no helper is inside a piece any more, so that the next piece's state can be written.
    void AwaitHelpersOut();
    uint32_t NextGeneration() const;
    // Offers the piece whose state has just been written to the helpers.
    void OpenPiece();
    // Wakes up to `most` sleeping helpers, within what the ordered piece still wants.
    void WakeSleeping(int most);

    std::unique_ptr<Helper[]> helpers;
    size_t helperCount = 0; // with a thread of their own
    int64_t spinTicks = 0;
    WakeSignal bandMade;   // the caller's: a band of the ordered piece is made
    WakeSignal finished;   // the caller's: the last helper's band of a Run piece is made
    WakeSignal helpersOut; // the caller's: no helper is inside a piece
    std::atomic<bool> stopping{false};
    // A piece is offered by counting it in `generation`. A helper that sees the count change joins the
    // piece by counting itself in `inside` and then checking that the piece is still `open`; the
    // caller closes it when it is done and writes the next piece only once `inside` is 0. So a helper
    // late for one piece never works on the state of the next.
    std::atomic<uint32_t> generation{0};
    std::atomic<uint32_t> open{0}; // the generation of the piece that may be joined; 0 for none
    std::atomic<int> inside{0};

    // The piece, written by the caller while no helper is inside.
    const std::function<void(int)>* work = nullptr; // the caller's
    std::function<void(int)> startedWork; // the work of StartInOrder
    int startedBands = 0;       // of the ordered piece that FinishInOrder is to complete
    bool startedAlone = false;  // which the caller makes on its own
    bool ordered = false;
    int runBands = 0;
    std::atomic<int> unfinished{0}; // bands of a Run piece the helpers have not made yet
    // The ordered piece: how many bands, the next one to hand out, and which are made.
    int orderedBands = 0;
    std::atomic<int> nextBand{0};
    std::unique_ptr<std::atomic<bool>[]> bandsMade;
    int bandsMadeSize = 0;
    // Sleeping helpers the ordered piece may still wake: the caller wakes one, and each helper that
    // joins wakes up to two more, since waking a thread can take long where the system must first bring
    // a sleeping core back, and meanwhile the caller is better off making and passing on bands.
    std::atomic<int> leftToWake{0};
};

} // namespace kit
